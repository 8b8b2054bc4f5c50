// "Compose Slide Show": the author builds a slide series of named groups of
// picture slides with display times, previews it in a live slide window and
// tries its moves in the Test Dialog. The series lives only while the
// dialog is open.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "media/SlideWnd.h"
#include "platform/ui/ListBox.h"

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
};
