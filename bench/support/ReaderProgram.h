// The program as it runs for a reader, inside a benchmark program: every
// element kind registered, its main frame and view on a course, the
// benchmark's own loops in place of its message loop.
#pragma once

#include "platform/core/Modal.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "shell/ProgramSetup.h"
#include "tools/samplecourse/SampleCourse.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace benchrun {

// Runs work inside the event loop, as a reader's click does, then handles
// what it left (painting, deferred deletions) before the loop ends.
inline void InLoop(const std::function<void()>& work)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        QTimer::singleShot(0, &loop, [&] {
            QApplication::processEvents();
            loop.quit();
        });
    });
    loop.exec();
}

// Writes the benchmark's course afresh as dir/Bench.QXC; its path.
inline std::string WriteCourse(const std::string& dir, const samplecourse::CourseSpec& spec)
{
    const std::string path = dir + "/Bench.QXC";
    std::filesystem::remove(path);
    std::string problem;
    if (!samplecourse::MakeCourse(path, spec, &problem))
        std::fprintf(stderr, "The benchmark's course could not be made: %s\n", problem.c_str());
    return path;
}

struct ReaderProgram {
    std::string path;
    std::unique_ptr<CProgramSetup> setup;
    std::unique_ptr<CMentoraApp> app;
    std::vector<std::string> args;
    std::vector<char*> argv;
    platform::ModalHook quiet;

    // Starts the program (offscreen unless a platform was chosen) with its
    // home folder in dir, on the course makeCourse gives once the program's
    // set-up is in place, and waits up to ten seconds for its first page;
    // in Writer mode when bWriter.
    ReaderProgram(const std::string& dir, const std::function<std::string()>& makeCourse, bool bWriter = false)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        const std::string home = dir + "/home";
        std::filesystem::create_directories(home + "/.config");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        quiet = platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
            return platform::DefaultMessageBoxAnswer(step.type);
        });
        // The program's set-up and start, up to its message loop.
        setup = std::make_unique<CProgramSetup>();
        path = makeCourse();
        SetWriterMode(bWriter ? TRUE : FALSE);
        args = {"brevalincoursia", path};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        app = std::make_unique<CMentoraApp>();
        AfxWinInit(2, argv.data());
        app->InitInstance();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(View() && View()->IsPageShown()) && std::chrono::steady_clock::now() < end) {
            AfxPumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    CMentoraView* View() const
    {
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        return frame ? dynamic_cast<CMentoraView*>(frame->GetActiveView()) : nullptr;
    }
};

} // namespace benchrun
