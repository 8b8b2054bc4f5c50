// CQuestionElement: a question holder as the page sees it: the page element
// that owns the holder window and the element's record, and the one place
// that registers the question kinds with the page's element factory.
#pragma once

#include "questions/QuestionHolder.h"
#include "questions/StreamingMediaExport.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"

#include <memory>
#include <vector>

class CStreamingMedia;

class CQuestionElement : public CPageElement {
public:
    CQuestionElement(const char* pszRecordName, const PageElementContext& context);
    ~CQuestionElement() override;

    BOOL UpdateDataChunk(int nDirection, int nFlag = 0) override;

    BOOL HasWindow() const override { return m_Holder.GetSafeHwnd() != nullptr; }
    CWnd* GetElementWindow() const override;
    void Show(int nShowCommand) override;
    BOOL IsVisible() const override;
    CRect GetRect() const override;
    void Move(const CRect& rc, BOOL bRepaint) override;
    void SetZOrder(ElementZOrder order, const CPoint* pAt = nullptr) override;
    void Invalidate(BOOL bErase) override;
    void Enable(BOOL bEnable) override;
    BOOL IsDeleteRequested() const override { return m_Holder.IsDeleteRequested(); }
    int Edit() override { return m_Holder.Edit(); }

    CString GetElementId() const override { return m_Holder.GetElementId(); }
    void LinkAnswer(const CString& strAnswer) override { m_Holder.LinkAnswer(strAnswer); }
    void HandInAnswer() override { m_Holder.HandInAnswer(); }
    BOOL IsElementHidden() const override { return m_Holder.IsElementHidden(); }
    void InvalidateWithParent(BOOL bErase) override { m_Holder.InvalidateWithParent(bErase); }
    void ShowChildren(BOOL bShow) override;
    // The holder draws and works its tracker while selected.
    void SetSelected(BOOL bSelected) override;
    BOOL WriteHtml(CFile& body, CFile& script, const CString& strName, const CHtmlExportLinks& links) override;
    void WriteHtmlFiles(const CString& strFolder) override { m_Holder.ExportHtmlSecondaryFiles(strFolder); }
    CString HtmlLeavesOut() const override;

    CQuestionHolder& GetHolder() { return m_Holder; }
    // The HTML form of a streaming-media element from its settings.
    static CStreamingMediaExport StreamingExportOf(const CStreamingMedia& media);
    BOOL IsCreated() const { return m_bCreated; }

    // The kinds of the question holder: MC, TF, ORDER, MMC, FIB, MATCH, SCORE,
    // EXPLORER, WEBMEDIA and LIST (registered while the returned objects live).
    static std::vector<std::unique_ptr<CElementKindRegistration>> RegisterKinds();

private:
    CQuestionHolder m_Holder;
    BOOL m_bCreated = FALSE;
};
