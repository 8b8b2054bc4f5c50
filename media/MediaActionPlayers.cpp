/*
 * Adapts three media windows to the one interface that function actions use to open, play and stop
 * a file. MakeMediaActionPlayer picks the adapter by kind, Open then creates its window and loads
 * the file, and Play and Stop follow on the same object. Sound players live in a child window
 * without size, while a film gets a visible one centred in the view.
 */
#include "media/MediaActionPlayers.h"

#include "foundation/GlobalHelpers.h"
#include "media/AudioPlaybackDlg.h"
#include "media/MidiPlayerWnd.h"
#include "media/VideoElementWnd.h"
#include "media/Wave.h"
#include "store/model/PageHost.h"

namespace {

// Left equals right and top equals bottom, so the sound windows exist and can receive messages but
// cover nothing on the page.
const RECT kHiddenRect = {10, 10, 10, 10};

class CWaveActionPlayer : public CActionPlayer {
public:
    explicit CWaveActionPlayer(const ActionPlayerContext& context) : m_context(context) {}
    BOOL Open(const CString& strPath) override
    {
        m_Wave.m_pStore = m_context.pStore;
        if (!m_context.pParentWnd ||
            !m_Wave.Create("STATIC", "AUDIO", WS_CHILD, kHiddenRect, m_context.pParentWnd, UINT(NextElementControlId())))
            return FALSE;
        m_Wave.ShowWindow(SW_SHOW);
        return m_Wave.Open(strPath) == 0;
    }
    BOOL Play() override { return m_Wave.Play() == 0; }
    void Stop() override { m_Wave.Stop(); }
    BOOL IsDeviceOpen() const override { return CWave::IsDeviceOpen(); }

private:
    ActionPlayerContext m_context;
    CWave m_Wave;
};

class CMidiActionPlayer : public CActionPlayer {
public:
    explicit CMidiActionPlayer(const ActionPlayerContext& context) : m_context(context) {}
    BOOL Open(const CString& strPath) override
    {
        if (!m_context.pParentWnd || !m_Player.Create("STATIC", "AUDIO", WS_CHILD, kHiddenRect, m_context.pParentWnd,
                                                      UINT(NextElementControlId())))
            return FALSE;
        m_Player.ShowWindow(SW_SHOW);
        // Play below starts nothing, so this call has to begin the music. Success is judged by
        // whether the sequencer is open afterwards.
        m_Player.PlayFile(strPath);
        return CMidiPlayerWnd::IsSequencerOpen();
    }
    // Reports the state and does not start the file again. The test is static, so it is about the
    // sequencer and not about m_Player alone.
    BOOL Play() override { return CMidiPlayerWnd::IsSequencerOpen(); }
    void Stop() override { m_Player.CloseSequencer(); }
    BOOL IsDeviceOpen() const override { return CMidiPlayerWnd::IsSequencerOpen(); }

private:
    ActionPlayerContext m_context;
    CMidiPlayerWnd m_Player;
};

class CVideoActionPlayer : public CActionPlayer {
public:
    explicit CVideoActionPlayer(const ActionPlayerContext& context) : m_context(context) {}
    BOOL Open(const CString& strPath) override
    {
        // The film is a child of the view, while pParentWnd becomes its owner and hears of the
        // stop. Without a view window there is nowhere to show it.
        CWnd* pView = m_context.pView ? m_context.pView->GetViewWindow() : nullptr;
        if (!pView || !pView->GetSafeHwnd())
            return FALSE;
        m_Video.m_bPlaybar = 0;
        m_Video.m_nBackgroundPalette = 1;
        // The owner has to be known before the window is created, because CMciWndBase::Create
        // starts its mode timer just when one is set.
        m_Video.m_pOwner = m_context.pParentWnd;
        m_Video.m_pHost = m_context.pView;
        m_Video.m_pStore = m_context.pStore;
        if (!m_Video.Create(WS_CHILD | WS_CLIPSIBLINGS | WS_THICKFRAME, CRect(10, 10, 300, 300), pView))
            return FALSE;
        m_Video.m_strFileName = strPath;
        if (m_Video.Open(strPath, m_context.pStore) != 0)
            return FALSE;
        // The natural size, in the middle of the view.
        const CRect source = m_Video.GetSourceRect();
        CRect view;
        pView->GetClientRect(&view);
        // A film of 320 by 240 in a view of 800 by 600 goes to 240, 180. One larger than the view
        // would get a negative place; the max pins it to 0, so its top left corner stays in sight.
        const int x = std::max(0, (view.Width() - source.Width()) / 2);
        const int y = std::max(0, (view.Height() - source.Height()) / 2);
        m_Video.SetWindowPos(&CWnd::wndTop, x, y, source.Width(), source.Height(), 0);
        // Shown last: the window was created without WS_VISIBLE, so the user does not see it jump
        // from its first rectangle.
        m_Video.ShowWindow(SW_SHOW);
        return TRUE;
    }
    BOOL Play() override { return m_Video.Play() == 0; }
    void Stop() override { m_Video.Stop(); }
    BOOL IsDeviceOpen() const override { return m_Video.GetDevice() != nullptr; }

private:
    ActionPlayerContext m_context;
    CVideoElementWnd m_Video;
};

} // namespace

std::unique_ptr<CActionPlayer> MakeMediaActionPlayer(ActionPlayerKind kind, const ActionPlayerContext& context)
{
    switch (kind) {
    case ActionPlayerKind::Wave:
        return std::make_unique<CWaveActionPlayer>(context);
    case ActionPlayerKind::Midi:
        return std::make_unique<CMidiActionPlayer>(context);
    // Any kind other than Wave and Midi is played as a film.
    default:
        return std::make_unique<CVideoActionPlayer>(context);
    }
}

BOOL PlayAudioWithControls(const CString& strFile, const ActionPlayerContext& context)
{
    CAudioPlaybackDlg dialog(context.pParentWnd, strFile);
    dialog.m_pStore = context.pStore;
    dialog.DoModal();
    return TRUE;
}

BOOL IsMidiSequencerOpen()
{
    return CMidiPlayerWnd::IsSequencerOpen();
}
