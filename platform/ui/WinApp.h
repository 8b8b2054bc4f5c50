// CWinApp: the application object. One exists; AfxGetApp() returns it.
// main() constructs the program's application object, then calls
// AfxWinMain(argc, argv), which creates the Qt application, calls
// InitInstance and runs the message loop (Run) until PostQuitMessage.
#pragma once

#include "platform/core/Position.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/CommandLineInfo.h"
#include "platform/ui/Wnd.h"

#include <vector>

class CCmdUI;
class CDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual BOOL OnIdle(LONG lCount);
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Profile: after SetRegistryKey the calls below read and write
    // "Software\<key>\<m_pszProfileName>\<section>".
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

    // Recent files ("Recent File List", "File1".. in the profile).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    int GetRecentFileCount() const { return static_cast<int>(m_recentFiles.size()); }
    CString GetRecentFile(int nIndex) const;
    // Shows the recent files in the menu in place of its first entry's item.
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    void BeginWaitCursor() { CCmdTarget::BeginWaitCursor(); }
    void EndWaitCursor() { CCmdTarget::EndWaitCursor(); }
    void EnableShellOpen() {}
    void RegisterShellFileTypes(BOOL = FALSE) {}
    void Enable3dControls() {}
    BOOL AfxOleInit() { return TRUE; }
    void AfxEnableControlContainer() {}

    // Help: the help file of the application (beside the program, named
    // after it with ".hlp", unless the program sets another) in the
    // desktop's viewer; a message when it cannot be shown.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // Help (F1): the window with the focus and then its parents are asked
    // with WM_COMMANDHELP; when none shows help, the help file's contents.
    void OnHelp();
    void OnHelpFinder() { WinHelp(0, HELP_FINDER); }
    void OnHelpIndex() { WinHelp(0, HELP_INDEX); }

    // Standard commands.
    void OnFileNew();
    void OnFileOpen();
    // Where File Open starts while the open document has no folder of its
    // own (each Open moves it to the chosen file's folder).
    void SetOpenFolder(const CString& strFolder) { m_strLastOpenFolder = strFolder; }
    // The print setup dialog; its choice is the printer of the session.
    void OnFilePrintSetup();
    BOOL OnOpenRecentFile(UINT nID);
    void OnAppExit();

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;
    LPCTSTR m_lpCmdLine = "";
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    int m_argc = 0;
    char** m_argv = nullptr;

protected:
    CString m_strAppName;
    CString m_strProfileName;
    CString m_strRegistryKey;
    CString m_strCmdLine;
    std::vector<CDocTemplate*> m_templates;
    std::vector<CString> m_recentFiles;
    CString m_strLastOpenFolder; // where the last Open found its file
    UINT m_nMaxMRU = 0;
    CString m_strRecentFilePlaceholder;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Readies the application object to start: the Qt application, the
// resources, its name, title and help file, and its idle work. FALSE
// without an application object.
BOOL AfxWinInit(int argc, char** argv);
// Runs the application object: AfxWinInit, InitInstance, Run. Returns the
// exit code.
int AfxWinMain(int argc, char** argv);
