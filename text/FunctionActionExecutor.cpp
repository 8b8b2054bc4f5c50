// Carrying out a function action: Execute, Stop, the owner's timer tick and
// the end of a medium. Navigation never happens here: commands are posted to
// the view and page jumps are queued in it, to be carried out after the
// click.
#include "text/FunctionAction.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/RunApplication.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/model/PageHost.h"
#include "text/ActionPopupText.h"
#include "text/ActionServices.h"
#include "text/NullActionPlayer.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// View commands the actions post.
constexpr UINT ID_VIEW_WORD_INDEX = 32938;
constexpr UINT ID_PRINT_SINGLE_PAGE = 34041;
constexpr UINT ID_PRINT_BOOK = 34042;
constexpr UINT ID_PRINT_COURSE = 34043;
constexpr UINT ID_VIEW_TOC = 32899;
constexpr UINT ID_VIEW_BOOKMARKS = 33048;
constexpr UINT ID_FIRST_PAGE = 32906;
constexpr UINT ID_NEXT_PAGE = 32907;
constexpr UINT ID_PREV_PAGE = 32908;
constexpr UINT ID_LAST_PAGE = 32909;
// Execute posts these three to the main window, and only after the view has agreed to leave a
// running test; the ids above go to the view.
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr int SW_SHOW_WINDOW = 5;

void ReportCantPerform()
{
    AfxMessageBox("Can't Perform Action", MB_OK | MB_ICONSTOP);
}

