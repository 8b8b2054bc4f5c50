/*
 * Runs the application from start to exit and keeps what the whole program shares: the document
 * templates, the recent files and the profile names. The constructor publishes the object in
 * g_app, which the message hooks, the idle handler and the Afx functions read, so it must exist
 * before AfxWinInit. AfxWinMain then prepares Qt and the resources, calls InitInstance and enters
 * the event loop. Commands arrive in OnCmdMsg, which asks the base class first and then serves the
 * built-in file, help and exit commands. Documents are opened through the first template in the
 * list.
 */
#include "platform/ui/WinApp.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/gdi/Surface.h"
#include "platform/print/PrintDialog.h"
#include "platform/profile/Profile.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileNamePrompt.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/HelpEngine.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

#include <csignal>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

CWinApp* g_app = nullptr;
bool g_inIdle = false;
QMetaObject::Connection g_idleConnection;

BOOL AppPreTranslate(MSG* pMsg)
{
    // Without an application object the message still walks the window tree, with no window to
    // stop at.
    return g_app ? g_app->PreTranslateMessage(pMsg) : CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

CWnd* AppMainWindow()
{
    // Reads the member and not the virtual GetMainWnd, so an override of that method changes
    // AfxGetMainWnd but not this answer.
    return g_app ? g_app->m_pMainWnd : nullptr;
}

// Idle work runs when the event queue is about to block: OnIdle with a
// rising count until it asks for no more. Inside a modal loop the modal
// window gets WM_KICKIDLE instead, as on the platform.
void RunIdle()
{
    if (!g_app || g_inIdle || platform::QuitPosted())
        return;
    // OnIdle may itself run an event loop, which raises aboutToBlock again; the flag turns that
    // nested call away.
    g_inIdle = true;
    if (platform::ModalDepth() == 0) {
        // With the base OnIdle, count 0 returns TRUE and count 1 returns FALSE, so the loop ends
        // after two calls. Eight is the ceiling for an override that keeps asking. g_app is tested
        // on each pass because a handler may have destroyed the application.
        for (LONG count = 0; count < 8; ++count) {
            if (!g_app || !g_app->OnIdle(count))
                break;
        }
    }
    g_inIdle = false;
}

} // namespace

// An ICON or CURSOR resource of the script as an icon handle. Each resource
// is made into a handle once and shared, as the platform shares the icons
// and cursors it loads from resources: windows that load their cursors
// whenever they are made (every picture on every page) do not pile up
// copies. A shared handle destroyed by its caller is made again.
static HICON LoadIconFile(LPCTSTR name, bool cursor)
{
    platform::ResourceId id = platform::ResourceId::FromPointer(name);
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!platform::FindResourceBytes(id, platform::ResourceId(cursor ? platform::kRtCursor : platform::kRtIcon), data,
                                     size))
        return nullptr;
    static std::mutex s_mutex;
    static std::map<std::tuple<const unsigned char*, size_t, bool>, HICON> s_loaded;
    std::lock_guard<std::mutex> lock(s_mutex);
    // The key is the address and size of the resource bytes plus the kind, so a lookup by number
    // and one by name share a handle when they find the same bytes. A new key starts with a null
    // handle, which the next test fills.
    HICON& loaded = s_loaded[{data, size, cursor}];
    if (loaded == nullptr || platform::IconToImage(loaded).isNull())
        loaded = platform::IconFromIcoData(data, size, 32, 32, !cursor);
    return loaded;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }
// For an application built without a name this is null until AfxWinInit sets one; the empty string
// is only for the case without an application object.
LPCTSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : ""; }
HINSTANCE AfxGetInstanceHandle() { return BrevalResourceModule(); }
HINSTANCE AfxGetResourceHandle() { return BrevalResourceModule(); }

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    g_app = this;
    // A new application run: a quit an earlier one posted is forgotten.
    platform::ResetQuit();
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // The pointer looks into m_strAppName's buffer, so that string must not change later
        // without setting the pointer again.
        m_pszAppName = m_strAppName.GetString();
    }
    m_hInstance = BrevalResourceModule();
    platform::SetPreTranslateHook(&AppPreTranslate);
    platform::SetMainWindowGetter(&AppMainWindow);
}

