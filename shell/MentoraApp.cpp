#include "shell/MentoraApp.h"

#include "store/model/Page.h"

#include "foundation/ui/AppMessageBox.h"
#include "foundation/CPU.h"
#include "foundation/GlobalHelpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/SkinBitmaps.h"
#include "foundation/ui/StartupSplash.h"
#include "platform/core/Modal.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/WindowApi.h"
#include "images/DibPalette.h"
#include "platform/ui/SingleDocTemplate.h"
#include "resources/resource.h"
#include "shell/AboutDlg.h"
#include "shell/EnterPasswordDlg.h"
#include "shell/MainFrame.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppendedFileReader.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "text/ActionPopupText.h"

#include <cctype>
#include <chrono>
#include <string>
#include <unistd.h>

int g_nCapturePending = 0;
RECT g_rcCapture = {0, 0, 0, 0};
// The display's palette entries (g_nDisplayPaletteSize, kept with the
// picture palettes): the display is true colour, so none.

namespace {

long long MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

std::chrono::steady_clock::time_point g_appMade;

} // namespace

int ParseProfileNumber(const char*& pszCursor)
{
    if (!pszCursor || !*pszCursor)
        return 0;
    const char* p = pszCursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool bNegative = *p == '-';
    if (bNegative)
        ++p;
    unsigned value = 0;
    if (p[0] == '0' && p[1] == 'x') {
        p += 2;
        for (;;) {
            const char c = *p;
            if (c >= '0' && c <= '9')
                value = value * 16 + static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            ++p;
        }
    } else {
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    pszCursor = p;
    const int n = static_cast<int>(value);
    return bNegative ? -n : n;
}

const char* CommandLineUsage()
{
    return "Usage: brevalincoursia [course.qxc]\n"
           "       brevalincoursia --open course.qxc\n"
           "       brevalincoursia --help\n"
           "\n"
           "Opens the course file for reading. A course named here opens without the\n"
           "menu: the toolbar and the page keys move through it. Without a course the\n"
           "program opens the course appended to its own file, or else starts empty\n"
           "with its menu (File Open chooses a course).\n"
           "\n"
           "Options:\n"
           "  --open course.qxc  open the course as File Open does: with the program's\n"
           "                     menu (File, View and Help in Reader mode), Writer\n"
           "                     mode and its full command menu one click away on\n"
           "                     the Reader Mode button\n"
           "  -h, --help         print this text and exit\n";
}

BOOL IsUsageRequest(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        const std::string arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?")
            return TRUE;
    }
    return FALSE;
}

CString SampleCourseFolder(const CString& strExePath)
{
    const int slash = strExePath.ReverseFind('/');
    if (slash <= 0)
        return CString();
    const CString dir = strExePath.Left(slash);
    const int up = dir.ReverseFind('/');
    const CString top = up > 0 ? dir.Left(up) : CString();
    for (const CString& folder : {top + "/share/brevalincoursia/sample", top + "/sample"})
        if (::access((folder + "/Sample.QXC").GetString(), R_OK) == 0)
            return folder;
    return CString();
}

BOOL IsOpenWithMenuRequest(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        if (std::string(argv[i]) == "--open")
            return TRUE;
    return FALSE;
}

CMentoraApp::CMentoraApp() : CWinApp("Brevalincoursia")
{
    g_appMade = std::chrono::steady_clock::now();
    MapCommand(ID_APP_ABOUT, &CMentoraApp::OnAppAbout);
    MapCommand(ID_FILE_NEW, &CMentoraApp::OnFileNewCourse);
    MapCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen);
    MapCommand(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup);
    MapCommand(ID_FILE_SEND_OUTBOX, &CMentoraApp::OnSendOutbox);
}

CMentoraApp::~CMentoraApp() = default;

void CMentoraApp::ShowMainWindow(int nCmdShow)
{
    if (!m_pMainWnd)
        return;
    g_nDisplayPaletteSize = 0;
    m_pMainWnd->ShowWindow(nCmdShow);
    m_pMainWnd->UpdateWindow();
}

