// The sound and film engine module (see MediaEngineInternal.h): Qt
// Multimedia's audio output, FFmpeg's libraries (films, MediaEngineFilm.cpp),
// libsndfile and FluidSynth behind the functions the media
// devices, the wave output and the sounds call. Built as a module of its
// own and loaded by the platform when a page first plays something.
#include "platform/media/FilmDecoderInternal.h"
#include "platform/media/MediaEngineInternal.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QUrl>

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using namespace platform::media;

// ---------------------------------------------------------------------------
// Audio outputs.

QAudio::State ToQt(SinkState state)
{
    switch (state) {
    case SinkState::Active:
        return QAudio::ActiveState;
    case SinkState::Suspended:
        return QAudio::SuspendedState;
    case SinkState::Idle:
        return QAudio::IdleState;
    default:
        return QAudio::StoppedState;
    }
}

// Goes back through ToQt, so the pairs of states are written down in one place. A Qt state that
// matches none of the three tried counts as Stopped.
SinkState FromQt(QAudio::State state)
{
    for (SinkState s : {SinkState::Active, SinkState::Suspended, SinkState::Idle})
        if (ToQt(s) == state)
            return s;
    return SinkState::Stopped;
}

class QtSink : public AudioSink {
public:
    QtSink(const QAudioDevice& device, const QAudioFormat& format, std::function<void(SinkState)> onState)
        : m_sink(device, format)
    {
        // An empty callback is never connected, since calling an empty std::function throws.
        if (onState)
            QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink,
                             [onState](QAudio::State s) { onState(FromQt(s)); });
    }
    ~QtSink() override { Stop(); }
    bool Start(QIODevice* source) override
    {
        // Hands the device to Qt in pull mode: the sink reads from it as it needs data, so the
        // source has to stay alive and open until Stop. Only an error known at once shows in the
        // result; later ones show through Failed.
        m_sink.start(source);
        return m_sink.error() == QAudio::NoError;
    }
    void Stop() override
    {
        // Disconnected before stopping, because stop itself changes the state and would otherwise
        // reach onState. The connection is made only in the constructor, so nothing is reported
        // after this.
        m_sink.disconnect();
        m_sink.stop();
    }
    void Suspend() override { m_sink.suspend(); }
    void Resume() override { m_sink.resume(); }
    SinkState State() const override { return FromQt(m_sink.state()); }
    bool Failed() const override { return m_sink.error() != QAudio::NoError; }
    void SetVolume(double volume) override { m_sink.setVolume(volume); }

private:
    QAudioSink m_sink;
};

QAudioFormat::SampleFormat ToQt(SampleType type)
{
    switch (type) {
    case SampleType::UInt8:
        return QAudioFormat::UInt8;
    case SampleType::Int16:
        return QAudioFormat::Int16;
    case SampleType::Int32:
        return QAudioFormat::Int32;
    default:
        return QAudioFormat::Float;
    }
}

// ---------------------------------------------------------------------------
// Sound files through libsndfile, over a byte source.

struct Cursor {
    // Not owned: the source must outlive the sound file that reads through it.
    ByteSource* source;
    sf_count_t pos;
};
sf_count_t CursorLength(void* user)
{
    return static_cast<Cursor*>(user)->source->Size();
}
// Seeks within the source and keeps the position between 0 and its size. With 1000 bytes and the
// position at 900, SEEK_CUR by 200 gives 1000, and SEEK_END by -44 gives 956. Any other whence
// counts from the start.
sf_count_t CursorSeek(sf_count_t offset, int whence, void* user)
{
    auto* c = static_cast<Cursor*>(user);
    const sf_count_t size = c->source->Size();
    const sf_count_t base = whence == SEEK_CUR ? c->pos : whence == SEEK_END ? size : 0;
    c->pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return c->pos;
}
sf_count_t CursorRead(void* out, sf_count_t count, void* user)
{
    auto* c = static_cast<Cursor*>(user);
    const int64_t n = c->source->Read(out, count, c->pos);
    // A failed read (-1) looks like the end of the data to libsndfile, and the position stays
    // where it was.
    if (n <= 0)
        return 0;
    c->pos += n;
    return n;
}
// Fills the write entry of libsndfile's callback table; the file is opened for reading only.
sf_count_t CursorWrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t CursorTell(void* user)
{
    return static_cast<Cursor*>(user)->pos;
}