CWinApp::~CWinApp()
{
    // Idle work is cut off first, so that RunIdle cannot reach an application whose templates are
    // already deleted.
    if (g_idleConnection)
        QObject::disconnect(g_idleConnection);
    for (CDocTemplate* t : m_templates)
        delete t;
    m_templates.clear();
    // A later application object may have registered itself meanwhile; its hooks must then stay in
    // place.
    if (g_app == this) {
        g_app = nullptr;
        platform::SetPreTranslateHook(nullptr);
        platform::SetMainWindowGetter(nullptr);
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance()
{
    // The recent files are written back here, so an override of ExitInstance has to call this one
    // or save the list itself.
    SaveStdProfileSettings();
    return platform::QuitCode();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount == 0) {
        // The bars of the main frame follow the update handlers.
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame && frame->m_hWnd)
            frame->OnIdleUpdateCmdUI();
        return TRUE;
    }
    return FALSE;
}

int CWinApp::Run()
{
    // Without a main window there is nothing to close and so end the loop; the quit posted here
    // keeps the loop from starting. A quit already posted during InitInstance has the same effect,
    // and ExitInstance still runs.
    if (!m_pMainWnd)
        PostQuitMessage(0);
    if (!platform::QuitPosted())
        platform::RunGuiEventLoop();
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    CWnd* main = m_pMainWnd;
    HWND stop = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg))
        return TRUE;
    // A window outside the main window (a modeless dialog) still gets the
    // main window's accelerators, unless a modal loop disabled it.
    if (main && main->m_hWnd && main->IsWindowEnabled()) {
        CWnd* w = CWnd::FromHandle(pMsg->hwnd);
        // Messages from inside the main window are left out because the walk above has already
        // offered them to it; a second call could translate the same key twice.
        if (w && w->GetTopLevelParent() != main && w != main)
            return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinApp::PumpMessage()
{
    return AfxPumpMessage();
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only the first recent file id is answered, since that one call rebuilds all the entries in
    // the menu.
    if (nCode == CN_UPDATE_COMMAND_UI && nID == ID_FILE_MRU_FIRST && m_nMaxMRU > 0 && pExtra) {
        OnUpdateRecentFileMenu(static_cast<CCmdUI*>(pExtra));
        return TRUE;
    }
    if (nCode != CN_COMMAND)
        return FALSE;
    if (nID == ID_HELP || nID == ID_HELP_FINDER || nID == ID_HELP_INDEX || nID == ID_DEFAULT_HELP) {
        // A non-null pHandlerInfo means the caller only asks whether a handler exists: the answer
        // is TRUE and nothing is run. The same holds for the file commands below.
        if (pHandlerInfo)
            return TRUE;
        if (nID == ID_HELP)
            OnHelp();
        else if (nID == ID_HELP_FINDER)
            OnHelpFinder();
        else
            OnHelpIndex();
        return TRUE;
    }
    // A recent file id counts only while the list has an entry for it: with a limit of 4 and two
    // files, ID_FILE_MRU_FIRST and the id after it are known, and the third is refused.
    bool known = nID == ID_FILE_NEW || nID == ID_FILE_OPEN || nID == ID_FILE_PRINT_SETUP || nID == ID_APP_EXIT ||
                 (nID >= ID_FILE_MRU_FIRST && nID < ID_FILE_MRU_FIRST + std::max<UINT>(m_nMaxMRU, 1) &&
                  nID - ID_FILE_MRU_FIRST < m_recentFiles.size());
    if (!known)
        return FALSE;
    if (pHandlerInfo)
        return TRUE;
    if (nID == ID_FILE_NEW)
        OnFileNew();
    else if (nID == ID_FILE_OPEN)
        OnFileOpen();
    else if (nID == ID_FILE_PRINT_SETUP)
        OnFilePrintSetup();
    else if (nID == ID_APP_EXIT)
        OnAppExit();
    else
        return OnOpenRecentFile(nID);
    return TRUE;
}

// ---- Profile ----------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey.GetString();
    // The first name found is kept: a later call can change the key, but the profile name stays
    // even if m_pszAppName has changed since.
    if (m_strProfileName.IsEmpty())
        m_strProfileName = m_pszAppName ? CString(m_pszAppName) : m_strAppName;
    m_pszProfileName = m_strProfileName.GetString();
    platform::SetRegistryKey(m_pszRegistryKey);
    platform::SetProfileAppName(m_pszProfileName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

UINT CWinApp::GetProfileInt(LPCTSTR s, LPCTSTR e, int d) { return platform::GetProfileInt(s, e, d); }
CString CWinApp::GetProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR d) { return platform::GetProfileString(s, e, d); }
BOOL CWinApp::GetProfileBinary(LPCTSTR s, LPCTSTR e, BYTE** pp, UINT* pn) { return platform::GetProfileBinary(s, e, pp, pn); }
BOOL CWinApp::WriteProfileInt(LPCTSTR s, LPCTSTR e, int v) { return platform::WriteProfileInt(s, e, v); }
BOOL CWinApp::WriteProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR v) { return platform::WriteProfileString(s, e, v); }
BOOL CWinApp::WriteProfileBinary(LPCTSTR s, LPCTSTR e, LPBYTE p, UINT n) { return platform::WriteProfileBinary(s, e, p, n); }

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    m_recentFiles.clear();
    // Empty entries are skipped, so the list has no gaps: if only File1 and File3 are stored, they
    // become entries 0 and 1, and the next save writes them as File1 and File2.
    for (UINT i = 1; i <= nMaxMRU; ++i) {
        CString entry;
        entry.Format("File%u", i);
        CString path = GetProfileString("Recent File List", entry);
        if (!path.IsEmpty())
            m_recentFiles.push_back(path);
    }
}

