// CImageElement: the page's side of an image: it makes the CImage window
// in the view, hands the page's calls to it and keeps the element's record
// in step with it. Registered with the element factory as "IMAGE" (the
// page's background image is the same kind with its record named "BKGIMG").
#pragma once

#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"

#include <memory>

class CImage;
class CPage;
struct PageElementContext;

class CImageElement : public CPageElement {
public:
    explicit CImageElement(const PageElementContext& context);
    ~CImageElement() override;

    CImage& GetImage() { return *m_pImage; }

    BOOL UpdateDataChunk(int nDirection, int nFlag = 0) override;
    BOOL TakeRecord(const CDataChunk& record) override;
    BOOL WriteRecord(CFile& file) override;

    BOOL HasWindow() const override;
    CWnd* GetElementWindow() const override;
    void Show(int nShowCommand) override;
    BOOL IsVisible() const override;
    CRect GetRect() const override;
    void Move(const CRect& rc, BOOL bRepaint) override;
    void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) override;
    void Invalidate(BOOL bErase) override;
    void Enable(BOOL bEnable) override;
    void SetFocus() override;

    void SetPaletteBackground(BOOL bBackground) override;
    void SelectPalette(CPageHost& host) override;
    void QueryNewPalette() override;
    void PaletteChanged() override;

    BOOL IsSelected() const override;
    void SetSelected(BOOL bSelected) override;
    // The picture selects itself on its own first press; its next presses
    // move and resize it.
    void SelectByPress() override {}
    void FreeMedia() override;
    void SetMediaFile(const CString& strPath) override;
    // A picture too large to show is told and not taken.
    BOOL SetInsertedMediaFile(const CString& strPath) override;
    CString GetMediaFileName() const override;
    CSize GetNaturalSize() const override;
    int Edit() override;
    BOOL IsDeleteRequested() const override;
    // The page's background image comes in with its own transition.
    void DrawBackground(CPageHost& host, CPageTransition* pTransition) override;

    // Registers the kind with the element factory for as long as the
    // registration lives (the start-up holds it until the program ends).
    static std::unique_ptr<CElementKindRegistration> RegisterKind();

private:
    // Tells the page about a picture refused for the memory it needs: once
    // for the course as its pages are visited, each time as the author
    // inserts it (bInserted).
    void ReportRefusedPicture(BOOL bInserted = FALSE);

    CPage* m_pPage = nullptr;
    std::unique_ptr<CImage> m_pImage;
    BOOL m_bBackground = FALSE;
};
