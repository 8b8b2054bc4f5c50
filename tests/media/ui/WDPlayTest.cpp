// The film sound player on the silent output: a film's sound track plays to
// its last sample through the shared wave-out device, from a disk file or
// from the course store; a film without sound has no stream to open.
#include "media/WDPlay.h"
#include "platform/media/WaveOut.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

struct TrackCase {
    const char* file;
    int channels;
    DWORD rate;
    LONG sampleSize;
    LONG samples; // the stream's length
};

class FilmSoundPlays : public ::testing::TestWithParam<TrackCase> {};

TEST_P(FilmSoundPlays, ToItsLastSample)
{
    const TrackCase& c = GetParam();
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    {
        CWDPlay player;
        ASSERT_TRUE(player.Create(&owner));
        player.m_strAviFile = Fixture(c.file).c_str();
        ASSERT_EQ(player.OpenStream(), 1);
        EXPECT_EQ(player.GetFormat()->nChannels, c.channels);
        EXPECT_EQ(player.GetFormat()->wBitsPerSample, 16);
        EXPECT_EQ(player.GetFormat()->wFormatTag, 1);
        EXPECT_EQ(player.GetFormat()->nSamplesPerSec, c.rate);
        EXPECT_EQ(player.GetSampleSize(), c.sampleSize);
        EXPECT_EQ(player.GetLength(), c.samples);

        ASSERT_EQ(player.Play(), 0);
        // One wave-out device for the program: the wave player sees it taken.
        EXPECT_TRUE(CWave::IsDeviceOpen());
        ASSERT_TRUE(RunUntil([&] { return player.GetPosition() > 0; }, 3000));
        DWORD last = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (CWDPlay::IsDeviceOpen())
                    last = player.GetPosition();
                return !CWDPlay::IsDeviceOpen();
            },
            6000));
        // Every sample was played, and the owner heard of the end once.
        EXPECT_GE(last + 4096, DWORD(player.GetLength() * player.GetSampleSize()));
        EXPECT_LE(last, DWORD(player.GetLength() * player.GetSampleSize()));
        ASSERT_TRUE(RunUntil([&] { return owner.stopped > 0; }, 1000));
        EXPECT_EQ(owner.stopped, 1);
    }
    EXPECT_EQ(platform::OpenWaveOutCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Films, FilmSoundPlays,
                         ::testing::Values(TrackCase{"rgb-sound.avi", 1, 22050, 2, 33075},
                                           TrackCase{"stereo-sound.avi", 2, 11025, 4, 5513}));

TEST(WDPlay, AFilmWithoutSoundHasNoStream)
{
    mediatest::OwnerWnd owner;
    CWDPlay player;
    ASSERT_TRUE(player.Create(&owner));
    // No film named, a film without sound, a second stream, a file that is
    // no film: nothing to play.
    EXPECT_EQ(player.OpenStream(), 0);
    player.m_strAviFile = Fixture("rgb.mov").c_str();
    EXPECT_EQ(player.OpenStream(), 0);
    player.m_strAviFile = Fixture("rgb-sound.avi").c_str();
    player.m_nStreamIndex = 1;
    EXPECT_EQ(player.OpenStream(), 0);
    player.m_nStreamIndex = 0;
    player.m_strAviFile = Fixture("notes.mid").c_str();
    EXPECT_EQ(player.OpenStream(), 0);
    EXPECT_FALSE(player.HasFormat());
    // A damaged film: a list that claims more than the file holds, a sound
    // stream whose format is cut short.
    testsupport::TempDir dir;
    const std::string broken = dir.file("broken.avi");
    std::string bytes = std::string("RIFF\xff\xff\x00\x00" "AVI LIST\x40\x00\x00\x00hdrlLIST\x30\x00\x00\x00strl", 36);
    bytes += std::string("strh\x04\x00\x00\x00" "auds", 12) + std::string("strf\x08\x00\x00\x00", 8) + "\x01\x00";
    std::ofstream(broken, std::ios::binary) << bytes;
    player.m_strAviFile = broken.c_str();
    EXPECT_EQ(player.OpenStream(), 0);
    // Play without a stream says so and leaves the device closed.
    testsupport::ModalScript script;
    script.ExpectMessageBox("Error opening temporary AVI audio stream for read.", IDOK);
    EXPECT_EQ(player.Play(), -1);
    EXPECT_FALSE(CWDPlay::IsDeviceOpen());
}

TEST(WDPlay, PausesAndPlaysAFilmOfTheCourse)
{
    mediatest::SilentAudio silent;
    testsupport::TempDir dir;
    const std::string course = dir.file("sound.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(course.c_str(), 64, 256, 512));
    ASSERT_TRUE(store.Open(course.c_str(), TRUE) && store.LoadTables());
    CAppFile file;
    ASSERT_TRUE(file.ImportFile(&store, Fixture("rgb-sound.avi").c_str(), "FILM.AVI"));

    mediatest::OwnerWnd owner;
    CWDPlay player;
    ASSERT_TRUE(player.Create(&owner));
    player.m_strAviFile = "FILM.AVI";
    player.m_pStore = &store;
    ASSERT_EQ(player.OpenStream(), 1);
    ASSERT_EQ(player.Play(), 0);
    ASSERT_TRUE(RunUntil([&] { return player.GetPosition() > 0; }, 3000));
    // Paused, the position stands still; resumed, it moves on to the end.
    ASSERT_EQ(player.Pause(), 0);
    EXPECT_TRUE(player.IsPaused());
    mediatest::RunFor(100);
    const DWORD held = player.GetPosition();
    mediatest::RunFor(200);
    EXPECT_EQ(player.GetPosition(), held);
    ASSERT_EQ(player.Pause(), 0);
    EXPECT_TRUE(RunUntil([] { return !CWDPlay::IsDeviceOpen(); }, 6000));
    EXPECT_TRUE(RunUntil([&] { return owner.stopped == 1; }, 1000));
}

} // namespace
