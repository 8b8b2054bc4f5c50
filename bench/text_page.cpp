// A page of 19 rich-text elements of about 5 KB of RTF each: the time to
// make them from their records and show them all, painted, in the view.
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "text/EditorElement.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kElements = 19;

// Whole paragraphs are added while the text is below 5 * 1024 - 300 = 4820 bytes. One paragraph
// takes roughly 245 bytes, so the last may start just under that mark and still end below 5 KB.
std::string FiveKilobytes(int n)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
    for (int p = 0; rtf.size() < 5 * 1024 - 300; ++p) {
        rtf += "\\pard\\sa60{\\f1\\fs20 Element " + std::to_string(n) + ", paragraph " + std::to_string(p) + ": }";
        rtf += "{\\f0\\fs20\\b key words }{\\f0\\fs20\\i in italics, }";
        rtf += "{\\f0\\fs20\\ul\\cf1\\b\\protect a link}{\\v\\protect  {01234567-89AB-CDEF-0123-456789ABCDEF} }";
        rtf += "{\\f1\\fs20  and plain text that wraps inside the element.}\\par\n";
    }
    return rtf + "}";
}

class BenchHost : public CPageHost {
public:
    BenchHost()
    {
        view.CreateEx(0, nullptr, "page", WS_OVERLAPPEDWINDOW, 0, 0, 1024, 768, nullptr, nullptr);
        view.ShowWindow(SW_SHOW);
    }
    BOOL HasWindow() const override { return TRUE; }
    // The base method is const but hands out a window that can be changed, hence the cast.
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    BOOL IsReaderMode() const override { return TRUE; }
    CWnd view;
};

void BM_Create19TextElements(benchmark::State& state)
{
    // The last argument 0 keeps a platform already set in the environment; it must be in place
    // before the GUI starts on the next line.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::EnsureGuiApplication();
    TerStaticInit(nullptr, 0, 0);
    BenchHost host;
    CElementKindRegistration kind(CEditorElement::MakeKind());
    // Filled before the timed loop, so that building the RTF is not measured.
    std::vector<CDataChunk> records(kElements);
    size_t bytes = 0;
    for (int i = 0; i < kElements; ++i) {
        const std::string rtf = FiveKilobytes(i);
        bytes += rtf.size();
        records[i].SetName("TERTEXT");
        records[i].SetTypeId(1400);
        // Five columns 200 apart and rows 190 apart: element 18 lands at x = 10 + 3 * 200 = 610, y
        // = 10 + 3 * 190 = 580. At 190 by 180 each, neighbours never overlap.
        records[i].SetInt(0, 10 + (i % 5) * 200);
        records[i].SetInt(1, 10 + (i / 5) * 190);
        records[i].SetInt(2, 190);
        records[i].SetInt(3, 180);
        records[i].SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<CPageElement>> page;
        for (int i = 0; i < kElements; ++i) {
            PageElementContext context;
            context.pHost = &host;
            context.nChildId = 1000 + i;
            context.rcCreate = CRect(10, 10, 200, 190);
            auto element = CElementFactory::Create("TERTEXT", context);
            element->TakeRecord(records[i]);
            element->Show(ELEMENT_SW_SHOW);
            page.push_back(std::move(element));
        }
        // Painting belongs to the measured time, so the update and the pending messages are
        // handled before the clock is paused.
        host.view.UpdateWindow();
        AfxPumpPendingMessages();
        state.PauseTiming();
        // Destroying the elements is left out of the time; pumping again keeps messages left by it
        // from running in the next measured round.
        page.clear();
        AfxPumpPendingMessages();
        state.ResumeTiming();
    }
    state.counters["rtf_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Create19TextElements)->Unit(benchmark::kMillisecond);

} // namespace
