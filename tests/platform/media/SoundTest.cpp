// Wave images and PlaySound, played to a recording output (and, where the
// machine has none, to the real audio device, which must not hold the
// caller).
#include "tests/support/WaveTestSupport.h"

#include "platform/media/Sound.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::WaveInfo;
using wavetest::MakeWave;
using wavetest::RecordingOutput;

// Copies a WAVE resource out of the program's resource module, so the caller owns the bytes. An
// empty vector means that no resource has the name.
std::vector<uint8_t> ResourceWave(const char* name)
{
    HRSRC res = FindResource(BrevalResourceModule(), name, "WAVE");
    if (!res) return {};
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(BrevalResourceModule(), res)));
    return std::vector<uint8_t>(p, p + SizeofResource(BrevalResourceModule(), res));
}

TEST(Wave, TheProgramsSoundsAreReadable)
{
    // The lower-case "click" must find the same resource as "CLICK": the lookup of names ignores
    // case.
    for (const char* name : {"BEEP", "CLICK", "click"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ResourceWave(name);
        ASSERT_FALSE(bytes.empty());
        WaveInfo info;
        ASSERT_TRUE(platform::ParseWave(bytes.data(), bytes.size(), info));
        EXPECT_EQ(info.formatTag, platform::WAVE_FORMAT_PCM);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplesPerSec, 22050u);
        EXPECT_EQ(info.bitsPerSample, 16);
        EXPECT_EQ(info.dataOffset, 44u);
        // The data chunk ends exactly where the image does, with no chunk behind it. The PlaySound
        // cases below rely on this when they expect size - 44 bytes of samples.
        EXPECT_EQ(info.dataOffset + info.dataSize, bytes.size());
        // WaveImageSize is given no length and has to find it from the image's own header. A sound
        // played from memory also arrives as a bare pointer.
        EXPECT_EQ(platform::WaveImageSize(bytes.data()), bytes.size());
    }
}

TEST(Wave, DamagedOrUnplayableImagesAreRefused)
{
    // 10 frames of 2 channels at 2 bytes make 40 bytes of samples, so the image is 44 + 40 = 84
    // bytes long.
    const std::vector<uint8_t> good = MakeWave(1, 2, 22050, 16, 10);
    // Overwrites a copy of the good image at a byte offset, so each case differs from it in one
    // field. Offsets follow the 44-byte header: 4 RIFF size, 8 form type, 16 fmt size, 22
    // channels, 24 rate, 32 block size, 40 data size.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + std::ptrdiff_t(at));
        return v;
    };
    // 79 bytes remain while the header still speaks of 84.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    // The RIFF size is made to fit the 36 bytes left (36 - 8 = 28), so the image is refused for
    // its absent data chunk and not for a wrong size. The old size, 76, also fits in this one
    // byte.
    noData[4] = 28;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"good", good, true},
        {"mono 8 bits", MakeWave(1, 1, 11025, 8, 3), true},
        {"float", MakeWave(3, 2, 44100, 32, 4), true},
        {"signature", with(8, {'A', 'V', 'I', ' '}), false},
        {"riff size past the end", with(4, {0xFF, 0xFF, 0, 0}), false},
        {"cut short", truncated, false},
        {"data chunk past the end", with(40, {0xFF, 0xFF, 0xFF, 0x7F}), false},
        {"no data chunk", noData, false},
        {"fmt chunk too small", with(16, {8, 0, 0, 0}), false},
        {"compressed", MakeWave(2, 1, 22050, 4, 8), false},
        {"24 bits", MakeWave(1, 1, 22050, 24, 8), false},
        {"no channels", with(22, {0, 0}), false},
        {"block size wrong", with(32, {3, 0}), false},
        {"rate zero", with(24, {0, 0, 0, 0}), false},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveInfo info;
        EXPECT_EQ(platform::ParseWave(c.bytes.data(), c.bytes.size(), info), c.ok);
    }
    WaveInfo none;
    // The length of 100 does not matter: a null pointer is refused before anything is read.
    EXPECT_FALSE(platform::ParseWave(nullptr, 100, none));
}

