/*
 * Plays PCM samples pulled from a PcmSource, either through a media engine sink that reads a
 * QIODevice or through a timer that takes the bytes the clock says are due. StartAudioStream
 * chooses between them and drops a device stream that failed at its start for the silent one. Both
 * count as played only bytes the source delivered, and both report the end through an EndNotice.
 * The source is held by plain pointer and is not freed here.
 */
#include "platform/media/AudioOut.h"

#include "platform/media/MediaEngineInternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

PcmSource::~PcmSource() = default;
AudioStream::~AudioStream() = default;

namespace {

bool g_forceSilent = false;

// Calls onEnd once, later, from the event loop (never from inside a read).
class EndNotice {
public:
    explicit EndNotice(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}
    void Fire(QObject* context)
    {
        if (m_fired)
            return;
        // Set before the callback is posted, so a second report of the end posts nothing.
        m_fired = true;
        // The lambda holds its own copy and so does not depend on this object. If context is
        // destroyed first, Qt drops the call.
        auto onEnd = m_onEnd;
        QTimer::singleShot(0, context, [onEnd] {
            if (onEnd)
                onEnd();
        });
    }

private:
    std::function<void()> m_onEnd;
    bool m_fired = false;
};

// Takes the samples at the stream's rate and drops them.
class SilentStream : public AudioStream {
public:
    SilentStream(const PcmFormat& format, PcmSource* source, std::function<void()> onEnd)
        : m_format(format), m_source(source), m_end(std::move(onEnd))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Pull(); });
        m_clock.start();
        m_timer.start();
    }

    void Pause() override
    {
        if (m_paused)
            return;
        // Takes what fell due since the last tick; it must come before m_paused is set, as Pull
        // does nothing while paused.
        Pull();
        m_paused = true;
        m_timer.stop();
    }
    void Resume() override
    {
        if (!m_paused)
            return;
        m_paused = false;
        // Time spent paused is not played.
        m_dueBase = m_due;
        m_clock.restart();
        m_timer.start();
    }
    bool Paused() const override { return m_paused; }
    uint64_t BytesPlayed() const override { return m_played; }
    void SetVolume(double, double) override {}
    bool Silent() const override { return true; }

private:
    void Pull()
    {
        if (m_paused || m_done)
            return;
        const uint64_t block = uint64_t(m_format.BlockAlign());
        const uint64_t rate = uint64_t(m_format.sampleRate) * block;
        // Counted from total elapsed time, so late ticks lose nothing, and rounded down to whole
        // blocks. At 44100 Hz, 16-bit stereo (4-byte blocks, 176400 bytes a second), 15 ms gives
        // 2646, cut to 2644.
        m_due = m_dueBase + uint64_t(m_clock.elapsed()) * rate / 1000 / block * block;
        while (m_taken < m_due) {
            const size_t want = size_t(std::min<uint64_t>(m_due - m_taken, m_scratch.size()));
            const size_t got = m_source->ReadPcm(m_scratch.data(), want);
            // Only m_taken jumps ahead: the missed bytes are not asked for again later, and
            // m_played stays at what the source gave.
            if (got == 0) {
                // Starved: the time passes as silence.
                m_taken = m_due;
                break;
            }
            m_taken += got;
            m_played += got;
        }
        if (m_source->AtEnd()) {
            m_done = true;
            m_timer.stop();
            m_end.Fire(&m_context);
        }
    }

    PcmFormat m_format;
    PcmSource* m_source;
    EndNotice m_end;
    // Receives the timer's ticks and carries the end notice; destroyed with the stream, it cancels
    // a notice still waiting.
    QObject m_context;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<uint8_t> m_scratch = std::vector<uint8_t>(64 * 1024);
    uint64_t m_dueBase = 0; // bytes due when the clock last restarted
    uint64_t m_due = 0;
    uint64_t m_taken = 0;
    uint64_t m_played = 0;
    bool m_paused = false;
    bool m_done = false;
};

