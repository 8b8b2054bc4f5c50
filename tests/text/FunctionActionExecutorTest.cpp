// Carrying out function actions without windows: jumps queued in the view,
// commands posted, media through their players, programs only with the
// reader's consent, and the one-second timing.
#include "text/FunctionAction.h"

#include "foundation/RunApplication.h"
#include "store/model/PageHost.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "text/ActionServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The view as the actions see it: records what they ask of it.
class RecordingView : public CPageHost {
public:
    // The arguments of one RequestJump call, kept as they came so that a test can compare each of
    // them.
    struct Jump {
        int nKind;
        CGuidValue guid;
        CString name;
        int nBookId;
        int nScope;
    };
    // Only notes the request. The command that later carries it out arrives through
    // PostJumpCommand and is counted apart, so tests can check that a queued jump is also followed
    // by its command.
    BOOL RequestJump(int nKind, const CGuidValue& guid, const CString& name, int nBookId, int nScope) override
    {
        jumps.push_back({nKind, guid, name, nBookId, nScope});
        return TRUE;
    }
    void PostJumpCommand() override { ++jumpCommands; }
    BOOL PostViewCommand(UINT id) override
    {
        viewCommands.push_back(id);
        return TRUE;
    }
    BOOL PostMainWindowCommand(UINT id) override
    {
        mainCommands.push_back(id);
        return TRUE;
    }
    int GetTestLevel() const override { return testLevel; }
    // 1 lets a leaving command go on and 0 holds it back. Tests switch the answer through
    // leaveTest.
    int ConfirmLeaveTest() override { return leaveTest; }
    void FinishTest(int bQuiet) override { ++finished; }
    int GetCachedMediaPath(const CString& name, CString& path) override
    {
        // The name is noted before the path is looked at, so copied shows that a copy was asked
        // for even when none can be given.
        copied.push_back(name);
        if (cachedPath.IsEmpty())
            return 0;
        path = cachedPath;
        return 1;
    }
    BOOL SelectQuestionAnswer(const CString& q, const CString& a) override
    {
        selected = q + "=" + a;
        return TRUE;
    }
    BOOL IsReaderMode() const override { return readerMode; }
    CString GetDocumentPathName() const override { return documentPath; }

    std::vector<Jump> jumps;
    int jumpCommands = 0;
    std::vector<UINT> viewCommands;
    std::vector<UINT> mainCommands;
    int testLevel = 0;
    int leaveTest = 1;
    int finished = 0;
    CString cachedPath;
    // The media asked to be copied out of the course.
    std::vector<CString> copied;
    CString selected;
    // Reader mode is the default here, so programs and documents need the reader's consent unless
    // a test turns it off.
    BOOL readerMode = TRUE;
    CString documentPath;
};

// A player that plays at once and can be told its device has closed.
class FakePlayer : public CActionPlayer {
public:
    // Counts itself in through the fixture's counter and out again in the destructor, which lets a
    // test see whether an action has let go of its player.
    explicit FakePlayer(int& live) : m_live(live) { ++m_live; }
    ~FakePlayer() override { --m_live; }
    BOOL Open(const CString& path) override
    {
        opened = path;
        // This one name stands for a file that cannot be opened; any other name, even an empty
        // one, opens.
        return path != "MISSING.WAV";
    }
    BOOL Play() override { return TRUE; }
    BOOL IsDeviceOpen() const override { return deviceOpen; }

    CString opened;
    BOOL deviceOpen = TRUE;

private:
    int& m_live;
};

// A window the action can be given as its owner; never touched here.
CWnd* const kOwner = reinterpret_cast<CWnd*>(0x1);

class ActionFixture : public ::testing::Test {
protected:
    ActionFixture()
        : m_services(MakeServices())
    {
        action.m_pView = &view;
        action.m_pParentWnd = kOwner;
    }

