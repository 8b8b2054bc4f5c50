// What the drawing fuzz targets share: a GUI application with fonts looked
// up before the first run, and a memory bitmap to play pictures onto.
// Include it once per target: it defines the fuzzer's start-up hooks.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"

#include <cstdlib>

// Font lookups keep what fontconfig allocates for each new face: the
// library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace gdifuzz {

// A memory context with a 32-bit bitmap of w x h selected.
class MemoryCanvas {
public:
    MemoryCanvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        m_old = dc.SelectObject(&bitmap);
    }
    ~MemoryCanvas() { dc.SelectObject(m_old); }

    CDC dc;
    CBitmap bitmap;

private:
    CBitmap* m_old = nullptr;
};

} // namespace gdifuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureGuiApplication();
    // Font lookup allocates once for good; do it here, not inside a run.
    gdifuzz::MemoryCanvas canvas(8, 8);
    canvas.dc.TextOut(0, 0, "x");
    return 0;
}
