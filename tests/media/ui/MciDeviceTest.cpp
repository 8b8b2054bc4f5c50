// The command-driven media device: devices opened by their type alone and
// what they say they can do, plays that end where they are asked to, track
// status, information texts, saving, the sequencer's settings and closing
// every device at once.
#include "media/MciDevice.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

// A window that keeps the MM_MCINOTIFY codes it is sent.
class NotifyWnd : public CWnd {
public:
    NotifyWnd() { CreateEx(0, nullptr, "notify", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    // Destroys the window while codes and the override below still exist; the members are gone
    // once this destructor has returned.
    ~NotifyWnd() override { DestroyWindow(); }
    std::vector<WPARAM> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == MM_MCINOTIFY) {
            codes.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// typeId serves twice: it opens the device when how is empty, and it is the type expected back in
// both cases. The last three are the expected answers, 1 for yes.
struct CapsCase {
    const char* how; // a type name, or empty for the type id
    DWORD typeId;
    DWORD audio, video, canSave;
};

class DeviceByType : public ::testing::TestWithParam<CapsCase> {};

TEST_P(DeviceByType, TellsWhatItCanDoAndHasNothingToPlay)
{
    const CapsCase& c = GetParam();
    CMciDevice device;
    // No file is given, so the device has an id and capabilities but no medium; that is why tracks
    // and length are 0 and Play fails further down.
    ASSERT_EQ(*c.how ? device.OpenByName(c.how, FALSE) : device.OpenById(c.typeId, FALSE), 0u);
    EXPECT_NE(device.GetDeviceId(), 0u);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_DEVICE_TYPE), c.typeId);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_HAS_AUDIO), c.audio);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_HAS_VIDEO), c.video);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_CAN_SAVE), c.canSave);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_CAN_PLAY), 1u);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_CAN_RECORD), 0u);
    EXPECT_EQ(device.GetDevCaps(MCI_GETDEVCAPS_USES_FILES), 1u);
    // The raw form needs the item flag, or is told to add it.
    EXPECT_EQ(device.GetDevCaps(0, MCI_GETDEVCAPS_DEVICE_TYPE, TRUE), c.typeId);
    // Without the item flag the query fails, but its return value of 0 looks like a plain no; the
    // last error tells the two apart.
    EXPECT_EQ(device.GetDevCaps(0, MCI_GETDEVCAPS_DEVICE_TYPE, FALSE), 0u);
    EXPECT_EQ(device.GetLastError(), MCIERR_MISSING_PARAMETER);
    char product[64] = {};
    EXPECT_EQ(device.Info(MCI_INFO_PRODUCT, product, sizeof(product)), 0u);
    EXPECT_GT(std::strlen(product), 0u);
    EXPECT_EQ(device.GetStatus(MCI_STATUS_MEDIA_PRESENT), 0u);
    EXPECT_EQ(device.GetNumberOfTracks(), 0u);
    EXPECT_EQ(device.GetLength(), 0u);
    EXPECT_NE(device.Play(FALSE), 0u);
    EXPECT_EQ(device.Close(), 0u);
    EXPECT_EQ(device.GetDeviceId(), 0u);
}

