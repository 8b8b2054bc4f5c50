/*
 * Fills a report list from delimited lines. SplitLine cuts a line into fields, which SetColumns
 * turns into column titles and InsertRow into the cells of one row. SetColumns counts its columns
 * in m_nColumns, and AutoSizeColumns sizes that many.
 */
#include "foundation/ui/AppListCtrl.h"

#include "platform/ui/CommonControls.h"

#include <algorithm>

namespace {

constexpr int kMinColumnWidth = 25;
constexpr int kMaxTitle = 79;
constexpr int kMaxField = 255;

} // namespace

// Empty fields between delimiters are kept, but one after the last delimiter is dropped: "a;;b;"
// gives "a", "" and "b". An empty line gives no fields.
std::vector<CString> CAppListCtrl::SplitLine(const CString& strLine, char cDelimiter)
{
    std::vector<CString> fields;
    CString rest(strLine);
    while (!rest.IsEmpty()) {
        const int pos = rest.Find(cDelimiter);
        if (pos < 0) {
            fields.push_back(rest);
            rest.Empty();
        } else {
            fields.push_back(rest.Left(pos));
            rest = rest.Mid(pos + 1);
        }
    }
    return fields;
}

// A further call adds its columns after the existing ones and returns the new total.
int CAppListCtrl::SetColumns(const CString& strHeader, char cDelimiter)
{
    for (const CString& title : SplitLine(strHeader, cDelimiter)) {
        InsertColumn(m_nColumns, title.Left(kMaxTitle));
        ++m_nColumns;
    }
    AutoSizeColumns();
    return m_nColumns;
}

int CAppListCtrl::AddRow(DWORD_PTR dwData, const CString& strLine, char cDelimiter)
{
    return InsertRow(GetItemCount(), dwData, strLine, cDelimiter);
}

int CAppListCtrl::InsertRow(int nIndex, DWORD_PTR dwData, const CString& strLine, char cDelimiter)
{
    const std::vector<CString> fields = SplitLine(strLine, cDelimiter);
    if (fields.empty())
        return -1;
    const int row = InsertItem(nIndex, fields[0].Left(kMaxField));
    if (row < 0)
        return -1;
    // Uses the row InsertItem returned, since a sorted list may place the item elsewhere than
    // nIndex.
    for (size_t k = 1; k < fields.size(); ++k)
        SetItemText(row, static_cast<int>(k), fields[k].Left(kMaxField));
    SetItemData(row, dwData);
    return row;
}

void CAppListCtrl::AutoSizeColumns()
{
    if (!GetSafeHwnd())
        return;
    SetColumnWidth(0, LVSCW_AUTOSIZE);
    SetRedraw(FALSE);
    for (int col = 0; col < m_nColumns; ++col) {
        SetColumnWidth(col, LVSCW_AUTOSIZE);
        const int a = GetColumnWidth(col);
        SetColumnWidth(col, LVSCW_AUTOSIZE_USEHEADER);
        const int b = GetColumnWidth(col);
        // The widest of contents, header and minimum wins: 60 and 40 give 60, while 10 and 15 give
        // 25.
        SetColumnWidth(col, std::max({kMinColumnWidth, a, b}));
    }
    SetRedraw(TRUE);
    Invalidate();
}
