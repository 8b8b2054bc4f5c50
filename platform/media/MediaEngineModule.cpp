// The sound and film engine module (see MediaEngineInternal.h): Qt
// Multimedia, libsndfile and FluidSynth behind the functions the media
// devices, the wave output and the sounds call. Built as a module of its
// own and loaded by the platform when a page first plays something.
#include "platform/media/FilmPictureInternal.h"
#include "platform/media/MediaEngineInternal.h"
#include "platform/media/ProgramStreamInternal.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <fluidsynth.h>
#include <sndfile.h>

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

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
        if (onState)
            QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink,
                             [onState](QAudio::State s) { onState(FromQt(s)); });
    }
    ~QtSink() override { Stop(); }
    bool Start(QIODevice* source) override
    {
        m_sink.start(source);
        return m_sink.error() == QAudio::NoError;
    }
    void Stop() override
    {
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
    ByteSource* source;
    sf_count_t pos;
};
sf_count_t CursorLength(void* user)
{
    return static_cast<Cursor*>(user)->source->Size();
}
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
    if (n <= 0)
        return 0;
    c->pos += n;
    return n;
}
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
        m_file = sf_open_virtual(&io, SFM_READ, &info, &m_cursor);
        if (!m_file)
            return false;
        sampleRate = info.samplerate;
        channels = info.channels;
        frames = info.frames;
        return true;
    }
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
    ~FluidMidi() override
    {
        if (m_player)
            delete_fluid_player(m_player);
        if (m_synth)
            delete_fluid_synth(m_synth);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }

    MidiError Load(const std::vector<char>& bytes, const char* font)
    {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &QuietFluidLog, nullptr);
        m_bytes = bytes;
        const int division = (uint8_t(m_bytes[12]) << 8) | uint8_t(m_bytes[13]);
        m_division = division > 0 && division < 0x8000 ? division : 480;
        m_settings = new_fluid_settings();
        fluid_settings_setnum(m_settings, "synth.sample-rate", 44100.0);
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
        if (ticks <= 0 && fluid_player_get_status(m_player) == FLUID_PLAYER_DONE)
            return MidiError::InvalidFile;
        const int tempo = std::max(1, fluid_player_get_midi_tempo(m_player));
        m_ticks = std::max(0, ticks);
        m_fileTempo = tempo;
        return MidiError::None;
    }

    int64_t LengthMs() const override { return int64_t(m_ticks) * TempoUs() / m_division / 1000; }
    int TempoBpm() const override { return int(60000000 / std::max(1, TempoUs())); }
    void SetTempoBpm(int bpm) override
    {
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
        const int frames = int(max / 4);
        if (frames <= 0)
            return 0;
        fluid_synth_write_s16(m_synth, frames, out, 0, 2, out, 1, 2);
        return size_t(frames) * 4;
    }
    bool Done() const override { return !m_player || fluid_player_get_status(m_player) == FLUID_PLAYER_DONE; }
    void Reposition(int64_t ms) override
    {
        fluid_synth_all_sounds_off(m_synth, -1);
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
// Films through Qt Multimedia.

// Runs the events (no user input) until done() or the time is up.
template <typename Done>
void WaitFor(Done done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// How long a film may take to show a picture before it counts as broken,
// counted by a clock that slows while the machine is too busy to run this
// process (see RunClock).
constexpr int kPictureLimitMs = 15000;
// The slowest that clock goes: a film that never answers is told within
// kPictureLimitMs / kLeastShare however busy the machine.
constexpr double kLeastShare = 1.0 / 8;
// How often the clock looks at the machine.
constexpr int kRunClockTickMs = 250;

// The time this process got to run, out of the time it wanted to. The
// kernel counts, for each thread, the time it ran and the time it waited
// to run while ready. A film that loads on a busy machine has its threads
// ready but waiting for a processor: the wall clock passes, its load does
// not move on, and a healthy film ran out of time before its first
// picture (seen at 40-80 programs ready on 8 processors). A stream that
// stalls leaves its threads asleep, not waiting: it gets the full share,
// and its time runs at the wall clock's pace.
class RunClock {
public:
    void Start()
    {
        m_wall.start();
        m_lastWall = 0;
        m_ms = 0;
        m_threads = Threads();
    }
    // Brings the count up to now and answers it, in milliseconds.
    double Elapsed()
    {
        const qint64 wall = m_wall.elapsed();
        std::map<long, Counts> threads = Threads();
        // Over the threads seen both times (one that ended since takes its
        // counts with it).
        uint64_t ran = 0, waited = 0;
        for (const auto& [id, now] : threads) {
            const auto before = m_threads.find(id);
            if (before == m_threads.end())
                continue;
            ran += now.ran - std::min(now.ran, before->second.ran);
            waited += now.waited - std::min(now.waited, before->second.waited);
        }
        const double share = ran + waited > 0 ? std::max(kLeastShare, double(ran) / double(ran + waited)) : 1.0;
        m_ms += double(wall - m_lastWall) * share;
        m_lastWall = wall;
        m_threads = std::move(threads);
        return m_ms;
    }

private:
    struct Counts {
        uint64_t ran = 0;    // nanoseconds
        uint64_t waited = 0; // ready, for a processor
    };
    // The process's threads; none where the kernel does not count them
    // (the clock then goes at the wall clock's pace).
    static std::map<long, Counts> Threads()
    {
        std::map<long, Counts> threads;
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return threads;
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            char path[320];
            std::snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", entry->d_name);
            FILE* file = std::fopen(path, "r");
            if (!file)
                continue;
            unsigned long long r = 0, w = 0;
            if (std::fscanf(file, "%llu %llu", &r, &w) == 2)
                threads[std::atol(entry->d_name)] = Counts{r, w};
            std::fclose(file);
        }
        ::closedir(tasks);
        return threads;
    }

    QElapsedTimer m_wall;
    qint64 m_lastWall = 0;
    double m_ms = 0;
    std::map<long, Counts> m_threads;
};

// A film played from its start that ends before half its length, and this
// much sooner, has passed counts as damaged. (On a busy machine a whole film
// was seen to end up to a fifth of its length early by the clock.)
constexpr qint64 kShortEndMs = 500;
// How long a rewound film waits for its start's picture before it asks
// for it again.
constexpr int kRewindAgainMs = 500;
// How often a film is loaded afresh when the play that brings its first
// picture has run to its end (RanToItsEnd).
constexpr int kMostReloads = 3;


// GStreamer's library, started, when it is the backend Qt Multimedia uses
// here: looked up at run time, so that with another backend, or without
// GStreamer, there is none.
void* StartedGStreamer()
{
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer")
        return nullptr;
    void* gst = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW);
    if (gst == nullptr)
        return nullptr;
    const auto init = reinterpret_cast<int (*)(int*, char***, void**)>(::dlsym(gst, "gst_init_check"));
    return init && init(nullptr, nullptr, nullptr) ? gst : nullptr;
}