class SndSoundFile : public SoundFile {
public:
    explicit SndSoundFile(ByteSource& source) : m_cursor{&source, 0} {}
    ~SndSoundFile() override
    {
        if (m_file)
            sf_close(m_file);
    }
    bool Open()
    {
        SF_VIRTUAL_IO io{&CursorLength, &CursorSeek, &CursorRead, &CursorWrite, &CursorTell};
        SF_INFO info{};
        // libsndfile keeps the address of m_cursor and passes it to each callback, so this object
        // must stay at one place in memory while the file is open.
        m_file = sf_open_virtual(&io, SFM_READ, &info, &m_cursor);
        if (!m_file)
            return false;
        sampleRate = info.samplerate;
        channels = info.channels;
        frames = info.frames;
        return true;
    }
    // Counts frames, not single samples: out needs room for count times channels values, so 100
    // stereo frames fill 200 shorts.
    int64_t ReadFrames(short* out, int64_t count) override { return sf_readf_short(m_file, out, count); }

private:
    Cursor m_cursor;
    SNDFILE* m_file = nullptr;
};

// ---------------------------------------------------------------------------
// MIDI through FluidSynth, rendered at 44.1 kHz stereo.

void QuietFluidLog(int, const char*, void*) {}

class FluidMidi : public MidiSynth {
public:
    // Taken down in the reverse order of making, since the player uses the synth and the synth
    // uses the settings.
    ~FluidMidi() override
    {
        if (m_player)
            delete_fluid_player(m_player);
        if (m_synth)
            delete_fluid_synth(m_synth);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }

    // Needs at least 14 bytes, which OpenMidi checks. On an error the object is left partly built,
    // and the destructor frees what was made.
    MidiError Load(const std::vector<char>& bytes, const char* font)
    {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &QuietFluidLog, nullptr);
        m_bytes = bytes;
        // The header's ticks a quarter note, high byte first: 0x01 0xE0 gives 480. The casts keep
        // bytes from 0x80 up from turning negative where char is signed. Zero, or a value with the
        // top bit set (time-code division), falls back to 480.
        const int division = (uint8_t(m_bytes[12]) << 8) | uint8_t(m_bytes[13]);
        m_division = division > 0 && division < 0x8000 ? division : 480;
        m_settings = new_fluid_settings();
        fluid_settings_setnum(m_settings, "synth.sample-rate", 44100.0);
        // The player's clock runs on rendered samples instead of the system timer, so the music
        // moves on only as Render is called, however fast or slowly that happens.
        fluid_settings_setstr(m_settings, "player.timing-source", "sample");
        fluid_settings_setint(m_settings, "synth.lock-memory", 0);
        m_synth = new_fluid_synth(m_settings);
        if (!m_synth || fluid_synth_sfload(m_synth, font, 1) == FLUID_FAILED)
            return MidiError::NoSynth;
        if (!MakePlayer())
            return MidiError::InvalidFile;
        // The length needs the file loaded: a first step of a few samples.
        short first[2 * 64];
        fluid_synth_write_s16(m_synth, 64, first, 0, 2, first, 1, 2);
        const int ticks = fluid_player_get_total_ticks(m_player);
        // No ticks and already finished means that nothing playable was found. A player without
        // ticks that is still running is let through with a length of 0.
        if (ticks <= 0 && fluid_player_get_status(m_player) == FLUID_PLAYER_DONE)
            return MidiError::InvalidFile;
        const int tempo = std::max(1, fluid_player_get_midi_tempo(m_player));
        m_ticks = std::max(0, ticks);
        m_fileTempo = tempo;
        return MidiError::None;
    }

    // Multiplied in 64 bits before dividing, so that little is lost: 1920 ticks at 500000
    // microseconds a quarter and a division of 480 make 2000 ms. One tempo is taken for the whole
    // piece.
    int64_t LengthMs() const override { return int64_t(m_ticks) * TempoUs() / m_division / 1000; }
    int TempoBpm() const override { return int(60000000 / std::max(1, TempoUs())); }
    void SetTempoBpm(int bpm) override
    {
        // Kept as well as passed on, because MakePlayer has to give it to each new player. Zero or
        // less returns to the file's tempo at its normal speed.
        m_bpm = std::max(0, bpm);
        if (m_player && m_bpm > 0)
            fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_EXTERNAL_BPM, double(m_bpm));
        else if (m_player)
            fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_INTERNAL, 1.0);
    }
    size_t Render(uint8_t* out, size_t max) override
    {
        if (Done())
            return 0;
        // A frame is two 16-bit samples, 4 bytes. A max of 1023 gives 255 frames and 1020 bytes;
        // less than 4 gives 0, though the music is not over.
        const int frames = int(max / 4);
        if (frames <= 0)
            return 0;
        // Both channels go into one buffer: left from index 0, right from index 1, each in steps
        // of 2.
        fluid_synth_write_s16(m_synth, frames, out, 0, 2, out, 1, 2);
        return size_t(frames) * 4;
    }
    bool Done() const override { return !m_player || fluid_player_get_status(m_player) == FLUID_PLAYER_DONE; }
    void Reposition(int64_t ms) override
    {
        fluid_synth_all_sounds_off(m_synth, -1);
        // A fresh player starts at the beginning, also when the old one had finished, so 0 ms
        // needs no seek. Otherwise the time becomes ticks: 2000 ms at 500000 microseconds a
        // quarter and a division of 480 is tick 1920.
        MakePlayer();
        if (ms > 0)
            fluid_player_seek(m_player, int(ms * 1000 * m_division / TempoUs()));
    }

