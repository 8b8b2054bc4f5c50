// CGradientElement: the page's "GRADIENT" record as a page element: it
// owns the gradient window, created over the view behind all elements, and
// passes the page's requests on to it.
#pragma once

#include "media/GradientWindow.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"

class CGradientElement : public CPageElement {
public:
    explicit CGradientElement(const PageElementContext& context);
    ~CGradientElement() override;

    CGradientWindow& GetWindow() { return m_Window; }

    BOOL UpdateDataChunk(int nDirection, int nFlag = 0) override;
    BOOL HasWindow() const override;
    CWnd* GetElementWindow() const override;
    void Show(int nShowCommand) override;
    BOOL IsVisible() const override;
    CRect GetRect() const override;
    void Move(const CRect& rc, BOOL bRepaint) override;
    void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) override;
    void Invalidate(BOOL bErase) override;
    void SetPaletteBackground(BOOL bBackground) override;
    void SelectPalette(CPageHost& host) override;
    void QueryNewPalette() override;
    void PaletteChanged() override;
    int Edit() override;
    BOOL IsDeleteRequested() const override { return m_Window.m_bDelete; }
    void DrawBackground(CPageHost& host, CPageTransition* pTransition) override;

    // The kind the page's element factory makes for "GRADIENT".
    static PageElementKind Kind();

private:
    CGradientWindow m_Window;
};
