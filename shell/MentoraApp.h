// CMentoraApp: the program's application object. Its start-up binds the
// settings, decides on the splash, creates the document template and opens
// the course named on the command line or the course appended to the
// program's own executable.
#pragma once

#include "platform/core/Rect.h"
#include "platform/ui/WinApp.h"
#include "store/model/ModelServices.h"
#include "shell/ResultsSending.h"

#include <memory>

class CMentoraApp : public CWinApp {
public:
    CMentoraApp();
    ~CMentoraApp() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnIdle(LONG lCount) override;

    // 1 once the course appended to the executable is being opened.
    int m_bPackagedCourse = 0;

    // Start-up stages that the start-up benchmark reads (microseconds since
    // the object was made).
    struct StartupTimes {
        long long settings = 0;
        long long frame = 0;
        long long opened = 0;
    };
    const StartupTimes& GetStartupTimes() const { return m_times; }

private:
    void OnAppAbout();
    // File, Send Results Outbox: what waits goes out now.
    void OnSendOutbox();
    // File New: a new course, made to be written (the program goes into
    // Writer mode), in a working copy until Save As names its file.
    void OnFileNewCourse();
    void ShowMainWindow(int nCmdShow);
    void RemoveMenu();

    StartupTimes m_times;
    // The pages of the books and the password dialog, for the course model.
    std::unique_ptr<ModelServicesInstaller> m_modelServices;
    // A finished test mails and uploads its results through these.
    std::unique_ptr<CResultsSending> m_resultsSending;
};

// Reads one number of a saved frame state from the cursor and leaves the
// cursor on the next non-blank character: decimal, or hexadecimal after
// "0x", with an optional '-'. 0 for an empty text.
int ParseProfileNumber(const char*& pszCursor);

// The command line's usage text, and whether the arguments ask for it
// ("--help", "-h", "-?" or "/?" anywhere on the line).
const char* CommandLineUsage();
BOOL IsUsageRequest(int argc, const char* const* argv);
// Whether the arguments carry "--open": the course named then opens as File
// Open opens it, in the program with its menu.
BOOL IsOpenWithMenuRequest(int argc, const char* const* argv);
// The folder of the program's own sample course for the program at
// strExePath: "share/brevalincoursia/sample" beside "bin" in an installed
// copy, "sample" in the build tree; empty when neither holds "Sample.QXC".
CString SampleCourseFolder(const CString& strExePath);

// The screen capture request of idle time: nothing in the program sets it.
extern int g_nCapturePending;
extern RECT g_rcCapture;