    // The lambdas hold the fixture and read waveOut and midiOpen when they are called, so a test
    // can change these after the services are installed.
    ActionServices MakeServices()
    {
        ActionServices s;
        s.createPlayer = [this](ActionPlayerKind kind, const ActionPlayerContext&) -> std::unique_ptr<CActionPlayer> {
            kinds.push_back(kind);
            auto p = std::make_unique<FakePlayer>(livePlayers);
            // The action owns the player; this pointer only watches it and must not be used once
            // the action has released the player.
            lastPlayer = p.get();
            return p;
        };
        s.hasWaveOutDevice = [this] { return waveOut; };
        s.isMidiSequencerOpen = [this] { return midiOpen; };
        s.showImage = [this](const CString& f, CPmtStore*) {
            shown.push_back("image:" + std::string(f.GetString()));
            return TRUE;
        };
        s.showExtendedText = [this](const CMemoryBuffer&) {
            shown.push_back("text");
            return TRUE;
        };
        return s;
    }

    RecordingView view;
    CFunctionAction action;
    std::vector<ActionPlayerKind> kinds;
    FakePlayer* lastPlayer = nullptr;
    int livePlayers = 0;
    BOOL waveOut = TRUE;
    BOOL midiOpen = FALSE;
    std::vector<std::string> shown;
    // Declared last, so the members that the services' lambdas reach are already constructed when
    // MakeServices runs in the initialiser list.
    ActionServicesInstaller m_services;
};

TEST_F(ActionFixture, JumpsAreQueuedInTheViewAndCarriedOutLater)
{
    CGuidValue target(1);
    // Every row starts from the same settings: book 7, "Book", scope 2. The expected values show
    // what each code lets through: FA_JUMP sends scope 0 instead of 2, FA_JUMP_RETURN keeps all
    // three, FA_RETURN drops the book and the name, and FA_TEST keeps the name but sends book -1
    // and scope 4.
    struct Case {
        int code;
        int kind;
        int bookId;
        int scope;
        const char* name;
    } cases[] = {
        {FA_JUMP, 0, 7, 0, "Book"},
        {FA_JUMP_RETURN, 1, 7, 2, "Book"},
        {FA_RETURN, 14, -1, 0, ""},
        {FA_TEST, 260, -1, 4, "Book"},
    };
    for (const Case& c : cases) {
        // View and action are shared by all rows, so what the last row left behind has to go
        // before the counts of 1 below can hold.
        view.jumps.clear();
        view.jumpCommands = 0;
        action.m_nFunction = c.code;
        action.m_JumpPageGuid = target;
        action.m_nJumpBookId = 7;
        action.m_strJumpName = "Book";
        action.m_nReturnScope = 2;
        EXPECT_EQ(action.Execute(), 1) << c.code;
        ASSERT_EQ(view.jumps.size(), 1u) << c.code;
        EXPECT_EQ(view.jumps[0].nKind, c.kind);
        EXPECT_EQ(view.jumps[0].nBookId, c.bookId);
        EXPECT_EQ(view.jumps[0].nScope, c.scope);
        EXPECT_EQ(view.jumps[0].name, c.name);
        EXPECT_TRUE(view.jumps[0].guid == target);
        EXPECT_EQ(view.jumpCommands, 1);
        // Queuing the jump completes the action, so it does not stay marked as running and cannot
        // hold up the timed start of others.
        EXPECT_FALSE(action.IsRunning());
    }
}

TEST_F(ActionFixture, CommandsArePostedToTheView)
{
    // Codes and command ids do not rise together: 257 posts 32908 while 258 posts 32907. The ids
    // have to be looked up in pairs and cannot be worked out from the code.
    struct Case {
        int code;
        UINT command;
    } cases[] = {{256, 32906}, {257, 32908}, {258, 32907}, {259, 32909}, {15, 32938}, {16, 34041},
                 {17, 34042},  {18, 34043},  {513, 32899}, {518, 33048}};
    for (const Case& c : cases) {
        view.viewCommands.clear();
        action.m_nFunction = c.code;
        EXPECT_EQ(action.Execute(), 1);
        ASSERT_EQ(view.viewCommands.size(), 1u) << c.code;
        EXPECT_EQ(view.viewCommands[0], c.command) << c.code;
    }
    EXPECT_TRUE(view.jumps.empty());
}

