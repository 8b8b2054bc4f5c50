#include "platform/media/MediaDevice.h"

#include "platform/core/Path.h"
#include "platform/gdi/Dib.h"
#include "platform/media/AudioOut.h"
#include "platform/media/Mmio.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"

#include <QAudioDecoder>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Where a medium's bytes come from: a disk file or an I/O procedure.

class ByteReader {
public:
    virtual ~ByteReader() = default;
    virtual int64_t Size() const = 0;
    virtual int64_t Read(void* out, int64_t count, int64_t at) = 0;
    // The name whose extension tells the kind, and the URL for the decoders'
    // type hints.
    std::string name;
    std::string diskPath; // empty for an I/O procedure
};

class DiskReader : public ByteReader {
public:
    explicit DiskReader(FILE* file) : m_file(file)
    {
        std::fseek(m_file, 0, SEEK_END);
        m_size = std::ftell(m_file);
    }
    ~DiskReader() override { std::fclose(m_file); }
    int64_t Size() const override { return m_size; }
    int64_t Read(void* out, int64_t count, int64_t at) override
    {
        if (at < 0 || at > m_size || std::fseek(m_file, long(at), SEEK_SET) != 0)
            return -1;
        return int64_t(std::fread(out, 1, size_t(std::max<int64_t>(0, count)), m_file));
    }

private:
    FILE* m_file;
    int64_t m_size = 0;
};

class ProcedureByteReader : public ByteReader {
public:
    explicit ProcedureByteReader(std::unique_ptr<MmioReader> reader) : m_reader(std::move(reader)) {}
    int64_t Size() const override { return m_reader->Size(); }
    int64_t Read(void* out, int64_t count, int64_t at) override { return m_reader->Read(out, count, at); }

private:
    std::unique_ptr<MmioReader> m_reader;
};

std::unique_ptr<ByteReader> OpenReader(const CString& name, DWORD& error)
{
    const std::string text = name.GetString();
    if (IsMmioName(text)) {
        std::unique_ptr<MmioReader> reader = OpenMmioReader(text);
        if (!reader) {
            error = MCIERR_FILE_NOT_FOUND;
            return nullptr;
        }
        auto result = std::make_unique<ProcedureByteReader>(std::move(reader));
        result->name = text.substr(text.find('+') + 1);
        return result;
    }
    const std::string path = NativePath(text);
    struct stat st{};
    FILE* file = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        error = MCIERR_FILE_NOT_FOUND;
        return nullptr;
    }
    auto result = std::make_unique<DiskReader>(file);
    result->name = path;
    result->diskPath = path;
    return result;
}