template <typename Function>
Function GstFunction(void* gst, const char* name)
{
    return reinterpret_cast<Function>(::dlsym(gst, name));
}

// ---------------------------------------------------------------------------
// A film's own GStreamer pipeline, for the seeks the player cannot do.
//
// The player seeks with its stop set to the length it found: a film for
// which it found none (an MPEG program stream whose packs do not let it
// estimate one) cannot be sought at all, and after a seek its play ended
// at once. (The seeks here set no stop, expressly: one that left the stop
// as it was kept the player's.) And the MPEG program stream demuxer lands a seek on the first
// key picture after the place asked, up to a group of pictures late, exact
// flag or not. The film therefore seeks its pipeline itself: with no stop,
// to a key picture at or before the place, and from there the pictures
// are stepped forward to the one shown at the place (see QtFilm::Seek).
// The pipeline is the one the player makes while it is constructed, on
// this thread: a tracer hook of GStreamer's sees it made.

using GType = unsigned long;
struct GstApi {
    void* gst = nullptr;
    GType pipelineType = 0;
    int (*isA)(void*, GType) = nullptr;
    int (*seek)(void*, double, int, int, int, int64_t, int, int64_t) = nullptr;
    void* (*newStep)(int, uint64_t, double, int, int) = nullptr;
    int (*sendEvent)(void*, void*) = nullptr;
};
constexpr int kGstFormatTime = 3;
constexpr int kGstFormatBuffers = 4;
constexpr int kGstSeekFlush = 1;
constexpr int kGstSeekAccurate = 2;
constexpr int kGstSeekTypeSet = 1;

GstApi g_gst;
// The slot of the film whose player is being constructed on this thread.
thread_local void** t_pipelineSlot = nullptr;

void PipelineMade(void*, uint64_t, void* element)
{
    if (t_pipelineSlot && *t_pipelineSlot == nullptr && element && g_gst.isA(element, g_gst.pipelineType))
        *t_pipelineSlot = element;
}

// The hook, once; false without GStreamer (another backend) or without
// what it needs.
bool WatchPipelines()
{
    static std::once_flag once;
    static bool watching = false;
    std::call_once(once, [] {
        void* gst = StartedGStreamer();
        if (gst == nullptr)
            return;
        struct TypeQuery {
            GType type;
            const char* name;
            unsigned classSize;
            unsigned instanceSize;
        };
        const auto tracerType = GstFunction<GType (*)()>(gst, "gst_tracer_get_type");
        const auto pipelineType = GstFunction<GType (*)()>(gst, "gst_pipeline_get_type");
        const auto query = GstFunction<void (*)(GType, TypeQuery*)>(gst, "g_type_query");
        const auto registerType = GstFunction<GType (*)(GType, const char*, unsigned, void*, unsigned, void*, int)>(
            gst, "g_type_register_static_simple");
        const auto newObject = GstFunction<void* (*)(GType, const char*, ...)>(gst, "g_object_new");
        const auto hook = GstFunction<void (*)(void*, const char*, void (*)())>(gst, "gst_tracing_register_hook");
        g_gst.isA = GstFunction<int (*)(void*, GType)>(gst, "g_type_check_instance_is_a");
        g_gst.seek = GstFunction<int (*)(void*, double, int, int, int, int64_t, int, int64_t)>(gst, "gst_element_seek");
        g_gst.newStep = GstFunction<void* (*)(int, uint64_t, double, int, int)>(gst, "gst_event_new_step");
        g_gst.sendEvent = GstFunction<int (*)(void*, void*)>(gst, "gst_element_send_event");
        if (!tracerType || !pipelineType || !query || !registerType || !newObject || !hook || !g_gst.isA ||
            !g_gst.seek || !g_gst.newStep || !g_gst.sendEvent)
            return;
        TypeQuery parent{};
        query(tracerType(), &parent);
        if (parent.classSize == 0 || parent.instanceSize == 0)
            return;
        const GType own =
            registerType(tracerType(), "BrevalPipelineWatch", parent.classSize, nullptr, parent.instanceSize, nullptr, 0);
        void* tracer = own ? newObject(own, nullptr) : nullptr;
        if (tracer == nullptr)
            return;
        g_gst.pipelineType = pipelineType();
        hook(tracer, "element-new", reinterpret_cast<void (*)()>(&PipelineMade));
        g_gst.gst = gst;
        watching = true;
    });
    return watching;
}

