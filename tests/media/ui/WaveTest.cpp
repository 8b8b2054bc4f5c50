// The wave player on the silent output: every fixture plays to its end,
// the owner hears of it, and damaged files give their messages.
#include "media/Wave.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

// The bits are those of the file's own format, so the ADPCM cases expect 4. The buffer length is
// compared only after Play has returned 0.
struct WaveCase {
    const char* file;
    int channels;
    int bits;
    DWORD rate;
    UINT bufferLength;
};

// Each case goes through one full life of a player: open, play to the end, tell the owner, let the
// device go.
class WavePlays : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WavePlays, ToItsEndOnTheSilentOutput)
{
    const WaveCase& c = GetParam();
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    {
        // The inner block destroys the player before the count of open wave-outs is checked, while
        // the silent output and the owner outlive it.
        CWave wave;
        // As a child of the owner the player can tell it of the end, which the stopped count below
        // relies on. Tests that do not look at an owner play without Create.
        ASSERT_TRUE(wave.Create("STATIC", "AUDIO", WS_CHILD, CRect(10, 10, 10, 10), &owner, 5302));
        ASSERT_EQ(wave.Open(Fixture(c.file).c_str()), 0);
        EXPECT_EQ(wave.GetFormat()->nChannels, c.channels);
        EXPECT_EQ(wave.GetFormat()->wBitsPerSample, c.bits);
        EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, c.rate);
        ASSERT_EQ(wave.Play(), 0);
        EXPECT_TRUE(CWave::IsDeviceOpen());
        // 32768 bytes hold a whole number of blocks in each case, for example 128 ADPCM blocks of
        // 256 bytes or 64 of 512.
        EXPECT_EQ(wave.GetBufferLength(), c.bufferLength);
        // The position moves while it plays.
        ASSERT_TRUE(RunUntil([&] { return wave.GetPosition() > 0; }, 2000));
        // Half a second of sound ends within a second or so.
        ASSERT_TRUE(RunUntil([] { return !CWave::IsDeviceOpen(); }, 4000));
        // The owner may hear of the end a little after the device has closed, so messages are run
        // for up to a second before the count is compared with 1.
        ASSERT_TRUE(RunUntil([&] { return owner.stopped > 0; }, 1000));
        EXPECT_EQ(owner.stopped, 1);
    }
    EXPECT_EQ(platform::OpenWaveOutCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WavePlays,
                         ::testing::Values(WaveCase{"tone-11k-mono-8.wav", 1, 8, 11025, 32768},
                                           WaveCase{"tone-11k-stereo-8.wav", 2, 8, 11025, 32768},
                                           WaveCase{"tone-22k-stereo-16.wav", 2, 16, 22050, 32768},
                                           WaveCase{"tone-44k-mono-16.wav", 1, 16, 44100, 32768},
                                           // ADPCM blocks of 256 and 512 bytes
                                           WaveCase{"tone-22k-msadpcm.wav", 1, 4, 22050, 32768},
                                           WaveCase{"tone-22k-imaadpcm.wav", 1, 4, 22050, 32768}));

// A machine without a recording device plays sounds all the same (the
// player once refused to start without one).
TEST(Wave, PlaysWithoutARecordingDevice)
{
    mediatest::SilentAudio silent;
    CWave wave;
    ASSERT_EQ(wave.Open(Fixture("tone-22k-stereo-16.wav").c_str()), 0);
    EXPECT_EQ(wave.Play(), 0);
    // The device has to be closed when Stop returns: no messages are run before the check.
    wave.Stop();
    EXPECT_FALSE(CWave::IsDeviceOpen());
}

