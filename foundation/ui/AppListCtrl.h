// A report-style list whose columns and rows are given as delimited text
// lines and whose columns size themselves.
#pragma once

#include "platform/ui/ListCtrl.h"

#include <vector>

class CAppListCtrl : public CListCtrl {
public:
    CAppListCtrl() = default;

    void SetExtendedStyle(DWORD dwStyle) { CListCtrl::SetExtendedStyle(dwStyle); }
    int SetColumns(const CString& strHeader, char cDelimiter);
    int AddRow(DWORD_PTR dwData, const CString& strLine, char cDelimiter);
    int InsertRow(int nIndex, DWORD_PTR dwData, const CString& strLine, char cDelimiter);
    void AutoSizeColumns();
    int GetColumnTotal() const { return m_nColumns; }

    // The fields of a delimited line, in order.
    static std::vector<CString> SplitLine(const CString& strLine, char cDelimiter);

private:
    int m_nColumns = 0;
};