// Catches the pipeline of the player constructed while it lives.
class PipelineCatch {
public:
    explicit PipelineCatch(void** slot)
    {
        if (WatchPipelines())
            t_pipelineSlot = slot;
    }
    void Done() { t_pipelineSlot = nullptr; }
};

// The span of a program stream's pictures (see ProgramStreamInternal.h).
ProgramStreamSpan ScanProgramStreamFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    FILE* file = std::fopen(QFile::encodeName(url.toLocalFile()).constData(), "rb");
    if (!file)
        return {};
    std::fseek(file, 0, SEEK_END);
    const int64_t size = std::ftell(file);
    const ProgramStreamSpan span = ScanProgramStream(size, [file](uint8_t* out, int64_t count, int64_t at) -> int64_t {
        if (std::fseek(file, long(at), SEEK_SET) != 0)
            return -1;
        return int64_t(std::fread(out, 1, size_t(count), file));
    });
    std::fclose(file);
    return span;
}

class QtFilm : public Film {
public:
    QtFilm(FilmEvents events, bool upsideDown) : m_events(std::move(events)), m_upsideDown(upsideDown)
    {
        m_catch.Done();
    }
    ~QtFilm() override
    {
        m_player.disconnect();
        m_sink.disconnect();
        m_player.stop();
    }

    // Starts loading; the events tell when the film is ready or has failed.
    // Nothing here waits: the page that shows the film goes on meanwhile.
    void Load(const QUrl& url, bool withSound)
    {
        m_player.setVideoSink(&m_sink);
        // Qt's default output: on a machine without sound its sink takes
        // the samples at their own pace and drops them, so that a film's
        // sound track always has somewhere to go.
        m_audio = std::make_unique<QAudioOutput>();
        m_silent = !withSound;
        m_audio->setMuted(m_silent);
        m_player.setAudioOutput(m_audio.get());
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_context,
                         [this](const QVideoFrame& frame) { TakeFrame(frame); });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_context,
                         [this](QMediaPlayer::MediaStatus status) { OnStatus(status); });
        QObject::connect(&m_player, &QMediaPlayer::tracksChanged, &m_context, [this] {
            if (m_step == Step::Loading && m_settledOnce && (m_player.hasVideo() || m_player.hasAudio()) &&
                (m_player.mediaStatus() == QMediaPlayer::LoadedMedia ||
                 m_player.mediaStatus() == QMediaPlayer::BufferedMedia))
                Loaded();
        });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_context,
                         [this](QMediaPlayer::Error, const QString&) { Fail(); });
        // A broken stream that never answers counts as failed.
        m_limit.setInterval(kRunClockTickMs);
        QObject::connect(&m_limit, &QTimer::timeout, &m_context, [this] {
            const double ms = m_limitClock.Elapsed();
            if (m_step != Step::Ready && ms >= kPictureLimitMs)
                Fail();
        });
        StartLimit();
        // The start's picture after the rewind, asked for again while it
        // has not come (RewindAgain).
        m_rewindAgain.setInterval(kRewindAgainMs);
        QObject::connect(&m_rewindAgain, &QTimer::timeout, &m_context, [this] { RewindAgain(); });
        m_programStream = IsProgramStream(url);
        if (m_programStream)
            m_span = ScanProgramStreamFile(url);
        // A sought picture that never comes (a step past the end, a
        // stream that stalls) leaves the one the film stood on.
        m_seekWatch.setSingleShot(true);
        m_seekWatch.setInterval(kRewindAgainMs * 6);
        QObject::connect(&m_seekWatch, &QTimer::timeout, &m_context, [this] { m_seeking = false; });
        m_step = Step::Loading;
        m_player.setSource(url);
    }

    // Ready once, and from then on (a program stream loaded afresh to go
    // back to its start stays ready meanwhile).
    bool Ready() const override { return m_settledOnce && !m_failed; }
    bool WaitUntilSettled() override
    {
        WaitFor([this] { return m_step == Step::Ready || m_failed; }, int(kPictureLimitMs / kLeastShare) + 1000);
        return m_step == Step::Ready && !m_failed;
    }

    // The player's length; for a program stream for which it found none,
    // the span of its pictures.
    int64_t LengthMs() const override
    {
        const qint64 duration = m_player.duration();
        if (duration > 0 || !m_programStream)
            return duration;
        return m_span.LengthUs() / 1000;
    }
    int64_t PositionMs() const override
    {
        if (m_atStart || m_step != Step::Ready)
            return 0;
        // Where it was sought, until it plays on.
        if (m_heldMs >= 0 && m_player.playbackState() != QMediaPlayer::PlayingState)
            return std::min<int64_t>(m_heldMs, LengthMs());
        return std::clamp<qint64>(m_player.position() - m_origin, 0, LengthMs());
    }
    bool HasVideo() const override { return m_player.hasVideo(); }
    bool HasSound() const override { return m_player.hasAudio(); }
    double FrameRate() const override { return m_rate; }
    const QImage& Frame() const override { return m_frame; }
    QSize DescribedSize() const override { return m_player.metaData().value(QMediaMetaData::Resolution).toSize(); }
    void SetVolume(double volume) override
    {
        if (m_audio)
            m_audio->setVolume(float(volume));
    }
    bool Failed() const override { return m_failed; }
    bool AtEndOfMedia() const override
    {
        return m_step == Step::Ready && m_player.mediaStatus() == QMediaPlayer::EndOfMedia;
    }
    bool Playing() const override
    {
        return m_step == Step::Ready ? m_player.playbackState() == QMediaPlayer::PlayingState : m_playWhenBack;
    }
    void SetPosition(int64_t ms) override
    {
        if (ms == 0 && BackToStart())
            return;
        m_atStart = ms == 0;
        if (m_pipeline && m_step == Step::Ready) {
            SeekExactly(ms);
            return;
        }
        m_player.setPosition(Target(ms));
    }
    void Play(bool loop) override
    {
        m_player.setLoops(loop ? QMediaPlayer::Infinite : 1);
        // A play from the start, once through, is checked at its end
        // (EndedShort).
        m_fromStart = m_atStart && !loop;
        m_atStart = false;
        if (m_step != Step::Ready) {
            m_playWhenBack = true; // once loaded afresh at the start
            return;
        }
        StartPlay();
    }
    void Pause() override
    {
        m_fromStart = false;
        m_playWhenBack = false;
        if (m_step == Step::Ready)
            m_player.pause();
    }
    void Resume() override
    {
        if (m_step != Step::Ready)
            m_playWhenBack = true;
        else
            m_player.play();
    }
    void PauseAt(int64_t ms) override
    {
        m_fromStart = false;
        m_playWhenBack = false;
        if (ms == 0 && BackToStart())
            return;
        m_atStart = ms == 0;
        if (m_step != Step::Ready)
            return;
        if (m_player.playbackState() != QMediaPlayer::PausedState)
            m_player.pause();
        if (m_pipeline) {
            SeekExactly(ms);
            return;
        }
        m_player.setPosition(Target(ms));
    }

