// CMciElement: a "VIDEO" record of a page as a page element: a film
// (CVideoElementWnd) or, when the record is one an audio element wrote or
// the page asks for an audio clip, a sound clip (CAudioElementWnd).
#pragma once

#include "media/MciElementWnd.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"

#include <memory>

class CMciElement : public CPageElement {
public:
    CMciElement(const PageElementContext& context, BOOL bAudio);
    ~CMciElement() override;

    CMciElementWnd& GetWindow() { return *m_pWnd; }
    BOOL IsAudio() const { return m_bAudio; }

    BOOL UpdateDataChunk(int nDirection, int nFlag = 0) override;
    BOOL TakeRecord(const CDataChunk& record) override;
    BOOL HasWindow() const override;
    CWnd* GetElementWindow() const override;
    void Show(int nShowCommand) override;
    BOOL IsVisible() const override;
    CRect GetRect() const override;
    void Move(const CRect& rc, BOOL bRepaint) override;
    void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) override;
    void Invalidate(BOOL bErase) override;
    void Enable(BOOL bEnable) override;
    BOOL IsSelected() const override { return m_bSelected || m_pWnd->m_bDeleted; }
    void SetSelected(BOOL bSelected) override;
    void FreeMedia() override;
    void SetMediaFile(const CString& strPath) override;
    BOOL SetInsertedMediaFile(const CString& strPath) override;
    CString GetMediaFileName() const override { return m_pWnd->m_strFileName; }
    CSize GetNaturalSize() const override;
    // The film's picture fits the page above its play bar, its aspect
    // kept; the element is never narrower than a usable play bar (a small
    // film is shown larger to fill it).
    CSize GetPlacedSize(CSize page) const override;
    BOOL IsDeleteRequested() const override { return m_pWnd->m_bDeleted; }

    // The kind the page's element factory makes for "VIDEO".
    static PageElementKind Kind();

private:
    void MakeWindow(BOOL bAudio);
    // Takes the file (a sound file makes the element a sound clip) and
    // opens it; see CMciElementWnd::OpenMedia. FALSE when it cannot be
    // played.
    BOOL TakeMediaFile(const CString& strPath, BOOL bInserted);

    std::unique_ptr<CMciElementWnd> m_pWnd;
    BOOL m_bAudio;
    CPageHost* m_pHost;
    CPmtStore* m_pStore;
    CRect m_rcCreate;
};
