// "Compose Slide Show": the author builds a slide series of named groups of
// picture slides with display times, previews it in a live slide window and
// tries its moves in the Test Dialog. The series lives only while the
// dialog is open.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "media/SlideWnd.h"
#include "platform/ui/ListBox.h"

#include <vector>

class CSlideComposerDlg : public CAppDialog {
public:
    explicit CSlideComposerDlg(CWnd* pParent = nullptr);
    ~CSlideComposerDlg() override;

    CSlideTrackerWnd m_wndSeries;
    CListBox m_listGroups;
    CListBox m_listSlides;
    CListBox m_listHotspots;

    // The series index where row r of the group list starts (-1: the
    // selected row); -1 when there is no such group.
    int GetGroupStartIndex(int nRow) const;

    // The whole names behind the rows of the group and slide lists, in row
    // order. A name may be far longer than a line: the lists show it cut,
    // and every step takes the name from here, never from a row's text.
    const std::vector<CString>& GroupNames() const { return m_groupNames; }
    const std::vector<CString>& SlideNames() const { return m_slideNames; }
    // The group list made again from the series: a row for each group
    // start, in series order, nothing selected; the slide list emptied.
    void ShowSeriesGroups();

    void OnAddGroup();
    void OnRemoveGroup();
    void OnAddSlide();
    void OnRemoveSlide();
    void OnConfigureSlide();
    void OnSlideTime();
    void OnTestChoose();
    void OnGroupSelChange();
    void OnSlideSelChange();
    LRESULT OnSlideShown(int nIndex);
    void BuildHotSpotList();
    // Enables the buttons for the state of the lists and the show.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The rows and their whole names change together.
    void InsertGroupRow(int nRow, const CString& strName);
    void DeleteGroupRow(int nRow);
    void InsertSlideRow(int nRow, const CString& strName);
    void DeleteSlideRow(int nRow);
    void SetSlideRows(const std::vector<CString>& names);
    // The whole name of the selected group row; empty without one.
    CString SelectedGroupName() const;

    std::vector<CString> m_groupNames;
    std::vector<CString> m_slideNames;
};
