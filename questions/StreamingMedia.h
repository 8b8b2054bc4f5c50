// CStreamingMedia: the streaming-media element of a page. Inside the
// program it is a placeholder window; the clip itself (an ".asf" file
// copied into the course, or a clip on a media server) plays in the page's
// HTML form, whose writer reads these settings. Its question holder creates
// the window, gives it the element's record and opens its properties.
#pragma once

#include "platform/ui/Wnd.h"

class CDataChunk;
class CPmtStore;

// Record variables of the element.
constexpr int DC_WEBMEDIA_USE_SERVER = 206001;
constexpr int DC_WEBMEDIA_SERVER = 206003;
constexpr int DC_WEBMEDIA_CONTROLS = 206004;
constexpr int DC_WEBMEDIA_FILE = 25;

class CStreamingMedia : public CWnd {
public:
    explicit CStreamingMedia(CWnd* pHolder);
    ~CStreamingMedia() override;

    // The placeholder window ("STATIC", "Streaming Media Control").
    BOOL CreatePlaceholder(const CRect& rect, CWnd* pParent, UINT nID);
    // The element's record (the holder's); without one nothing is loaded or
    // saved.
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    // 1 writes the settings into the record, 0 reads them.
    void UpdateDataChunk(BOOL bSave);
    // The properties dialog. A local clip is copied into the page store
    // after OK; Delete sets the delete request. TRUE after OK.
    BOOL EditProperties();

    CPmtStore* m_pPageStore = nullptr;
    BOOL m_bUseServer = FALSE;
    CString m_strFileName;
    CString m_strServer;
    int m_nControls = 1;

    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }
    CWnd* GetHolder() const { return m_pHolder; }

protected:
    // The placeholder: grey, with what the author or reader can do.
    void OnPaint() override;
    // A right click on the placeholder is the holder's.
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    // Writer mode: the press is the holder's, which moves the element.
    void OnLButtonDown(UINT nFlags, CPoint point) override;

private:
    // Copies the local clip into the course under its own name.
    BOOL CopyClipIntoCourse();

    CDataChunk* m_pRecord = nullptr;
    CWnd* m_pHolder = nullptr;
    BOOL m_bDeleteRequested = FALSE;
};
