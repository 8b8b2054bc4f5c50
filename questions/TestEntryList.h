// CTestEntryList: the book list of the Test Configuration dialog, a report
// list whose "To be asked" cells are edited in place with a digits-only
// edit box and whose "Order" cells with a drop-down of the three orders. The
// first click on a row selects it; a second click on an editable cell opens
// its editor. Editors report through the end-of-label-edit notification.
#pragma once

#include "platform/ui/ListCtrl.h"

#include <vector>

class CCellCombo;
class CCellEdit;

class CTestEntryList : public CListCtrl {
public:
    CTestEntryList() = default;

    void SetEditColumn(int nColumn) { m_nEditColumn = nColumn; }
    void SetComboColumn(int nColumn) { m_nComboColumn = nColumn; }

    // The row under the point (-1 when none) and, in report view, its
    // column in *pColumn (-1 when none).
    int HitTestEx(CPoint point, int* pColumn) const;
    CCellEdit* EditSubLabel(int nItem, int nColumn);
    CCellCombo* ShowInPlaceCombo(int nItem, int nColumn, const std::vector<CString>& choices, int nSelect);

    // Whether a column this wide takes the edit box (bCombo FALSE) or the
    // drop-down: more than 4 and more than 9 pixels.
    static BOOL ColumnTakesEditor(int nWidth, BOOL bCombo) { return nWidth > (bCombo ? 9 : 4); }
    // The three order texts, by order value.
    static const std::vector<CString>& OrderTexts();
    // The order value of a text; 3 when it is none of them.
    static int OrderOfText(const CString& strText);

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult) override;

    BOOL IsEditing() const { return m_bEditing; }
    CWnd* GetActiveEditor() const { return m_pActiveEditor; }

private:
    // The editor's rectangle over the cell; FALSE when the cell cannot take
    // the editor.
    BOOL CellEditorRect(int nItem, int nColumn, BOOL bCombo, CRect& rc);

    int m_nEditColumn = 3;
    int m_nComboColumn = 4;
    int m_nEditRow = -1;
    int m_nEditCol = -1;
    CWnd* m_pActiveEditor = nullptr;
    BOOL m_bEditing = FALSE;
};
