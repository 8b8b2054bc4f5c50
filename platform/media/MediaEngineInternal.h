// The sound and film engine behind the media devices, wave output and
// sounds: Qt Multimedia's audio outputs and players, libsndfile and
// FluidSynth. They and what they pull in (sound servers, codecs, SDL...)
// are large and most pages play nothing, so they live in a module of their
// own (MediaEngineModule.cpp) that is loaded when a page first plays a
// sound, music or a film or asks for the audio outputs.
#pragma once

#include "platform/media/MediaEngine.h"

#include <QImage>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class QUrl;

namespace platform::media {

// Bytes read by offset: a disk file, a course member, an image in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // Up to count bytes at the offset; -1 on failure.
    virtual int64_t Read(void* out, int64_t count, int64_t at) = 0;
};

// A sound file (WAV with PCM or ADPCM, AIFF, AU, FLAC, Ogg...) read as
// 16-bit samples.
class SoundFile {
public:
    virtual ~SoundFile() = default;
    int sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;
    // Up to count frames on; 0 or less at the end or on failure.
    virtual int64_t ReadFrames(short* out, int64_t count) = 0;
};

enum class SampleType { UInt8, Int16, Int32, Float };
enum class SinkState { Active, Suspended, Stopped, Idle };

// A stream to the desktop's default audio output, pulling from a device.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Starts pulling; false when the output refuses at once.
    virtual bool Start(QIODevice* source) = 0;
    // Stops without telling the state callback.
    virtual void Stop() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual SinkState State() const = 0;
    // The output reported an error.
    virtual bool Failed() const = 0;
    virtual void SetVolume(double volume) = 0;
};

// MIDI music rendered at 44.1 kHz, 16-bit stereo.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    virtual int64_t LengthMs() const = 0;
    // Renders up to max bytes (whole frames); 0 when the music is over.
    virtual size_t Render(uint8_t* out, size_t max) = 0;
    virtual bool Done() const = 0;
    // Silences what sounds and goes to ms from the start.
    virtual void Reposition(int64_t ms) = 0;
    // Beats a minute now. A tempo set here holds instead of the file's own
    // (0 gives the file's back); lengths and positions follow it.
    virtual int TempoBpm() const = 0;
    virtual void SetTempoBpm(int bpm) = 0;
};
enum class MidiError { None, InvalidFile, NoSynth };

// What a film tells its device, from the event loop.
struct FilmEvents {
    std::function<void()> frameArrived;
    std::function<void()> endOfMedia;
    // Loaded, with its first picture shown when it has pictures.
    std::function<void()> ready;
    // It cannot be played (while loading or later); said once.
    std::function<void()> failed;
    // Where set, the sound goes here as the play's clock reaches it (a
    // little ahead, as an output's buffer takes it), instead of to the
    // audio output: 16-bit samples at the film's rate. Called while the
    // film's queue is held: it only takes the bytes.
    std::function<void(const char* bytes, size_t count)> sound;
};

// A film (or sound file) through Qt Multimedia. It loads while the event
// loop runs, and is ready once its first picture is shown (when it has
// pictures); length, size and rate are known from then on.
class Film {
public:
    virtual ~Film() = default;
    virtual bool Ready() const = 0;
    // Runs the events (no user input) until the film is ready or has
    // failed; true when ready.
    virtual bool WaitUntilSettled() = 0;
    virtual int64_t LengthMs() const = 0;
    virtual int64_t PositionMs() const = 0;
    virtual bool HasVideo() const = 0;
    virtual bool HasSound() const = 0;
    virtual double FrameRate() const = 0;
    // The picture shown now (RGB32), null before the first.
    virtual const QImage& Frame() const = 0;
    // The natural size of the pictures from the file's description.
    virtual QSize DescribedSize() const = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool Failed() const = 0;
    virtual bool AtEndOfMedia() const = 0;
    virtual bool Playing() const = 0;
    virtual void SetPosition(int64_t ms) = 0;
    virtual void Play(bool loop) = 0;
    virtual void Pause() = 0;
    // Goes on playing where it was paused.
    virtual void Resume() = 0;
    // Paused (when not already) at ms from the start.
    virtual void PauseAt(int64_t ms) = 0;
};

// The engine's functions. Used from the application's thread.
class MediaEngine {
public:
    // The descriptions of the desktop's audio outputs.
    virtual QStringList AudioOutputs() = 0;
    // The default output opens (a listed device may not: a sound server
    // that is not running).
    virtual bool DefaultOutputOpens() = 0;
    // A stream to the default output in this format; null when there is no
    // default output or it cannot take the format. onState runs on each
    // change of state until Stop.
    virtual std::unique_ptr<AudioSink> OpenSink(int sampleRate, int channels, SampleType type,
                                                std::function<void(SinkState)> onState) = 0;
    // Null when the bytes are no sound file it can read.
    virtual std::unique_ptr<SoundFile> OpenSoundFile(ByteSource& source) = 0;
    // A standard MIDI file's bytes played with the sound font.
    virtual std::unique_ptr<MidiSynth> OpenMidi(const std::vector<char>& bytes, const char* soundFont,
                                                MidiError& error) = 0;
    // The film, loading (see Film). withSound: its sound is heard on the
    // default output (else the output is muted). upsideDown: its pictures
    // come bottom row first and are turned the right way up.
    virtual std::unique_ptr<Film> OpenFilm(const QUrl& url, bool withSound, bool upsideDown, FilmEvents events) = 0;
    // The whole sound track as 16-bit samples.
    virtual bool DecodeSoundTrack(const QUrl& url, int& sampleRate, int& channels, std::vector<uint8_t>& samples) = 0;

    // The first film pays for the backend's set-up: its libraries, its
    // plugins, the desktop's devices and the audio output. Done ahead, in
    // two steps: the libraries and plugins on a thread of their own (no Qt
    // object is made there), then the players and outputs on the
    // application's thread, once, so that they stay set up.
    virtual void PrepareLibraries() = 0;
    virtual void PrepareOutputs() = 0;

protected:
    virtual ~MediaEngine() = default;
};

// The engine, loaded on the first call; null (and said once on the error
// output) when its module cannot be loaded.
MediaEngine* LoadMediaEngine();

} // namespace platform::media

// The module's entry point.
extern "C" platform::media::MediaEngine* BrevalMediaEngine();