// Pause is a switch: the first call holds the sound, the second lets it go on, and both return 0.
TEST(Wave, PauseTwiceResumesWhereItStopped)
{
    mediatest::SilentAudio silent;
    CWave wave;
    ASSERT_EQ(wave.Open(Fixture("tone-44k-mono-16.wav").c_str()), 0);
    ASSERT_EQ(wave.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return wave.GetPosition() > 0; }, 2000));
    EXPECT_EQ(wave.Pause(), 0);
    const DWORD paused = wave.GetPosition();
    mediatest::RunFor(150);
    // 150 ms of running messages must not move a held position.
    EXPECT_EQ(wave.GetPosition(), paused);
    EXPECT_EQ(wave.Pause(), 0);
    ASSERT_TRUE(RunUntil([&] { return wave.GetPosition() > paused; }, 2000));
    wave.Stop();
    // With the sound stopped there is nothing to hold or resume, and Pause answers -1.
    EXPECT_EQ(wave.Pause(), -1);
}

TEST(Wave, VolumeKeepsFullVolumeBelowTheTop)
{
    CWave wave;
    wave.SetVolume(0xFFFF, 0xFFFF, FALSE);
    // The first argument lands in the low word and the second in the high word, as 0x1234 and
    // 0x8000 give 0x80001234. A half of 0xFFFF is held at 0xFFFE.
    EXPECT_EQ(wave.GetVolume(), 0xFFFEFFFEu);
    wave.SetVolume(0x1234, 0x8000, FALSE);
    EXPECT_EQ(wave.GetVolume(), 0x80001234u);
}

TEST(Wave, OnlyOnePlayerMakesItsWindow)
{
    mediatest::OwnerWnd owner;
    CWave first;
    CWave second;
    // The first player is only constructed, without a window of its own, and that is enough to
    // make the second one's Create fail.
    EXPECT_FALSE(second.Create("STATIC", "AUDIO", WS_CHILD, CRect(10, 10, 10, 10), &owner, 2));
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are on disk before a
    // player opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Low byte first, as RIFF sizes are stored: 300 is 0x12C and becomes 2C 01 00 00.
std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

struct DamagedCase {
    const char* what;
    std::string bytes;
    int result;
    const char* message;
};

class WaveRefuses : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(WaveRefuses, ADamagedFileWithItsMessage)
{
    const DamagedCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file("damaged.wav");
    WriteBytes(path, c.bytes);
    // The answer is set up before Open, because the message box comes up during that call.
    testsupport::ModalScript script;
    // The message names the file.
    script.ExpectMessageBox(std::string(c.message) + "\n\n" + path, IDOK);
    CWave wave;
    EXPECT_EQ(wave.Open(path.c_str()), c.result) << c.what;
}

// The length 16 is given because the literal holds zero bytes and would otherwise end at the
// first. With its 8 byte header the chunk takes 24 bytes, the 24 in the RIFF sizes below.
const std::string kFmt = std::string("fmt ") + Le32(16) + std::string("\x01\x00\x01\x00\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00", 16);

// A RIFF size counts what follows it: 4 for "WAVE", then 8 plus the body for each chunk. The empty
// data case adds 24 for the format, 8 for the data header and 12 for LIST, so the file goes on
// after the empty chunk and the fault is its size of 0, not a missing chunk.
INSTANTIATE_TEST_SUITE_P(
    Files, WaveRefuses,
    ::testing::Values(DamagedCase{"not RIFF", "garbage bytes that are no wave", -2, "WAVE format not found in file."},
                      DamagedCase{"no fmt", "RIFF" + Le32(12) + "WAVEdata" + Le32(0), -3, "Format chunk not found."},
                      DamagedCase{"huge fmt", "RIFF" + Le32(4 + 8 + 300) + "WAVEfmt " + Le32(300) + std::string(300, '\0'),
                                  -4, "Format size in file doesn't match ACM's."},
                      DamagedCase{"no data", "RIFF" + Le32(4 + 24) + "WAVE" + kFmt, -5, "Data chunk not found."},
                      DamagedCase{"empty data", "RIFF" + Le32(4 + 24 + 8 + 12) + "WAVE" + kFmt + "data" + Le32(0) + "LIST" + Le32(4) + "INFO", -6,
                                  "The data chunk contains no data."}));

TEST(Wave, AMissingFileNamesTheFile)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox("NOWHERE.WAV", IDOK);
    CWave wave;
    EXPECT_EQ(wave.Open("/nonexistent/NOWHERE.WAV"), -1);
}

} // namespace
