// Drawing a 1024 x 768 picture into an 800 x 600 image element, as a page
// paint does: the picture drawn into the element's memory bitmap with the
// element's display option, then the bitmap copied to the target. Each
// iteration is one frame; the items-per-second figure is frames per second.
#include "images/Image.h"
#include "images/PackedDib.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GuiInit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds a packed picture: a 40-byte header, then the rows with no colour table between, since
// 24-bit pixels hold their colours themselves. The fixed seed gives the same bytes in each run.
std::vector<BYTE> Photo(int w, int h)
{
    // For 1024 pixels a row is 3072 bytes, already a multiple of four, so it carries no padding.
    const int row = static_cast<int>(DibRowBytes(w, 24));
    std::vector<BYTE> dib(40 + static_cast<size_t>(row) * h);
    images::PutInfoHeader(dib.data(), w, h, 24, BI_RGB, static_cast<DWORD>(row * h), 0, 0);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            BYTE* p = dib.data() + 40 + static_cast<size_t>(y) * row + 3 * x;
            p[0] = static_cast<BYTE>(x * 255 / w);
            p[1] = static_cast<BYTE>(y * 255 / h);
            // Noise from 0 to 63 taken from bits 16 to 21, because the lowest bits of such a
            // generator repeat after a few steps.
            p[2] = static_cast<BYTE>((seed >> 16) & 0x3F);
        }
    return dib;
}

// The values are the benchmark's arguments and also index the label table in DrawFrames, so both
// must keep this order.
enum Mode { Stretch, Proportion, Tile, Plain };

void DrawFrames(benchmark::State& state)
{
    platform::EnsureGuiApplication();
    static const std::vector<BYTE> dib = Photo(1024, 768);
    const int W = 800, H = 600;
    CImage image;
    image.m_nWidth = W;
    image.m_nHeight = H;
    // DrawDib gets bare bytes, so the picture's size is set by hand and must match the call to
    // Photo.
    image.m_nPictureWidth = 1024;
    image.m_nPictureHeight = 768;
    const auto mode = static_cast<Mode>(state.range(0));
    image.m_bStretchToFit = mode == Stretch || mode == Proportion;
    // Both sizes are 4:3 (800/1024 = 600/768 = 0.78125), so keeping the aspect leaves no border
    // here.
    image.m_bMaintainAspect = mode == Proportion;
    image.m_bCenter = mode == Proportion;
    image.m_bTile = mode == Tile;
    CDC target;
    target.CreateCompatibleDC(nullptr);
    CBitmap targetBitmap;
    targetBitmap.CreateBitmap(W, H, 1, 32, nullptr);
    CBitmap* pOldTarget = target.SelectObject(&targetBitmap);
    for (auto _ : state) {
        // Context and bitmap are made anew inside the loop, so their cost counts in each frame.
        CDC memory;
        memory.CreateCompatibleDC(&target);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&target, W, H);
        CBitmap* pOld = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, W, H, RGB(128, 128, 128));
        image.DrawDib(&memory, dib.data(), CRect(0, 0, W, H));
        target.BitBlt(0, 0, W, H, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(pOld);
    }
    // Takes targetBitmap out of the context first, as it is destroyed before target.
    target.SelectObject(pOldTarget);
    state.SetItemsProcessed(state.iterations());
    static const char* const names[] = {"stretch", "proportion", "tile", "plain"};
    state.SetLabel(names[mode]);
}

BENCHMARK(DrawFrames)->Arg(Stretch)->Arg(Proportion)->Arg(Tile)->Arg(Plain)->Unit(benchmark::kMillisecond);

} // namespace
