// CFunctionAction: what one clickable or timed thing on a page does (go to a
// page, play a medium, show a text, run a program...). Buttons, images and
// their hot spots, hypertext links and question answers each embed one by
// value. The action writes its fields as variables into its owner's record;
// it has no record of its own.
//
// This header carries no window code: owners in every element folder include
// it. Carrying an action out (Execute, Stop, the timer tick) is in
// FunctionActionExecutor.cpp, which talks to windows through the page host
// and the action services.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "text/MemoryBuffer.h"

class CActionOutput;
class CDataChunk;
class CFile;
class CHtmlExportLinks;
class CPageHost;
class CPmtStore;
class CWnd;

// Function codes.
constexpr int FA_UNDEFINED = -1;
constexpr int FA_DO_NOTHING = -2;
constexpr int FA_JUMP = 0;
constexpr int FA_JUMP_RETURN = 1;
constexpr int FA_POPUP_TEXT = 2;
constexpr int FA_AUDIO_CONTROLS = 3;
constexpr int FA_AUDIO = 4;
constexpr int FA_VIDEO = 5;
constexpr int FA_RUN = 6;
constexpr int FA_IMAGE = 8;
constexpr int FA_EXTENDED_TEXT = 10;
constexpr int FA_OPEN_DOCUMENT = 12;
constexpr int FA_SYSTEM_VIDEO = 13;
constexpr int FA_RETURN = 14;
constexpr int FA_INDEX = 15;
constexpr int FA_PRINT_PAGE = 16;
constexpr int FA_PRINT_BOOK = 17;
constexpr int FA_PRINT_COURSE = 18;
constexpr int FA_FIRST_PAGE = 256;
constexpr int FA_PREV_PAGE = 257;
constexpr int FA_NEXT_PAGE = 258;
constexpr int FA_LAST_PAGE = 259;
constexpr int FA_TEST = 260;
constexpr int FA_EXIT = 512;
constexpr int FA_TOC = 513;
constexpr int FA_DIALOG = 514;
constexpr int FA_CLOSE_BOOK = 515;
constexpr int FA_ANSWER_LINK = 516;
constexpr int FA_OPEN_COURSE = 517;
constexpr int FA_BOOKMARKS = 518;

// Media kinds of the functions (which file a function needs).
constexpr int FA_MEDIA_NONE = 0;
constexpr int FA_MEDIA_IMAGE = 1;
constexpr int FA_MEDIA_AUDIO = 2;
constexpr int FA_MEDIA_VIDEO = 3;
constexpr int FA_MEDIA_DOCUMENT = 5;

// Timing capability bits.
constexpr int FA_TIMING_START = 0x1;
constexpr int FA_TIMING_DURATION = 0x2;
constexpr int FA_TIMING_RESET = 0x4;
constexpr int FA_TIMING_ALL = 0x7;

// Record variables of an action.
constexpr int FA_VAR_CODE = 14000;
constexpr int FA_VAR_START = 14001;
constexpr int FA_VAR_DURATION = 14002;
constexpr int FA_VAR_RESET = 14003;
constexpr int FA_VAR_BOOK_ID = 14004;
constexpr int FA_VAR_PAGE_GUID0 = 14005;
constexpr int FA_VAR_PAGE_GUID1 = 14006;
constexpr int FA_VAR_JUMP_NAME = 14008;
constexpr int FA_VAR_SCOPE = 14009;
constexpr int FA_VAR_QUESTION = 14010;
constexpr int FA_VAR_ANSWER = 14011;
constexpr int FA_VAR_COMMAND = 14012;
constexpr int FA_VAR_PAGE_GUID2 = 14013;
constexpr int FA_VAR_PAGE_GUID3 = 14014;
constexpr int FA_VAR_OWN_GUID0 = 14015;
constexpr int FA_VAR_OWN_GUID1 = 14016;
constexpr int FA_VAR_OWN_GUID2 = 14017;
constexpr int FA_VAR_OWN_GUID3 = 14018;
constexpr int FA_VAR_MEDIA = 25;
constexpr int FA_VAR_RICH_TEXT = 1401;

// One row of an action table; a table ends with the row of code -1.
struct FunctionActionRow {
    int nCode;
    const char* pszDescription;
    const char* pszCategory;
};

// The tables the function chooser offers.
constexpr int FA_LIST_ALL = 0;
constexpr int FA_LIST_JUMPS = 1;
constexpr int FA_LIST_FEEDBACK = 2;
// The table of a list (the full table for any other value).
const FunctionActionRow* GetFunctionActionTable(int nList);

class CFunctionAction {
public:
    CFunctionAction();
    CFunctionAction(const CFunctionAction& other);
    ~CFunctionAction();
    // Stops this action when it runs, then takes over the other's settings
    // and links; what this action had open is closed, and it is not running.
    CFunctionAction& operator=(const CFunctionAction& other);

