/*
 * Checks RIFF wave images and plays their samples through the media engine, one sound at a time.
 * The parsed format chooses the sink, and the sink pulls bytes from a source object until they run
 * out or, for a loop, round and round. Each start and stop raises a generation number, which the
 * sink's state reports carry back, so a late report cannot stop a newer sound. A sound that is
 * waited for runs a nested event loop, during which other code may start or stop sounds.
 */
#include "platform/media/Wave.h"

#include "platform/media/MediaEngineInternal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters.
DWORD Le32(const uint8_t* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD Le16(const uint8_t* p)
{
    return WORD(p[0] | p[1] << 8);
}

} // namespace

// Needs at least 8 readable bytes, as no size is passed in. The stored length leaves out the 8
// bytes of tag and length: 36 stands for an image of 44.
size_t WaveImageSize(const void* data)
{
    if (!data) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, "RIFF", 4) != 0) return 0;
    return size_t(Le32(p + 4)) + 8;
}

// The info is reset first and filled along the way, so its values count only when the result is
// true. Bytes after the RIFF end are accepted and left out of fileSize.
bool ParseWave(const void* data, size_t size, WaveInfo& info)
{
    info = WaveInfo();
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    const size_t riffEnd = size_t(Le32(p + 4)) + 8;
    if (riffEnd > size || riffEnd < 12) return false;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    // The format and data chunks may come in either order, and chunks of other kinds are stepped
    // over.
    while (pos + 8 <= riffEnd && !(haveFormat && haveData)) {
        const uint8_t* chunk = p + pos;
        const size_t length = Le32(chunk + 4);
        const size_t body = pos + 8;
        // The loop condition keeps body within riffEnd, so this subtraction cannot wrap, as adding
        // a huge length to body might.
        if (length > riffEnd - body) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return false;
            const uint8_t* f = p + body;
            info.formatTag = Le16(f);
            info.channels = Le16(f + 2);
            info.samplesPerSec = Le32(f + 4);
            info.blockAlign = Le16(f + 12);
            info.bitsPerSample = Le16(f + 14);
            if (info.formatTag == WAVE_FORMAT_EXTENSIBLE) {
                // The sub-format GUID's first two bytes are the format tag.
                if (length < 40) return false;
                info.formatTag = Le16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // An offset from the image's start, not a pointer, so it also holds for a copy of the
            // image.
            info.dataOffset = body;
            info.dataSize = length;
            haveData = true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 6.
        pos = body + length + (length & 1);
    }
    if (!haveFormat || !haveData) return false;
    const bool pcm = info.formatTag == WAVE_FORMAT_PCM &&
                     (info.bitsPerSample == 8 || info.bitsPerSample == 16 || info.bitsPerSample == 32);
    const bool real = info.formatTag == WAVE_FORMAT_IEEE_FLOAT && info.bitsPerSample == 32;
    if (!pcm && !real) return false;
    if (info.channels < 1 || info.channels > 8) return false;
    if (info.samplesPerSec < 1000 || info.samplesPerSec > 384000) return false;
    // Two channels of 16 bits must give 4. The match also makes blockAlign at least 1, which the
    // remainder below relies on.
    if (info.blockAlign != info.channels * info.bitsPerSample / 8) return false;
    // Drops an incomplete last frame: 10 bytes at 4 a frame leave 8.
    info.dataSize -= info.dataSize % info.blockAlign;
    info.fileSize = riffEnd;
    return true;
}

WaveOutput::~WaveOutput() = default;

namespace {

// The samples as a device that QAudioSink pulls from, round and round for a
// looping sound.
class SampleSource : public QIODevice {
public:
    SampleSource(std::vector<uint8_t> samples, bool loop) : m_data(std::move(samples)), m_loop(loop) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // A loop has no end to report, so it states a fixed large amount whatever the position.
        const qint64 left = m_loop ? qint64(1) << 30 : qint64(m_data.size() - m_pos);
        return left + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        qint64 n = 0;
        // The check for empty data keeps a looping sound without samples from spinning here. With
        // 10 looped bytes and room for 25, the passes copy 10, 10 and 5.
        while (n < max && !m_data.empty()) {
            if (m_pos >= m_data.size()) {
                if (!m_loop) break;
                m_pos = 0;
            }
            const qint64 k = std::min<qint64>(max - n, qint64(m_data.size() - m_pos));
            std::memcpy(out + n, m_data.data() + m_pos, size_t(k));
            n += k;
            m_pos += size_t(k);
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
    bool m_loop;
};

// The desktop's default audio output through the media engine. Used from
// the application's thread only.
class AudioOutput : public WaveOutput {
public:
    bool Available() override
    {
        if (!QCoreApplication::instance())
            return false;
        media::MediaEngine* engine = media::LoadMediaEngine();
        return engine && !engine->AudioOutputs().isEmpty();
    }

    // Replaces the sound that plays, even if the new one then fails to start. With wait set, it
    // returns after the sound ends or the time limit passes; a loop is never waited for.
    bool Start(const WaveInfo& info, std::vector<uint8_t> samples, bool loop, bool wait) override
    {
        Stop();
        media::MediaEngine* engine = media::LoadMediaEngine();
        if (!engine) return false;
        media::SampleType type = media::SampleType::Int32;
        if (info.formatTag == WAVE_FORMAT_IEEE_FLOAT) type = media::SampleType::Float;
        else if (info.bitsPerSample == 8) type = media::SampleType::UInt8;
        else if (info.bitsPerSample == 16) type = media::SampleType::Int16;
        // Taken before the sink is opened, because the callback captures it to tell this sound
        // from later ones.
        const unsigned generation = ++m_generation;
        auto sink = engine->OpenSink(int(info.samplesPerSec), info.channels, type,
                                     [this, generation](media::SinkState s) { OnState(generation, s); });
        if (!sink) return false;

        // Worked out before the samples are moved away: 176400 bytes at 4 a frame and 44100 frames
        // a second last 1000 ms. The wait below allows a second more, up to 60 seconds in all.
        const qint64 durationMs = qint64(samples.size()) * 1000 / std::max<qint64>(1, qint64(info.blockAlign) * info.samplesPerSec);
        m_source = std::make_unique<SampleSource>(std::move(samples), loop);
        m_source->open(QIODevice::ReadOnly);
        m_sink = std::move(sink);
        if (!m_sink->Start(m_source.get())) {
            Stop();
            return false;
        }
        if (wait && !loop) {
            QEventLoop events;
            m_waiting = &events;
            m_waitingFor = generation;
            // A device that stops reporting must not hold the program.
            QTimer::singleShot(int(std::min<qint64>(durationMs + 1000, 60000)), &events, &QEventLoop::quit);
            // A sound that has already ended or been replaced would send no further report to end
            // the wait, so the loop is entered only while it is active. User input is held back
            // meanwhile, but timers and queued calls still run.
            if (generation == m_generation && m_sink->State() == media::SinkState::Active)
                events.exec(QEventLoop::ExcludeUserInputEvents);
            // The event loop is on this stack frame, so the pointer must not outlive it. If a
            // newer sound has set its own wait, the pointer is no longer this call's to clear.
            if (m_waitingFor == generation) m_waiting = nullptr;
            if (generation == m_generation) Stop();
        }
        return true;
    }

    void Stop() override
    {
        // Raised first, so that reports and timers of the old sound no longer match when the sink
        // stops.
        ++m_generation;
        if (m_sink) m_sink->Stop();
        // The sink goes before the source, since it holds a plain pointer to it and pulls from it.
        m_sink.reset();
        m_source.reset();
    }

    bool Busy() override { return m_sink && m_sink->State() == media::SinkState::Active; }

private:
    void OnState(unsigned generation, media::SinkState s)
    {
        // A sound that has run out is released once its signal is over.
        if (s == media::SinkState::Idle)
            QTimer::singleShot(0, [this, generation] {
                // Compared when the timer fires, not when it is set: if sound 4 runs out and
                // another starts first, the number is already 6 and the new sound plays on.
                if (generation == m_generation) Stop();
            });
        // A sound waited for ends the wait when it has played.
        if ((s == media::SinkState::Idle || s == media::SinkState::Stopped) && m_waiting && m_waitingFor == generation)
            m_waiting->quit();
    }

    std::unique_ptr<SampleSource> m_source;
    std::unique_ptr<media::AudioSink> m_sink;
    unsigned m_generation = 0;
    QEventLoop* m_waiting = nullptr; // the wait of a sound played whole
    unsigned m_waitingFor = 0;
};

// Not owned; whoever sets it must keep it alive until it is replaced or set to null.
WaveOutput* g_testOutput = nullptr;

} // namespace

// The choice is made anew at each call, so a test output takes effect at once, and the real one is
// created only when first needed.
WaveOutput& CurrentWaveOutput()
{
    if (g_testOutput) return *g_testOutput;
    static AudioOutput* audio = new AudioOutput; // lives as long as the program's audio
    return *audio;
}

// Null brings back the real output. A sound already playing there is not stopped by the switch.
void SetWaveOutputForTesting(WaveOutput* output)
{
    g_testOutput = output;
}

} // namespace platform
