// CFunctionButton: a push button on a page that carries one function action.
// In Reader mode a click runs the action and a one-second timer drives its
// timed start, stop and reset; a button can be hidden from readers. In
// Writer mode the button is moved and resized with the mouse and always
// shown. Its settings live in the record "FCNBT".
#pragma once

#include "store/DataChunk.h"
#include "text/FunctionAction.h"
#include "text/TrackingButton.h"

class CFile;
class CPmtStore;

// Record variables of the button (after the action's).
constexpr int FB_VAR_X = 0;
constexpr int FB_VAR_Y = 1;
constexpr int FB_VAR_WIDTH = 2;
constexpr int FB_VAR_HEIGHT = 3;
constexpr int FB_VAR_SHOW_IN_READER = 113;
constexpr int FB_VAR_FACE_IMAGE = 26;
constexpr int FB_VAR_ROLLOVER = 27;
constexpr int FB_VAR_FACE_TEXT = 116;
constexpr int FB_VAR_BORDER = 115;

constexpr UINT FUNCTION_BUTTON_TIMER = 1;
// The message players post to the action's owner when playback stops.
constexpr UINT MM_MCINOTIFY_MSG = 0x3B9;

class CFunctionButton : public CTrackingButton {
public:
    CFunctionButton(CPageHost* pView, int nFunctionCode, const CString& strMediaFile, CPmtStore* pStore = nullptr);
    ~CFunctionButton() override;

    // The default face text of a function ("&Next" for 258...).
    static CString DefaultFaceText(int nFunctionCode);

    // bSave 1: window rectangle, action and settings into the record;
    // 0: everything from the record, then the window follows.
    void UpdateDataChunk(BOOL bSave);
    void ApplyFaceStyle();
    int ShowButton(int nShowCommand);
    void SetNavigationKeyText();
    // The function property sheet for the button; IDOK or IDCANCEL.
    int EditProperties(BOOL bInsert);
    // The action's media file through the media chooser; IDOK or IDCANCEL.
    int SelectMedia();
    void StartTimer();

    // HTML export of the button.
    void WriteImagePreload(CFile& out, const CString& strName) const;
    void WriteHtml(CFile& out, const CString& strName, const CRect& rc) const;

    // The record the button keeps its settings in (its own unless an owner
    // lends it one).
    CDataChunk& GetRecord() { return *m_pRecord; }
    void UseRecord(CDataChunk* pRecord) { m_pRecord = pRecord ? pRecord : &m_Record; }

    // Handlers the window layer calls; public so the page element and the
    // tests reach them.
    BOOL OnReflectedCommand(UINT nCode) override;
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;

    int m_nLastShow = 0;
    CFunctionAction m_Action;
    CString m_strFaceImage;
    CString m_strRolloverImage;
    int m_x = 100;
    int m_y = 100;
    int m_cx = 100;
    int m_cy = 100;
    int m_nBorderStyle = 0;
    BOOL m_bShowInReader = 1;
    int m_nTickDepth = 0;
    BOOL m_bSelected = 0;
    CString m_strFaceText;
    CPmtStore* m_pPageStore = nullptr;
    UINT_PTR m_nTimerId = 0;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // Writer mode: the button's settings in the function property sheet.
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override {}
    void OnTracked() override;
    BOOL IsSelectedForEditing() const override { return m_bSelected; }
    CPmtStore* GetFaceStore() const override { return m_pPageStore; }

private:
    BOOL IsReaderMode() const;
    void TakeWindowRect(BOOL bParentCoordinates);

    CDataChunk m_Record;
    CDataChunk* m_pRecord = &m_Record;
};