std::string UpperExtension(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::atomic<UINT> g_nextId{1};

// ---------------------------------------------------------------------------
// Sound devices: samples rendered on demand into the audio output.

class PcmDevice : public MediaDevice, public PcmSource {
public:
    ~PcmDevice() override { m_stream.reset(); }

    LONG GetLength() const override { return LONG(LengthBytes() * 1000 / BytesPerSecond()); }
    LONG GetPosition() const override { return LONG(PositionBytes() * 1000 / BytesPerSecond()); }
    void SetVolume(double dVolume) override
    {
        m_volume = dVolume;
        if (m_stream)
            m_stream->SetVolume(dVolume, dVolume);
    }

    bool AtEnd() const override { return m_sourceEnded; }
    size_t ReadPcm(uint8_t* out, size_t max) override
    {
        if (m_sourceEnded)
            return 0;
        const size_t n = Render(out, max);
        m_rendered += n;
        if (n == 0 && SourceExhausted())
            m_sourceEnded = true;
        return n;
    }

protected:
    PcmFormat m_format;

    uint64_t BytesPerSecond() const { return std::max<uint64_t>(1, uint64_t(m_format.sampleRate) * m_format.BlockAlign()); }
    virtual uint64_t LengthBytes() const = 0;
    // Renders from the render position on.
    virtual size_t Render(uint8_t* out, size_t max) = 0;
    virtual bool SourceExhausted() const = 0;
    // Moves the render position.
    virtual void Reposition(uint64_t bytes) = 0;

    uint64_t PositionBytes() const
    {
        const uint64_t at = m_base + (m_stream ? m_stream->BytesPlayed() : 0);
        return std::min(at, LengthBytes());
    }

    DWORD DoPlay() override
    {
        uint64_t at = PositionBytes();
        if (at >= LengthBytes())
            at = 0;
        StartAt(at);
        return m_stream ? 0 : MCIERR_HARDWARE;
    }
    void DoPause() override
    {
        if (m_stream)
            m_stream->Pause();
    }
    void DoResume() override
    {
        if (m_stream)
            m_stream->Resume();
    }
    void DoStop() override
    {
        m_base = PositionBytes();
        m_stream.reset();
    }
    DWORD DoSeek(LONG lMs) override
    {
        const uint64_t bytes = uint64_t(lMs) * BytesPerSecond() / 1000 / m_format.BlockAlign() * m_format.BlockAlign();
        if (bytes > LengthBytes())
            return MCIERR_OUTOFRANGE;
        m_stream.reset();
        m_base = bytes;
        return 0;
    }

private:
    void StartAt(uint64_t at)
    {
        m_stream.reset();
        Reposition(at);
        m_base = at;
        m_rendered = 0;
        m_sourceEnded = false;
        m_stream = StartAudioStream(m_format, this, [this] {
            // Out of the stream's own call before the stream goes away.
            QTimer::singleShot(0, &m_context, [this] { OnStreamEnd(); });
        });
        if (m_stream)
            m_stream->SetVolume(m_volume, m_volume);
    }
    void OnStreamEnd()
    {
        if (m_bRepeat) {
            StartAt(0);
            return;
        }
        m_base = LengthBytes();
        m_stream.reset();
        Ended();
    }

    std::unique_ptr<AudioStream> m_stream;
    QObject m_context;
    uint64_t m_base = 0;
    uint64_t m_rendered = 0;
    bool m_sourceEnded = false;
    double m_volume = 1.0;
};

// libsndfile over a byte reader.
struct ReaderCursor {
    ByteReader* reader;
    sf_count_t pos;
};
sf_count_t CursorLength(void* user)
{
    return static_cast<ReaderCursor*>(user)->reader->Size();
}
sf_count_t CursorSeek(sf_count_t offset, int whence, void* user)
{
    auto* c = static_cast<ReaderCursor*>(user);
    const sf_count_t base = whence == SEEK_CUR ? c->pos : whence == SEEK_END ? c->reader->Size() : 0;
    c->pos = std::clamp<sf_count_t>(base + offset, 0, c->reader->Size());
    return c->pos;
}
sf_count_t CursorRead(void* out, sf_count_t count, void* user)
{
    auto* c = static_cast<ReaderCursor*>(user);
    const int64_t n = c->reader->Read(out, count, c->pos);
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
    return static_cast<ReaderCursor*>(user)->pos;
}

class WaveDevice : public PcmDevice {
public:
    Type GetType() const override { return Type::WaveAudio; }

    static std::unique_ptr<WaveDevice> Load(ByteReader& reader, DWORD& error)
    {
        ReaderCursor cursor{&reader, 0};
        SF_VIRTUAL_IO io{&CursorLength, &CursorSeek, &CursorRead, &CursorWrite, &CursorTell};
        SF_INFO info{};
        SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &cursor);
        if (!file) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        auto device = std::unique_ptr<WaveDevice>(new WaveDevice);
        device->m_format.sampleRate = info.samplerate;
        device->m_format.channels = info.channels;
        device->m_format.bitsPerSample = 16;
        if (!device->m_format.Valid() || info.frames <= 0 || info.frames > (int64_t(1) << 31) / info.channels) {
            sf_close(file);
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        device->m_samples.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, device->m_samples.data(), info.frames);
        sf_close(file);
        if (got <= 0) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        device->m_samples.resize(size_t(got) * size_t(info.channels));
        return device;
    }

protected:
    uint64_t LengthBytes() const override { return m_samples.size() * 2; }
    size_t Render(uint8_t* out, size_t max) override
    {
        const size_t n = std::min<size_t>(max, LengthBytes() - std::min<uint64_t>(m_pos, LengthBytes()));
        std::memcpy(out, reinterpret_cast<const uint8_t*>(m_samples.data()) + m_pos, n);
        m_pos += n;
        return n;
    }
    bool SourceExhausted() const override { return m_pos >= LengthBytes(); }
    void Reposition(uint64_t bytes) override { m_pos = std::min<uint64_t>(bytes, LengthBytes()); }

private:
    std::vector<short> m_samples;
    uint64_t m_pos = 0;
};

