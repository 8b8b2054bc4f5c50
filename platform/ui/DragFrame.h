// CDragFrame: the frame that shows, while the mouse moves an element or
// drags one of its handles, where the element will land. It stands in a
// window's client area over everything that window holds, its children
// included, whatever draws them (a web page or a film as much as the
// program's own windows): a small child of that window at the top of its
// children, drawn only along its edges, so that what lies inside and
// beneath shows through, and the mouse goes on to the windows beneath it.
// It is removed when the object goes or is hidden.
#pragma once

#include "platform/core/Rect.h"
#include "platform/ui/Wnd.h"

#include <memory>

namespace platform {
struct DragFrameData;
}

class CDragFrame {
public:
    // The frame will stand in pOver's client area.
    explicit CDragFrame(CWnd* pOver);
    ~CDragFrame();
    CDragFrame(const CDragFrame&) = delete;
    CDragFrame& operator=(const CDragFrame&) = delete;

    // Shows the frame round rc (pOver's client coordinates; an inverted
    // rectangle is taken the right way round), or moves it there, at the
    // top of pOver's children.
    void Show(const RECT& rc);
    void Hide();
    BOOL IsShown() const;
    // Where the frame stands (pOver's client coordinates); empty while it
    // is hidden.
    CRect GetRect() const;

    // How thick its edges are, in pixels.
    static constexpr int THICKNESS = 2;
    // Dashes of black and white of this length run round it, so that it
    // shows on any colour.
    static constexpr int DASH = 4;

private:
    HWND m_hOver = nullptr;
    std::unique_ptr<platform::DragFrameData> m_data;
};
