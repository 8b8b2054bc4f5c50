/*
 * Holds what one action needs to run: its function, timing, media or jump target and texts.
 * UpdateDataChunk moves the stored part of these to and from a record, and CopyFrom carries them
 * between objects. The running mark and the output objects belong to a single action and are left
 * out of both. SetRunning ties the mark to one process-wide count, which is why the destructor and
 * the assignment clear it before the state goes. The static lookups answer questions about a
 * function code without needing an action.
 */
#include "text/FunctionAction.h"

#include "platform/core/File.h"
#include "store/DataChunk.h"
#include "store/model/PageHost.h"
#include "text/ActionOutput.h"

namespace {

// The process-wide number of running actions.
int g_nRunningActions = 0;

// The FA_UNDEFINED row ends the loops over this table and must stay last. The first row doubles as
// the answer of GetFunctionDescription for an unknown code, so reordering the table changes that
// too.
const FunctionActionRow kAllFunctions[] = {
    {FA_FIRST_PAGE, "Go to first page.", "Navigation"},
    {FA_PREV_PAGE, "Go to previous page.", "Navigation"},
    {FA_NEXT_PAGE, "Go to next page.", "Navigation"},
    {FA_LAST_PAGE, "Go to last page.", "Navigation"},
    {FA_JUMP, "Jump to a page", "Navigation"},
    {FA_JUMP_RETURN, "Jump to a page and return", "Navigation"},
    {FA_AUDIO, "Play Audio File", "Media"},
    {FA_AUDIO_CONTROLS, "Play audio with controls", "Media"},
    {FA_IMAGE, "Display an Image", "Media"},
    {FA_VIDEO, "Play a Video", "Media"},
    {FA_SYSTEM_VIDEO, "Play video from the system's video player", "Media"},
    {FA_INDEX, "Display Index Dialog", "Mentora Functions"},
    {FA_OPEN_COURSE, "Open a Course", "Mentora Functions"},
    {FA_CLOSE_BOOK, "Close Current Book", "Mentora Functions"},
    {FA_EXIT, "Exit Brevalincoursia", "Mentora Functions"},
    {FA_TOC, "Table of Contents Dialog", "Mentora Functions"},
    {FA_BOOKMARKS, "Bookmark Dialog", "Mentora Functions"},
    {FA_PRINT_PAGE, "Print Current Page", "Mentora Functions"},
    {FA_POPUP_TEXT, "Display a popup text window", "Text"},
    {FA_EXTENDED_TEXT, "Display an Extended Text Window", "Text"},
    {FA_ANSWER_LINK, "Link to an answer", "Testing"},
    {FA_TEST, "Jump to a test and return", "Testing"},
    {FA_DO_NOTHING, "Do Nothing", "General"},
    {FA_RUN, "Run external application, doc, web", "General"},
    {FA_OPEN_DOCUMENT, "Open an internal document using another program", "General"},
    {FA_UNDEFINED, "", "General"},
};

// A shorter list of the same rows, built once from the full table so the
// texts cannot drift apart.
struct SubList {
    // One place is needed for the closing row, so a list can name at most 15 codes; the two below
    // use 8 and 11.
    FunctionActionRow rows[16];
    explicit SubList(std::initializer_list<int> codes)
    {
        int n = 0;
        // The outer loop runs over the codes, so the rows keep the order of the caller's list, not
        // that of the full table. A code without a row is left out.
        for (int code : codes)
            for (const FunctionActionRow* p = kAllFunctions; p->nCode != FA_UNDEFINED; ++p)
                if (p->nCode == code)
                    rows[n++] = *p;
        // After the loops n is the first free place: with 8 codes found, the closing row goes to
        // rows[8].
        rows[n] = {FA_UNDEFINED, "", "General"};
    }
};

const SubList& JumpList()
{
    // Built on the first call and kept until the program ends, so the row pointers handed out stay
    // valid.
    static const SubList list({FA_FIRST_PAGE, FA_PREV_PAGE, FA_NEXT_PAGE, FA_LAST_PAGE, FA_JUMP, FA_JUMP_RETURN,
                               FA_TEST, FA_DO_NOTHING});
    return list;
}

const SubList& FeedbackList()
{
    static const SubList list({FA_AUDIO, FA_AUDIO_CONTROLS, FA_IMAGE, FA_VIDEO, FA_SYSTEM_VIDEO, FA_INDEX,
                               FA_POPUP_TEXT, FA_EXTENDED_TEXT, FA_RUN, FA_OPEN_DOCUMENT, FA_DO_NOTHING});
    return list;
}

void ReadGuid(CDataChunk& chunk, const int ids[4], CGuidValue& guid)
{
    // Starts from the GUID's present parts, so a part the record lacks keeps its value: if only
    // ids[2] is stored, only w[2] changes.
    DWORD w[4];
    guid.GetDWords(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 4; ++i) {
        // The record stores signed integers. The casts keep the bits, so a part of 0xFFFFFFFF is
        // written as -1 and read back unchanged.
        int n = static_cast<int>(w[i]);
        if (chunk.GetInt(ids[i], n))
            w[i] = static_cast<DWORD>(n);
    }
    guid.SetDWords(w[0], w[1], w[2], w[3]);
}

void WriteGuid(CDataChunk& chunk, const int ids[4], const CGuidValue& guid)
{
    for (int i = 0; i < 4; ++i)
        chunk.SetInt(ids[i], static_cast<int>(guid.GetDWord(i)));
}

const int kPageGuidIds[4] = {FA_VAR_PAGE_GUID0, FA_VAR_PAGE_GUID1, FA_VAR_PAGE_GUID2, FA_VAR_PAGE_GUID3};
const int kOwnGuidIds[4] = {FA_VAR_OWN_GUID0, FA_VAR_OWN_GUID1, FA_VAR_OWN_GUID2, FA_VAR_OWN_GUID3};

} // namespace

