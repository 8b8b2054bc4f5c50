// Helpers for running transition effects on memory pictures with a fake
// stopwatch: a canvas, a new picture whose every pixel names its place, and
// a stopwatch that answers at once and can look at the picture of a step.
#pragma once

#include "media/TransitionPacing.h"
#include "media/TransitionStopwatch.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

#include <functional>
#include <vector>

namespace effecttest {

class Canvas {
public:
    Canvas(int w, int h, COLORREF fill) : m_w(w), m_h(h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        m_old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Canvas() { dc.SelectObject(m_old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    CDC dc;
    CBitmap bitmap;

private:
    int m_w, m_h;
    CBitmap* m_old = nullptr;
};

// The old picture's colour and the new picture's pixel at (x, y).
constexpr COLORREF kOld = RGB(0, 0, 0x10);
inline COLORREF NewPixel(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 0x80); }

// A new picture of w x h in which every pixel names its own place.
class Picture : public Canvas {
public:
    Picture(int w, int h) : Canvas(w, h, 0)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dc.SetPixelV(x, y, NewPixel(x, y));
    }
};

// A stopwatch that never waits. Each wait is recorded with the time asked
// for; the slack it answers comes from the script (by wait index), else a
// comfortable default; the hook sees the picture at that moment.
class FakeStopwatch : public CTransitionStopwatch {
public:
    FakeStopwatch() { m_pPrevious = CTransitionPacing::SetStopwatch(this); }
    ~FakeStopwatch() override { CTransitionPacing::SetStopwatch(m_pPrevious); }

    void Start() override { ++starts; }
    DWORD WaitUntil(double dSeconds) override
    {
        const size_t i = waits.size();
        waits.push_back(dSeconds);
        if (onWait)
            onWait(i);
        return slack ? slack(i) : 1000000u;
    }
    void Advance(double dSeconds) override { advanced += dSeconds; }

    int starts = 0;
    std::vector<double> waits;
    double advanced = 0.0;
    std::function<DWORD(size_t)> slack;
    std::function<void(size_t)> onWait;

private:
    CTransitionStopwatch* m_pPrevious;
};

} // namespace effecttest