TEST_F(ActionFixture, LeavingCommandsAskToLeaveTheTestFirst)
{
    // These commands go to the main window, not to the view, and each row is run twice: once with
    // leaving agreed and once with it refused.
    struct Case {
        int code;
        UINT command;
    } cases[] = {{512, 57665}, {515, 57602}, {517, 57601}};
    for (const Case& c : cases) {
        view.mainCommands.clear();
        view.leaveTest = 1;
        action.m_nFunction = c.code;
        EXPECT_EQ(action.Execute(), 1);
        ASSERT_EQ(view.mainCommands.size(), 1u);
        EXPECT_EQ(view.mainCommands[0], c.command);

        view.mainCommands.clear();
        view.leaveTest = 0;
        // A refusal still gives 1: the reader's choice to stay is no failure, so no message
        // follows and only the missing command shows it.
        EXPECT_EQ(action.Execute(), 1);
        EXPECT_TRUE(view.mainCommands.empty()) << c.code;
    }
    // Six runs were made and three of them were agreed to, which fits one FinishTest for each
    // agreed leave.
    EXPECT_EQ(view.finished, 3);
}

TEST_F(ActionFixture, NoTestInsideATest)
{
    // Level 1 means a test is already under way. The action must then tell the reader and queue
    // neither a jump nor its command.
    view.testLevel = 1;
    action.m_nFunction = FA_TEST;
    testsupport::ModalScript script;
    script.ExpectMessageBox("Can't start a test from within a test.", IDOK);
    action.Execute();
    EXPECT_TRUE(view.jumps.empty());
    EXPECT_EQ(view.jumpCommands, 0);
}

TEST_F(ActionFixture, NothingCodesSucceedQuietlyAndUndefinedFails)
{
    // Codes without any effect, among them 4242, which is no known function, count as done and
    // have no message scripted.
    for (int code : {-2, 7, 9, 11, 514, 4242}) {
        action.m_nFunction = code;
        EXPECT_EQ(action.Execute(), 1) << code;
    }
    action.m_nFunction = FA_UNDEFINED;
    testsupport::ModalScript script;
    // Two boxes are expected in this order: the one for the undefined code, then the general one
    // that goes with the result 0.
    script.ExpectMessageBox("Undefined Action", IDOK).ExpectMessageBox("Can't Perform Action", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_FALSE(action.IsRunning());
}

TEST_F(ActionFixture, WithoutViewOrOwnerNothingIsDone)
{
    action.m_nFunction = FA_NEXT_PAGE;
    // The view is still set, so this shows that a missing owner alone is enough to stop the action
    // before it posts its command.
    action.m_pParentWnd = nullptr;
    testsupport::ModalScript script;
    script.ExpectMessageBox("Can't Perform Action", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_TRUE(view.viewCommands.empty());
}

TEST_F(ActionFixture, AnswerLinkSelectsTheAnswer)
{
    action.m_nFunction = FA_ANSWER_LINK;
    action.m_strQuestion = "Q7";
    action.m_strAnswer = "Blue";
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(view.selected, "Q7=Blue");
}

TEST_F(ActionFixture, ModalMediaGoThroughTheirServices)
{
    action.m_strMediaFile = "PIC.BMP";
    action.m_nFunction = FA_IMAGE;
    EXPECT_EQ(action.Execute(), 1);
    action.m_nFunction = FA_EXTENDED_TEXT;
    // Both services return at once, as a modal window would after closing, so the running count
    // must be back at 0 afterwards.
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"image:PIC.BMP", "text"}));
    EXPECT_EQ(GetRunningActionCount(), 0);
}

TEST_F(ActionFixture, SecondClickOnAVideoClosesIt)
{
    action.m_nFunction = FA_VIDEO;
    action.m_strMediaFile = "CLIP.AVI";
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_TRUE(action.IsRunning());
    EXPECT_EQ(livePlayers, 1);
    EXPECT_EQ(lastPlayer->opened, "CLIP.AVI");
    EXPECT_EQ(GetRunningActionCount(), 1);
    // Execute on a running video works as a switch: it closes the player and returns 0. Here 0
    // does not mean failure, and no message box is expected with it.
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(livePlayers, 0);
    EXPECT_EQ(GetRunningActionCount(), 0);
}

