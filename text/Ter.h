// CTer: one window of the rich-text kit ("Ter32Class"). It moves the
// document between the kit and the program as one RTF block, runs the kit's
// window commands when the kit allows them and gives the window its copy,
// paste, cut and undo keys (Ctrl+C, V, X, Z on key release).
#pragma once

#include "platform/richtext/TerKit.h"
#include "platform/ui/Wnd.h"

class CArchive;
class CMemoryBuffer;

class CTer : public CWnd {
    DECLARE_DYNCREATE(CTer)

public:
    CTer() = default;
    ~CTer() override;

    // Stores the document as a DWORD size and its bytes, or loads it back.
    void Serialize(CArchive& ar) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Style 0 takes GetDefaultStyle.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;
    virtual DWORD GetDefaultStyle();
    // An empty document (one empty paragraph).
    virtual void Clear();

    // Sends the kit command id when the kit reports it available.
    void Command(UINT nID);
    // Undo for the frame's Undo command, which Ctrl+Z's press becomes:
    // the key's release then takes back nothing more.
    void UndoByCommand();
    BOOL IsCommandAvailable(UINT nID);
    BOOL IsCommandChecked(UINT nID);

    // Fetches the document into the text handle (the previous one freed) and
    // returns its size.
    DWORD GetBuffer();
    HGLOBAL GetTextHandle() const { return m_hText; }
    DWORD GetTextSize() const { return m_dwTextSize; }
    BOOL SetBuffer(HGLOBAL hBlock, DWORD dwSize, LPCSTR lpszTitle, BOOL bTakeOwnership);
    // A non-empty memory buffer becomes the document; an empty one changes
    // nothing.
    BOOL SetTextBuffer(const CMemoryBuffer* pBuffer);
    // The document into the memory buffer (its old bytes freed first).
    void GetTextBuffer(CMemoryBuffer* pBuffer);
    BOOL SetReadOnly(BOOL bReadOnly);

    // The selection as two ordered positions (equal without a selection);
    // FALSE without a window.
    BOOL GetSelection(long& nStart, long& nEnd);
    // Selects from nStart to nEnd (positions in either order).
    BOOL SetSelection(long nStart, long nEnd);
    // Deletes the selection, when there is one the kit lets go.
    void DeleteSelection();
    // Puts text in place of the selection (at the caret without one).
    BOOL ReplaceSelection(LPCSTR lpszText);
    // The caret's line; -1 without a window.
    int GetCurrentLine();
    // A line's text (cut to 511 bytes), its length, and where it starts;
    // empty, -1 and -1 past the last line.
    CString GetLineText(int nLine);
    int GetLineLength(int nLine);
    long GetLinePosition(int nLine);
    // Scrolls by lines and columns, line step by line step, painting once.
    void Scroll(int nLines, int nColumns);
    // The document from RTF held in a string.
    BOOL SetText(const CString& strText);

protected:
    // Ctrl+B, Ctrl+I and Ctrl+U make the selection bold, italic or
    // underlined, as the toolbar's buttons do.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

private:
    void FreeText();

    HGLOBAL m_hText = nullptr;
    DWORD m_dwTextSize = 0;
    // The Z key's undo already ran when it was pressed.
    BOOL m_bUndoKeyServed = FALSE;
};