const FunctionActionRow* GetFunctionActionTable(int nList)
{
    switch (nList) {
    case FA_LIST_JUMPS:
        return JumpList().rows;
    case FA_LIST_FEEDBACK:
        return FeedbackList().rows;
    // An unknown list number gets the full table. Callers walk the rows up to FA_UNDEFINED and
    // must not free them.
    default:
        return kAllFunctions;
    }
}

int GetRunningActionCount()
{
    return g_nRunningActions;
}

CFunctionAction::CFunctionAction()
    : m_Guid(1)
{
}

CFunctionAction::CFunctionAction(const CFunctionAction& other)
{
    CopyFrom(other);
}

CFunctionAction::~CFunctionAction()
{
    if (m_bRunning)
        Stop();
    // Stop leaves a running mark when it has no view; the count must still
    // fall with the action gone.
    SetRunning(FALSE);
    CloseOutputs();
}

void CFunctionAction::CloseOutputs()
{
    // The loop takes the addresses of the four members so that each can be set to null after its
    // delete; a second call then finds nothing to do.
    for (CActionOutput** pp : {&m_pVideo, &m_pWave, &m_pMidi, &m_pPopupText}) {
        if (*pp) {
            (*pp)->Stop();
            delete *pp;
            *pp = nullptr;
        }
    }
}

CFunctionAction& CFunctionAction::operator=(const CFunctionAction& other)
{
    // Without this test, assigning an action to itself would stop it and destroy its outputs.
    if (this == &other)
        return *this;
    if (m_bRunning) {
        Stop();
        // Without a view Stop keeps the mark; the action being replaced must
        // not stay counted as running.
        SetRunning(FALSE);
    }
    // The outputs still belong to the old action, so they are closed before its fields are
    // overwritten.
    CloseOutputs();
    CopyFrom(other);
    return *this;
}

// Copies field by field, so a new member has to be added here as well. The running mark is left
// out because copying it would bypass the count, and the output pointers because two objects would
// then delete the same output.
void CFunctionAction::CopyFrom(const CFunctionAction& other)
{
    // The copy keeps the GUID and so stands for the same action as the original.
    m_Guid = other.m_Guid;
    m_nFunction = other.m_nFunction;
    m_nStartTime = other.m_nStartTime;
    m_nDuration = other.m_nDuration;
    m_nResetTime = other.m_nResetTime;
    m_strMediaFile = other.m_strMediaFile;
    m_strCommand = other.m_strCommand;
    m_nJumpBookId = other.m_nJumpBookId;
    m_JumpPageGuid = other.m_JumpPageGuid;
    m_strJumpName = other.m_strJumpName;
    m_nReturnScope = other.m_nReturnScope;
    m_strQuestion = other.m_strQuestion;
    m_strAnswer = other.m_strAnswer;
    m_nFaceWidth = other.m_nFaceWidth;
    m_nFaceHeight = other.m_nFaceHeight;
    m_bSizeChanged = other.m_bSizeChanged;
    m_nBorderStyle = other.m_nBorderStyle;
    m_bShowInReader = other.m_bShowInReader;
    m_strFaceImage = other.m_strFaceImage;
    m_strRolloverImage = other.m_strRolloverImage;
    m_strFaceText = other.m_strFaceText;
    m_RichText = other.m_RichText;
    m_nTickDepth = other.m_nTickDepth;
    m_nSeconds = other.m_nSeconds;
    m_bStarted = other.m_bStarted;
    // Only the addresses are copied; both actions then refer to the same view, parent window and
    // store.
    m_pView = other.m_pView;
    m_pParentWnd = other.m_pParentWnd;
    m_pPageStore = other.m_pPageStore;
}

