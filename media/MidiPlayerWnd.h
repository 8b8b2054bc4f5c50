// CMidiPlayerWnd: a hidden window that plays one MIDI file on the sequencer
// and rewinds it when it ends, ready to play again; the sequencer stays open
// until the window closes.
#pragma once

#include "media/MciDevice.h"
#include "platform/ui/Wnd.h"

class CMidiPlayerWnd : public CWnd {
public:
    CMidiPlayerWnd() = default;
    ~CMidiPlayerWnd() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext = nullptr) override;
    // Closes what played, opens the file and plays it; 1.
    int PlayFile(const CString& strPath);
    DWORD Play() { return m_Sequencer.Play(TRUE); }
    DWORD CloseSequencer() { return m_Sequencer.Close(); }
    CMciSequencer& GetSequencer() { return m_Sequencer; }

    static BOOL IsSequencerOpen();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    CWnd* m_pOwner = nullptr;
    CMciSequencer m_Sequencer;
};
