/*
 * Lets two columns of a report list be edited in place, one as a number and one as a choice of
 * order. A click on such a cell in the focused row opens an edit or a combo over it, and
 * LVN_ENDLABELEDIT later brings the new text to OnReflectedNotify, which checks and stores it. The
 * order is kept as text in the cell and as an index in the item data, and the two must change
 * together. The owner sets the two column numbers and must place the question total directly left
 * of the number column.
 */
#include "questions/TestEntryList.h"

#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "questions/CellCombo.h"
#include "questions/CellEdit.h"

#include <cstdlib>

namespace {

constexpr UINT kEditorId = 1;

} // namespace

// The position of a text is the order value kept in the item data and the entries, so moving a
// text would change what existing values mean.
const std::vector<CString>& CTestEntryList::OrderTexts()
{
    static const std::vector<CString> texts = {CString("Forward"), CString("Random"), CString("User Driven")};
    return texts;
}

int CTestEntryList::OrderOfText(const CString& strText)
{
    const auto& texts = OrderTexts();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == strText)
            return static_cast<int>(i);
    // One past the last valid index marks an unknown text.
    return 3;
}

// Finds the row and also the column, which HitTest is not asked for here. In report view a miss
// gives -1 for both; in other views the column is 0.
int CTestEntryList::HitTestEx(CPoint point, int* pColumn) const
{
    if (pColumn != nullptr)
        *pColumn = 0;
    int nRow = HitTest(point, nullptr);
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return nRow;
    nRow = GetTopIndex();
    int nBottom = nRow + GetCountPerPage();
    if (nBottom > GetItemCount())
        nBottom = GetItemCount();
    const int nColumns = GetColumnCount();
    // GetCountPerPage counts wholly visible rows, so the loop goes one further to include a partly
    // visible one. From top row 5 with 10 per page it tests rows 5 to 15, as far as they exist.
    for (; nRow <= nBottom && nRow < GetItemCount(); ++nRow) {
        CRect rc;
        GetItemRect(nRow, &rc, LVIR_BOUNDS);
        if (!rc.PtInRect(point))
            continue;
        int x = rc.left;
        for (int nCol = 0; nCol < nColumns; ++nCol) {
            const int nWidth = GetColumnWidth(nCol);
            // A point on a shared edge belongs to the left column. With widths 50 and 100 starting
            // at 0, x = 50 is column 0 and x = 51 is column 1.
            if (point.x >= x && point.x <= x + nWidth) {
                if (pColumn != nullptr)
                    *pColumn = nCol;
                return nRow;
            }
            x += nWidth;
        }
        break;
    }
    if (pColumn != nullptr)
        *pColumn = -1;
    return -1;
}

// Brings the cell into view and gives the editor's rectangle in client coordinates. FALSE means
// that no editor should open.
BOOL CTestEntryList::CellEditorRect(int nItem, int nColumn, BOOL bCombo, CRect& rc)
{
    if (!EnsureVisible(nItem, TRUE))
        return FALSE;
    if (nColumn < 0 || nColumn >= GetColumnCount() || !ColumnTakesEditor(GetColumnWidth(nColumn), bCombo))
        return FALSE;
    int x = 0;
    for (int i = 0; i < nColumn; ++i)
        x += GetColumnWidth(i);
    GetItemRect(nItem, &rc, LVIR_BOUNDS);
    CRect rcClient;
    GetClientRect(&rcClient);
    const int nLeft = rc.left + x;
    // A column that starts outside the client area is scrolled to its left edge. With the row at
    // -100 and the column 40 further, nLeft is -60; the row moves to -40 and the editor starts at
    // 4.
    if (nLeft < 0 || nLeft > rcClient.right) {
        Scroll(CSize(nLeft, 0));
        rc.left -= nLeft;
    }
    const int nWidth = GetColumnWidth(nColumn);
    rc.left += x + 4;
    rc.right = rc.left + nWidth - 3;
    if (rc.right > rcClient.right)
        rc.right = rcClient.right;
    return TRUE;
}

CCellEdit* CTestEntryList::EditSubLabel(int nItem, int nColumn)
{
    // An edit that is still open must end before another can start.
    if (m_bEditing)
        return nullptr;
    CRect rc;
    if (!CellEditorRect(nItem, nColumn, FALSE, rc))
        return nullptr;
    LVCOLUMN column{};
    column.mask = LVCF_FMT;
    GetColumn(nColumn, &column);
    DWORD dwAlign = ES_LEFT;
    if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        dwAlign = ES_RIGHT;
    else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        dwAlign = ES_CENTER;
    // ES_NUMBER lets digits be typed and nothing else, so a minus sign cannot be entered.
    const DWORD dwStyle = dwAlign | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE;
    auto* pEdit = new CCellEdit(nItem, nColumn, GetItemText(nItem, nColumn));
    if (!pEdit->CreateOver(dwStyle, rc, this, kEditorId)) {
        delete pEdit;
        return nullptr;
    }
    // The state is set after the window exists, so a failed creation does not block the next edit.
    m_pActiveEditor = pEdit;
    m_bEditing = TRUE;
    return pEdit;
}