// With bSave the fields go into the record, otherwise they come out of it; a null record does
// nothing. The face and border fields that CopyFrom carries are not part of this record.
void CFunctionAction::UpdateDataChunk(BOOL bSave, CDataChunk* pChunk)
{
    if (!pChunk)
        return;
    CDataChunk& chunk = *pChunk;
    if (bSave) {
        chunk.SetInt(FA_VAR_CODE, m_nFunction);
        chunk.SetInt(FA_VAR_START, m_nStartTime);
        chunk.SetInt(FA_VAR_DURATION, m_nDuration);
        chunk.SetInt(FA_VAR_RESET, m_nResetTime);
        chunk.SetString(FA_VAR_MEDIA, m_strMediaFile);
        chunk.SetString(FA_VAR_COMMAND, m_strCommand);
        chunk.SetInt(FA_VAR_BOOK_ID, m_nJumpBookId);
        chunk.SetInt(FA_VAR_SCOPE, m_nReturnScope);
        chunk.SetString(FA_VAR_JUMP_NAME, m_strJumpName);
        chunk.SetString(FA_VAR_QUESTION, m_strQuestion);
        chunk.SetString(FA_VAR_ANSWER, m_strAnswer);
        WriteGuid(chunk, kPageGuidIds, m_JumpPageGuid);
        WriteGuid(chunk, kOwnGuidIds, m_Guid);
        if (m_RichText.GetData() && m_RichText.GetSize() != 0)
            chunk.SetCharArray(FA_VAR_RICH_TEXT, static_cast<int>(m_RichText.GetSize()), m_RichText.GetData());
        return;
    }

    // The current value is passed as the default, so an integer the record lacks stays as it was.
    // The strings below are instead replaced by whatever GetString returns.
    chunk.GetIntOrDefault(FA_VAR_CODE, m_nFunction, m_nFunction);
    chunk.GetIntOrDefault(FA_VAR_START, m_nStartTime, m_nStartTime);
    chunk.GetIntOrDefault(FA_VAR_DURATION, m_nDuration, m_nDuration);
    chunk.GetIntOrDefault(FA_VAR_RESET, m_nResetTime, m_nResetTime);
    m_strMediaFile = chunk.GetString(FA_VAR_MEDIA);
    m_strCommand = chunk.GetString(FA_VAR_COMMAND);
    chunk.GetInt(FA_VAR_BOOK_ID, m_nJumpBookId);
    chunk.GetInt(FA_VAR_SCOPE, m_nReturnScope);
    m_strJumpName = chunk.GetString(FA_VAR_JUMP_NAME);
    ReadGuid(chunk, kPageGuidIds, m_JumpPageGuid);
    ReadGuid(chunk, kOwnGuidIds, m_Guid);
    // An action needs an identity of its own, so one whose GUID is still null after reading, for
    // example because four zeros were stored, gets a new one.
    if (m_Guid.IsNull())
        m_Guid.Create();
    m_strQuestion = chunk.GetString(FA_VAR_QUESTION);
    m_strAnswer = chunk.GetString(FA_VAR_ANSWER);
    int nLength = 0;
    const void* pBytes = nullptr;
    if (chunk.GetCharArray(FA_VAR_RICH_TEXT, &nLength, &pBytes) && pBytes && nLength > 0)
        m_RichText.Set(pBytes, static_cast<DWORD>(nLength));
}