private:
    // Microseconds a quarter note: the tempo set, else the file's.
    int TempoUs() const { return m_bpm > 0 ? 60000000 / m_bpm : std::max(1, m_fileTempo); }

    bool MakePlayer()
    {
        if (m_player) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
        }
        m_player = new_fluid_player(m_synth);
        if (!m_player || fluid_player_add_mem(m_player, m_bytes.data(), m_bytes.size()) != FLUID_OK)
            return false;
        if (m_bpm > 0)
            fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_EXTERNAL_BPM, double(m_bpm));
        return fluid_player_play(m_player) == FLUID_OK;
    }

    // Kept for the object's life, since each Reposition loads the music again from here.
    std::vector<char> m_bytes;
    int m_division = 480;
    int m_ticks = 0;
    int m_fileTempo = 500000;
    int m_bpm = 0;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
};

// ---------------------------------------------------------------------------

class Engine : public MediaEngine {
public:
    QStringList AudioOutputs() override
    {
        QStringList names;
        for (const QAudioDevice& device : QMediaDevices::audioOutputs())
            names << device.description();
        return names;
    }

    bool DefaultOutputOpens() override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        // Tried with a moment of silence.
        QAudioSink sink(device, device.preferredFormat());
        // Started without a source, the sink returns a device to write to, or null when it could
        // not open.
        QIODevice* pipe = sink.start();
        const bool opens = pipe && sink.error() == QAudio::NoError;
        sink.stop();
        return opens;
    }

    std::unique_ptr<AudioSink> OpenSink(int sampleRate, int channels, SampleType type,
                                        std::function<void(SinkState)> onState) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(ToQt(type));
        if (device.isNull() || !device.isFormatSupported(format))
            return nullptr;
        return std::make_unique<QtSink>(device, format, std::move(onState));
    }

    std::unique_ptr<SoundFile> OpenSoundFile(ByteSource& source) override
    {
        auto file = std::make_unique<SndSoundFile>(source);
        if (!file->Open())
            return nullptr;
        return file;
    }

    std::unique_ptr<MidiSynth> OpenMidi(const std::vector<char>& bytes, const char* soundFont,
                                        MidiError& error) override
    {
        // The header chunk of a MIDI file takes 14 bytes, and Load reads the last two without
        // checking the size.
        if (bytes.size() < 14) {
            error = MidiError::InvalidFile;
            return nullptr;
        }
        auto midi = std::make_unique<FluidMidi>();
        error = midi->Load(bytes, soundFont);
        if (error != MidiError::None)
            return nullptr;
        return midi;
    }

    std::unique_ptr<Film> OpenFilm(const QUrl& url, bool withSound, bool upsideDown, FilmEvents events) override
    {
        return OpenDecodedFilm(url, withSound, upsideDown, std::move(events));
    }

    // Films are decoded by the libraries this module links: nothing to
    // load ahead but the module itself.
    void PrepareLibraries() override {}

    // The desktop's audio outputs, found once, so that the first film's
    // sound finds them known.
    void PrepareOutputs() override { QMediaDevices::defaultAudioOutput(); }

    bool DecodeSoundTrack(const QUrl& url, int& sampleRate, int& channels, std::vector<uint8_t>& samples) override
    {
        return DecodeFilmSound(url, sampleRate, channels, samples);
    }
};

} // namespace

extern "C" platform::media::MediaEngine* BrevalMediaEngine()
{
    // One engine for the whole program: each call returns the same address, and callers never
    // delete it.
    static Engine engine;
    return &engine;
}