// Three device types, each opened once by id and once by name, must give the same answers both
// ways; of the three, waveform audio alone can save.
INSTANTIATE_TEST_SUITE_P(
    Types, DeviceByType,
    ::testing::Values(CapsCase{"", MCI_DEVTYPE_SEQUENCER, 1, 0, 0}, CapsCase{"", MCI_DEVTYPE_WAVEFORM_AUDIO, 1, 0, 1},
                      CapsCase{"", MCI_DEVTYPE_DIGITAL_VIDEO, 1, 1, 0}, CapsCase{"Sequencer", MCI_DEVTYPE_SEQUENCER, 1, 0, 0},
                      CapsCase{"waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO, 1, 0, 1},
                      CapsCase{"avivideo", MCI_DEVTYPE_DIGITAL_VIDEO, 1, 1, 0}));

TEST(MciDevice, AnUnknownTypeIdOpensNothing)
{
    CMciDevice device;
    EXPECT_EQ(device.OpenById(999, FALSE), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(device.GetDeviceId(), 0u);
}

// Times are in milliseconds. The film gets a slack of 120 against 5 for the sounds: asked to stop
// at 1500, it may rest anywhere up to 1620.
struct SpanCase {
    const char* file;
    DWORD from, to;
    DWORD slack; // how far past the end point a film may be caught
};

class PlayFromTo : public ::testing::TestWithParam<SpanCase> {};

// The play stops at its end point, tells the window it ended, and stays
// there; a play beyond the medium is refused.
TEST_P(PlayFromTo, StopsWhereItIsAsked)
{
    const SpanCase& c = GetParam();
    mediatest::SilentAudio silent;
    // Declared before the device and so destroyed after it: the window outlives the device that
    // notifies it.
    NotifyWnd notify;
    CMciDevice device;
    ASSERT_EQ(device.OpenByName(Fixture(c.file).c_str(), FALSE), 0u);
    device.SetNotifyWindow(&notify);
    const DWORD length = device.GetLength();
    // The margin exceeds the largest slack of 120, so a play that ran on to the end of the medium
    // cannot pass for one that stopped at its end point.
    ASSERT_GT(length, c.to + 200);
    EXPECT_EQ(device.PlayFromTo(c.from, c.to, TRUE), 0u);
    EXPECT_EQ(device.GetMode(), MCI_MODE_PLAY);
    ASSERT_TRUE(RunUntil([&] { return device.GetMode() == MCI_MODE_STOP; }, 5000));
    // The message may arrive after the mode has changed, so it gets its own wait. The result is
    // not needed: the next check fails if no code came, and also if there was more than one.
    RunUntil([&] { return !notify.codes.empty(); }, 1000);
    EXPECT_EQ(notify.codes, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    const DWORD at = device.GetPosition();
    // Allows a stop up to 40 ms early; adding to the position avoids subtracting from an unsigned
    // end point. For the span 100 to 250 the position may lie from 210 to 255.
    EXPECT_GE(at + 40, c.to);
    EXPECT_LE(at, c.to + c.slack);
    EXPECT_LT(at, length);
    // Still there a moment later.
    mediatest::RunFor(300);
    EXPECT_EQ(device.GetMode(), MCI_MODE_STOP);
    EXPECT_LE(device.GetPosition(), c.to + c.slack);

    EXPECT_EQ(device.PlayFromTo(0, length + 1000, FALSE), MCIERR_OUTOFRANGE);
    EXPECT_EQ(device.PlayFromTo(c.to, c.from, FALSE), MCIERR_OUTOFRANGE);
}

INSTANTIATE_TEST_SUITE_P(Media, PlayFromTo,
                         ::testing::Values(SpanCase{"tone-44k-mono-16.wav", 100, 250, 5},
                                           SpanCase{"notes.mid", 200, 900, 5},
                                           SpanCase{"rgb-msvideo1.avi", 500, 1500, 120}));

TEST(MciDevice, TheOneTrackIsTheWholeMedium)
{
    CMciDevice device;
    ASSERT_EQ(device.OpenByName(Fixture("tone-22k-stereo-16.wav").c_str(), FALSE), 0u);
    EXPECT_EQ(device.GetNumberOfTracks(), 1u);
    EXPECT_EQ(device.GetCurrentTrack(), 1u);
    EXPECT_EQ(device.GetTrackLength(1), device.GetLength());
    EXPECT_EQ(device.GetTrackPosition(1), 0u);
    // Tracks count from 1, so 2 is beyond the last one. The 0 returned does not say why; the last
    // error does.
    EXPECT_EQ(device.GetTrackLength(2), 0u);
    EXPECT_EQ(device.GetLastError(), MCIERR_OUTOFRANGE);
    EXPECT_EQ(device.GetReady(), 1u);
    EXPECT_EQ(device.GetTimeFormat(), DWORD(MCI_FORMAT_MILLISECONDS));
}

TEST(MciDevice, InfoNamesTheFileAndSaysWhenTheBufferIsShort)
{
    CMciDevice device;
    const std::string path = Fixture("tone-22k-stereo-16.wav");
    ASSERT_EQ(device.OpenByName(path.c_str(), FALSE), 0u);
    char name[512] = {};
    EXPECT_EQ(device.Info(MCI_INFO_FILE, name, sizeof(name)), 0u);
    EXPECT_EQ(std::string(name), path);
    // Room for four characters and the terminating zero: the text is cut to fit and still ends
    // properly, while the result reports the overflow.
    char shortBuffer[5] = {};
    EXPECT_EQ(device.Info(MCI_INFO_FILE, shortBuffer, sizeof(shortBuffer)), MCIERR_PARAM_OVERFLOW);
    EXPECT_EQ(std::string(shortBuffer), path.substr(0, 4));
    EXPECT_EQ(device.Info(0, name, sizeof(name)), MCIERR_MISSING_PARAMETER);
}

// Wave audio saves as a wave file that opens again with the same length;
// music and films cannot be saved; a failed save keeps the old file.
TEST(MciDevice, WaveAudioSavesAsAWaveFile)
{
    testsupport::TempDir dir;
    CMciDevice wave;
    ASSERT_EQ(wave.OpenByName(Fixture("tone-22k-imaadpcm.wav").c_str(), FALSE), 0u);
    const std::string copy = dir.file("Kopie ü.wav");
    EXPECT_EQ(wave.Save(copy.c_str()), 0u);
    CMciDevice again;
    ASSERT_EQ(again.OpenByName(copy.c_str(), FALSE), 0u);
    EXPECT_NEAR(double(again.GetLength()), double(wave.GetLength()), 2.0);
    EXPECT_EQ(wave.Save(dir.file("no/such/folder/x.wav").c_str()), MCIERR_FILE_NOT_SAVED);

    CMciDevice music;
    ASSERT_EQ(music.OpenByName(Fixture("notes.mid").c_str(), FALSE), 0u);
    // The folder exists, so the refusal comes from the kind of device and not from the path,
    // unlike the failed save above.
    EXPECT_EQ(music.Save(dir.file("notes.mid").c_str()), MCIERR_UNSUPPORTED_FUNCTION);
}

TEST(MciDevice, SetTurnsTheSoundOffAndOnAndRefusesTheRest)
{
    CMciDevice device;
    ASSERT_EQ(device.OpenByName(Fixture("tone-22k-stereo-16.wav").c_str(), FALSE), 0u);
    const struct {
        DWORD flags;
        DWORD result;
    } cases[] = {
        {MCI_SET_AUDIO | MCI_SET_OFF, 0},
        {MCI_SET_AUDIO | MCI_SET_ON, 0},
        {MCI_SET_AUDIO, MCIERR_MISSING_PARAMETER},
        {MCI_SET_TIME_FORMAT, 0},
        {MCI_SET_DOOR_OPEN, MCIERR_UNSUPPORTED_FUNCTION},
        {MCI_SEQ_SET_TEMPO, MCIERR_UNSUPPORTED_FUNCTION},
    };
    // One device takes all the cases in order, so the sound that the first case turns off is on
    // again after the second.
    for (const auto& c : cases)
        EXPECT_EQ(device.Set(c.flags), c.result) << c.flags;
}

// The sequencer's tempo changes the pace (and so the length in
// milliseconds); its port, synchronisation and offset take the values this
// sequencer has; other devices refuse them all.
TEST(MciDevice, TheSequencerTakesItsSettings)
{
    mediatest::SilentAudio silent;
    CMciSequencer sequencer;
    ASSERT_EQ(sequencer.Open(Fixture("notes.mid").c_str(), FALSE), 0u);
    EXPECT_EQ(sequencer.GetTempo(), 120u);
    // Kept as measured, because the file is only near 2000 ms long; the halved length below is
    // compared with this value and not with the nominal one.
    const double length = double(sequencer.GetLength());
    EXPECT_NEAR(length, 2000.0, 300.0);
    EXPECT_EQ(sequencer.SetTempo(240), 0u);
    EXPECT_EQ(sequencer.GetTempo(), 240u);
    EXPECT_NEAR(double(sequencer.GetLength()), length / 2, 50.0);
    // A refused tempo must leave 240 in force, since the timed play below depends on it.
    EXPECT_EQ(sequencer.SetTempo(0), MCIERR_OUTOFRANGE);
    // At twice the pace it plays to its end in about half the time.
    ASSERT_EQ(sequencer.Play(FALSE), 0u);
    // At 240 the play takes about 1000 ms; at the old tempo it would need about 2000 and miss the
    // limit of 1800.
    EXPECT_TRUE(RunUntil([&] { return sequencer.GetMode() == MCI_MODE_STOP; }, 1800));

    // The rows depend on their order: initial is the value the earlier rows left in the same
    // setting. The port goes from MCI_SEQ_MAPPER to 0 and then to MCI_SEQ_NONE, and the refused 7
    // leaves it there.
    const struct {
        DWORD (CMciDevice::*set)(DWORD);
        DWORD (CMciDevice::*get)();
        DWORD initial, value, result;
    } cases[] = {
        {&CMciDevice::SetPort, &CMciDevice::GetPort, MCI_SEQ_MAPPER, 0, 0},
        {&CMciDevice::SetPort, &CMciDevice::GetPort, 0, MCI_SEQ_NONE, 0},
        {&CMciDevice::SetPort, &CMciDevice::GetPort, MCI_SEQ_NONE, 7, MCIERR_SEQ_PORT_NONEXISTENT},
        {&CMciDevice::SetSlave, &CMciDevice::GetSlave, MCI_SEQ_FILE, MCI_SEQ_NONE, 0},
        {&CMciDevice::SetSlave, &CMciDevice::GetSlave, MCI_SEQ_NONE, MCI_SEQ_SMPTE, MCIERR_UNSUPPORTED_FUNCTION},
        {&CMciDevice::SetMaster, &CMciDevice::GetMaster, MCI_SEQ_NONE, MCI_SEQ_MIDI, MCIERR_UNSUPPORTED_FUNCTION},
        {&CMciDevice::SetMaster, &CMciDevice::GetMaster, MCI_SEQ_NONE, MCI_SEQ_NONE, 0},
        {&CMciDevice::SetOffset, &CMciDevice::GetOffset, 0, 0x01020304, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((sequencer.*c.get)(), c.initial);
        EXPECT_EQ((sequencer.*c.set)(c.value), c.result);
        EXPECT_EQ((sequencer.*c.get)(), c.result ? c.initial : c.value);
    }

    CMciDevice wave;
    ASSERT_EQ(wave.OpenByName(Fixture("tone-22k-stereo-16.wav").c_str(), FALSE), 0u);
    // Tempo 0 is MCIERR_OUTOFRANGE on the sequencer but MCIERR_UNSUPPORTED_FUNCTION here, so the
    // kind of device decides and not the value.
    for (DWORD (CMciDevice::*set)(DWORD) :
         {&CMciDevice::SetTempo, &CMciDevice::SetPort, &CMciDevice::SetSlave, &CMciDevice::SetMaster,
          &CMciDevice::SetOffset})
        EXPECT_EQ((wave.*set)(0), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(wave.GetTempo(), 0u);
}

TEST(MciDevice, CloseAllClosesEveryDevice)
{
    CMciSequencer sequencer;
    ASSERT_EQ(sequencer.Open(Fixture("notes.mid").c_str(), FALSE), 0u);
    CMciDevice wave, video;
    ASSERT_EQ(wave.OpenByName(Fixture("tone-22k-stereo-16.wav").c_str(), FALSE), 0u);
    // Opened by type with no file; CloseAll has to find such a device as well.
    ASSERT_EQ(video.OpenById(MCI_DEVTYPE_DIGITAL_VIDEO, FALSE), 0u);
    EXPECT_NE(CMciSequencer::GetSequencerId(), 0u);
    EXPECT_EQ(CMciDevice::CloseAll(), 0u);
    // CloseAll is called on the class and not on these objects, yet their ids have to fall to 0 as
    // if each had been closed itself.
    EXPECT_EQ(sequencer.GetDeviceId(), 0u);
    EXPECT_EQ(wave.GetDeviceId(), 0u);
    EXPECT_EQ(video.GetDeviceId(), 0u);
    EXPECT_EQ(CMciSequencer::GetSequencerId(), 0u);
    // Nothing open: nothing to do.
    EXPECT_EQ(CMciDevice::CloseAll(), 0u);
}

} // namespace
