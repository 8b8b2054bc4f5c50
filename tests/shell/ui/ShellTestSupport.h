// Shared pieces of the shell tests: an isolated user (profile, trash and
// cache folders), a script that answers modal steps, and the program started
// on a course made by the code.
#pragma once

#include "foundation/ui/ConfirmMessageBox.h"
#include "platform/core/Modal.h"
#include "resources/resource.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tools/samplecourse/SampleCourse.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace shelltest {

// The GUI test main has made the application and registered the
// resources; a test program of its own (the probe) makes them here.
inline void EnsureGui()
{
    platform::EnsureGuiApplication();
}

using testsupport::ScopedEnv;

// Answers every modal step: message boxes with their default button (or
// the given answer) and records their texts; dialogs through onDialog, else
// they run as they are.
class ModalScript {
public:
    ModalScript()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.emplace_back(step.text.GetString());
                if (!messageAnswers.empty()) {
                    int answer = messageAnswers.front();
                    messageAnswers.erase(messageAnswers.begin());
                    return answer;
                }
                return platform::DefaultMessageBoxAnswer(step.type);
            }
            if (step.kind == platform::ModalKind::Dialog && step.templateId == IDD_CONFIRM_MESSAGE_BOX) {
                // The program's own message box (with its do-not-ask key).
                auto* box = static_cast<CConfirmMessageBox*>(step.window);
                messages.emplace_back(box->m_strText.GetString());
                if (!messageAnswers.empty()) {
                    int answer = messageAnswers.front();
                    messageAnswers.erase(messageAnswers.begin());
                    return answer;
                }
                return platform::DefaultMessageBoxAnswer(box->m_nType);
            }
            if (step.kind == platform::ModalKind::Dialog) {
                dialogs.push_back(step.templateId);
                if (onDialog)
                    return onDialog(step);
            }
            return std::nullopt;
        });
    }
    ~ModalScript() { platform::SetModalHook(m_previous); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    bool Saw(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m == text)
                return true;
        return false;
    }

    std::vector<std::string> messages;
    std::vector<int> messageAnswers;
    std::vector<UINT> dialogs;
    std::function<std::optional<int>(platform::ModalStep&)> onDialog;

private:
    platform::ModalHook m_previous;
};

// The bytes of a file (empty when it cannot be read).
inline std::string WholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every sub-file of a course file and its bytes; empty when the file does
// not open as a course.
inline std::map<std::string, std::string> CourseSubFiles(const std::string& path)
{
    std::map<std::string, std::string> contents;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return contents;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&store, names->GetAt(i), CFile::modeRead))
            continue;
        std::string bytes(file.GetLength(), '\0');
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        contents[names->GetAt(i).GetString()] = bytes;
    }
    store.Close();
    return contents;
}

// Runs the message loop for a while (timers and posted messages).
inline void PumpFor(int milliseconds)
{
    testsupport::RunFor(milliseconds);
    AfxPumpPendingMessages();
}

// Runs the loop until the condition holds or the time is up (a time that
// holds at ordinary load, longer on a busy machine).
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000)
{
    return testsupport::RunUntil(done, milliseconds);
}

// Shows a window that a modal hook holds before its loop runs, and runs the
// loop until it stands on the screen and what showing it posted (its
// layout, its focus) has run.
inline bool ShowAndSettle(CWnd& wnd)
{
    wnd.ShowWindow(SW_SHOW);
    const bool shown = PumpUntil([&] { return wnd.IsWindowVisible() != FALSE; });
    AfxPumpPendingMessages();
    return shown;
}

// Runs the loop until the window's top window is the active one of the
// desktop (activation comes back from the window system).
inline bool WaitForActivation(CWnd& wnd)
{
    CWnd* top = wnd.GetTopLevelParent();
    const HWND hTop = top ? top->m_hWnd : wnd.m_hWnd;
    return PumpUntil([&] {
        CWnd* active = CWnd::GetForegroundWindow();
        return active && active->m_hWnd == hTop;
    });
}

// Runs the loop until the window holds the keyboard focus, or one of its
// children does.
inline bool WaitForFocusIn(CWnd& wnd)
{
    return PumpUntil([&] {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == &wnd || focus->m_hWnd == wnd.m_hWnd || wnd.IsChild(focus));
    });
}

// Runs what is posted now, then the loop until the view has carried out
// the jump it was asked for (a posted command does it) and shows its page.
inline bool WaitForJump(const CMentoraView* view, int milliseconds = 3000)
{
    AfxPumpPendingMessages(); // what is posted now runs first
    return PumpUntil([&] { return !view->GetPendingJump().bPending && view->IsPageShown(); }, milliseconds);
}