CCellCombo* CTestEntryList::ShowInPlaceCombo(int nItem, int nColumn, const std::vector<CString>& choices,
                                             int nSelect)
{
    CRect rc;
    if (!CellEditorRect(nItem, nColumn, TRUE, rc))
        return nullptr;
    const int nRowHeight = rc.Height();
    // A combo's creation height includes its drop-down part, here five more rows: a row of 18
    // gives 108.
    rc.bottom += 5 * nRowHeight;
    const DWORD dwStyle = WS_BORDER | WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL;
    auto* pCombo = new CCellCombo(nItem, nColumn, choices, nSelect);
    if (!pCombo->CreateOver(dwStyle, rc, this, kEditorId)) {
        delete pCombo;
        return nullptr;
    }
    pCombo->SetDroppedWidth(static_cast<UINT>(GetColumnWidth(nColumn)));
    // Centred on the row.
    CRect rcCombo;
    pCombo->GetWindowRect(&rcCombo);
    ScreenToClient(&rcCombo);
    // The closed combo sets its own height. In a row of 18 a combo of 24 moves up by 3.
    const int nShift = (nRowHeight - rcCombo.Height()) / 2;
    if (nShift != 0)
        pCombo->SetWindowPos(nullptr, rcCombo.left, rcCombo.top + nShift, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pCombo->ShowWindow(SW_SHOW);
    m_pActiveEditor = pCombo;
    return pCombo;
}

void CTestEntryList::OnLButtonDown(UINT nFlags, CPoint point)
{
    int nColumn = -1;
    const int nRow = HitTestEx(point, &nColumn);
    // The first click on a row goes to the toolkit and selects it; an editor opens on a click in a
    // row that already has the focus.
    if (nRow < 0 || (nColumn != m_nEditColumn && nColumn != m_nComboColumn) ||
        (GetItemState(nRow, LVIS_FOCUSED) & LVIS_FOCUSED) == 0 || nColumn == 0) {
        CListCtrl::OnLButtonDown(nFlags, point);
        if (nRow >= 0)
            SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    // The toolkit does not see this click: it would take the focus back from
    // the editor at once.
    if (nColumn == m_nEditColumn) {
        m_nEditRow = nRow;
        m_nEditCol = nColumn;
        EditSubLabel(nRow, nColumn);
    } else {
        ShowInPlaceCombo(nRow, nColumn, OrderTexts(), static_cast<int>(GetItemData(nRow)));
    }
}

void CTestEntryList::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Scrolling closes an open editor, which applies its text first.
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CTestEntryList::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Taking the focus closes an open editor here too, before the cell beneath it moves.
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CTestEntryList::OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR == nullptr || pNMHDR->code != LVN_ENDLABELEDIT)
        return FALSE;
    auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    const LVITEM& item = pInfo->item;
    // A null text means the edit was cancelled: the cell keeps its value and just the editing
    // state is reset.
    if (item.pszText != nullptr) {
        const CString strText(item.pszText);
        if (item.iSubItem == m_nEditColumn) {
            const int nTotal = std::atoi(GetItemText(item.iItem, item.iSubItem - 1).GetString());
            const int nToAsk = std::atoi(strText.GetString());
            // With a total of 10, an entry of 12 brings the message and the cell keeps its old
            // number.
            if (nToAsk > nTotal) {
                AfxMessageBox("\"To be asked\" must be from 0 to \"Question total\"");
            } else {
                m_nEditRow = -1;
                m_nEditCol = -1;
                SetItemText(item.iItem, item.iSubItem, strText);
            }
        } else if (item.iSubItem == m_nComboColumn) {
            // The index must be stored with the text, because the configuration dialog saves the
            // index.
            SetItemData(item.iItem, static_cast<DWORD_PTR>(OrderOfText(strText)));
            SetItemText(item.iItem, item.iSubItem, strText);
        } else {
            SetItemText(item.iItem, item.iSubItem, strText);
        }
    }
    // Reached after accepted, refused and cancelled edits alike; otherwise EditSubLabel would go
    // on refusing to open.
    m_bEditing = FALSE;
    m_pActiveEditor = nullptr;
    if (pResult != nullptr)
        *pResult = 0;
    return TRUE;
}