// MIDI through FluidSynth, rendered at 44.1 kHz stereo.
void QuietFluidLog(int, const char*, void*) {}

const char* SoundFontPath()
{
    static const char* const kFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                         "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"};
    for (const char* path : kFonts) {
        struct stat st{};
        if (::stat(path, &st) == 0)
            return path;
    }
    return nullptr;
}

class MidiDevice : public PcmDevice {
public:
    Type GetType() const override { return Type::Sequencer; }
    ~MidiDevice() override
    {
        if (m_player)
            delete_fluid_player(m_player);
        if (m_synth)
            delete_fluid_synth(m_synth);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }

    static std::unique_ptr<MidiDevice> Load(ByteReader& reader, DWORD& error)
    {
        const int64_t size = reader.Size();
        std::vector<char> bytes(size_t(std::clamp<int64_t>(size, 0, 16 << 20)));
        if (size < 14 || size > (16 << 20) || reader.Read(bytes.data(), size, 0) != size ||
            std::memcmp(bytes.data(), "MThd", 4) != 0) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        const char* font = SoundFontPath();
        if (!font) {
            error = MCIERR_CANNOT_LOAD_DRIVER;
            return nullptr;
        }
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &QuietFluidLog, nullptr);
        auto device = std::unique_ptr<MidiDevice>(new MidiDevice);
        device->m_bytes = std::move(bytes);
        const int division = (uint8_t(device->m_bytes[12]) << 8) | uint8_t(device->m_bytes[13]);
        device->m_division = division > 0 && division < 0x8000 ? division : 480;
        device->m_format.sampleRate = 44100;
        device->m_format.channels = 2;
        device->m_format.bitsPerSample = 16;
        device->m_settings = new_fluid_settings();
        fluid_settings_setnum(device->m_settings, "synth.sample-rate", 44100.0);
        fluid_settings_setstr(device->m_settings, "player.timing-source", "sample");
        fluid_settings_setint(device->m_settings, "synth.lock-memory", 0);
        device->m_synth = new_fluid_synth(device->m_settings);
        if (!device->m_synth || fluid_synth_sfload(device->m_synth, font, 1) == FLUID_FAILED) {
            error = MCIERR_CANNOT_LOAD_DRIVER;
            return nullptr;
        }
        if (!device->MakePlayer()) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        // The length needs the file loaded: a first step of a few samples.
        short first[2 * 64];
        fluid_synth_write_s16(device->m_synth, 64, first, 0, 2, first, 1, 2);
        const int ticks = fluid_player_get_total_ticks(device->m_player);
        if (ticks <= 0 && fluid_player_get_status(device->m_player) == FLUID_PLAYER_DONE) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        const int tempo = std::max(1, fluid_player_get_midi_tempo(device->m_player));
        device->m_lengthMs = int64_t(std::max(0, ticks)) * tempo / device->m_division / 1000;
        return device;
    }

protected:
    uint64_t LengthBytes() const override { return uint64_t(m_lengthMs) * 44100 / 1000 * 4; }
    size_t Render(uint8_t* out, size_t max) override
    {
        if (!m_player || fluid_player_get_status(m_player) == FLUID_PLAYER_DONE)
            return 0;
        const int frames = int(max / 4);
        if (frames <= 0)
            return 0;
        fluid_synth_write_s16(m_synth, frames, out, 0, 2, out, 1, 2);
        return size_t(frames) * 4;
    }
    bool SourceExhausted() const override { return !m_player || fluid_player_get_status(m_player) == FLUID_PLAYER_DONE; }
    void Reposition(uint64_t bytes) override
    {
        fluid_synth_all_sounds_off(m_synth, -1);
        MakePlayer();
        if (bytes > 0) {
            const int tempo = std::max(1, fluid_player_get_midi_tempo(m_player));
            const int64_t ms = int64_t(bytes / 4) * 1000 / 44100;
            fluid_player_seek(m_player, int(ms * 1000 * m_division / tempo));
        }
    }

