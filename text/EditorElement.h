// CEditorElement: a rich-text element as the page sees it. It holds the
// element's CEditor window (none on a page made without a view), hands the
// page's calls to it and keeps the page's record in step with the editor's.
#pragma once

#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"
#include "store/model/TextCommandTarget.h"

#include <memory>

class CEditor;

class CEditorElement : public CPageElement, public CTextCommandTarget {
public:
    explicit CEditorElement(const PageElementContext& context);
    ~CEditorElement() override;

    // Makes the editor's window in the view (nothing without a view).
    BOOL Create(const PageElementContext& context);
    CEditor* GetEditor() const { return m_pEditor.get(); }
    // The element of an editor window the page holds (null for others).
    static CEditor* EditorOf(CPageElement* pElement);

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
    void SetFocus() override;
    void SetWindowText(const CString& strText) override;
    void SetCaption(const CString& strCaption) override;

    CString GetText() const override;
    void MarkIndexBookmarks(const CString& strWord, COLORREF crText, COLORREF crBackground) override;
    int SpellCheck() override;
    BOOL ImportFile(const CString& strPath, BOOL bRtf) override;
    // The text with its typefaces, sizes, styles and colours, in a box of
    // the element's size; FALSE without a window (the page then writes the
    // plain text).
    BOOL WriteHtml(CFile& body, CFile& script, const CString& strName, const CHtmlExportLinks& links) override;

    // The text commands the view relays to the active editor.
    int ExecuteCommand(int nCode) override;
    void UpdateCommandState(int nCode, TextCommandState& state) override;
    void InsertHypertext() override;
    BOOL HasTextFocus() const override;

    // The kind the text library registers for "TERTEXT".
    static PageElementKind MakeKind();

private:
    std::unique_ptr<CEditor> m_pEditor;
    CString m_strCaption;
};
