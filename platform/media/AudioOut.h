// The audio output the players feed: one stream of PCM samples pulled from a
// source. With an audio device the samples go to the desktop's default
// output; without one (or when a test asks for it) a silent output takes
// them at the stream's own rate, so positions advance and the end of the
// samples is reported exactly as with sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

struct PcmFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 16; // 8 (unsigned) or 16 (signed)
    int BlockAlign() const { return channels * bitsPerSample / 8; }
    bool Valid() const
    {
        return sampleRate >= 1000 && sampleRate <= 384000 && channels >= 1 && channels <= 8 &&
               (bitsPerSample == 8 || bitsPerSample == 16);
    }
};

// Where a stream's samples come from. Called on the application's thread.
class PcmSource {
public:
    virtual ~PcmSource();
    // Up to max bytes (whole blocks); fewer when no more are ready yet.
    virtual size_t ReadPcm(uint8_t* out, size_t max) = 0;
    // No more samples will come.
    virtual bool AtEnd() const = 0;
};

class AudioStream {
public:
    virtual ~AudioStream();
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool Paused() const = 0;
    // Bytes of the source's samples played so far.
    virtual uint64_t BytesPlayed() const = 0;
    // 0.0 to 1.0 for each channel; the silent output keeps it only.
    virtual void SetVolume(double left, double right) = 0;
    virtual bool Silent() const = 0;
};

// Starts pulling from the source at once (the source must outlive the
// stream). onEnd runs once, from the event loop, after the source is at its
// end and its last samples have played. Null when the format is unusable.
std::unique_ptr<AudioStream> StartAudioStream(const PcmFormat& format, PcmSource* source, std::function<void()> onEnd);

// An audio device is there (the silent output does not count).
bool AudioDeviceAvailable();
// Tests play on the silent output whatever the machine has.
void UseSilentAudioForTesting(bool silent);

} // namespace platform