void CWinApp::SaveStdProfileSettings()
{
    // The limit is 0 until LoadStdProfileSettings runs, so a program that never loaded the list
    // does not overwrite the stored one.
    if (m_nMaxMRU == 0 || m_strRegistryKey.IsEmpty())
        return;
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        CString entry;
        entry.Format("File%u", i);
        // Slots past the end of the list are written with null, which removes them; otherwise a
        // file dropped from the list would come back at the next start.
        if (i <= m_recentFiles.size())
            WriteProfileString("Recent File List", entry, m_recentFiles[i - 1]);
        else
            WriteProfileString("Recent File List", entry, nullptr);
    }
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_nMaxMRU == 0 || !lpszPathName || !*lpszPathName)
        return;
    // The list is read from any folder later: it keeps whole paths.
    CString path(lpszPathName);
    // The first call, with no buffer, only asks for the length; the second fills the buffer. If
    // either one returns 0, the path stays as it was given.
    const DWORD nNeeded = GetFullPathName(lpszPathName, 0, nullptr, nullptr);
    if (nNeeded > 0) {
        std::vector<char> full(nNeeded + 1, '\0');
        if (GetFullPathName(lpszPathName, nNeeded + 1, full.data(), nullptr) > 0)
            path = full.data();
    }
    // The same path in other letter case counts as the same file. With the list "/x", "/a/b",
    // adding "/A/B" gives "/A/B", "/x": the old entry goes and the new spelling comes first.
    m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(),
                                       [&](const CString& p) { return p.CompareNoCase(path) == 0; }),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), path);
    // The newest file is in front, so cutting at the limit drops the one opened longest ago.
    if (m_recentFiles.size() > m_nMaxMRU)
        m_recentFiles.resize(m_nMaxMRU);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (!menu) {
        pCmdUI->Enable(!m_recentFiles.empty());
        return;
    }
    // The placeholder item (the first entry's id) becomes one item per
    // recent file, "&1 <path>" and so on; with no recent file it stays,
    // greyed, with its own text.
    if (m_strRecentFilePlaceholder.IsEmpty()) {
        CString text;
        // The menu's own text has to be read before the items are deleted below, and it is kept
        // for later calls. A text that starts with '&' is taken for an inserted entry such as "&1
        // <path>", and the default text is used instead.
        if (menu->GetMenuString(ID_FILE_MRU_FIRST, text, MF_BYCOMMAND) > 0 && text.GetAt(0) != '&')
            m_strRecentFilePlaceholder = text;
        else
            m_strRecentFilePlaceholder = "Recent File";
    }
    // The inner loop repeats until no item with the id is left, so entries from an earlier update
    // do not pile up.
    for (UINT i = 0; i < m_nMaxMRU; ++i)
        while (menu->DeleteMenu(ID_FILE_MRU_FIRST + i, MF_BYCOMMAND)) {
        }
    if (m_recentFiles.empty()) {
        menu->InsertMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FIRST,
                         m_strRecentFilePlaceholder);
        pCmdUI->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    // With the placeholder at index 5 and three files, the items go in at 5, 6 and 7, and m_nIndex
    // ends at 7, the last inserted item.
    UINT position = pCmdUI->m_nIndex;
    for (size_t i = 0; i < m_recentFiles.size(); ++i) {
        CString name = m_recentFiles[i];
        // A single '&' in a menu text underlines the next letter and is not shown, so it is
        // doubled: "/R&D.txt" as the first file gives "&1 /R&&D.txt".
        name.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", static_cast<int>(i + 1), name.GetString());
        menu->InsertMenu(position++, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST + static_cast<UINT>(i), text);
    }
    // The caller's walk goes on after the inserted items.
    pCmdUI->m_nIndex = position - 1;
    pCmdUI->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    pCmdUI->m_bEnableChanged = TRUE;
}