private:
    bool MakePlayer()
    {
        if (m_player) {
            fluid_player_stop(m_player);
            delete_fluid_player(m_player);
        }
        m_player = new_fluid_player(m_synth);
        if (!m_player || fluid_player_add_mem(m_player, m_bytes.data(), m_bytes.size()) != FLUID_OK)
            return false;
        return fluid_player_play(m_player) == FLUID_OK;
    }

    std::vector<char> m_bytes;
    int m_division = 480;
    int64_t m_lengthMs = 0;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
};

// ---------------------------------------------------------------------------
// Films through Qt Multimedia.

// A course member handed to the decoders as a file of their own.
//
// The backend's bridge for a QIODevice source cannot be used for members:
// it runs the decoder's seeks as queued calls on this thread while reads
// already queued before a seek still run after it, so bytes from the old
// place reach the demuxer as if they followed the seek. A film whose index
// sits at its end (every seek back to the pictures) then shows a picture
// from elsewhere, or none, more often the busier the machine. An anonymous
// memory file has no such bridge: the decoders read it by offset on their
// own thread. Nothing is written to disk and nothing outlives the device.
class MemberFile {
public:
    MemberFile() = default;
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;
    ~MemberFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copies the reader's bytes; false when they cannot be read.
    bool Fill(ByteReader& reader)
    {
        m_fd = int(::syscall(SYS_memfd_create, "course-member", 1u /* MFD_CLOEXEC */));
        if (m_fd < 0)
            return false;
        std::vector<char> chunk(64 * 1024);
        const int64_t size = reader.Size();
        for (int64_t at = 0; at < size;) {
            const int64_t got = reader.Read(chunk.data(), std::min<int64_t>(int64_t(chunk.size()), size - at), at);
            if (got <= 0)
                return false;
            for (int64_t done = 0; done < got;) {
                const ssize_t put = ::write(m_fd, chunk.data() + done, size_t(got - done));
                if (put <= 0)
                    return false;
                done += put;
            }
            at += got;
        }
        return true;
    }
    QUrl Url() const { return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(m_fd)); }

private:
    int m_fd = -1;
};

// A film's source: the disk file itself, or a course member in memory.
bool SetFilmSource(ByteReader& reader, std::unique_ptr<MemberFile>& member, QUrl& url)
{
    if (!reader.diskPath.empty()) {
        url = QUrl::fromLocalFile(QString::fromStdString(reader.diskPath));
        return true;
    }
    member = std::make_unique<MemberFile>();
    if (!member->Fill(reader))
        return false;
    url = member->Url();
    return true;
}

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

// How long a film may take to show a picture before it counts as broken.
constexpr int kPictureLimitMs = 15000;

class VideoDevice : public MediaDevice {
public:
    Type GetType() const override { return Type::DigitalVideo; }
    ~VideoDevice() override
    {
        m_player.disconnect();
        m_sink.disconnect();
        m_player.stop();
    }