private:
    // An MPEG program stream (a pack header first). Its positions count
    // from the stream's first clock reference, often half a second before
    // its first picture, while its length is counted from that picture; the
    // backend's seeks end the play at the length, so that after a seek to
    // the start the end of the film (its whole body, for a short film) is
    // cut off, and a film shorter than a picture's time stamps allow has no
    // play at all after a seek.
    static bool IsProgramStream(const QUrl& url)
    {
        if (!url.isLocalFile())
            return false;
        FILE* file = std::fopen(QFile::encodeName(url.toLocalFile()).constData(), "rb");
        if (!file)
            return false;
        unsigned char head[4] = {};
        const bool read = std::fread(head, 1, 4, file) == 4;
        std::fclose(file);
        return read && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;
    }
    // Goes back to the start of a program stream that is not there by
    // loading it afresh (see IsProgramStream); a play asked meanwhile
    // starts once it is back. False for other films (a seek takes them
    // back) and for one already at its start.
    bool BackToStart()
    {
        if (!m_programStream || m_failed || m_pipeline)
            return false;
        if (m_step == Step::Ready && !m_atStart) {
            // Each readying has the reloads of its own: counted over the
            // film's life, those a busy machine needed before used them up,
            // and the film settled at its end, where a program stream plays
            // no more (it stood on its first picture).
            m_reloads = 0;
            Reload();
            StartLimit();
        }
        m_atStart = true;
        return true;
    }
    // The backend's position of ms from the film's start: a program
    // stream's counts from its first picture, up to a picture before its
    // length (a seek to the length shows nothing, one beyond it is refused).
    qint64 Target(int64_t ms) const
    {
        if (ms == 0 || !m_programStream)
            return ms;
        const qint64 last = m_player.duration() - qint64(1000.0 / (m_rate > 0 ? m_rate : 25.0));
        return std::min<qint64>(ms + m_origin, std::max<qint64>(last, ms));
    }
    // The picture shown at ms from the film's start (its first picture's
    // start), through the pipeline: a seek with no stop to where the
    // demuxer lands at or before the picture, further back while it lands
    // after it, then as many pictures stepped on as it is short of it. The
    // pictures on the way are not shown; ShowPending leads each step.
    void SeekExactly(int64_t ms)
    {
        const qint64 frameUs = FrameUs();
        qint64 target = m_originUs + qint64(ms) * 1000;
        const qint64 lengthUs = qint64(LengthMs()) * 1000;
        if (lengthUs > 0)
            target = std::min(target, m_originUs + lengthUs - frameUs / 2);
        m_seekTarget = std::max(target, m_originUs);
        m_seekBack = 0;
        m_seekTries = 0;
        m_heldMs = ms;
        m_seeking = true;
        // The player takes the end of a played film back to its start at
        // the next play, unless it is told of a seek itself.
        if (m_player.mediaStatus() == QMediaPlayer::EndOfMedia && m_player.duration() > 0)
            m_player.setPosition(m_seekTarget / 1000);
        // The start: the stream's own, which lands on the first picture.
        SeekPipelineTo(ms == 0 ? 0 : m_seekTarget);
    }
    void SeekPipelineTo(qint64 us)
    {
        m_pending = QVideoFrame();
        m_seekAt = us;
        m_seekWatch.start();
        g_gst.seek(m_pipeline, 1.0, kGstFormatTime, kGstSeekFlush | kGstSeekAccurate, kGstSeekTypeSet, us * 1000,
                   kGstSeekTypeSet, -1);
    }
    // A picture came while seeking: true when it is the one sought (or
    // the nearest the film has), false when the seek goes on.
    bool SoughtPictureCame(const QVideoFrame& frame)
    {
        constexpr int kMostTries = 16;
        const qint64 at = std::max<qint64>(0, frame.startTime());
        const qint64 frameUs = FrameUs();
        if (at > m_seekTarget + frameUs / 2 && m_seekAt > 0 && m_seekTries < kMostTries) {
            ++m_seekTries;
            m_seekBack = m_seekBack > 0 ? m_seekBack * 2 : 500000;
            // The stream's start, at the latest: a seek there lands on the
            // first picture.
            SeekPipelineTo(m_seekTarget - m_seekBack > m_originUs ? m_seekTarget - m_seekBack : 0);
            return false;
        }
        // Whole pictures short of the target (a millisecond of leeway for
        // stamps rounded to the 90 kHz clock).
        const qint64 steps = at < m_seekTarget ? (m_seekTarget - at + 1000) / frameUs : 0;
        if (steps >= 1 && m_seekTries < kMostTries) {
            ++m_seekTries;
            m_pending = QVideoFrame();
            m_seekWatch.start();
            g_gst.sendEvent(m_pipeline, g_gst.newStep(kGstFormatBuffers, uint64_t(steps), 1.0, 1, 0));
            return false;
        }
        m_seeking = false;
        m_seekWatch.stop();
        return true;
    }
    qint64 FrameUs() const { return qint64(1e6 / (m_rate > 0 ? m_rate : 25.0) + 0.5); }
    // Back to the first picture while the film is readied.
    void RewindToStart()
    {
        // The stream's start: a seek to the first picture's own time may
        // land on the next key picture.
        if (m_pipeline)
            g_gst.seek(m_pipeline, 1.0, kGstFormatTime, kGstSeekFlush | kGstSeekAccurate, kGstSeekTypeSet, 0,
                       kGstSeekTypeSet, -1);
        else
            m_player.setPosition(m_player.position() == 0 ? 1 : 0);
    }
    void StartPlay()
    {
        // A film played to its end is taken back to its start by the
        // player's own seek as it plays again, whose stop is the length
        // the player found: with none, the play ended at once. The
        // pipeline is sent where the film stands, with no stop, after it.
        const bool rewoundByPlayer = m_pipeline && m_step == Step::Ready &&
                                     m_player.mediaStatus() == QMediaPlayer::EndOfMedia;
        const qint64 from = m_heldMs > 0 ? m_originUs + qint64(m_heldMs) * 1000 : 0;
        m_seeking = false;
        m_seekWatch.stop();
        m_heldMs = -1;
        m_handedOver = -1;
        m_run.invalidate();
        if (m_fromStart)
            m_run.start();
        m_audio->setMuted(m_silent);
        m_player.play();
        if (rewoundByPlayer) {
            m_pending = QVideoFrame();
            g_gst.seek(m_pipeline, 1.0, kGstFormatTime, kGstSeekFlush | kGstSeekAccurate, kGstSeekTypeSet, from * 1000,
                       kGstSeekTypeSet, -1);
        }
    }

    // Called inside the backend's hand-over of a picture: its decoding
    // thread waits for that hand-over at most 300 ms and then stops the
    // stream with an error. Turning a picture into an image can take longer
    // (the first one sets up the graphics converter), so it happens later,
    // from the event loop, with the newest picture.
    void TakeFrame(const QVideoFrame& frame)
    {
        if (!frame.isValid())
            return;
        const bool queued = m_pending.isValid();
        m_pending = frame;
        m_handedOver = std::max<qint64>(m_handedOver, frame.startTime());
        if (!queued)
            QTimer::singleShot(0, &m_context, [this] { ShowPending(); });
    }
    void ShowPending()
    {
        const QVideoFrame frame = m_pending;
        m_pending = QVideoFrame();
        if (!frame.isValid())
            return;
        // The first picture's duration gives the rate when the file has none.
        if (!m_rateKnown && frame.endTime() > frame.startTime() && frame.startTime() >= 0) {
            m_rate = 1e6 / double(frame.endTime() - frame.startTime());
            m_rateKnown = true;
        }
        // While the film goes back to its start, only the start's picture
        // is shown: one from further on (the paused film's own) only tells
        // that the pause has settled.
        if (m_step == Step::Rewinding && m_firstStart >= 0 && std::max<qint64>(0, frame.startTime()) > m_firstStart) {
            m_lastStart = std::max<qint64>(0, frame.startTime());
            PictureWhileReadying();
            return;
        }
        if (m_seeking && m_step == Step::Ready && !SoughtPictureCame(frame))
            return;
        bool direct = false;
        QImage image = platform::media::FilmPictureImage(frame, direct);
        // Only other kinds go through Qt's conversion: given a picture it
        // cannot read, that drew black or teal instead of the film.
        if (image.isNull() && !direct)
            image = frame.toImage();
        if (image.isNull()) {
            // A film whose first picture cannot be read cannot be shown.
            if (m_frames == 0 && (m_step == Step::FirstPicture || m_step == Step::Loading))
                Fail();
            return;
        }
        m_frame = image.convertToFormat(QImage::Format_RGB32);
        if (m_upsideDown)
            m_frame = m_frame.mirrored(false, true);
        m_lastStart = std::max<qint64>(0, frame.startTime());
        if (m_firstStart < 0) {
            m_firstStart = m_lastStart;
            // The position at the first picture of a program stream is its
            // start (see IsProgramStream).
            if (m_programStream) {
                m_origin = m_pipeline ? m_lastStart / 1000 : m_player.position();
                m_originUs = m_pipeline ? m_lastStart : m_origin * 1000;
            }
        }
        ++m_frames;
        if (m_events.frameArrived)
            m_events.frameArrived();
        if (m_step == Step::FirstPicture || m_step == Step::Rewinding)
            PictureWhileReadying();
    }
    void OnStatus(QMediaPlayer::MediaStatus status)
    {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            m_loaded = true;
            if (m_step == Step::Loading)
                Loaded();
            break;
        case QMediaPlayer::InvalidMedia:
            Fail();
            break;
        case QMediaPlayer::EndOfMedia:
            m_loaded = true;
            if (m_step == Step::FirstPicture || m_step == Step::Rewinding) {
                // Shorter than it takes to pause it: taken as it stands,
                // once it has shown a picture; one that ends before any
                // picture has none it can show.
                if (!LoadAfresh())
                    m_frames > 0 ? Settle() : Fail();
                break;
            }
            if (m_step != Step::Ready)
                break;
            if (EndedShort()) {
                Fail(); // a damaged body: the rest of the film is lost
                break;
            }
            m_run.invalidate();
            if (m_events.endOfMedia)
                m_events.endOfMedia();
            break;
        default:
            break;
        }
    }

    // A film played from its start ended well before its length had passed:
    // the demuxer lost the rest of a damaged body (the backend reports no
    // error for it). Two signs must agree. By the clock: its pictures and
    // sound go out in step with the clock, so a whole film ends close to its
    // length after it started (a busy machine makes that later, not sooner).
    // By its pictures: the time of the last picture handed over, counted
    // from its first, and a picture's time on, comes close to its length.
    // The clock alone took short healthy films for damaged (a short film's
    // play can end sooner by the clock than its length, and one picture's
    // time is much of it); the pictures alone can lag on a busy machine,
    // which drops pictures handed over late. A film without pictures goes
    // by the clock.
    bool EndedShort() const
    {
        const qint64 length = m_player.duration();
        if (!m_run.isValid() || length <= 0)
            return false;
        auto shortOf = [length](qint64 reached) { return reached * 2 < length && reached + kShortEndMs < length; };
        const qint64 elapsed = m_run.elapsed();
        if (!shortOf(elapsed))
            return false;
        if (!m_player.hasVideo() || m_firstStart < 0)
            return true;
        const qint64 last = std::max(m_lastStart, m_handedOver);
        const qint64 frameUs = qint64(1e6 / (m_rate > 0 ? m_rate : 25.0));
        return last >= 0 && shortOf((last - m_firstStart + frameUs) / 1000);
    }

    // The film is loaded: its first picture comes from a moment of silent
    // play. Pausing a film that has only been loaded shows its first
    // picture too, but on a busy machine the stream then stopped with an
    // error, and a film set to play by itself stayed on that picture; MPEG
    // program streams show nothing while paused until they have played at
    // all.
    void Loaded()
    {
        if (!m_player.hasVideo() && !m_player.hasAudio()) {
            // Loaded afresh, the backend may say so before it tells the
            // streams (the same file had them): they come with a later word.
            if (m_settledOnce)
                return;
            Fail();
            return;
        }
        // On a busy machine the backend sometimes tells the streams of a
        // film loaded afresh without ever finding its length: played then,
        // the film showed its first picture and never played on when
        // asked. It is loaded afresh again, once the backend has finished
        // telling this load.
        if (m_settledOnce && m_player.duration() <= 0 && m_reloads < kMostReloads) {
            m_step = Step::Idle;
            QTimer::singleShot(0, &m_context, [this] {
                if (m_step == Step::Idle && !m_failed)
                    LoadAfresh();
            });
            return;
        }
        if (!m_player.hasVideo()) {
            Settle();
            return;
        }
        m_step = Step::FirstPicture;
        m_audio->setMuted(true);
        m_player.play();
    }
    // A picture was shown while the film is being readied.
    void PictureWhileReadying()
    {
        if (m_step == Step::FirstPicture) {
            m_player.pause();
            m_audio->setMuted(m_silent);
            if (RanToItsEnd()) {
                if (!LoadAfresh())
                    Settle(); // a picture was shown: taken as it stands
                return;
            }
            // A program stream is not taken back by a seek (see
            // IsProgramStream): its picture is its start's, and its play
            // goes on from where it paused.
            if (m_programStream && !m_pipeline) {
                Settle();
                return;
            }
            // Played on past its first picture: back to the start, and the
            // start's picture shown. Pictures decoded before the seek may
            // still be on their way: the start's is known by its own time.
            // The move back is asked once the paused film has shown a
            // picture: asked at once, the backend holds this thread until
            // the pause has settled, while the pause waits for this thread
            // to take its picture, up to 300 ms a film (and a page of
            // several films paid that once for each). Without a picture,
            // RewindAgain asks.
            if (m_player.position() > 0) {
                m_step = Step::Rewinding;
                m_pending = QVideoFrame();
                m_rewindAsked = false;
                m_rewindAgain.start();
                return;
            }
            Settle();
        } else if (m_step == Step::Rewinding && m_lastStart >= 0 && m_lastStart <= m_firstStart) {
            Settle();
        } else if (m_step == Step::Rewinding && !m_rewindAsked) {
            m_rewindAsked = true;
            if (m_pipeline)
                RewindToStart();
            else
                m_player.setPosition(0);
        }
    }
    // The silent play that brings the first picture runs on until this
    // thread takes that picture and pauses it. A busy machine can hold this
    // thread up for longer than a short film lasts: the play then reaches
    // the film's end, with no picture taken, or with the backend's end of
    // stream still pending, so that the film's next play ended early (and
    // a healthy film counted as damaged). The film is loaded afresh and
    // readied again, a few times at most: a film shorter than the time it
    // takes to pause it is then taken as it stands.
    bool RanToItsEnd() const
    {
        return m_reloads < kMostReloads && m_player.duration() > 0 && m_player.position() >= m_player.duration();
    }
    bool LoadAfresh()
    {
        if (m_reloads >= kMostReloads)
            return false;
        ++m_reloads;
        Reload();
        return true;
    }
    void Reload()
    {
        const QUrl url = m_player.source();
        m_rewindAgain.stop();
        m_step = Step::Idle;
        m_player.setSource(QUrl());
        m_pending = QVideoFrame();
        m_firstStart = -1;
        m_lastStart = -1;
        m_step = Step::Loading;
        m_player.setSource(url);
    }
    // On a busy machine the rewind sometimes brings no picture at all (seen
    // after the program had been too slow to take the pictures played
    // meanwhile, which the backend then drops): the film stands paused, no
    // other picture comes, and a healthy film counted as broken when its
    // time was up. The rewind is asked for again until the start's picture
    // comes, by way of the next millisecond where the film already stands
    // at its start (the backend takes a move to where it stands for none).
    void RewindAgain()
    {
        if (m_step != Step::Rewinding || m_failed) {
            m_rewindAgain.stop();
            return;
        }
        m_rewindAsked = true;
        RewindToStart();
    }
    void StartLimit()
    {
        m_limitClock.Start();
        m_limit.start();
    }
    void Settle()
    {
        m_rewindAgain.stop();
        if (m_step == Step::Rewinding && m_player.position() != 0 && !m_pipeline)
            m_player.setPosition(0); // the start's picture is the one shown
        const QVariant rate = m_player.metaData().value(QMediaMetaData::VideoFrameRate);
        if (rate.isValid() && rate.toDouble() > 0 && rate.toDouble() < 1000)
            m_rate = rate.toDouble();
        else if (!m_rateKnown || m_rate <= 0 || m_rate > 1000)
            m_rate = 25.0;
        m_limit.stop();
        m_atStart = true; // at its first picture
        m_step = Step::Ready;
        // A later move back to the start may load it afresh as often.
        m_reloads = 0;
        m_handedOver = -1;
        if (m_playWhenBack) {
            m_playWhenBack = false;
            m_atStart = false;
            StartPlay();
        }
        if (m_settledOnce)
            return; // back at the start of a program stream
        m_settledOnce = true;
        if (m_events.ready)
            m_events.ready();
    }
    void Fail()
    {
        if (m_failed)
            return;
        m_failed = true;
        m_limit.stop();
        m_rewindAgain.stop();
        if (m_events.failed)
            m_events.failed();
    }

    enum class Step { Idle, Loading, FirstPicture, Rewinding, Ready };

    FilmEvents m_events;
    bool m_upsideDown = false; // pictures come bottom row first
    void* m_pipeline = nullptr; // the player's GStreamer pipeline, when that is its backend
    PipelineCatch m_catch{&m_pipeline};
    QMediaPlayer m_player;
    QVideoSink m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
    QObject m_context;
    QImage m_frame;
    QVideoFrame m_pending;
    qint64 m_firstStart = -1; // microseconds, of the first picture shown
    qint64 m_lastStart = -1;  // and of the latest
    double m_rate = 25.0;
    bool m_rateKnown = false;
    int m_frames = 0;
    bool m_loaded = false;
    bool m_failed = false;
    Step m_step = Step::Idle;
    QTimer m_limit; // looks at m_limitClock while the film is readied
    RunClock m_limitClock;
    QTimer m_rewindAgain;
    bool m_rewindAsked = false; // the move back to the start, while rewinding
    int m_reloads = 0;          // loaded afresh after a play that ran to the end, this readying
    bool m_silent = false;
    bool m_atStart = false;  // at the film's start, not playing
    QElapsedTimer m_run;     // since a play from the start, while it lasts
    bool m_fromStart = false;     // the play asked is one from the start
    bool m_programStream = false; // see IsProgramStream
    qint64 m_origin = 0;          // a program stream's position at its first picture (ms)
    qint64 m_originUs = 0;        // the first picture's time stamp (us)
    ProgramStreamSpan m_span;     // a program stream's pictures, read from its packs
    bool m_seeking = false;       // a picture sought is on its way (SeekExactly)
    qint64 m_seekTarget = 0;      // its time stamp (us)
    qint64 m_seekAt = 0;          // where the pipeline was last sent (us)
    qint64 m_seekBack = 0;        // how far before the target that was (us)
    int m_seekTries = 0;
    int64_t m_heldMs = -1;        // the position sought, until a play
    QTimer m_seekWatch;
    qint64 m_handedOver = -1;     // the latest picture's time handed over (us)
    bool m_settledOnce = false;   // ready once (the ready event is given once)
    bool m_playWhenBack = false;  // a play asked while on the way back to the start
};