CString CWinApp::GetRecentFile(int nIndex) const
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_recentFiles.size())
        return CString();
    return m_recentFiles[static_cast<size_t>(nIndex)];
}

// ---- Command line and documents ----------------------------------------

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 1; i < m_argc; ++i) {
        const char* p = m_argv[i];
        // "-p" and "/p" are passed on as the flag "p", without the leading sign. A lone "-" is no
        // flag and is passed on whole, and so is "/tmp/a.txt" because of its second separator.
        bool flag = (p[0] == '-' || p[0] == '/') && p[1] != '\0' && p[1] != '/';
        // A path that starts with '/' is a file, not a flag, when it exists
        // or contains another separator.
        if (p[0] == '/' && std::strchr(p + 1, '/'))
            flag = false;
        // Arguments are the system's bytes: they enter by the name rule.
        const CString param = platform::ProgramPath(flag ? p + 1 : p);
        rCmdInfo.ParseParam(param.GetString(), flag, i == m_argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so success is judged by whether a main window exists
        // afterwards.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return FALSE;
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The application owns the template from here on: it must come from new and be added only
    // once, because the destructor deletes each entry.
    if (pTemplate)
        m_templates.push_back(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    // A position is the index plus one, which leaves null free to mean the end. With two templates
    // the walk starts at 1, goes on to 2 and then becomes null.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // Takes the plus one off again, so pos must not be null on entry.
    auto i = static_cast<size_t>(reinterpret_cast<intptr_t>(pos)) - 1;
    CDocTemplate* t = i < m_templates.size() ? m_templates[i] : nullptr;
    pos = i + 1 < m_templates.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 2)) : nullptr;
    return t;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal ends the walk; templates asked before it have already dealt with their
    // documents.
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew()
{
    // A null name asks the template for a new document. The template is called directly, so an
    // override of OpenDocumentFile does not see this request.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dlg(TRUE);
    dlg.DoModal();
}

void CWinApp::OnFileOpen()
{
    CString filterName, filterExt;
    if (!m_templates.empty()) {
        m_templates.front()->GetDocString(filterName, CDocTemplate::filterName);
        m_templates.front()->GetDocString(filterExt, CDocTemplate::filterExt);
    }
    // The dialog starts where the open document lives, else where the
    // last Open found its file; never in the process's working folder.
    CString path;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (CDocument* doc = frame->GetActiveDocument()) {
            CString docPath = doc->GetPathName();
            // A document without a path gives -1, and one directly under the root gives 0; both
            // leave path empty, and the folder of the last Open is used instead.
            int slash = docPath.ReverseFind('/');
            if (slash > 0)
                path = docPath.Left(slash);
        }
    if (path.IsEmpty())
        path = m_strLastOpenFolder;
    // path goes in as the starting folder and comes back as the chosen file. When the prompt is
    // cancelled, the remembered folder stays as it was.
    if (!platform::PromptFileName(true, path, CString("Open"), filterName, filterExt))
        return;
    int slash = path.ReverseFind('/');
    if (slash > 0)
        m_strLastOpenFolder = path.Left(slash);
    OpenDocumentFile(path);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    // The subtraction is unsigned: an id below ID_FILE_MRU_FIRST wraps to a huge index and is
    // refused by the test that follows.
    UINT index = nID - ID_FILE_MRU_FIRST;
    if (index >= m_recentFiles.size())
        return FALSE;
    // A copy, not a reference, because opening the document may reorder the list through
    // AddToRecentFileList.
    CString path = m_recentFiles[index];
    // A changed document whose save prompt was cancelled stays modified;
    // its refusal says nothing about the recent file, which stays listed.
    std::vector<CDocument*> changed;
    for (CDocTemplate* t : m_templates)
        for (POSITION pos = t->GetFirstDocPosition(); pos;)
            if (CDocument* d = t->GetNextDoc(pos); d && d->IsModified())
                changed.push_back(d);
    if (OpenDocumentFile(path))
        return TRUE;
    // A document that was modified before the attempt and still is means the open was turned down,
    // not that the file is bad. The pointers in changed are only compared, never followed, since
    // the attempt may have deleted some documents.
    for (CDocTemplate* t : m_templates)
        for (POSITION pos = t->GetFirstDocPosition(); pos;)
            if (CDocument* d = t->GetNextDoc(pos);
                d && d->IsModified() && std::find(changed.begin(), changed.end(), d) != changed.end())
                return TRUE;
    // The file could not be opened: it leaves the list.
    m_recentFiles.erase(m_recentFiles.begin() + index);
    // TRUE says that the command was handled, not that a document was opened.
    return TRUE;
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    CWnd* main = m_pMainWnd;
    if (::WinHelp(main ? main->GetSafeHwnd() : nullptr, m_pszHelpFilePath, nCmd, dwData))
        return;
    CString text;
    text.Format("Cannot open the help file \"%s\".", m_pszHelpFilePath ? m_pszHelpFilePath : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CWinApp::OnHelp()
{
    for (CWnd* w = CWnd::GetFocus(); w && w->GetSafeHwnd(); w = w->GetParent()) {
        if (w->SendMessage(WM_COMMANDHELP, 0, 0))
            return;
        // The main window is asked like the others, but the search does not go past it.
        if (w == m_pMainWnd)
            break;
    }
    WinHelp(0, HELP_CONTENTS);
}

void CWinApp::OnAppExit()
{
    // Closing through WM_CLOSE gives the main window its chance to refuse; a posted quit would end
    // the loop without asking.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

// ---- Resources --------------------------------------------------------

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return LoadIconFile(MAKEINTRESOURCE(nIDResource), false);
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return LoadIconFile(lpszResourceName, false);
}

HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const
{
    // The null instance selects the system's own icons rather than the program's resources.
    return ::LoadIcon(nullptr, lpszIconName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return LoadIconFile(MAKEINTRESOURCE(nIDResource), true);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return LoadIconFile(lpszResourceName, true);
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    return ::LoadCursor(nullptr, lpszCursorName);
}

// ---- Start-up ---------------------------------------------------------

BOOL AfxWinInit(int argc, char** argv)
{
    // A write past the file-size limit fails with EFBIG and is reported as
    // any failed write is; the signal would end the program without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    // Must come before the dispatcher lookup below, which goes through QApplication::instance().
    platform::EnsureGuiApplication(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    platform::InitResources();
    app->m_argc = argc;
    // Only the pointer is kept, and ParseCommandLine reads it later, so the array must stay alive
    // as long as the application runs.
    app->m_argv = argv;
    if (!app->m_pszAppName) {
        // Static, because m_pszAppName points into its buffer long after this function has
        // returned; helpPath below is static for the same reason.
        static CString title;
        if (!title.LoadString(AFX_IDS_APP_TITLE))
            title = "Brevalincoursia";
        app->m_pszAppName = title.GetString();
    }
    // Drops a quit posted since the constructor ran, which would make Run skip the event loop.
    platform::ResetQuit();
    platform::SetAppTitle(app->m_pszAppName);
    // A path the program has already set is kept. The search uses the application name, so it has
    // to follow the title lookup above.
    if (!app->m_pszHelpFilePath) {
        static CString helpPath;
        helpPath = platform::FindHelpFile(app->m_pszAppName);
        app->m_pszHelpFilePath = helpPath.GetString();
    }
    // On a repeated start the old connection goes first; with two of them RunIdle would be called
    // twice each time the queue is about to block.
    if (g_idleConnection)
        QObject::disconnect(g_idleConnection);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QApplication::instance()->thread()))
        g_idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &RunIdle);
    return TRUE;
}

int AfxWinMain(int argc, char** argv)
{
    if (!AfxWinInit(argc, argv))
        return -1;
    CWinApp* app = AfxGetApp();
    // After a failed InitInstance the event loop is never entered, but ExitInstance still runs, so
    // the recent files are saved and its result becomes the exit code.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