    static std::unique_ptr<VideoDevice> Load(std::unique_ptr<ByteReader> reader, DWORD& error)
    {
        auto device = std::unique_ptr<VideoDevice>(new VideoDevice);
        VideoDevice* d = device.get();
        const std::string ext = UpperExtension(reader->name);
        d->m_prerollsPaused = ext == ".MPG" || ext == ".MPEG" || ext == ".M1V" || ext == ".MPE";
        d->m_player.setVideoSink(&d->m_sink);
        if (AudioDeviceAvailable()) {
            d->m_audio = std::make_unique<QAudioOutput>();
            d->m_player.setAudioOutput(d->m_audio.get());
        }
        QObject::connect(&d->m_sink, &QVideoSink::videoFrameChanged, &d->m_context,
                         [d](const QVideoFrame& frame) { d->TakeFrame(frame); });
        QObject::connect(&d->m_player, &QMediaPlayer::mediaStatusChanged, &d->m_context,
                         [d](QMediaPlayer::MediaStatus status) { d->OnStatus(status); });
        QObject::connect(&d->m_player, &QMediaPlayer::errorOccurred, &d->m_context,
                         [d](QMediaPlayer::Error, const QString&) { d->m_failed = true; });
        QUrl url;
        if (!SetFilmSource(*reader, d->m_member, url)) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        d->m_player.setSource(url);
        WaitFor([d] { return d->m_failed || d->m_loaded; }, 10000);
        if (!d->m_loaded || d->m_failed || (!d->m_player.hasVideo() && !d->m_player.hasAudio())) {
            error = MCIERR_INVALID_FILE;
            return nullptr;
        }
        // Shows the first picture, which also gives the natural size. The
        // waits end on the picture's arrival; their limits only keep a
        // broken stream from hanging the program.
        if (d->m_player.hasVideo()) {
            if (!d->m_prerollsPaused) {
                d->m_player.pause();
                WaitFor([d] { return d->m_failed || !d->m_frame.isNull(); }, kPictureLimitMs);
            }
            if (d->m_frame.isNull() && !d->m_failed) {
                // Some streams (MPEG program streams) show nothing while
                // paused until they have played: a moment of silent play.
                if (d->m_audio)
                    d->m_audio->setMuted(true);
                d->m_player.play();
                WaitFor([d] { return d->m_failed || !d->m_frame.isNull(); }, kPictureLimitMs);
                d->m_player.pause();
                if (d->m_audio)
                    d->m_audio->setMuted(false);
            }
            if (d->m_failed) {
                error = MCIERR_INVALID_FILE;
                return nullptr;
            }
            // Played on past its first picture: back to the start, and the
            // start's picture shown.
            if (d->m_player.position() > 0) {
                const int shown = d->m_frames;
                d->m_player.setPosition(0);
                WaitFor([d, shown] { return d->m_failed || d->m_frames != shown; }, kPictureLimitMs);
            }
        }
        const QVariant rate = d->m_player.metaData().value(QMediaMetaData::VideoFrameRate);
        if (rate.isValid() && rate.toDouble() > 0 && rate.toDouble() < 1000)
            d->m_rate = rate.toDouble();
        else if (!d->m_rateKnown || d->m_rate <= 0 || d->m_rate > 1000)
            d->m_rate = 25.0;
        d->m_mode = MCI_MODE_STOP;
        return device;
    }