TEST_F(ActionFixture, EndOfMediumStopsTheAction)
{
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "SONG.WAV";
    EXPECT_EQ(action.Execute(), 1);
    ASSERT_EQ(kinds.size(), 1u);
    // The .WAV ending selects the wave player; the MIDI test below shows that .MID selects the
    // other kind for the same function code.
    EXPECT_EQ(kinds[0], ActionPlayerKind::Wave);
    // Called by hand in place of the device's own notice that the medium has come to its end.
    action.OnMciNotify();
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(livePlayers, 0);
}

TEST_F(ActionFixture, AudioFileThatCannotOpenFailsAndDoesNotRun)
{
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "MISSING.WAV";
    // FakePlayer refuses this name in Open. The action must then drop the player it had already
    // created, hence the live count of 0.
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(livePlayers, 0);
}

TEST_F(ActionFixture, MidiPlaysFromTheCacheAndFailsWithoutIt)
{
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "TUNE.MID";
    view.cachedPath = "/cache/TUNE.MID";
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(kinds.back(), ActionPlayerKind::Midi);
    EXPECT_EQ(lastPlayer->opened, "/cache/TUNE.MID");
    action.Stop();

    // Without a cached copy the player is given the bare name instead. FakePlayer accepts
    // "TUNE.MID", so the 0 and the message come from the missing copy and not from a failed Open.
    view.cachedPath.Empty();
    testsupport::ModalScript script;
    script.ExpectMessageBox("Can't Perform Action", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_EQ(lastPlayer->opened, "TUNE.MID");
    action.Stop();
}

TEST_F(ActionFixture, NoWaveOutDeviceMeansNoAudio)
{
    waveOut = FALSE;
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "SONG.WAV";
    action.Execute();
    // The device is asked about before a player is made, so the factory must not have been called
    // at all.
    EXPECT_TRUE(kinds.empty());
    EXPECT_FALSE(action.IsRunning());
}

// A plain TEST without the fixture, so none of the fake services are installed and a video finds
// no player to use. The action must say so and return 0 instead of seeming to play.
TEST(FunctionActionNullPlayer, MissingPlayerIsReportedNotPretended)
{
    RecordingView view;
    CFunctionAction action;
    action.m_pView = &view;
    action.m_pParentWnd = kOwner;
    action.m_nFunction = FA_VIDEO;
    action.m_strMediaFile = "CLIP.AVI";
    testsupport::ModalScript script;
    script.ExpectMessageBox("Video playback is not available", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_FALSE(action.IsRunning());
}

// ---- timing ----

TEST_F(ActionFixture, MediaDurationCountsFromTheStartSecond)
{
    // A video that starts at second 1 for 3 seconds stops at second 4.
    action.m_nFunction = FA_VIDEO;
    // Ticks count from second 0, so the first call of OnTimerTick is second 0 and the second call
    // is second 1. The end is start plus duration, 1 + 3 = 4, which is the fifth tick.
    action.m_nStartTime = 1;
    action.m_nDuration = 3;
    action.OnTimerTick(); // 0
    EXPECT_FALSE(action.IsRunning());
    action.OnTimerTick(); // 1
    EXPECT_TRUE(action.IsRunning());
    action.OnTimerTick(); // 2
    action.OnTimerTick(); // 3
    EXPECT_TRUE(action.IsRunning());
    action.OnTimerTick(); // 4
    EXPECT_FALSE(action.IsRunning());
}

TEST_F(ActionFixture, TimedStartOnceThenAgainAfterReset)
{
    action.m_nFunction = FA_VIDEO;
    action.m_nStartTime = 0;
    // The tick for second 0 starts the video, seconds 1 to 9 leave it running, and second 10 stops
    // it and sets the count back. The next tick is second 0 again and starts it anew, which makes
    // a second player.
    action.m_nResetTime = 10;
    action.OnTimerTick();
    EXPECT_TRUE(action.IsRunning());
    EXPECT_EQ(kinds.size(), 1u);
    for (int i = 1; i < 10; ++i)
        action.OnTimerTick();
    EXPECT_TRUE(action.IsRunning());
    action.OnTimerTick(); // second 10: reset
    EXPECT_FALSE(action.IsRunning());
    action.OnTimerTick(); // counting from 0 again
    EXPECT_TRUE(action.IsRunning());
    EXPECT_EQ(kinds.size(), 2u);
}

TEST_F(ActionFixture, ManualStartHoldsBackTheTimedStartUntilReset)
{
    action.m_nFunction = FA_NEXT_PAGE;
    action.m_nStartTime = 3;
    // The start by hand posts the one command. The six ticks then cover seconds 0 to 5 and pass
    // the start second 3 without posting another; no reset time is set that could lift the hold.
    action.Execute();
    for (int i = 0; i < 6; ++i)
        action.OnTimerTick();
    EXPECT_EQ(view.viewCommands.size(), 1u);
}

TEST_F(ActionFixture, TimedStartFiresAtItsSecond)
{
    action.m_nFunction = FA_NEXT_PAGE;
    action.m_nStartTime = 3;
    // Three ticks are seconds 0, 1 and 2, so nothing may be posted yet. The fourth tick is second
    // 3 and posts the command.
    for (int i = 0; i < 3; ++i)
        action.OnTimerTick();
    EXPECT_TRUE(view.viewCommands.empty());
    action.OnTimerTick();
    EXPECT_EQ(view.viewCommands.size(), 1u);
    // Functions without timed start never count.
    CFunctionAction other;
    other.m_pView = &view;
    other.m_pParentWnd = kOwner;
    other.m_nFunction = FA_TOC;
    // Start second 0 would fire on the first tick if the function could be timed. The count
    // staying at 0 shows that the tick was not even counted.
    other.m_nStartTime = 0;
    other.OnTimerTick();
    EXPECT_EQ(other.m_nSeconds, 0);
}

TEST_F(ActionFixture, OtherActionsWaitWhileOneRuns)
{
    // The running count is shared by all actions, so this second action can hold back the
    // fixture's one.
    CFunctionAction video;
    video.m_pView = &view;
    video.m_pParentWnd = kOwner;
    video.m_nFunction = FA_VIDEO;
    video.m_strMediaFile = "CLIP.AVI";
    ASSERT_EQ(video.Execute(), 1);

    action.m_nFunction = FA_NEXT_PAGE;
    action.m_nStartTime = 1;
    // Five ticks would reach second 4, well past the start at second 1. While the video runs they
    // are not counted, so after Stop two ticks, seconds 0 and 1, are still needed.
    for (int i = 0; i < 5; ++i)
        action.OnTimerTick();
    EXPECT_EQ(action.m_nSeconds, 0);
    EXPECT_TRUE(view.viewCommands.empty());

    video.Stop();
    action.OnTimerTick();
    action.OnTimerTick();
    EXPECT_EQ(view.viewCommands.size(), 1u);
}

TEST_F(ActionFixture, AudioStartWaitsForTheMidiSequencer)
{
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "SONG.WAV";
    action.m_nStartTime = 2;
    midiOpen = TRUE;
    // Two ticks bring the count to the start second 2, and the other four leave it there while the
    // sequencer is open. The start is put off and not lost: the first tick after it closes starts
    // the audio.
    for (int i = 0; i < 6; ++i)
        action.OnTimerTick();
    EXPECT_FALSE(action.IsRunning());
    EXPECT_EQ(action.m_nSeconds, 2);
    midiOpen = FALSE;
    action.OnTimerTick();
    EXPECT_TRUE(action.IsRunning());
}

TEST_F(ActionFixture, WaveThatEndedIsStoppedOnTheNextTick)
{
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = "SONG.WAV";
    ASSERT_EQ(action.Execute(), 1);
    // The device closes without any OnMciNotify. The tick has to find this out by asking the
    // player, or the action would stay marked as running.
    lastPlayer->deviceOpen = FALSE;
    action.OnTimerTick();
    EXPECT_FALSE(action.IsRunning());
}

TEST_F(ActionFixture, ReenteredTickDoesNothing)
{
    action.m_nFunction = FA_NEXT_PAGE;
    action.m_nStartTime = 0;
    // A second tick can arrive while the first is still inside, for instance from a message box
    // the action shows. It must return at once and leave the depth at 1, which belongs to the
    // outer tick.
    action.m_nTickDepth = 1; // a tick is already under way
    action.OnTimerTick();
    EXPECT_TRUE(view.viewCommands.empty());
    EXPECT_EQ(action.m_nTickDepth, 1);
}

// ---- programs and documents ----

class RunFixture : public ActionFixture {
protected:
    // Puts a recorder in place of the process launcher, so no program is started. Each argument
    // list is kept, and the 0 returned tells the caller that the launch went well.
    RunFixture()
    {
        m_previous = foundation::SetProcessLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
    }
    // The launcher is shared by the whole process, so the earlier one has to be put back for the
    // tests that follow.
    ~RunFixture() override { foundation::SetProcessLauncher(m_previous); }

    std::string MakeFile(const std::string& name, const std::string& text, bool executable)
    {
        const std::string path = dir.file(name);
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the mode is changed.
        std::ofstream(path) << text;
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    testsupport::TempDir dir;
    std::vector<std::vector<std::string>> launched;
    foundation::ProcessLauncher m_previous;
};

TEST_F(RunFixture, ReaderIsAskedOnceAndRefusalRunsNothing)
{
    const std::string tool = MakeFile("tool.sh", "#!/bin/sh\n", true);
    // Consent is remembered by course, so the path must be set before Execute. Other tests here
    // use their own course names.
    view.documentPath = CString(dir.file("one.qxc").c_str());
    action.m_nFunction = FA_RUN;
    action.m_strCommand = tool.c_str();
    {
        // The refusal gives 0 and is not remembered, so the second Execute asks again. Only the
        // yes is kept, and the third Execute then runs without a box.
        testsupport::ModalScript script;
        script.ExpectMessageBox(tool, IDNO);
        EXPECT_EQ(action.Execute(), 0);
    }
    EXPECT_TRUE(launched.empty());
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox(tool, IDYES);
        EXPECT_EQ(action.Execute(), 1);
    }
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][0], tool);
    // Agreed once for this course: no second question.
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(launched.size(), 2u);
}

