// CMciElementWnd: what the video and audio page elements share: their
// placement, file, auto-play, play bar and repeat options in a "VIDEO"
// record (type 11000), their context menus, the click that plays or stops
// them, and the element-reset notification.
#pragma once

#include "images/ElementTracker.h"
#include "media/MciWndBase.h"
#include "store/DataChunk.h"

class CPageHost;

constexpr int MCI_ELEMENT_RECORD_TYPE = 11000;

class CMciElementWnd : public CMciWndBase {
public:
    // The option ids of the kind: play bar, auto-play, repeat.
    CMciElementWnd(int nPlaybarId, int nAutoPlayId, int nRepeatId);

    // Adds the kind's styles, then the base's Create.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParentView);
    // Opens the stored file and places the window; plays with auto-play.
    // A film loads while the page goes on, and one that cannot be played
    // is told once for the course. bInserted: the author's insertion; the
    // film is opened whole before the call returns (its natural size is
    // known then), and one that cannot be played is told each time.
    virtual int OpenMedia(BOOL bInserted = FALSE);
    int OpenFile(const CString& strName);
    // 1 saves the members into the record, 0 loads them from it.
    virtual BOOL UpdateDataChunk(int nDirection);

    // The record the element keeps (the page element's own).
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    CDataChunk& GetRecord() { return *m_pRecord; }

    int m_x = 20, m_y = 20, m_cx = 320, m_cy = 250;
    CString m_strFileName;
    int m_bReset = 0;
    int m_bDeleted = 0;
    int m_bAutoPlay = 0;
    int m_bPlaybar = 1;
    // Writer mode: the author selected the element on its page; its next
    // presses move and resize it.
    int m_bSelected = 0;
    CWnd* m_pParentView = nullptr;
    // Where course members are read from; the view asks Writer or Reader.
    CPageHost* m_pHost = nullptr;
    CPmtStore* m_pStore = nullptr;

protected:
    virtual DWORD KindStyles() const = 0;
    // Writer-mode "Select".
    virtual void OnSelect() {}
    // A click in Reader mode on a playing element.
    virtual void OnStopClick() { Stop(); }
    // The path the file opens from (a course member stays a member).
    virtual CString ResolvePath() const { return m_strFileName; }
    BOOL IsWriter() const;
    // An option of the author's menu changed.
    void OptionChanged();

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // The frame of the tracker over a selected element in Writer mode.
    void OnPaint() override;
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Writer mode: the drag of a selected element; TRUE when it moved.
    BOOL TrackMove(CPoint point);

    CElementTracker m_Tracker;
    CDataChunk m_OwnRecord;
    CDataChunk* m_pRecord = &m_OwnRecord;

private:
    int m_nPlaybarId;
    int m_nAutoPlayId;
    int m_nRepeatId;
};