    LONG GetLength() const override { return LONG(m_player.duration()); }
    LONG GetPosition() const override
    {
        return m_atEnd ? GetLength() : LONG(std::min(m_player.position(), m_player.duration()));
    }
    double GetFrameRate() const override { return m_player.hasVideo() ? m_rate : 0; }
    bool HasSound() const { return m_player.hasAudio(); }
    SIZE GetSourceSize() const override
    {
        if (!m_frame.isNull())
            return SIZE{m_frame.width(), m_frame.height()};
        const QSize size = m_player.metaData().value(QMediaMetaData::Resolution).toSize();
        return SIZE{size.width(), size.height()};
    }
    bool DrawFrame(HDC hdc, const RECT& rc) const override
    {
        if (m_frame.isNull() || !hdc)
            return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = m_frame.width();
        info.bmiHeader.biHeight = -m_frame.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        return StretchDIBits(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0, m_frame.width(),
                             m_frame.height(), m_frame.constBits(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    }
    bool FramePixel(int x, int y, COLORREF& colour) const override
    {
        if (m_frame.isNull() || x < 0 || y < 0 || x >= m_frame.width() || y >= m_frame.height())
            return false;
        const QRgb p = m_frame.pixel(x, y);
        colour = RGB(qRed(p), qGreen(p), qBlue(p));
        return true;
    }
    void SetVolume(double dVolume) override
    {
        if (m_audio)
            m_audio->setVolume(float(dVolume));
    }

protected:
    DWORD DoPlay() override
    {
        if (m_atEnd || m_player.mediaStatus() == QMediaPlayer::EndOfMedia)
            m_player.setPosition(0);
        m_atEnd = false;
        m_player.setLoops(m_bRepeat ? QMediaPlayer::Infinite : 1);
        m_player.play();
        return m_failed ? MCIERR_HARDWARE : 0;
    }
    void DoPause() override { m_player.pause(); }
    void DoResume() override { m_player.play(); }
    void DoStop() override
    {
        if (m_player.playbackState() == QMediaPlayer::PlayingState)
            m_player.pause();
    }
    DWORD DoSeek(LONG lMs) override
    {
        if (lMs < 0 || lMs > GetLength())
            return MCIERR_OUTOFRANGE;
        m_atEnd = false;
        if (m_player.playbackState() != QMediaPlayer::PausedState)
            m_player.pause();
        m_player.setPosition(lMs);
        return 0;
    }
    LONG StepLength() const override { return LONG(1000.0 / (m_rate > 0 ? m_rate : 25.0) + 0.5); }

private:
    void TakeFrame(const QVideoFrame& frame)
    {
        if (!frame.isValid())
            return;
        // The first picture's duration gives the rate when the file has none.
        if (!m_rateKnown && frame.endTime() > frame.startTime() && frame.startTime() >= 0) {
            m_rate = 1e6 / double(frame.endTime() - frame.startTime());
            m_rateKnown = true;
        }
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        m_frame = image.convertToFormat(QImage::Format_RGB32);
        ++m_frames;
        FrameArrived();
    }
    void OnStatus(QMediaPlayer::MediaStatus status)
    {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            m_loaded = true;
            break;
        case QMediaPlayer::InvalidMedia:
            m_failed = true;
            break;
        case QMediaPlayer::EndOfMedia:
            m_loaded = true;
            if (m_mode == MCI_MODE_PLAY) {
                m_atEnd = true;
                Ended();
            }
            break;
        default:
            break;
        }
    }

    QMediaPlayer m_player;
    QVideoSink m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<MemberFile> m_member; // a course member's bytes
    QObject m_context;
    QImage m_frame;
    double m_rate = 25.0;
    bool m_rateKnown = false;
    int m_frames = 0;
    bool m_prerollsPaused = false; // shows a first picture only after playing
    bool m_loaded = false;
    bool m_failed = false;
    bool m_atEnd = false;
};

} // namespace

// ---------------------------------------------------------------------------

MediaDevice::MediaDevice() : m_id(g_nextId++) {}

MediaDevice::~MediaDevice() = default;

MediaDevice::Type MediaDevice::TypeOfName(const CString& name)
{
    std::string text = name.GetString();
    if (IsMmioName(text))
        text = text.substr(text.find('+') + 1);
    const std::string ext = UpperExtension(text);
    if (ext == ".MID" || ext == ".MIDI" || ext == ".RMI" || ext == ".KAR")
        return Type::Sequencer;
    if (ext == ".WAV" || ext == ".AIF" || ext == ".AIFF" || ext == ".AU" || ext == ".SND" || ext == ".FLAC" ||
        ext == ".OGG" || ext == ".VOC")
        return Type::WaveAudio;
    return Type::DigitalVideo;
}