// Runs the loop until the view shows the book's page at the index (a jump,
// a page key or a posted command has ended there).
inline bool WaitForPageOf(const CMentoraView* view, const CNavObjBase* book, int index, int milliseconds = 3000)
{
    return PumpUntil(
        [&] {
            return view->IsPageShown() && view->GetCurrentBook() == book && view->GetShownPageIndex() == index;
        },
        milliseconds);
}

// Where the view stands: its book's name and the shown page's index.
inline std::pair<std::string, int> Where(const CMentoraView* view)
{
    CNavObjBase* book = view->GetCurrentBook();
    return {book ? book->GetName().GetString() : "", view->GetShownPageIndex()};
}

// Runs the loop until the view shows the page of the book with that name (a
// page command, a key or a jump posts its work), or a while; a failure says
// where it stands instead.
inline ::testing::AssertionResult ShowsPage(const CMentoraView* view, const std::string& book, int index,
                                            int milliseconds = 3000)
{
    const std::pair<std::string, int> wanted{book, index};
    AfxPumpPendingMessages(); // what is posted now runs first
    if (PumpUntil([&] { return !view->GetPendingJump().bPending && view->IsPageShown() && Where(view) == wanted; },
                  milliseconds))
        return ::testing::AssertionSuccess();
    const auto at = Where(view);
    return ::testing::AssertionFailure() << "shows page " << at.second << " of \"" << at.first << "\""
                                         << (view->IsPageShown() ? "" : " (not yet shown)") << ", not page "
                                         << index << " of \"" << book << "\"";
}

// The index of the book's page with this name; -1 when it has none.
inline int PageNamed(CNavObjBase* book, const char* name)
{
    for (int i = 0; book && i < book->GetPageCount(); ++i)
        if (book->GetPageName(i) == name)
            return i;
    return -1;
}

// A user of its own: profile, trash, cache and runtime folders in a
// temporary folder.
class IsolatedUser {
public:
    IsolatedUser()
        : m_data("XDG_DATA_HOME", m_dir.file("data")), m_cache("XDG_CACHE_HOME", m_dir.file("cache")),
          m_runtime("XDG_RUNTIME_DIR", m_dir.file("runtime")), m_home("HOME", m_dir.file("home"))
    {
        ::mkdir(m_dir.file("data").c_str(), 0700);
        ::mkdir(m_dir.file("cache").c_str(), 0700);
        ::mkdir(m_dir.file("runtime").c_str(), 0700);
        ::mkdir(m_dir.file("home").c_str(), 0700);
    }
    std::string file(const std::string& name) const { return m_dir.file(name); }

private:
    testsupport::IsolatedProfile m_profile;
    testsupport::TempDir m_dir;
    ScopedEnv m_data, m_cache, m_runtime, m_home;
};

// The program started on a course: the application object with its frame,
// document and view.
class RunningApp {
public:
    explicit RunningApp(const std::vector<std::string>& args)
    {
        EnsureGui();
        m_args.push_back("brevalincoursia");
        for (const std::string& a : args)
            m_args.push_back(a);
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        app = std::make_unique<CMentoraApp>();
        app->m_argc = static_cast<int>(m_args.size());
        app->m_argv = m_argv.data();
        app->m_nCmdShow = SW_SHOWNORMAL;
        started = app->InitInstance();
    }
    ~RunningApp()
    {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        app.reset();
        platform::ResetQuit();
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(app->m_pMainWnd); }
    CMentoraView* view() const
    {
        CMainFrame* f = frame();
        return f ? dynamic_cast<CMentoraView*>(f->GetActiveView()) : nullptr;
    }
    CMentoraDoc* doc() const
    {
        CMentoraView* v = view();
        return v ? v->GetDocument() : nullptr;
    }
    bool WaitForFirstPage(int milliseconds = 3000)
    {
        return PumpUntil([this] { return view() && view()->IsPageShown(); }, milliseconds);
    }

    std::unique_ptr<CMentoraApp> app;
    BOOL started = FALSE;

private:
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

// Sets the program's mode for a test.
class ScopedMode {
public:
    explicit ScopedMode(BOOL bWriter) : m_old(IsWriterMode()) { SetWriterMode(bWriter); }
    ~ScopedMode() { SetWriterMode(m_old); }

private:
    BOOL m_old;
};

// A test on the tests' sample course: SetUp makes the course in the
// isolated user's folder, Start runs the program on it in either mode (a
// second Start ends the first run before the mode changes).
class SampleCourseRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    }
    void Start(BOOL bWriter)
    {
        running.reset();
        mode.reset(); // the earlier mode goes back before the new one is set
        mode = std::make_unique<ScopedMode>(bWriter);
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        script.messages.clear();
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }
    // (book name, shown page index).
    std::pair<std::string, int> Where() const { return shelltest::Where(v); }

    IsolatedUser user;
    ModalScript script;
    std::string path;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
};

} // namespace shelltest

