// CMciWndBase: the media window of the program. It opens a file on a media
// device (MediaDevice.h), shows its pictures with a play bar under them
// (play/stop button, position bar, mode), plays, pauses, stops, seeks and
// steps it, forwards the mouse to its parent and, while an owner is set,
// polls the device's mode every 500 ms and posts the owner message 953 while
// the media is stopped. The video and audio page elements derive from it;
// the function actions use it as a free-floating video window.
#pragma once

#include "media/MciIo.h"
#include "platform/media/MediaDevice.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CDataChunk;
class CPmtStore;

// Styles of the media window (the low word of its style).
constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x0001;
constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002;
constexpr DWORD MCIWNDF_NOAUTOSIZEMOVIE = 0x0004;
constexpr DWORD MCIWNDF_NOMENU = 0x0008;
constexpr DWORD MCIWNDF_SHOWNAME = 0x0010;
constexpr DWORD MCIWNDF_SHOWPOS = 0x0020;
constexpr DWORD MCIWNDF_SHOWMODE = 0x0040;
constexpr DWORD MCIWNDF_RECORD = 0x2000;
constexpr DWORD MCIWNDF_NOERRORDLG = 0x4000;
constexpr DWORD MCIWNDF_NOOPEN = 0x8000;

// The play bar's height under the pictures.
constexpr int MCIWND_PLAYBAR_HEIGHT = 26;
// The narrowest play bar a learner can use: the play button (28 pixels),
// a position bar of 120 pixels with its gaps (8 each side) and the widest
// mode text ("No Device", about 76 pixels). A film placed on a page is
// never narrower.
constexpr int MCIWND_MIN_PLAYBAR_WIDTH = 240;

class CMciWndBase : public CWnd {
public:
    CMciWndBase();
    ~CMciWndBase() override;

    // Creates the window under the parent; the low word of the style holds
    // the MCIWNDF_ flags. 1 when created.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID = 0);
    // Opens a disk path, or a name inside the course through the store (the
    // device reads the member in place). 0, or the device's error after
    // telling the user (unless MCIWNDF_NOERRORDLG). bWait FALSE: a film
    // loads after the call (the page it is on is shown meanwhile); a play
    // asked starts once its first picture is there, and a film that cannot
    // be played is told then, the same way.
    int Open(const CString& strPath, CPmtStore* pStore = nullptr, BOOL bWait = TRUE);
    int Destroy();
    int CloseMedia();
    int GetMode() const;
    // What the play bar says of the mode: "Playing", "Paused", "Stopped",
    // "Loading" while a film opened without waiting loads, "No Device"
    // without one.
    CString GetModeText() const;
    int Play();
    int PlayReverse();
    int Record();
    int Stop();
    int Pause();
    int Resume();
    int Home();
    int End();
    int Seek(LONG lFrame);
    int Step(LONG n);
    LONG GetPosition() const;
    LONG GetLength() const { return m_nLength; }
    BOOL IsAtStart() const { return GetPosition() == 0; }
    BOOL IsAtEnd() const { return m_nLength == GetPosition() + 1; }
    CRect GetSourceRect() const;
    int Realize();
    int GetZoom() const { return m_nZoom; }
    int SetZoom(int nZoom);
    int SetRepeat(BOOL bRepeat);
    int GetRepeat() const;
    DWORD GetStyles() const;
    DWORD ChangeStyles(DWORD dwMask, DWORD dwValue);
    void ShowPlaybar(BOOL bShow);
    CString GetFileName() const;
    // 1 frames, 0 milliseconds.
    int GetTimeFormat() const;
    int SetTimeFormat(BOOL bFrames);
    // The file dialog for films; opens the chosen file. 1 when chosen.
    int ChooseAndOpen();

    // The device (tests look at its pictures).
    platform::MediaDevice* GetDevice() const { return m_pDevice.get(); }

    int m_nBackgroundPalette = 1;
    int m_nRepeat = 0;
    CWnd* m_pParent = nullptr;
    // Set before Create: receives message 953 while the media is stopped.
    CWnd* m_pOwner = nullptr;
    UINT_PTR m_nTimerId = 0;
    int m_nTimerDepth = 0;
    LONG m_nLength = 0;
    // Set for the films of page elements: a file that cannot be played is
    // told once while its course (the store it is opened with) is open.
    BOOL m_bTellOncePerCourse = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    // Forwards a mouse message to the parent, point in this window's client
    // coordinates.
    void Forward(UINT message, UINT nFlags, CPoint point);
    // A click on the play bar: TRUE when it was one.
    BOOL PlaybarClick(CPoint point);
    CRect PictureRect() const;
    // Where the film's pictures are drawn: at their own shape, centred in
    // PictureRect (all of it without a film or its size).
    CRect FilmRect() const;
    CRect PlaybarRect() const;
    // The play bar's room for its mode text (0 without one): as wide as its
    // widest text in the bar's font.
    int ModeTextWidth(CDC* pDC);
    LONG ToUnits(LONG lMs) const;
    LONG ToMs(LONG lUnits) const;
    // The device's word that the medium is ready or cannot be played.
    void OnMediaStatus(DWORD dwError, UINT nDeviceId);
    // Whether the failure to play the file is to be told now (error dialogs
    // on, and see m_bTellOncePerCourse).
    BOOL TellsFailureOf(const CString& strPath, CPmtStore* pStore) const;

    std::unique_ptr<platform::MediaDevice> m_pDevice;
    MCIIOBuffer m_IoBuffer;
    DWORD m_dwMciStyles = 0;
    CString m_strOpenName;
    CPmtStore* m_pOpenStore = nullptr;
    int m_nZoom = 100;
    BOOL m_bFrames = TRUE;
    HWND m_hPlayNotify = nullptr;
};
