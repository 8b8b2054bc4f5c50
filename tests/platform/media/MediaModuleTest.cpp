// The sound and film engine (Qt Multimedia, libsndfile, FluidSynth and what
// they pull in) is a module loaded when something is first played: a
// program that has played nothing maps none of its libraries, and the first
// sound, music, film or question for the audio outputs loads them. Without
// its module the program says so once, plays nothing and goes on. A course
// that holds films has it made ready ahead of its first film. Each case
// runs in a fresh process of its own (the module loads once per process).
#include "platform/media/AudioOut.h"
#include "platform/media/MediaDevice.h"
#include "platform/media/MediaEngine.h"
#include "platform/media/Sound.h"
#include "platform/media/WaveOut.h"
#include "platform/ui/WindowApi.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

const char* const kEngineLibraries[] = {"libQt6Multimedia", "libsndfile", "libfluidsynth", "libbrevalincoursia_media"};

bool AnyEngineLibraryMapped()
{
    for (const char* library : kEngineLibraries)
        if (testsupport::LibraryMapped(library))
            return true;
    return false;
}

bool AllEngineLibrariesMapped()
{
    for (const char* library : kEngineLibraries)
        if (!testsupport::LibraryMapped(library))
            return false;
    return true;
}

std::string Fixture(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

// Ends the fresh process with the code: its isolated home goes with it.
[[noreturn]] void EndProcess(bool ok)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (const char* home = std::getenv("HOME")) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(home).parent_path(), ignored);
    }
    std::_Exit(ok ? 0 : 1);
}

struct FirstUse {
    const char* name;
    std::function<bool()> use; // true when it did what it should
};

// In a fresh process: nothing of the engine is there, the use works and
// has loaded all of it.
[[noreturn]] void UseFirst(const FirstUse& c)
{
    const bool before = AnyEngineLibraryMapped() || platform::media::MediaEngineLoaded();
    const bool used = c.use();
    const bool after = AllEngineLibrariesMapped() && platform::media::MediaEngineLoaded();
    std::fprintf(stderr, "before=%d used=%d after=%d\n", before, used, after);
    EndProcess(!before && used && after);
}

// In a fresh process whose module is the one at the path.
[[noreturn]] void PlayWithout(const std::string& module)
{
    platform::media::UseMediaModuleForTesting(module);
    bool ok = true;
    // Every kind of medium is refused with the driver's error.
    for (const char* name : {"tone-22k-stereo-16.wav", "notes.mid", "rgb.mov"}) {
        DWORD error = 0;
        auto device = platform::MediaDevice::Open(Fixture(name).c_str(), platform::MediaDevice::Type::Auto, error);
        ok = ok && !device && error == MCIERR_CANNOT_LOAD_DRIVER;
    }
    std::fprintf(stderr, "says: %s\n", platform::MediaDevice::ErrorText(MCIERR_CANNOT_LOAD_DRIVER).GetString());
    // Sounds are refused, there are no outputs, and beeps go on.
    ok = ok && !PlaySound(Fixture("tone-22k-stereo-16.wav").c_str(), nullptr, SND_FILENAME);
    ok = ok && waveOutGetNumDevs() == 0 && !platform::AudioDeviceAvailable();
    ok = ok && MessageBeep(0);
    int rate = 0, channels = 0;
    std::vector<uint8_t> samples;
    ok = ok && !platform::DecodeSoundTrack(Fixture("stereo-sound.avi").c_str(), rate, channels, samples);
    // PCM through the wave output still opens (and plays silently).
    WAVEFORMATEX pcm{1, 1, 22050, 44100, 2, 16, 0};
    HWAVEOUT out = nullptr;
    ok = ok && waveOutOpen(&out, WAVE_MAPPER, &pcm, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    ok = ok && waveOutClose(out) == MMSYSERR_NOERROR;
    ok = ok && !platform::media::MediaEngineLoaded() && !testsupport::LibraryMapped("libQt6Multimedia");
    std::fprintf(stderr, "ok=%d\n", ok);
    EndProcess(ok);
}

class MediaModuleDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MediaModuleDeathTest, NothingPlayedMapsNoEngineLibraryAndTheFirstUseLoadsThemAll)
{
    const FirstUse cases[] = {
        {"a wave file opened",
         [] {
             DWORD error = 0;
             auto device = platform::MediaDevice::Open(Fixture("tone-22k-stereo-16.wav").c_str(),
                                                       platform::MediaDevice::Type::Auto, error);
             return device && device->GetType() == platform::MediaDevice::Type::WaveAudio && error == 0;
         }},
        {"MIDI music opened",
         [] {
             DWORD error = 0;
             auto device = platform::MediaDevice::Open(Fixture("notes.mid").c_str(),
                                                       platform::MediaDevice::Type::Auto, error);
             return device && device->GetLength() > 0;
         }},
        {"a film opened",
         [] {
             DWORD error = 0;
             auto device = platform::MediaDevice::Open(Fixture("rgb.mov").c_str(),
                                                       platform::MediaDevice::Type::Auto, error);
             return device && device->GetSourceSize().cx > 0;
         }},
        {"a sound played", [] {
             PlaySound(Fixture("tone-22k-stereo-16.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC);
             PlaySound(nullptr, nullptr, 0);
             return true;
         }},
        {"the audio outputs counted", [] { return waveOutGetNumDevs() < 1000; }},
        // A course that holds films has it made ready ahead: it loads
        // without a film, with the film decoders' libraries.
        {"made ready ahead of the films", [] {
             platform::media::PrepareMediaEngine();
             return testsupport::RunUntil(
                 [] { return platform::media::MediaEngineLoaded() && testsupport::LibraryMapped("libavcodec"); },
                 30000);
         }},
    };
    for (const FirstUse& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(UseFirst(c), ::testing::ExitedWithCode(0), "before=0 used=1 after=1");
    }
}

TEST_F(MediaModuleDeathTest, WithoutItsModuleNothingPlaysAndTheProgramGoesOn)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("libbrevalincoursia_media.so")) << "not a module";
    const std::string modules[] = {dir.file("missing/libbrevalincoursia_media.so"),
                                   dir.file("libbrevalincoursia_media.so")};
    for (const std::string& module : modules) {
        SCOPED_TRACE(module);
        EXPECT_EXIT(PlayWithout(module), ::testing::ExitedWithCode(0),
            "media module is missing or damaged.*says: The specified device driver could not be loaded.*ok=1");
    }
}

} // namespace