    // Writes (bSave) or reads the action's variables in the owner's record.
    void UpdateDataChunk(BOOL bSave, CDataChunk* pChunk);

    // The table's description of the function code ("Go to first page." for
    // a code no row has).
    CString GetFunctionDescription() const;
    static CString GetFunctionDescription(int nCode);

    void SetRunning(BOOL bRunning);
    BOOL IsRunning() const { return m_bRunning; }
    int GetRunningCount() const;
    void ResetTiming();

    int GetMediaKind() const { return MediaKindOf(m_nFunction); }
    static int MediaKindOf(int nCode);
    // The function's timing capabilities ANDed with the mask.
    int GetTimingCaps(int nMask = FA_TIMING_ALL) const { return TimingCapsOf(m_nFunction) & nMask; }
    static int TimingCapsOf(int nCode);
    BOOL HasDuration() const { return (GetTimingCaps() & FA_TIMING_DURATION) != 0; }
    BOOL HasResetTime() const { return (GetTimingCaps() & FA_TIMING_RESET) != 0; }
    BOOL IsTextFunction() const { return m_nFunction == FA_POPUP_TEXT || m_nFunction == FA_EXTENDED_TEXT; }

    // The display name of the jump target in the view's course; empty when
    // the view, the book or the page is missing.
    CString GetTargetPageName() const;
    // Whether the action jumps to a page its view's course no longer holds
    // (deleted after the jump was made).
    BOOL IsJumpTargetGone() const;

    // The property sheet (FunctionPropertySheet.cpp): the function list, a
    // new element, and the eight optional pages (Button Face, Jump Page,
    // Timing, Media, Answer, Text, Test, External); IDOK or IDCANCEL.
    int EditProperties(int nFunctionList, BOOL bInsert, int bFace, int bJump, int bTiming, int bMedia, int bAnswer,
                       int bText, int bTest, int bExternal);

    // ---- HTML export (FunctionActionHtml.cpp) ----
    // Whether the action goes to a page (a jump, the first, previous, next
    // or last page).
    BOOL IsPageJump() const;
    // The script function strName that carries the action out in an exported
    // page: a popup text shows its box where the program opens its window,
    // an extended text comes in the browser's message box, a jump goes to the
    // page links names for it; anything else, and a jump to a page that was
    // not written, does nothing. A button's action (bButton) runs at once and
    // its second click closes its popup text; an answer's waits until the
    // popup text shown before it has closed, as the program runs an answer's
    // actions one after another.
    CString HtmlScriptFunction(const CString& strName, const CHtmlExportLinks& links, BOOL bButton) const;
    // What the function shows on the page: a popup text's box, hidden.
    CString HtmlPagePart(const CString& strName) const;
    // The functions the action functions call, written once per page (a
    // second copy changes nothing).
    static CString HtmlActionScript();
    // The line that starts a timed action in an exported page.
    void WriteAutoStartScript(CFile& out, const CString& strFunctionName) const;

    // ---- carrying it out (FunctionActionExecutor.cpp) ----
    // 1 carried out, 0 failed or stopped.
    int Execute();
    int Stop();
    // One tick of the owner's one-second timer.
    void OnTimerTick();
    // A player the action started has stopped.
    void OnMciNotify();

    // ---- fields ----
    CGuidValue m_Guid;
    int m_nFunction = FA_DO_NOTHING;
    int m_nStartTime = -1;
    int m_nDuration = -1;
    int m_nResetTime = -1;
    CString m_strMediaFile;
    CString m_strCommand;
    int m_nJumpBookId = -1;
    CGuidValue m_JumpPageGuid;
    CString m_strJumpName;
    int m_nReturnScope = 0;
    CString m_strQuestion;
    CString m_strAnswer;
    // Editing copies of a function button's face (not stored with the action).
    int m_nFaceWidth = 0;
    int m_nFaceHeight = 0;
    BOOL m_bSizeChanged = 0;
    int m_nBorderStyle = 0;
    BOOL m_bShowInReader = 0;
    CString m_strFaceImage;
    CString m_strRolloverImage;
    CString m_strFaceText;
    CMemoryBuffer m_RichText;
    int m_nTickDepth = 0;
    int m_nSeconds = 0;
    // Borrowed from the owner: the view that takes commands and jumps, the
    // window players report to, the course store media come from.
    CPageHost* m_pView = nullptr;
    CWnd* m_pParentWnd = nullptr;
    CPmtStore* m_pPageStore = nullptr;
    // Owned: what the running action has open.
    CActionOutput* m_pVideo = nullptr;
    CActionOutput* m_pWave = nullptr;
    CActionOutput* m_pMidi = nullptr;
    CActionOutput* m_pPopupText = nullptr;
    BOOL m_bStarted = 0;

private:
    void CloseOutputs();
    void CopyFrom(const CFunctionAction& other);
    BOOL m_bRunning = 0;
};

// The number of running actions; while it is above 0 the timed starts of all
// other actions wait.
int GetRunningActionCount();