CString CFunctionAction::GetFunctionDescription(int nCode)
{
    // The loop stops before the closing row, so FA_UNDEFINED itself is answered like an unknown
    // code, with "Go to first page."
    for (const FunctionActionRow* p = kAllFunctions; p->nCode != FA_UNDEFINED; ++p)
        if (p->nCode == nCode)
            return p->pszDescription;
    return kAllFunctions[0].pszDescription;
}

CString CFunctionAction::GetFunctionDescription() const
{
    return GetFunctionDescription(m_nFunction);
}

// Only a change of the mark moves the count, so repeated calls do no harm: from 0, the calls TRUE,
// TRUE, FALSE give 1, 1, 0.
void CFunctionAction::SetRunning(BOOL bRunning)
{
    if (bRunning && !m_bRunning) {
        m_bRunning = 1;
        ++g_nRunningActions;
    } else if (!bRunning && m_bRunning) {
        m_bRunning = 0;
        if (g_nRunningActions > 0)
            --g_nRunningActions;
    }
}

int CFunctionAction::GetRunningCount() const
{
    // This counts the running actions of the whole process, not just this one.
    return g_nRunningActions;
}

void CFunctionAction::ResetTiming()
{
    m_nTickDepth = 0;
    m_nSeconds = 0;
}

int CFunctionAction::MediaKindOf(int nCode)
{
    switch (nCode) {
    case FA_AUDIO_CONTROLS:
    case FA_AUDIO:
        return FA_MEDIA_AUDIO;
    case FA_VIDEO:
    case FA_SYSTEM_VIDEO:
        return FA_MEDIA_VIDEO;
    case FA_IMAGE:
        return FA_MEDIA_IMAGE;
    case FA_OPEN_DOCUMENT:
        return FA_MEDIA_DOCUMENT;
    default:
        return FA_MEDIA_NONE;
    }
}

// Tells which timing settings a function takes: all of them, the start time only, or none. It is
// independent of MediaKindOf: FA_SYSTEM_VIDEO is a video there but has no timing here.
int CFunctionAction::TimingCapsOf(int nCode)
{
    switch (nCode) {
    case FA_POPUP_TEXT:
    case FA_AUDIO:
    case FA_VIDEO:
        return FA_TIMING_ALL;
    case FA_JUMP:
    case FA_JUMP_RETURN:
    case FA_AUDIO_CONTROLS:
    case FA_RUN:
    case FA_IMAGE:
    case FA_EXTENDED_TEXT:
    case FA_OPEN_DOCUMENT:
    case FA_PRINT_PAGE:
    case FA_FIRST_PAGE:
    case FA_PREV_PAGE:
    case FA_NEXT_PAGE:
    case FA_LAST_PAGE:
    case FA_EXIT:
    case FA_DIALOG:
    case FA_CLOSE_BOOK:
        return FA_TIMING_START;
    default:
        return 0;
    }
}

CString CFunctionAction::GetTargetPageName() const
{
    if (!m_pView)
        return CString();
    return m_pView->GetPageDisplayName(m_nJumpBookId, m_JumpPageGuid);
}

BOOL CFunctionAction::IsJumpTargetGone() const
{
    // FALSE here means "not known to be gone": without a view, for other functions, with book id
    // -1 or with a null page GUID there is nothing to look up. TRUE needs a view that lacks the
    // page.
    if (!m_pView || (m_nFunction != FA_JUMP && m_nFunction != FA_JUMP_RETURN) || m_nJumpBookId == -1 ||
        m_JumpPageGuid.IsNull())
        return FALSE;
    return !m_pView->HasPage(m_nJumpBookId, m_JumpPageGuid);
}

void CFunctionAction::WriteAutoStartScript(CFile& out, const CString& strFunctionName) const
{
    // A negative start time means the action does not start by itself, so nothing is written.
    if (m_nStartTime < 0)
        return;
    CString line;
    // The function is called directly only when it starts at once and has neither duration nor
    // reset time. For a function "Act", 0, -1, -1 writes "Act();", while a start of 0 with a
    // duration of 5 writes "ActInit();".
    if (m_nStartTime == 0 && m_nDuration == -1 && m_nResetTime == -1)
        line.Format("              Javascript:%s();\r\n", strFunctionName.GetString());
    else
        line.Format("              Javascript:%sInit();\r\n", strFunctionName.GetString());
    out.Write(line.GetString(), static_cast<UINT>(line.GetLength()));
}