void CMentoraApp::RemoveMenu()
{
    if (m_pMainWnd)
        m_pMainWnd->SetMenu(nullptr);
}

BOOL CMentoraApp::InitInstance()
{
    // 1-3: profile, recent files, random numbers.
    SetRegistryKey("Veldran");
    LoadStdProfileSettings(4);
    SeedRandom();
    // 4-6: skin, processor, settings.
    LoadSkinBitmaps();
    g_bCpuHasMmx = CpuHasMmx();
    InitRegistrySettings();
    // Books reach their pages through the page object, and a book with a
    // password asks for it through the password dialog.
    ModelServices services = CPage::MakeBookServices();
    services.checkBookPassword = [](const CString& strPassword) -> BOOL {
        CEnterPasswordDlg dlg(nullptr);
        dlg.m_strCaption = "Book Password";
        dlg.m_strExpected = strPassword;
        dlg.m_bChecksumMode = 0;
        return dlg.DoModal() == IDOK && dlg.m_bAccepted == 1;
    };
    m_modelServices = std::make_unique<ModelServicesInstaller>(services);
    // What runs killed before they ended left behind: their saves'
    // temporary files and their working copies without changes.
    CMentoraDoc::RemoveWhatEndedRunsLeft();
    m_resultsSending = std::make_unique<CResultsSending>();
    m_times.settings = MicrosecondsSince(g_appMade);

    // 7: no splash when a course is named or carried by the executable.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    BOOL bSplash = TRUE;
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen || !cmdInfo.m_bShowSplash ||
        g_regSplashScreen.GetValue() == 0 || GetAppendedFileCount() > 0)
        bSplash = FALSE;
    CStartupSplash::EnableSplash(bSplash);

    // 8-9: control hosting, tool tips.
    AfxEnableControlContainer();
    Enable3dControls();
    if (GetProfileInt("Settings", "ShowToolTips", 1) == 1)
        WriteProfileInt("Settings", "ShowToolTips", 1);

    // 10: only the show command of the saved frame state is taken; the
    // course decides the frame's size.
    const CString strFrame = GetProfileString("CurrentFrameState", "FRAME", "*");
    if (!strFrame.IsEmpty() && strFrame[0] != '*') {
        const char* p = strFrame.GetString();
        ParseProfileNumber(p); // flags
        const int nShow = ParseProfileNumber(p) & 0xFFFF;
        if (nShow != 0)
            m_nCmdShow = nShow;
    }
    const int nSavedShow = m_nCmdShow;

    // 11: the document template.
    AddDocTemplate(new CSingleDocTemplate(IDR_MENTORATYPE, RUNTIME_CLASS(CMentoraDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CMentoraView)));

    // 12: the rich-text kit; without it only the text elements fail.
    if (!TerStaticInit(AfxGetInstanceHandle(), 0, 0))
        AfxMessageBox("TER Static Init Failed.", MB_ICONERROR);

    // 13: the course.
    CCommandLineInfo shellInfo;
    ParseCommandLine(shellInfo);
    if (shellInfo.m_nShellCommand == CCommandLineInfo::FileOpen && IsOpenWithMenuRequest(m_argc, m_argv)) {
        // "--open": the program as File Open leaves it, the menu kept; a
        // course that cannot be opened leaves the empty program, as there.
        CCommandLineInfo emptyInfo;
        ProcessShellCommand(emptyInfo);
        m_times.frame = MicrosecondsSince(g_appMade);
        ShowMainWindow(SW_SHOW);
        OpenDocumentFile(shellInfo.m_strFileName);
    } else if (shellInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        if (!ProcessShellCommand(shellInfo))
            return FALSE;
        ShowMainWindow(SW_SHOW);
        RemoveMenu();
    } else {
        ProcessShellCommand(shellInfo);
        m_times.frame = MicrosecondsSince(g_appMade);
        CString strExe;
        GetOwnExePath(strExe);
        if (GetAppendedFileCount() == 0) {
            // Started without a course: File Open starts at the sample
            // course, the way into the program for someone who has none.
            SetOpenFolder(SampleCourseFolder(strExe));
            ShowMainWindow(SW_SHOW);
        } else {
            const char* pszName = GetAppendedCourseName();
            if (pszName && *pszName) {
                RemoveMenu();
                ShowMainWindow(SW_SHOW);
                m_bPackagedCourse = 1;
                OpenDocumentFile(strExe);
            } else {
                ShowMainWindow(nSavedShow);
            }
        }
    }
    if (!m_times.frame)
        m_times.frame = MicrosecondsSince(g_appMade);
    m_times.opened = MicrosecondsSince(g_appMade);
    return TRUE;
}