void ReportNotAvailable(const char* pszWhat)
{
    CString text;
    text.Format("%s is not available in this program.", pszWhat);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// Prefers the player the installed service makes and falls back to CNullActionPlayer when there is
// no service or it returns nothing. The result is therefore never null, and Execute calls Open on
// it without a test.
std::unique_ptr<CActionPlayer> MakePlayer(ActionPlayerKind kind, const ActionPlayerContext& context)
{
    const ActionServices& services = GetActionServices();
    std::unique_ptr<CActionPlayer> player;
    if (services.createPlayer)
        player = services.createPlayer(kind, context);
    if (!player)
        player = std::make_unique<CNullActionPlayer>(kind);
    return player;
}

// An installed service decides alone; the platform's own check is asked only when no service is
// set.
BOOL WaveOutAvailable()
{
    const ActionServices& services = GetActionServices();
    return services.hasWaveOutDevice ? services.hasWaveOutDevice() : HasWaveOutDevice();
}

// Without a service the sequencer counts as free, so OnTimerTick does not hold back a timed start
// on its account.
BOOL MidiSequencerOpen()
{
    const ActionServices& services = GetActionServices();
    return services.isMidiSequencerOpen ? services.isMidiSequencerOpen() : FALSE;
}

// Accepts regular files only: an empty path, a folder or a path that stat cannot reach gives
// FALSE. FA_RUN relies on this to tell a program file from a bare command.
BOOL DiskFileExists(const CString& strPath)
{
    if (strPath.IsEmpty())
        return FALSE;
    struct stat st{};
    return ::stat(platform::NativePath(strPath.str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Cuts at the last separator of either kind, since ReverseFind gives -1 for the one that does not
// occur. "media\clips/a.avi" has them at 5 and 11, so the name starts at 12: "a.avi". A path
// without a separator is returned whole.
CString FileNamePart(const CString& strPath)
{
    const int n = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    return n >= 0 ? strPath.Mid(n + 1) : strPath;
}

CString FolderPart(const CString& strPath)
{
    const int n = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    return n >= 0 ? strPath.Left(n) : CString(".");
}

// A program or script by its name.
BOOL IsRunnableName(const CString& strName)
{
    CString upper(strName);
    upper.MakeUpper();
    static const char* const kRunnable[] = {".EXE", ".COM", ".BAT", ".CMD", ".SH", ".BASH", ".PY", ".PL", ".RB",
                                            ".JS", ".VBS", ".JAR", ".DESKTOP", ".APPIMAGE", ".RUN", ".BIN",
                                            ".MSI", ".PS1", ".SCR", ".PIF", ".LNK"};
    // Compares the end of the upper-cased name with each extension, so "Setup.Exe" matches ".EXE".
    // Because only the end counts, a full path works as well as a bare name.
    for (const char* ext : kRunnable) {
        const int n = static_cast<int>(std::char_traits<char>::length(ext));
        if (upper.GetLength() >= n && upper.Right(n) == ext)
            return TRUE;
    }
    return FALSE;
}

// A program or script by its first bytes.
BOOL IsRunnableHead(const unsigned char* head, size_t n)
{
    // Each test checks n first, because a short file fills only part of the buffer. The marks are
    // a script's "#!" line, the ELF header and the "MZ" of DOS and Windows programs.
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return TRUE;
    if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return TRUE;
    if (n >= 2 && head[0] == 'M' && head[1] == 'Z')
        return TRUE;
    return FALSE;
}

// A file of the course that would run code when "opened", told by its name
// and its first bytes while it is still inside the course.
BOOL IsRunnableSubFile(CPmtStore* pStore, const CString& strName)
{
    // The name is tried first because it needs no access to the course. FALSE also covers a file
    // that is absent or cannot be read, so it means only that no sign of a program was found;
    // Execute tests the copied file again.
    if (IsRunnableName(strName))
        return TRUE;
    if (!pStore || !CAppFile::SubFileExists(pStore, strName))
        return FALSE;
    unsigned char head[4] = {};
    UINT n = 0;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(pStore, strName, CFile::modeRead))
            return FALSE;
        n = file.Read(head, sizeof head);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return IsRunnableHead(head, n);
}

// A file taken out of the course that would run code when "opened": a
// program or script by its name, its execute bit or its first bytes.
BOOL IsRunnableFile(const CString& strPath)
{
    if (IsRunnableName(strPath))
        return TRUE;
    const std::string native = platform::NativePath(strPath.str());
    // The execute bit exists only for a file on disk, so this test has no counterpart in
    // IsRunnableSubFile.
    if (::access(native.c_str(), X_OK) == 0)
        return TRUE;
    if (FILE* f = std::fopen(native.c_str(), "rb")) {
        unsigned char head[4] = {};
        const size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        return IsRunnableHead(head, n);
    }
    return FALSE;
}

// Programs and documents a reader has agreed to run, per course.
std::set<std::string>& ApprovedRuns()
{
    // The set lives as long as the process and is not stored, so a reader is asked again after the
    // program is restarted.
    static std::set<std::string> approved;
    return approved;
}

// In Reader mode nothing is run or opened without the reader's consent:
// the exact command is shown once per course and program. Authors in
// Writer mode run their own course's actions without the question.
BOOL ConfirmRun(CPageHost& view, const CString& strWhat, const CString& strCommand)
{
    if (!view.IsReaderMode())
        return TRUE;
    // The line break keeps course path and command apart, so that two different pairs do not run
    // together into one key. A changed command, or the same command in another course, makes a new
    // key and is asked about again.
    const std::string key = std::string(view.GetDocumentPathName().str()) + '\n' + strCommand.str();
    if (ApprovedRuns().count(key))
        return TRUE;
    CString text;
    text.Format("This course wants to %s:\n\n%s\n\nDo you want to allow it?", strWhat.GetString(),
                strCommand.GetString());
    // No is the default button, so pressing Enter at once refuses. A refusal is not remembered:
    // the next click asks again, while a Yes is kept in the set.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    ApprovedRuns().insert(key);
    return TRUE;
}

// RunApplication works on a writable buffer it may cut; TRUE when it ran.
BOOL Run(const CString& strCommand)
{
    // The buffer has room for the command, its ending zero and _MAX_PATH more characters. It is
    // filled with zeros, so the copied text is terminated without a further step.
    std::vector<char> buffer(static_cast<size_t>(strCommand.GetLength()) + 1 + _MAX_PATH, '\0');
    std::copy(strCommand.GetString(), strCommand.GetString() + strCommand.GetLength(), buffer.begin());
    // Results of 32 and above count as started, as with the Windows WinExec call; lower values are
    // errors.
    return RunApplication(buffer.data(), SW_SHOW_WINDOW) >= 32;
}

} // namespace

int CFunctionAction::Execute()
{
    // Set before anything can fail. OnTimerTick starts an action only while this is 0, so a timed
    // start that fails is not repeated every second; the reset time clears it.
    m_bStarted = 1;
    // Executing a running action stops it, which makes a second click on a button a switch. The
    // result is then 0, although nothing failed.
    if (m_bRunning) {
        Stop();
        return 0;
    }
    if (!m_pView || !m_pParentWnd) {
        ReportCantPerform();
        return 0;
    }
    SetRunning(TRUE);
    CPageHost& view = *m_pView;
    BOOL bFailed = FALSE;    // reported as "Can't Perform Action"
    BOOL bQuietFail = FALSE; // failed, already reported
    // Set only by the functions that leave something open: popup text, audio and video. For the
    // others the running state ends before Execute returns.
    BOOL bStaysRunning = FALSE;
    const ActionPlayerContext context{m_pView, m_pParentWnd, m_pPageStore};

    switch (m_nFunction) {
    case FA_UNDEFINED:
        AfxMessageBox("Undefined Action", MB_OK | MB_ICONSTOP);
        bFailed = TRUE;
        break;
    case FA_JUMP:
        // The request stores the target in the view and the posted command has it carried out
        // later, so the request must come first. The first argument is the function code: 0, 1, 14
        // or 260.
        view.RequestJump(0, m_JumpPageGuid, m_strJumpName, m_nJumpBookId, 0);
        view.PostJumpCommand();
        break;
    case FA_JUMP_RETURN:
        view.RequestJump(1, m_JumpPageGuid, m_strJumpName, m_nJumpBookId, m_nReturnScope);
        view.PostJumpCommand();
        break;
    case FA_RETURN:
        view.RequestJump(14, m_JumpPageGuid, CString(), -1, 0);
        view.PostJumpCommand();
        break;
    case FA_TEST:
        // Tests do not nest. The refusal sets no failure flag, so Execute still returns 1 and the
        // general message does not follow this one.
        if (view.GetTestLevel() != 0) {
            AfxMessageBox("Can't start a test from within a test.", MB_OK | MB_ICONSTOP);
        } else {
            view.RequestJump(260, m_JumpPageGuid, m_strJumpName, -1, 4);
            view.PostJumpCommand();
        }
        break;
    case FA_POPUP_TEXT: {
        auto popup = std::make_unique<CActionPopupText>();
        // The reader's click on the popup, or Escape, stops the action as
        // a second click on its owner does.
        if (popup->Open(view.GetViewWindow(), m_RichText, [this] { Stop(); })) {
            // The new popup is already open when an older one is deleted. From here the action
            // owns it through the raw pointer, and Stop deletes it; a popup that failed to open is
            // freed by its unique_ptr.
            delete m_pPopupText;
            m_pPopupText = popup.release();
            bStaysRunning = TRUE;
        } else {
            ReportNotAvailable("A popup text window");
            bQuietFail = TRUE;
        }
        break;
    }
    case FA_EXTENDED_TEXT:
        if (!GetActionServices().showExtendedText || !GetActionServices().showExtendedText(m_RichText)) {
            ReportNotAvailable("The extended text window");
            bQuietFail = TRUE;
        }
        break;
    case FA_AUDIO_CONTROLS:
        // Without an output device the sound is skipped silently: no message appears and the
        // action counts as carried out.
        if (!WaveOutAvailable())
            break;
        if (!GetActionServices().playAudioWithControls ||
            !GetActionServices().playAudioWithControls(m_strMediaFile, context)) {
            ReportNotAvailable("Audio playback");
            bQuietFail = TRUE;
        }
        break;
    case FA_AUDIO: {
        if (!WaveOutAvailable())
            break;
        // The last four characters choose the player: "Song.mid" gives ".MID" and goes to the MIDI
        // player, anything else to the wave player. MIDI is opened from a cached disk path, while
        // the wave player gets the course's media name.
        CString ext = m_strMediaFile.Right(4);
        ext.MakeUpper();
        if (ext == ".MID") {
            CString path = m_strMediaFile;
            if (view.GetCachedMediaPath(m_strMediaFile, path) == 0) {
                path = m_strMediaFile;
                bFailed = TRUE;
            }
            // A player that is still held is neither replaced nor started again; the action just
            // counts as running.
            if (!m_pMidi) {
                std::unique_ptr<CActionPlayer> player = MakePlayer(ActionPlayerKind::Midi, context);
                if (player->Open(path) && player->Play()) {
                    m_pMidi = player.release();
                    bStaysRunning = TRUE;
                } else {
                    bQuietFail = !bFailed;
                }
            } else {
                bStaysRunning = TRUE;
            }
        } else if (!m_pWave) {
            std::unique_ptr<CActionPlayer> player = MakePlayer(ActionPlayerKind::Wave, context);
            if (player->Open(m_strMediaFile) && player->Play()) {
                m_pWave = player.release();
                bStaysRunning = TRUE;
            } else {
                bQuietFail = TRUE;
            }
        } else {
            bStaysRunning = TRUE;
        }
        break;
    }
    case FA_VIDEO: {
        std::unique_ptr<CActionPlayer> player = MakePlayer(ActionPlayerKind::Video, context);
        if (player->Open(m_strMediaFile) && player->Play()) {
            // The old player is replaced only once the new one plays, so a video that fails to
            // open leaves the pointer unchanged.
            delete m_pVideo;
            m_pVideo = player.release();
            bStaysRunning = TRUE;
        } else {
            bQuietFail = TRUE;
        }
        break;
    }
    case FA_IMAGE:
        if (!GetActionServices().showImage || !GetActionServices().showImage(m_strMediaFile, m_pPageStore)) {
            ReportNotAvailable("The image viewer");
            bQuietFail = TRUE;
        }
        break;
    case FA_OPEN_DOCUMENT:
    case FA_SYSTEM_VIDEO: {
        // The file is judged and the reader asked while it is still inside
        // the course: nothing is copied out for a file that is refused.
        auto refuseProgram = [&] {
            CString text;
            text.Format("\"%s\" is a program or script and is not opened from a course.",
                        FileNamePart(m_strMediaFile).GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            bQuietFail = TRUE;
        };
        CString path;
        if (m_strMediaFile.IsEmpty()) {
            // The steps form a chain in which the first match ends the work. A missing name or
            // file leads to the general message; a refusal by the program or the reader does not,
            // because the user already knows of it.
            bFailed = TRUE;
        } else if (IsRunnableSubFile(m_pPageStore, m_strMediaFile)) {
            refuseProgram();
        } else if (!ConfirmRun(view, "open a file with another program", m_strMediaFile)) {
            bQuietFail = TRUE;
        } else if (view.GetCachedMediaPath(m_strMediaFile, path) == 0 || path.IsEmpty() || !DiskFileExists(path)) {
            // The copy is tested a second time because its execute bit and path are known only
            // now.
            bFailed = TRUE;
        } else if (IsRunnableFile(path)) {
            refuseProgram();
        } else if (!Run(path)) {
            bQuietFail = TRUE;
        }
        break;
    }
    case FA_RUN: {
        CString command;
        // The command is looked up in three steps: as a path of its own, then by its bare name in
        // the course's folder, then unchanged. With the course in "/c/demo", "tools\calc.sh" is
        // looked for as "/c/demo/calc.sh". Without a course path the last two steps are left out
        // and the command stays empty, which is a failure.
        if (DiskFileExists(m_strCommand)) {
            command = m_strCommand;
        } else if (!view.GetDocumentPathName().IsEmpty()) {
            // A file of that name beside the course; the name cannot leave
            // the course's folder.
            const CString beside =
                platform::JoinInside(FolderPart(view.GetDocumentPathName()).str(), FileNamePart(m_strCommand).str());
            command = !beside.IsEmpty() && DiskFileExists(beside) ? beside : m_strCommand;
        }
        if (command.IsEmpty())
            bFailed = TRUE;
        else if (!ConfirmRun(view, "run", command) || !Run(command))
            bQuietFail = TRUE;
        break;
    }
    case FA_INDEX:
        view.PostViewCommand(ID_VIEW_WORD_INDEX);
        break;
    case FA_PRINT_PAGE:
        view.PostViewCommand(ID_PRINT_SINGLE_PAGE);
        break;
    case FA_PRINT_BOOK:
        view.PostViewCommand(ID_PRINT_BOOK);
        break;
    case FA_PRINT_COURSE:
        view.PostViewCommand(ID_PRINT_COURSE);
        break;
    case FA_TOC:
        view.PostViewCommand(ID_VIEW_TOC);
        break;
    case FA_BOOKMARKS:
        view.PostViewCommand(ID_VIEW_BOOKMARKS);
        break;
    case FA_FIRST_PAGE:
        view.PostViewCommand(ID_FIRST_PAGE);
        break;
    case FA_PREV_PAGE:
        view.PostViewCommand(ID_PREV_PAGE);
        break;
    case FA_NEXT_PAGE:
        view.PostViewCommand(ID_NEXT_PAGE);
        break;
    case FA_LAST_PAGE:
        view.PostViewCommand(ID_LAST_PAGE);
        break;
    case FA_EXIT:
    case FA_CLOSE_BOOK:
    case FA_OPEN_COURSE:
        // Leaving needs the view's consent, as a test may be under way. The test is finished
        // before the command is posted; without consent nothing happens, and Execute still returns
        // 1.
        if (view.ConfirmLeaveTest() == 1) {
            view.FinishTest(0);
            view.PostMainWindowCommand(m_nFunction == FA_EXIT         ? ID_APP_EXIT
                                       : m_nFunction == FA_CLOSE_BOOK ? ID_FILE_CLOSE
                                                                      : ID_FILE_OPEN);
        }
        break;
    case FA_ANSWER_LINK:
        view.SelectQuestionAnswer(m_strQuestion, m_strAnswer);
        break;
    default:
        // -2, 7, 9, 11, 514 and unknown codes do nothing.
        break;
    }

    // The running state is cleared before the general message appears, so the action is no longer
    // running while that box waits for an answer.
    if (!bStaysRunning)
        SetRunning(FALSE);
    if (bFailed) {
        ReportCantPerform();
        return 0;
    }
    return bQuietFail ? 0 : 1;
}

int CFunctionAction::Stop()
{
    const int nResult = m_pView ? 1 : 0;
    // Stopping an action that is not running succeeds without touching anything, so the timer, the
    // popup and the player's notice may each call this without checking first.
    if (!m_bRunning)
        return 1;
    if (!m_pView)
        return 0;
    int nOut = nResult;
    switch (m_nFunction) {
    case FA_UNDEFINED:
        nOut = 0;
        break;
    case FA_POPUP_TEXT:
        delete m_pPopupText;
        m_pPopupText = nullptr;
        break;
    case FA_AUDIO:
        // Walks over the addresses of both pointers, so that each can be set to null after its
        // player is deleted. Execute reads a pointer that is not null as a player still held.
        for (CActionOutput** pp : {&m_pWave, &m_pMidi}) {
            if (*pp) {
                (*pp)->Stop();
                delete *pp;
                *pp = nullptr;
            }
        }
        break;
    case FA_VIDEO:
        if (m_pVideo) {
            m_pVideo->Stop();
            delete m_pVideo;
            m_pVideo = nullptr;
        }
        break;
    default:
        break;
    }
    SetRunning(FALSE);
    return nOut;
}

void CFunctionAction::OnTimerTick()
{
    ++m_nTickDepth;
    // A message box opened by Execute can let further ticks in before this one has ended; the
    // depth count makes those do nothing. While another action runs, the clock stands still too,
    // because the increment of the seconds lies inside this condition.
    const BOOL bWorking = m_nTickDepth == 1 && (GetRunningActionCount() == 0 || m_bRunning);
    if (bWorking && (GetTimingCaps() & FA_TIMING_START)) {
        int& s = m_nSeconds;
        if (m_nFunction == FA_AUDIO || m_nFunction == FA_VIDEO) {
            if (m_bRunning) {
                // A player whose device has closed has come to its end, so the action is stopped
                // here even if no notice arrived.
                if (m_pWave && !m_pWave->IsDeviceOpen())
                    Stop();
                else if (m_pMidi && !m_pMidi->IsDeviceOpen())
                    Stop();
            }
            if (m_nStartTime >= 0 && s == m_nStartTime) {
                // The start waits while the sequencer is busy or the action already runs from a
                // click. With a start time of 5 the clock goes to 4 here and back to 5 at the end
                // of the tick, so the next tick tests the same second again.
                if (MidiSequencerOpen() || m_bRunning)
                    --s; // try again next second
                else if (!m_bStarted)
                    Execute();
            }
            if (m_bRunning && HasDuration() && m_nDuration >= 0 && s == m_nStartTime + m_nDuration)
                Stop();
        } else {
            if (m_nStartTime >= 0 && s == m_nStartTime && !m_bStarted)
                Execute();
            // The duration counts from the start time, or from 0 when there is none: start 3 and
            // duration 10 stop the action at 13. The clock then restarts at 0, but m_bStarted
            // stays set, so the action does not start again until the reset.
            if (m_bRunning && HasDuration() && m_nDuration >= 0 && s >= m_nDuration + std::max(m_nStartTime, 0)) {
                Stop();
                s = -1;
            }
        }
        // The reset begins a new round: the action is stopped, m_bStarted is cleared and the clock
        // goes from -1 to 0 with the increment below. Without the cleared flag the start time
        // would pass with no effect.
        if (m_nResetTime >= 0 && HasResetTime() && s == m_nResetTime) {
            s = -1;
            Stop();
            m_bStarted = 0;
        }
        ++s;
    }
    --m_nTickDepth;
}

// Goes through Stop so that the player is deleted and the running state cleared in one place. A
// notice that comes after the action has stopped has no effect.
void CFunctionAction::OnMciNotify()
{
    Stop();
}