// ---------------------------------------------------------------------------
// The backend's set-up ahead of the first film.

// The plugins of GStreamer (Qt Multimedia's backend here) a film's pipeline
// takes: reading and recognising the file, demuxing and decoding the film
// kinds of courses (AVI, MPEG, QuickTime; Motion JPEG, Microsoft Video 1,
// MPEG video, PCM, ADPCM and MPEG sound), converting, the volume and the
// audio output's sinks.
constexpr const char* kFilmPlugins[] = {
    "coreelements", "typefindfunctions", "playback",  "app",         "avi",          "isomp4",
    "mpegpsdemux",  "videoparsersbad",   "audioparsers", "jpeg",     "libav",        "wavparse",
    "videoconvertscale", "videoconvert", "videoscale", "audioconvert", "audioresample", "volume",
    "autodetect",   "pulseaudio",        "alsa",      "openal"};

// GStreamer's list node.
struct GstList {
    void* data;
    GstList* next;
    GstList* prev;
};

// Motion JPEG through FFmpeg's decoder rather than GStreamer's own: jpegdec
// draws 4:4:4 pictures (and some 4:2:2 ones) with their left edge and
// colours garbled, the sample course's test card among them. Decoders are
// chosen by rank when a pipeline is made, and pipelines keep the order they
// first saw, so this is done once before the first of them; without
// GStreamer or without FFmpeg's decoder nothing changes.
void PreferFfmpegMjpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* gst = StartedGStreamer();
        if (gst == nullptr)
            return;
        const auto registry = GstFunction<void* (*)()>(gst, "gst_registry_get");
        const auto lookup = GstFunction<void* (*)(void*, const char*)>(gst, "gst_registry_lookup_feature");
        const auto getRank = GstFunction<unsigned (*)(void*)>(gst, "gst_plugin_feature_get_rank");
        const auto setRank = GstFunction<void (*)(void*, unsigned)>(gst, "gst_plugin_feature_set_rank");
        const auto unref = GstFunction<void (*)(void*)>(gst, "gst_object_unref");
        if (!registry || !lookup || !getRank || !setRank || !unref)
            return;
        void* ffmpeg = lookup(registry(), "avdec_mjpeg");
        void* own = lookup(registry(), "jpegdec");
        if (ffmpeg && own && getRank(ffmpeg) <= getRank(own))
            setRank(ffmpeg, getRank(own) + 1);
        if (ffmpeg)
            unref(ffmpeg);
        if (own)
            unref(own);
    });
}