BOOL CMentoraApp::PreTranslateMessage(MSG* pMsg)
{
    if (CStartupSplash::GetCurrentSplash() && CStartupSplash::FilterAppMessage(pMsg))
        return TRUE;
    // Escape in the program's window closes the popup text standing on the
    // page; so does a click anywhere else in it, once the click has done
    // what it does there.
    const BOOL bInMainWindow =
        m_pMainWnd && (pMsg->hwnd == m_pMainWnd->GetSafeHwnd() || ::IsChild(m_pMainWnd->GetSafeHwnd(), pMsg->hwnd));
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && bInMainWindow && CActionPopupText::DismissOpen())
        return TRUE;
    if ((pMsg->message == WM_LBUTTONUP || pMsg->message == WM_RBUTTONUP) && bInMainWindow)
        CActionPopupText::DismissAfterClickOn(pMsg->hwnd);
    // The page keys reach the view wherever the focus is in its window; an
    // author's presses on the page are watched for element moves.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (auto* pView = dynamic_cast<CMentoraView*>(pFrame->GetActiveView())) {
            pView->TakeKeyboardFromWebPage(pMsg);
            if (pView->WatchElementGesture(pMsg))
                return TRUE;
            if (pView->TranslatePageKey(pMsg))
                return TRUE;
        }
    return CWinApp::PreTranslateMessage(pMsg);
}

BOOL CMentoraApp::OnIdle(LONG lCount)
{
    // Nothing sets a capture request yet; the picture writer comes with the
    // picture functions, so a pending request is only cleared here.
    if (g_nCapturePending == 1)
        g_nCapturePending = 0;
    return CWinApp::OnIdle(lCount);
}

void CMentoraApp::OnFileNewCourse()
{
    CMentoraDoc::s_bMakeCourse = TRUE;
    const BOOL bWasWriter = IsWriterMode();
    SetWriterMode(TRUE);
    OnFileNew();
    CMentoraDoc::s_bMakeCourse = FALSE;
    // The save question answered Cancel: the course open stays as it was.
    CMentoraDoc* doc = nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        doc = dynamic_cast<CMentoraDoc*>(frame->GetActiveDocument());
    if (!doc || !doc->IsNewCourse())
        SetWriterMode(bWasWriter);
}

void CMentoraApp::OnSendOutbox()
{
    // Waiting uploads go with the open course's settings as they are now.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (auto* pView = dynamic_cast<CMentoraView*>(pFrame->GetActiveView())) {
            const CCourseSettings& c = pView->GetCourseSettings();
            if (c.m_bSendFtp && !c.m_strFtpAddress.IsEmpty()) {
                ResultsUpload course;
                course.strUrl = c.m_strFtpAddress;
                course.strUserName = c.m_strFtpUser;
                course.strPassword = c.m_strFtpPassword;
                course.strProxy = c.m_strFtpProxy;
                course.bAllowPlain = c.m_bFtpAllowPlain;
                CResultsSending::SendOutbox(&course);
                return;
            }
        }
    CResultsSending::SendOutbox();
}

void CMentoraApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