TEST_F(RunFixture, TimedStartAsksToo)
{
    const std::string tool = MakeFile("timed.sh", "#!/bin/sh\n", true);
    view.documentPath = CString(dir.file("two.qxc").c_str());
    action.m_nFunction = FA_RUN;
    action.m_strCommand = tool.c_str();
    action.m_nStartTime = 0;
    testsupport::ModalScript script;
    script.ExpectMessageBox("timed.sh", IDNO);
    // A start time of 0 makes this first tick start the program. The question must come up on this
    // path too, where the reader has clicked nothing.
    action.OnTimerTick();
    EXPECT_TRUE(launched.empty());
}

TEST_F(RunFixture, WriterModeRunsWithoutAsking)
{
    const std::string tool = MakeFile("writer.sh", "#!/bin/sh\n", true);
    // Outside reader mode the consent question is skipped, so no script is needed and the program
    // starts on the first Execute.
    view.readerMode = FALSE;
    view.documentPath = CString(dir.file("three.qxc").c_str());
    action.m_nFunction = FA_RUN;
    action.m_strCommand = tool.c_str();
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(RunFixture, ProgramIsFoundBesideTheCourseButNotOutsideIt)
{
    const std::string beside = MakeFile("helper.sh", "#!/bin/sh\n", true);
    view.readerMode = FALSE;
    view.documentPath = CString(dir.file("course.qxc").c_str());
    action.m_nFunction = FA_RUN;
    // The folder in the command does not exist here. The name after the last backslash is taken
    // and looked up beside the course, which gives the helper.sh made above.
    action.m_strCommand = "C:\\Programs\\helper.sh";
    EXPECT_EQ(action.Execute(), 1);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][0], beside);

    // Only the file name counts: folders in the command cannot lead the
    // lookup out of the course's folder.
    launched.clear();
    action.m_strCommand = "..\\escaped.sh";
    testsupport::ModalScript script;
    script.ExpectMessageBox("Can't Run Application", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_TRUE(launched.empty());
}

