// MIDI music on the sequencer, the media players of function actions and
// the audio dialogs' format tables.
#include "media/AudioPlaybackDlg.h"
#include "media/MediaActionPlayers.h"
#include "media/MidiPlayerWnd.h"
#include "platform/ui/Button.h"
#include "resources/resource.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "platform/core/Path.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

// Takes one player through a whole life: play, run out, rewind, play a second time, close. The
// waits go through RunUntil, so the program's events keep running while the sequencer's mode and
// position are polled, and a limit ends a wait whose condition is not met.
TEST(MidiPlayerWnd, PlaysRewindsAtTheEndAndStaysOpen)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    {
        // The player has a scope of its own so that it is gone before the owner window it is a
        // child of, and before the silent output is switched off.
        CMidiPlayerWnd player;
        ASSERT_TRUE(player.Create("STATIC", "AUDIO", WS_CHILD, CRect(10, 10, 10, 10), &owner, 7));
        EXPECT_EQ(player.PlayFile(Fixture("notes.mid").c_str()), 1);
        ASSERT_TRUE(CMidiPlayerWnd::IsSequencerOpen());
        CMciSequencer& sequencer = player.GetSequencer();
        EXPECT_EQ(sequencer.GetMode(), MCI_MODE_PLAY);
        // Four quarter notes at 120 beats a minute.
        EXPECT_NEAR(double(sequencer.GetLength()), 2000.0, 300.0);
        // Position and length count in milliseconds: four notes of 500 make the 2000 above. Past
        // 100 the tune is under way, so the stop awaited next is its end and not a play that never
        // began.
        EXPECT_TRUE(RunUntil([&] { return sequencer.GetPosition() > 100; }, 2000));
        ASSERT_TRUE(RunUntil([&] { return sequencer.GetMode() == MCI_MODE_STOP; }, 5000));
        // The stop may be seen before the position is back at 0, so the rewind gets a wait of its
        // own. Its result is dropped because the check below tells more: it prints the position
        // reached.
        RunUntil([&] { return sequencer.GetPosition() == 0; }, 1000);
        EXPECT_EQ(sequencer.GetPosition(), 0u);
        EXPECT_TRUE(CMidiPlayerWnd::IsSequencerOpen());
        // A second file closes the first.
        player.PlayFile(Fixture("notes.mid").c_str());
        EXPECT_TRUE(CMidiPlayerWnd::IsSequencerOpen());
        // Closed by message while the player object still lives, so the check below cannot be met
        // by the destructor instead.
        player.SendMessage(WM_CLOSE);
        EXPECT_FALSE(CMidiPlayerWnd::IsSequencerOpen());
    }
}

// A file that is no music, or music cut short, shows the MCI error naming
// the file.
TEST(MidiPlayerWnd, AFileThatIsNoMusicShowsTheMciErrorWithItsName)
{
    testsupport::TempDir dir;
    // A space and a letter outside ASCII, written as its two UTF-8 bytes, go through the path
    // conversion and into the message.
    const std::string cut = dir.file("Lied \xC3\xBC.mid");
    {
        std::ifstream in(Fixture("notes.mid"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Were the file no longer than 30 bytes, the cut would change nothing. In a standard MIDI
        // file the header chunk takes 14 bytes and the head of a track chunk 8, so 30 bytes begin
        // as music and break off inside the track.
        ASSERT_GT(bytes.size(), 30u);
        // The unnamed stream is destroyed at the end of the statement, which writes out and closes
        // the file before the player reads it.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 30);
    }
    for (const std::string& file : {Fixture("tone-11k-mono-8.wav"), cut}) {
        SCOPED_TRACE(file);
        const CString held = platform::ProgramPath(file);
        std::vector<std::string> told;
        {
            // Declared before the player, the hook outlives it, so a box shown while the player is
            // destroyed would be counted too.
            testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
                told.push_back(std::string(step.text));
                return IDOK;
            });
            CMidiPlayerWnd player;
            // A refused file returns 1 just as a played one does, so the failure has to be read
            // from the message and the closed sequencer.
            EXPECT_EQ(player.PlayFile(held), 1);
        }
        EXPECT_FALSE(CMidiPlayerWnd::IsSequencerOpen());
        ASSERT_EQ(told.size(), 1u);
        // A reverse search from position 0 can match at the start alone, which makes this a test
        // for the prefix.
        EXPECT_EQ(told[0].rfind("MCI Error\n\n", 0), 0u) << told[0];
        EXPECT_NE(told[0].find(std::string("\n\n") + held.GetString()), std::string::npos) << told[0];
    }
}

struct ActionCase {
    ActionPlayerKind kind;
    const char* file;
};

class ActionPlayerPlays : public ::testing::TestWithParam<ActionCase> {};