// The sink pulls through this device; a starved source plays silence.
class SourceDevice : public QIODevice {
public:
    explicit SourceDevice(PcmSource* source, int blockAlign) : m_source(source), m_block(blockAlign) {}
    bool isSequential() const override { return true; }
    // Claims 65536 bytes until the source is at its end, even when no samples are ready at the
    // moment.
    qint64 bytesAvailable() const override { return (m_source->AtEnd() ? 0 : 1 << 16) + QIODevice::bytesAvailable(); }
    uint64_t played = 0;

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Whole blocks only: with 4-byte blocks, a request for 1026 bytes becomes 1024.
        max -= max % m_block;
        const size_t got = m_source->ReadPcm(reinterpret_cast<uint8_t*>(out), size_t(max));
        // Bytes count when the sink reads them; the zeros written below for a starved source are
        // left out.
        played += got;
        if (got == 0 && !m_source->AtEnd() && max > 0) {
            const qint64 n = std::min<qint64>(max, 1024 - 1024 % m_block);
            std::memset(out, 0, size_t(n));
            return n;
        }
        return qint64(got);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PcmSource* m_source;
    int m_block;
};

class DeviceStream : public AudioStream {
public:
    DeviceStream(media::MediaEngine& engine, const PcmFormat& format, PcmSource* source, std::function<void()> onEnd)
        : m_device(source, format.BlockAlign()), m_end(std::move(onEnd))
    {
        m_device.open(QIODevice::ReadOnly);
        const auto type = format.bitsPerSample == 8 ? media::SampleType::UInt8 : media::SampleType::Int16;
        // Idle alone is not the end, since a sink can also run dry while the source still has
        // samples to come.
        m_sink = engine.OpenSink(format.sampleRate, format.channels, type, [this, source](media::SinkState s) {
            if (s == media::SinkState::Idle && source->AtEnd())
                m_end.Fire(&m_context);
        });
        if (m_sink)
            m_sink->Start(&m_device);
    }
    ~DeviceStream() override
    {
        // Stopped while m_device and m_context still exist, because the sink reads through the one
        // and its state callback uses the other.
        if (m_sink)
            m_sink->Stop();
    }
    // No sink for the format, or it stopped with an error.
    bool Failed() const { return !m_sink || (m_sink->Failed() && m_sink->State() == media::SinkState::Stopped); }
    void Pause() override
    {
        // m_sink is not null here: StartAudioStream hands out no stream for which Failed() is
        // true.
        m_sink->Suspend();
        m_paused = true;
    }
    void Resume() override
    {
        m_sink->Resume();
        m_paused = false;
    }
    bool Paused() const override { return m_paused; }
    uint64_t BytesPlayed() const override { return m_device.played; }
    // The sink takes a single volume, so the louder channel decides: 0.2 and 0.8 give 0.8.
    void SetVolume(double left, double right) override { m_sink->SetVolume(std::max(left, right)); }
    bool Silent() const override { return false; }

private:
    SourceDevice m_device;
    EndNotice m_end;
    QObject m_context;
    std::unique_ptr<media::AudioSink> m_sink;
    bool m_paused = false;
};

} // namespace

bool AudioDeviceAvailable()
{
    if (g_forceSilent || !QCoreApplication::instance())
        return false;
    media::MediaEngine* engine = media::LoadMediaEngine();
    if (!engine || engine->AudioOutputs().isEmpty())
        return false;
    // A listed device may still refuse to open (a sound server that is not
    // running): tried once.
    static int usable = -1;
    // -1 means not tried yet. The answer is then kept for the rest of the run, while the checks
    // above are made on every call.
    if (usable < 0)
        usable = engine->DefaultOutputOpens() ? 1 : 0;
    return usable == 1;
}

void UseSilentAudioForTesting(bool silent)
{
    // Affects streams started from now on; one already running keeps its output.
    g_forceSilent = silent;
}

std::unique_ptr<AudioStream> StartAudioStream(const PcmFormat& format, PcmSource* source, std::function<void()> onEnd)
{
    // A valid format has a block of at least one byte, which the divisions by the block size in
    // both streams rely on.
    if (!format.Valid() || !source || !QCoreApplication::instance())
        return nullptr;
    if (AudioDeviceAvailable()) {
        // onEnd is copied, not moved, because the silent stream may still need it. A failed device
        // stream is destroyed at the end of this block, before the silent one begins to read the
        // source.
        auto stream = std::make_unique<DeviceStream>(*media::LoadMediaEngine(), format, source, onEnd);
        if (!stream->Failed())
            return stream;
    }
    // No device, or the device refuses: the samples still play, silently.
    return std::make_unique<SilentStream>(format, source, std::move(onEnd));
}

} // namespace platform
