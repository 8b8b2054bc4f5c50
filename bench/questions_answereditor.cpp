// Opening a multiple-choice question's editor, shown and painted, on
// answers of a few characters against answers of 200,000 characters. The
// answer list is the edit box of its answers and holds each text whole;
// what it lays out and paints should not grow with the text: the long
// answers open within a second, in about the time of the short ones.
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "questions/McQuestionDlg.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void OpenAnswerEditor(benchmark::State& state)
{
    platform::EnsureGuiApplication();
    static const bool bResources = (RegisterEmbeddedResources(), true);
    benchmark::DoNotOptimize(bResources);
    const size_t nLength = static_cast<size_t>(state.range(0));
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    data.m_nAnswerCount = 4;
    for (int i = 0; i < 4; ++i) {
        std::string text = "Answer " + std::to_string(i) + " ";
        text.resize(nLength, static_cast<char>('a' + i));
        data.m_Answers[i].SetText(text.c_str());
    }
    // The editor shown and painted, with what its opening posted handled,
    // then cancelled.
    const platform::ModalHook previous = platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return platform::DefaultMessageBoxAnswer(step.type);
        auto* dlg = static_cast<CWnd*>(step.window);
        dlg->ShowWindow(SW_SHOW);
        dlg->UpdateWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        return IDCANCEL;
    });
    for (auto _ : state) {
        BOOL bDelete = FALSE;
        benchmark::DoNotOptimize(CMcQuestionDlg::Edit(nullptr, data, 0, bDelete));
        platform::DeleteDestroyedWindows();
    }
    platform::SetModalHook(previous);
}
BENCHMARK(OpenAnswerEditor)->Arg(20)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