// Loads GStreamer's plugin registry and the plugins above, and those of
// every device provider (the backend watches the desktop's devices from its
// start). With another backend, or without GStreamer, nothing is done. The
// backend's own start finds all of it loaded.
void PrepareGStreamer()
{
    void* gst = StartedGStreamer();
    if (gst == nullptr)
        return;
    const auto loadPlugin = GstFunction<void* (*)(const char*)>(gst, "gst_plugin_load_by_name");
    const auto unref = GstFunction<void (*)(void*)>(gst, "gst_object_unref");
    const auto registry = GstFunction<void* (*)()>(gst, "gst_registry_get");
    const auto features = GstFunction<GstList* (*)(void*, uintptr_t)>(gst, "gst_registry_get_feature_list");
    const auto providerType = GstFunction<uintptr_t (*)()>(gst, "gst_device_provider_factory_get_type");
    const auto loadFeature = GstFunction<void* (*)(void*)>(gst, "gst_plugin_feature_load");
    const auto freeFeatures = GstFunction<void (*)(GstList*)>(gst, "gst_plugin_feature_list_free");
    if (!loadPlugin || !unref)
        return;
    for (const char* name : kFilmPlugins)
        if (void* plugin = loadPlugin(name))
            unref(plugin);
    PreferFfmpegMjpeg();
    if (!registry || !features || !providerType || !loadFeature || !freeFeatures)
        return;
    GstList* providers = features(registry(), providerType());
    for (GstList* p = providers; p; p = p->next)
        if (void* loaded = loadFeature(p->data))
            unref(loaded);
    freeFeatures(providers);
}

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
        PreferFfmpegMjpeg();
        auto film = std::make_unique<QtFilm>(std::move(events), upsideDown);
        film->Load(url, withSound);
        return film;
    }

    void PrepareLibraries() override { PrepareGStreamer(); }

    // A player with a picture sink and an audio output, made once: the
    // backend starts (and watches the desktop's devices from then on) and
    // the audio output is found.
    void PrepareOutputs() override
    {
        PreferFfmpegMjpeg();
        QMediaPlayer player;
        QVideoSink sink;
        QAudioOutput audio;
        player.setVideoSink(&sink);
        player.setAudioOutput(&audio);
    }

    bool DecodeSoundTrack(const QUrl& url, int& sampleRate, int& channels, std::vector<uint8_t>& samples) override
    {
        PreferFfmpegMjpeg();
        QAudioDecoder decoder;
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        decoder.setAudioFormat(format);
        decoder.setSource(url);
        bool finished = false;
        bool failed = false;
        QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
            const QAudioBuffer buffer = decoder.read();
            if (!buffer.isValid() || buffer.format().sampleFormat() != QAudioFormat::Int16)
                return;
            sampleRate = buffer.format().sampleRate();
            channels = buffer.format().channelCount();
            const auto* p = buffer.constData<uint8_t>();
            samples.insert(samples.end(), p, p + buffer.byteCount());
        });
        QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
        QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { failed = true; });
        decoder.start();
        WaitFor([&] { return finished || failed; }, 20000);
        decoder.stop();
        return finished && !samples.empty() && sampleRate > 0 && channels > 0;
    }
};

} // namespace

extern "C" platform::media::MediaEngine* BrevalMediaEngine()
{
    static Engine engine;
    return &engine;
}