TEST(PlaySound, SourcesAndFlagsReachTheOutput)
{
    testsupport::TempDir dir;
    // Declared outside the table because the cases hold bare pointers into it, and an asynchronous
    // sound may still be using them after PlaySound returns.
    const std::vector<uint8_t> memory = MakeWave(1, 2, 44100, 16, 100);
    {
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before PlaySound opens it.
        std::ofstream(dir.file("tick.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(memory.data()), std::streamsize(memory.size()));
    }
    const std::string file = dir.file("tick.wav");
    const std::vector<uint8_t> click = ResourceWave("CLICK");
    struct Case {
        const char* name;
        LPCTSTR sound;
        DWORD flags;
        // Bytes of sample data handed to the output, without the header: 100 frames of 4 bytes
        // give 400.
        size_t samples;
        // The caller waits unless SND_ASYNC is given. SND_LOOP counts only together with
        // SND_ASYNC; alone, the sound plays once and is waited for.
        bool loop, wait;
    } cases[] = {
        {"resource, waited for", "CLICK", SND_RESOURCE, click.size() - 44, false, true},
        {"resource, at once", "CLICK", SND_RESOURCE | SND_ASYNC, click.size() - 44, false, false},
        {"memory", reinterpret_cast<LPCTSTR>(memory.data()), SND_MEMORY | SND_NODEFAULT, 400, false, true},
        {"file", file.c_str(), SND_FILENAME | SND_ASYNC, 400, false, false},
        {"looping", "BEEP", SND_RESOURCE | SND_ASYNC | SND_LOOP, ResourceWave("BEEP").size() - 44, true, false},
        {"looping needs async", "CLICK", SND_RESOURCE | SND_LOOP, click.size() - 44, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that starts holds this case's sound alone.
        RecordingOutput out;
        EXPECT_TRUE(PlaySound(c.sound, nullptr, c.flags));
        ASSERT_EQ(out.starts.size(), 1u);
        EXPECT_EQ(out.starts[0].samples.size(), c.samples);
        EXPECT_EQ(out.starts[0].loop, c.loop);
        EXPECT_EQ(out.starts[0].wait, c.wait);
    }
    RecordingOutput out;
    ASSERT_TRUE(sndPlaySound(reinterpret_cast<LPCTSTR>(memory.data()), SND_MEMORY | SND_ASYNC));
    EXPECT_EQ(out.starts.back().info.samplesPerSec, 44100u);
    EXPECT_EQ(out.starts.back().info.channels, 2);
    EXPECT_EQ(out.starts.back().samples, std::vector<uint8_t>(memory.begin() + 44, memory.end()));
}

TEST(PlaySound, WhatCannotBePlayedIsRefused)
{
    std::vector<uint8_t> damaged = MakeWave(1, 1, 22050, 16, 10);
    // The low two bytes of the data size become 0xFFFF, claiming 65535 bytes where 20 follow.
    damaged[40] = 0xFF; // data runs past the end
    damaged[41] = 0xFF;
    struct Case {
        const char* name;
        LPCTSTR sound;
        DWORD flags;
        bool available;
    } cases[] = {
        {"unknown resource", "NOSUCHSOUND", SND_RESOURCE, true},
        {"damaged image", reinterpret_cast<LPCTSTR>(damaged.data()), SND_MEMORY, true},
        {"not a RIFF image", "just text", SND_MEMORY, true},
        {"missing file", "/nonexistent/sound.wav", SND_FILENAME, true},
        {"system sound name", "SystemAsterisk", SND_ALIAS, true},
        {"no audio device", "CLICK", SND_RESOURCE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOutput out(c.available);
        // SND_NODEFAULT asks that no default sound stand in for the refused one, so starts must
        // stay empty.
        EXPECT_FALSE(PlaySound(c.sound, nullptr, c.flags | SND_NODEFAULT));
        EXPECT_TRUE(out.starts.empty());
    }
}

// The looping sound keeps the output busy until it is stopped, which makes the order of calls
// matter: SND_NOSTOP is refused while it plays and accepted once a null sound has ended it.
TEST(PlaySound, StoppingAndNotInterrupting)
{
    RecordingOutput out;
    ASSERT_TRUE(PlaySound("BEEP", nullptr, SND_RESOURCE | SND_ASYNC | SND_LOOP));
    EXPECT_FALSE(PlaySound("CLICK", nullptr, SND_RESOURCE | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(out.starts.size(), 1u);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(out.busy);
    EXPECT_TRUE(PlaySound("CLICK", nullptr, SND_RESOURCE | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(out.starts.size(), 2u);
    // With SND_PURGE the name is not looked up: the call stops what is playing and succeeds,
    // although "x" names no sound.
    EXPECT_TRUE(PlaySound("x", nullptr, SND_PURGE));
    EXPECT_FALSE(out.busy);
}

TEST(PlaySound, DevicesFollowTheOutput)
{
    WAVEOUTCAPS caps;
    {
        // The block ends this recorder's life before the one with a device is made.
        RecordingOutput out(false);
        EXPECT_EQ(waveOutGetNumDevs(), 0u);
        EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
        EXPECT_EQ(waveOutGetDevCaps(UINT_PTR(-1), &caps, sizeof caps), MMSYSERR_BADDEVICEID); // the mapper
    }
    RecordingOutput out(true);
    EXPECT_GE(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    // A buffer one byte short of the structure is refused, not partly filled.
    EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
}

// Whatever audio the machine has (none on a build server), the real output
// answers at once for a sound played without waiting, and a waited-for
// sound of a tenth of a second returns.
TEST(PlaySound, TheAudioDeviceNeverHoldsTheCaller)
{
    // 2205 frames at 22050 a second last 0.1 s. No recorder is set up here, so the calls go to the
    // real output.
    const std::vector<uint8_t> tenth = MakeWave(1, 1, 22050, 16, 2205);
    // The results of these two calls are not checked, since they depend on whether the machine has
    // a device. Stopping and beeping must succeed either way.
    PlaySound("CLICK", nullptr, SND_RESOURCE | SND_ASYNC);
    PlaySound(reinterpret_cast<LPCTSTR>(tenth.data()), nullptr, SND_MEMORY);
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_TRUE(MessageBeep(0));
    EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
}

} // namespace