TEST_F(RunFixture, WebAddressOpensWithTheDesktop)
{
    view.readerMode = FALSE;
    view.documentPath = CString(dir.file("web.qxc").c_str());
    action.m_nFunction = FA_RUN;
    action.m_strCommand = "http://example.invalid/page.html";
    EXPECT_EQ(action.Execute(), 1);
    ASSERT_EQ(launched.size(), 1u);
    // The address goes to the opener whole, as one argument, without a lookup beside the course.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "http://example.invalid/page.html"}));
}

TEST_F(RunFixture, CourseDocumentOpensAfterConsentButProgramsAreRefused)
{
    view.documentPath = CString(dir.file("docs.qxc").c_str());
    action.m_nFunction = FA_OPEN_DOCUMENT;
    action.m_strMediaFile = "NOTES.PDF";
    view.cachedPath = MakeFile("NOTES.PDF", "%PDF-1.4\n", false).c_str();
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("NOTES.PDF", IDYES);
        EXPECT_EQ(action.Execute(), 1);
    }
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0][0], "xdg-open");

    // The four rows cover four grounds for refusal: an .EXE name, a .sh name, content that begins
    // with "#!" under a harmless name, and a file that has execute permission. The first two can
    // be decided without a copy; the others need the file itself.
    struct Case {
        const char* name;
        const char* text;
        bool executable;
        bool byName; // refused before anything is copied or asked
    } refused[] = {{"SETUP.EXE", "MZ..", false, true}, {"run.sh", "echo\n", false, true},
                   {"DATA.PDF", "#!/bin/sh\n", false, false}, {"TOOL.DAT", "plain", true, false}};
    for (const Case& c : refused) {
        launched.clear();
        view.copied.clear();
        // The course is the same as above, yet the yes given for NOTES.PDF does not cover these
        // files: the rows with byName false are asked about again.
        action.m_nFunction = FA_SYSTEM_VIDEO;
        action.m_strMediaFile = c.name;
        view.cachedPath = MakeFile(c.name, c.text, c.executable).c_str();
        testsupport::ModalScript script;
        // Told by its copy only (no course store here): asked first.
        if (!c.byName)
            script.ExpectMessageBox("This course wants to open a file", IDYES);
        script.ExpectMessageBox("is a program or script", IDOK);
        EXPECT_EQ(action.Execute(), 0) << c.name;
        // Nothing may be copied when the name alone decides, and a copy must have been asked for
        // when it does not.
        EXPECT_EQ(view.copied.empty(), c.byName) << c.name;
        EXPECT_TRUE(launched.empty()) << c.name;
    }
}