std::unique_ptr<MediaDevice> MediaDevice::Open(const CString& name, Type type, DWORD& error)
{
    error = 0;
    if (!QCoreApplication::instance()) {
        error = MCIERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    std::unique_ptr<ByteReader> reader = OpenReader(name, error);
    if (!reader)
        return nullptr;
    if (type == Type::Auto)
        type = TypeOfName(CString(reader->name.c_str()));
    switch (type) {
    case Type::Sequencer:
        return MidiDevice::Load(*reader, error);
    case Type::WaveAudio:
        return WaveDevice::Load(*reader, error);
    default:
        return VideoDevice::Load(std::move(reader), error);
    }
}

DWORD MediaDevice::Play(BOOL bRepeat, HWND hNotify)
{
    if (m_hNotify)
        Notify(MCI_NOTIFY_SUPERSEDED);
    m_hNotify = hNotify;
    SetRepeat(bRepeat != FALSE);
    if (m_mode == MCI_MODE_PAUSE) {
        DoResume();
        m_mode = MCI_MODE_PLAY;
        return 0;
    }
    const DWORD error = DoPlay();
    m_mode = error ? MCI_MODE_STOP : MCI_MODE_PLAY;
    if (error && m_hNotify)
        Notify(MCI_NOTIFY_FAILURE);
    return error;
}

DWORD MediaDevice::Pause()
{
    if (m_mode == MCI_MODE_PLAY) {
        DoPause();
        m_mode = MCI_MODE_PAUSE;
    }
    return 0;
}

DWORD MediaDevice::Resume()
{
    if (m_mode == MCI_MODE_PAUSE) {
        DoResume();
        m_mode = MCI_MODE_PLAY;
    }
    return 0;
}

DWORD MediaDevice::Stop()
{
    if (m_mode == MCI_MODE_PLAY || m_mode == MCI_MODE_PAUSE)
        DoStop();
    m_mode = MCI_MODE_STOP;
    if (m_hNotify)
        Notify(MCI_NOTIFY_ABORTED);
    return 0;
}

DWORD MediaDevice::Seek(LONG lMs)
{
    if (lMs < 0 || lMs > GetLength())
        return MCIERR_OUTOFRANGE;
    if (m_mode == MCI_MODE_PLAY || m_mode == MCI_MODE_PAUSE)
        DoStop();
    m_mode = MCI_MODE_STOP;
    if (m_hNotify)
        Notify(MCI_NOTIFY_ABORTED);
    return DoSeek(lMs);
}

DWORD MediaDevice::Step(LONG n)
{
    const LONG target = std::clamp<LONG>(GetPosition() + n * StepLength(), 0, GetLength());
    return Seek(target);
}

void MediaDevice::Ended()
{
    if (m_bRepeat)
        return;
    m_mode = MCI_MODE_STOP;
    Notify(MCI_NOTIFY_SUCCESSFUL);
}

void MediaDevice::FrameArrived()
{
    if (m_hFrameWnd && ::IsWindow(m_hFrameWnd))
        ::InvalidateRect(m_hFrameWnd, nullptr, FALSE);
}

void MediaDevice::Notify(WPARAM code)
{
    HWND target = m_hNotify;
    m_hNotify = nullptr;
    if (target)
        ::PostMessage(target, MM_MCINOTIFY, code, LPARAM(m_id));
}

CString MediaDevice::ErrorText(DWORD dwError)
{
    switch (dwError) {
    case 0:
        return "The specified command was carried out.";
    case MCIERR_INVALID_DEVICE_ID:
        return "Invalid device ID. Use the ID given to the device when the device was opened.";
    case MCIERR_HARDWARE:
        return "The specified device is not ready for use.";
    case MCIERR_CANNOT_LOAD_DRIVER:
        return "The specified device driver could not be loaded.";
    case MCIERR_UNSUPPORTED_FUNCTION:
        return "The device cannot carry out the specified command.";
    case MCIERR_FILE_NOT_FOUND:
        return "Cannot find the specified file. Make sure the path and filename are correct.";
    case MCIERR_DEVICE_NOT_READY:
        return "The device is not ready.";
    case MCIERR_OUTOFRANGE:
        return "The specified parameter is out of range for the specified command.";
    case MCIERR_INVALID_FILE:
        return "The specified file cannot be played on the specified device. The file may be damaged, or not in "
               "a format the device can play.";
    default:
        return "Unknown Error";
    }
}

bool DecodeSoundTrack(const CString& name, int& sampleRate, int& channels, std::vector<uint8_t>& samples)
{
    samples.clear();
    DWORD error = 0;
    std::unique_ptr<ByteReader> reader = OpenReader(name, error);
    if (!reader || !QCoreApplication::instance())
        return false;
    if (MediaDevice::TypeOfName(CString(reader->name.c_str())) == MediaDevice::Type::WaveAudio) {
        return false; // wave files play through the wave player itself
    }
    // Only a film that has a sound track goes to the decoder.
    std::unique_ptr<VideoDevice> probe;
    {
        DWORD probeError = 0;
        std::unique_ptr<ByteReader> again = OpenReader(name, probeError);
        if (!again)
            return false;
        probe = VideoDevice::Load(std::move(again), probeError);
    }
    if (!probe || !probe->HasSound())
        return false;
    probe.reset();
    QAudioDecoder decoder;
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    decoder.setAudioFormat(format);
    std::unique_ptr<MemberFile> member;
    QUrl url;
    if (!SetFilmSource(*reader, member, url))
        return false;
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

} // namespace platform