// What a function action plays reports its end: the device closes (sound)
// or the owner hears message 953 (films).
TEST_P(ActionPlayerPlays, ToTheEnd)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    ActionPlayerContext context;
    context.pParentWnd = &owner;
    std::unique_ptr<CActionPlayer> player = MakeMediaActionPlayer(GetParam().kind, context);
    ASSERT_TRUE(player->Open(Fixture(GetParam().file).c_str()));
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(player->IsDeviceOpen());
    if (GetParam().kind == ActionPlayerKind::Wave) {
        // The closing of the device and the message to the owner are awaited one after the other,
        // as they need not come together.
        EXPECT_TRUE(RunUntil([&] { return !player->IsDeviceOpen(); }, 4000));
        EXPECT_TRUE(RunUntil([&] { return owner.stopped == 1; }, 1000));
    } else {
        // The MIDI player rewinds and stays open until the action stops it.
        mediatest::RunFor(2500);
        // 2500 ms outlast the tune of about 2000, so a device still open here has passed the end
        // of the music.
        EXPECT_TRUE(player->IsDeviceOpen());
        player->Stop();
        EXPECT_FALSE(player->IsDeviceOpen());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ActionPlayerPlays,
                         ::testing::Values(ActionCase{ActionPlayerKind::Wave, "tone-22k-msadpcm.wav"},
                                           ActionCase{ActionPlayerKind::Midi, "notes.mid"}));

struct FormatCase {
    int channels;
    int bits;
    DWORD rate;
    DWORD flag;
};

class FormatFlags : public ::testing::TestWithParam<FormatCase> {};

// The flag is one bit, its place counted as 4 for each step of the rate (11025, 22050, 44100),
// plus 2 for 16 bits, plus 1 for stereo. Stereo with 16 bits at 22050 gives 4 + 2 + 1 = 7, and bit
// 7 is 128. A rate or channel count outside the table gives 0.
TEST_P(FormatFlags, NameTheListEntry)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(CAudioPlaybackDlg::FormatFlag(c.channels, c.bits, c.rate), c.flag);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatFlags,
                         ::testing::Values(FormatCase{1, 8, 11025, 1}, FormatCase{2, 8, 11025, 2},
                                           FormatCase{1, 16, 11025, 4}, FormatCase{2, 16, 22050, 128},
                                           FormatCase{1, 8, 44100, 256}, FormatCase{2, 16, 44100, 2048},
                                           FormatCase{2, 16, 48000, 0}, FormatCase{3, 16, 22050, 0}));

TEST(AudioPlaybackDlg, SelectsTheFileFormatAndEndsByItself)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    testsupport::ModalScript script;
    bool sawEnd = false;
    script.ExpectDialog(IDD_AUDIO_PLAYBACK, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dialog = static_cast<CAudioPlaybackDlg*>(static_cast<CWnd*>(step.window));
        auto* list = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_AUDIO_FORMATS));
        // The flag is read from the item data of the selected row, so the check does not depend on
        // the order or wording of the list.
        EXPECT_EQ(list->GetItemData(list->GetCurSel()), 128u); // 22.05 kHz stereo 16-bit
        EXPECT_FALSE(list->IsWindowEnabled());
        dialog->SendMessage(WM_COMMAND, IDC_AUDIO_PLAY, 0);
        EXPECT_FALSE(dialog->GetDlgItem(IDC_AUDIO_PLAY)->IsWindowEnabled());
        EXPECT_TRUE(CWave::IsDeviceOpen());
        // The Play button goes grey while the sound runs, so its coming back marks the end. The
        // wait stands inside the callback because the dialog closes once an answer is returned.
        sawEnd = RunUntil([&] { return dialog->GetDlgItem(IDC_AUDIO_PLAY)->IsWindowEnabled(); }, 4000);
        return IDOK;
    });
    ActionPlayerContext context;
    context.pParentWnd = &owner;
    EXPECT_TRUE(PlayAudioWithControls(Fixture("tone-22k-stereo-16.wav").c_str(), context));
    // Set from within the dialog's callback, so it also fails when the dialog never opened.
    EXPECT_TRUE(sawEnd);
    EXPECT_FALSE(CWave::IsDeviceOpen());
}

TEST(AudioSettingsDlg, ChecksEveryRateChannelAndSizeOfTheFormats)
{
    mediatest::OwnerWnd owner;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_AUDIO_SETTINGS, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dialog = static_cast<CAudioSettingsDlg*>(static_cast<CWnd*>(step.window));
        // The boxes show the union of the formats: the first flag checks 11 kHz, mono and 8-bit,
        // the second 44 kHz, stereo and 16-bit. No flag brings in 22 kHz, which must stay clear.
        dialog->ShowFormats(1 | 2048); // 11 kHz mono 8-bit and 44 kHz stereo 16-bit
        for (UINT id : {IDC_AUDIO_11KHZ, IDC_AUDIO_44KHZ, IDC_AUDIO_MONO, IDC_AUDIO_STEREO, IDC_AUDIO_8BIT,
                        IDC_AUDIO_16BIT})
            EXPECT_EQ(dialog->IsDlgButtonChecked(int(id)), UINT(BST_CHECKED)) << id;
        EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_AUDIO_22KHZ), UINT(BST_UNCHECKED));
        return IDOK;
    });
    CAudioSettingsDlg dialog(&owner);
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

} // namespace