TEST_F(RunFixture, TheReaderIsAskedBeforeADocumentIsCopiedAndARefusalCopiesNothing)
{
    view.documentPath = CString(dir.file("ask.qxc").c_str());
    action.m_nFunction = FA_OPEN_DOCUMENT;
    action.m_strMediaFile = "NOTES.PDF";
    view.cachedPath = MakeFile("NOTES.PDF", "%PDF-1.4\n", false).c_str();
    {
        testsupport::ModalScript script;
        // The expected text includes the file's name, so the reader can see which document the
        // question is about.
        script.ExpectMessageBox("This course wants to open a file with another program:\n\nNOTES.PDF", IDNO);
        EXPECT_EQ(action.Execute(), 0);
    }
    EXPECT_TRUE(view.copied.empty()) << "copied before the reader was asked";
    EXPECT_TRUE(launched.empty());
}

TEST_F(RunFixture, DocumentWithoutCachedCopyFails)
{
    action.m_nFunction = FA_OPEN_DOCUMENT;
    action.m_strMediaFile = "NOTES.PDF";
    testsupport::ModalScript script;
    // The question comes before the attempt to copy, so even a document that turns out to have no
    // copy is asked about first, and the failure is told afterwards.
    script.ExpectMessageBox("This course wants to open a file", IDYES);
    script.ExpectMessageBox("Can't Perform Action", IDOK);
    EXPECT_EQ(action.Execute(), 0);
    EXPECT_TRUE(launched.empty());
}

} // namespace

