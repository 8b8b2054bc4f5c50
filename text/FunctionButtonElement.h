// CFunctionButtonElement: the function button as the page sees it. It keeps
// the "FCNBT" record and the button window, and answers the page's calls
// (show, move, stacking, editing) by passing them to the button.
#pragma once

#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"

#include <memory>

class CFunctionButton;

class CFunctionButtonElement : public CPageElement {
public:
    explicit CFunctionButtonElement(const PageElementContext& context);
    ~CFunctionButtonElement() override;

    CFunctionButton& GetButton() { return *m_pButton; }

    BOOL UpdateDataChunk(int nDirection, int nFlag = 0) override;
    BOOL HasWindow() const override;
    CWnd* GetElementWindow() const override;
    void Show(int nShowCommand) override;
    BOOL IsVisible() const override;
    CRect GetRect() const override;
    void Move(const CRect& rc, BOOL bRepaint) override;
    void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) override;
    void Invalidate(BOOL bErase) override;
    void Enable(BOOL bEnable) override;
    void SetWindowText(const CString& strText) override;
    BOOL IsSelected() const override;
    void SetSelected(BOOL bSelected) override;
    void SetMediaFile(const CString& strPath) override;
    CString GetMediaFileName() const override;
    CSize GetNaturalSize() const override;
    int Edit() override;
    void SetNavigationKeyText() override;
    void ShowButton(int nShowCommand) override;
    BOOL WriteHtml(CFile& body, CFile& script, const CString& strName, const CHtmlExportLinks& links) override;
    CString HtmlLeavesOut() const override;

    // The element kind "FCNBT" for the element factory.
    static PageElementKind Kind();

private:
    std::unique_ptr<CFunctionButton> m_pButton;
};

// Registers the function button with the element factory for as long as
// the registration lives (the application holds it from start-up to exit).
std::unique_ptr<CElementKindRegistration> RegisterFunctionButtonKind();
