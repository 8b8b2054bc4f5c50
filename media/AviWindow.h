// CAviWindow: a film shown inside an image element: opened on a media
// device whose pictures are drawn in a child window of the element, fitted
// (stretched, or centred at its natural size), played, paused, rewound and
// stepped. Films kept in the course are read from the course store.
#pragma once

#include "media/MciIo.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/media/MediaDevice.h"

#include <memory>

class CPmtStore;
class CWnd;
class CAviDisplay;

class CAviWindow {
public:
    explicit CAviWindow(CPmtStore* pStore = nullptr, int nOwnerValue = 0);
    ~CAviWindow();
    CAviWindow(const CAviWindow&) = delete;
    CAviWindow& operator=(const CAviWindow&) = delete;

    // 1 when the film is open in the parent; 0 after the "AVI Window: Error
    // Opening Device!" message. The film then loads while the caller goes
    // on: a play asked meanwhile starts with its first picture, and a film
    // that turns out not to play gives the same message then, once; one
    // that stops with an error later, while playing, gives the error's text
    // once (ShowMciError).
    int Open(CWnd* pParent, const CString& strFileName);
    // The device's word that the film is ready or cannot be played.
    void OnMediaStatus(DWORD dwError, UINT nDeviceId);
    void Close();
    int Play(int bRepeat, int nPaletteMode);
    DWORD RealizePalette();
    int Pause();
    int Resume() { return 0; }
    int Rewind(int nPaletteMode);
    int SeekToEnd();
    int StepForward();
    int StepBack();
    LONG GetLength() const;
    LONG GetPosition() const;
    int GetWidth() const;
    int GetHeight() const;
    CRect SetTargetRect(int nLeft, int nTop, int nRight, int nBottom);
    int CentreInWindow();
    CString GetErrorText() const;
    // A message box with the error's text (after the prefix and ": "); 1
    // when shown, 0 for no error.
    static int ShowMciError(DWORD dwError);
    static int ShowMciError(const CString& strPrefix, DWORD dwError);
    // Where the pictures are drawn (the child of the element).
    CWnd* GetDisplayWindow() const;
    platform::MediaDevice* GetDevice() const { return m_pDevice.get(); }

    int m_bOpen = 0;
    int m_bPlaying = 0;
    // 1: the film fills the element; 2: as large as the element holds it at
    // its own shape, in the middle; 0: natural size in the middle (fitted
    // at its own shape when larger than the element).
    int m_nScaleMode = 0;
    int m_nOwnerValue;
    DWORD m_dwLastError = 0;
    int m_nPaletteMode = 0;
    // 1 once the film's first picture is there.
    int m_bReady = 0;

private:
    int Failed(DWORD dwError);
    void Place();

    CPmtStore* m_pStore;
    CRect m_rcTarget{-1, -1, -1, -1};
    CWnd* m_pParent = nullptr;
    CString m_strFileName;
    std::unique_ptr<CAviDisplay> m_pDisplay;
    std::unique_ptr<platform::MediaDevice> m_pDevice;
    MCIIOBuffer m_IoBuffer;
};