namespace {

// The desktop's opener as the program meets it on a user's machine: found
// in PATH (a stub that notes what it was asked to open) or missing.
class DesktopOpener : public ActionFixture {
protected:
    // Builds on ActionFixture and not on RunFixture, so the launcher is not replaced and the stub
    // really runs. Two folders are made, one with the stub and one empty, and each half of the
    // test points PATH at one of them.
    DesktopOpener()
    {
        ::mkdir(dir.file("with").c_str(), 0755);
        ::mkdir(dir.file("without").c_str(), 0755);
        const std::string opener = dir.file("with/xdg-open");
        // Only the shell's own commands: PATH holds nothing else.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << "'\n";
        ::chmod(opener.c_str(), 0755);
        // With reader mode off no consent box comes up, so the message about the missing opener is
        // the only one left to expect.
        view.readerMode = FALSE;
        view.documentPath = CString(dir.file("course.qxc").c_str());
        action.m_nFunction = FA_OPEN_DOCUMENT;
        action.m_strMediaFile = "NOTES.PDF";
        document = dir.file("NOTES.PDF");
        std::ofstream(document) << "%PDF-1.4\n";
        view.cachedPath = document.c_str();
    }
    // What the stub was asked to open, once it has run.
    std::string Opened()
    {
        // The stub runs as a process of its own and may write after Execute has returned. The file
        // is read up to 2000 times, 5 ms apart, about ten seconds in all, and only the complete
        // path ends the wait, so a half-written file is not taken.
        for (int i = 0; i < 2000; ++i) {
            std::ifstream in(record);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text == document)
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // After the wait runs out, whatever is there is returned, an empty string if the file was
        // not made, so that the failed comparison shows it.
        std::ifstream in(record);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    testsupport::TempDir dir;
    // Must stay below dir, since members are initialised in the order of declaration and this one
    // calls dir.file.
    const std::string record = dir.file("opened.txt");
    std::string document;
};

TEST_F(DesktopOpener, ADocumentOpensWithTheDesktopsOpenerOrTheReaderIsToldItIsMissing)
{
    {
        // PATH holds the stub's folder only, so an opener installed on the test machine cannot be
        // found instead. The stub itself names /bin/sh by its full path and still starts.
        testsupport::ScopedEnv path("PATH", dir.file("with"));
        EXPECT_EQ(action.Execute(), 1);
        EXPECT_EQ(Opened(), document);
    }
    {
        testsupport::ScopedEnv path("PATH", dir.file("without"));
        testsupport::ModalScript script;
        script.ExpectMessageBox("This desktop could not open", IDOK);
        EXPECT_EQ(action.Execute(), 0);
        // Exactly one message must have been shown; the check also stops the test before Seen()[0]
        // is read from an empty list.
        ASSERT_EQ(script.Seen().size(), 1u);
        const std::string& told = script.Seen()[0];
        // This desktop's words: its opener and where it comes from, no
        // program or facility of another platform.
        EXPECT_NE(told.find(document), std::string::npos) << told;
        EXPECT_NE(told.find("xdg-open"), std::string::npos) << told;
        EXPECT_NE(told.find("xdg-utils"), std::string::npos) << told;
        for (const char* foreign : {"WinExec", "ShellExecute", "Windows"})
            EXPECT_EQ(told.find(foreign), std::string::npos) << foreign << " in " << told;
    }
}

} // namespace
