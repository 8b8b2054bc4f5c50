// A static text of a dialog turned into a web link: drawn underlined in a
// link colour (normal, visited, hover), a hand cursor, a left click opens
// the address with the desktop's handler, a right click offers open, copy,
// saving an Internet shortcut (".url") to the favourites or the desktop and
// the properties.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/Static.h"

#include <functional>
#include <string>

class CLinkStatic : public CStatic {
public:
    // Where AddShortcutToFolder saves.
    static constexpr int CSIDL_DESKTOP = 0x0000;
    static constexpr int CSIDL_FAVORITES = 0x0006;
    enum { STATE_NORMAL = 0, STATE_VISITED = 1, STATE_HOVER = 2 };

    CLinkStatic();
    ~CLinkStatic() override;

    void SetURL(const CString& strURL) { m_strURL = strURL; }
    CString GetURL() const { return m_strURL; }
    void SetNormalColor(COLORREF color);
    void SetVisitedColor(COLORREF color);
    void SetHoverColor(COLORREF color);
    void SetHoverTracking(BOOL bTrack) { m_bTrackHover = bTrack; }
    void SetContextMenu(BOOL bEnable) { m_bContextMenu = bEnable; }
    int GetColorState() const { return m_nColorState; }
    COLORREF GetCurrentColor() const;

    BOOL OpenLink();
    BOOL AddShortcutToFolder(int nFolder);

    // The folder of a CSIDL_ id on this desktop: the XDG desktop folder (else
    // ~/Desktop), or the favourites under the data home; empty when unknown.
    static std::string GetSpecialFolder(int nFolder);
    // The Internet shortcut file's text for an address.
    static CString MakeShortcutText(const CString& strURL);
    // Adds "http://" (or "ftp://" for "ftp." hosts) to an address without a
    // scheme, as the shell guesses the protocol; an empty address stays empty.
    static CString GuessProtocol(const CString& strURL);

    // The clipboard writer of "Copy Shortcut"; without one the address goes
    // on the clipboard as text. Returns the previous.
    using ClipboardWriter = std::function<BOOL(const CString& text)>;
    static ClipboardWriter SetClipboardWriter(ClipboardWriter writer);

protected:
    // Puts the text on the clipboard (CF_TEXT) in place of what was there.
    BOOL CopyToClipboard(const CString& text);
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnterHover();
    void LeaveHover();
    void MarkVisited();
    void ShowProperties();

    CString m_strURL;
    HCURSOR m_hLinkCursor = nullptr;
    HCURSOR m_hArrowCursor = nullptr;
    COLORREF m_crNormal;
    COLORREF m_crVisited;
    COLORREF m_crHover;
    BOOL m_bTrackHover = TRUE;
    int m_nColorState = STATE_NORMAL;
    int m_nSavedState = STATE_NORMAL;
    BOOL m_bMenuOpen = FALSE;
    CFont m_fontLink;
    BOOL m_bContextMenu = TRUE;
};
