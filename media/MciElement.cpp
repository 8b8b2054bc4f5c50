/*
 * Presents one media window to the page as an element: placement, selection, visibility and file
 * calls are passed on to m_pWnd. The object behind m_pWnd is there from construction on, but its
 * real window exists only if the host had a view to create it in, so geometry is also kept in the
 * object's own members. MakeWindow chooses the sound or the film class, and TakeRecord and
 * TakeMediaFile run it again when the content proves to be of the other kind. Element and window
 * object work on one shared record, m_Record.
 */
#include "media/MciElement.h"

#include "foundation/ui/WindowHelpers.h"
#include "media/AudioElementWnd.h"
#include "media/MciWndBase.h"
#include "media/VideoElementWnd.h"
#include "store/model/PageHost.h"

#include <algorithm>
#include <cstdint>

CMciElement::CMciElement(const PageElementContext& context, BOOL bAudio)
    : CPageElement("VIDEO"), m_bAudio(bAudio), m_pHost(context.pHost), m_pStore(context.pStore),
      m_rcCreate(context.rcCreate)
{
    MakeWindow(bAudio);
}

// The old window object is destroyed before its successor is made, so a reference from GetWindow
// or a pointer from GetElementWindow must not be kept across a change of kind.
void CMciElement::MakeWindow(BOOL bAudio)
{
    m_bAudio = bAudio;
    m_pWnd.reset();
    if (bAudio)
        m_pWnd = std::make_unique<CAudioElementWnd>();
    else
        m_pWnd = std::make_unique<CVideoElementWnd>();
    // A new window object starts on its own record. That content is copied into m_Record,
    // replacing what was there, and only then is the window pointed at the shared record; in the
    // other order the kind's initial name and type would not be copied.
    m_Record = m_pWnd->GetRecord();
    m_pWnd->SetRecord(&m_Record);
    m_pWnd->m_pHost = m_pHost;
    m_pWnd->m_pStore = m_pStore;
    CWnd* pView = m_pHost ? m_pHost->GetViewWindow() : nullptr;
    if (pView && pView->GetSafeHwnd())
        m_pWnd->Create(WS_CLIPSIBLINGS, m_rcCreate, pView);
}

CMciElement::~CMciElement() = default;

void CMciElement::SetSelected(BOOL bSelected)
{
    CPageElement::SetSelected(bSelected);
    // The member holds 0 or 1 while a BOOL may be any nonzero value, so the argument is
    // normalized; comparing a raw 2 with 1 would repaint on each call.
    if (m_pWnd->m_bSelected == (bSelected ? 1 : 0))
        return;
    m_pWnd->m_bSelected = bSelected ? 1 : 0;
    if (HasWindow())
        m_pWnd->Invalidate(FALSE);
}

PageElementKind CMciElement::Kind()
{
    PageElementKind kind;
    kind.strRecordName = "VIDEO";
    kind.table = PageSlotTable::Videos;
    kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
        BOOL bAudio = context.bAudioClip;
        // A stored record decides the kind itself; the page's bAudioClip counts only when there is
        // no record.
        if (context.pRecord) {
            CDataChunk record(*context.pRecord);
            bAudio = CAudioElementWnd::IsAudioRecord(record);
        }
        return std::make_unique<CMciElement>(context, bAudio);
    };
    return kind;
}

BOOL CMciElement::UpdateDataChunk(int nDirection, int)
{
    return m_pWnd->UpdateDataChunk(nDirection);
}

BOOL CMciElement::TakeRecord(const CDataChunk& record)
{
    // Both kinds store "VIDEO" records: the option ids tell a sound clip.
    CDataChunk copy(record);
    const BOOL bAudio = CAudioElementWnd::IsAudioRecord(copy);
    // The kind is settled before the base class takes the record, because MakeWindow assigns
    // m_Record and would overwrite values already stored there.
    if (bAudio != m_bAudio)
        MakeWindow(bAudio);
    CPageElement::TakeRecord(record);
    if (!m_pWnd->m_strFileName.IsEmpty() && HasWindow())
        m_pWnd->OpenMedia();
    return TRUE;
}

BOOL CMciElement::HasWindow() const
{
    return m_pWnd->GetSafeHwnd() != nullptr;
}

void CMciElement::Show(int nShowCommand)
{
    if (HasWindow())
        m_pWnd->ShowWindow(nShowCommand);
}

BOOL CMciElement::IsVisible() const
{
    return HasWindow() && m_pWnd->IsWindowVisible();
}

CRect CMciElement::GetRect() const
{
    return HasWindow() ? WindowRectInParent(*m_pWnd)
                       : CRect(m_pWnd->m_x, m_pWnd->m_y, m_pWnd->m_x + m_pWnd->m_cx, m_pWnd->m_y + m_pWnd->m_cy);
}

void CMciElement::Move(const CRect& rc, BOOL bRepaint)
{
    // The members follow even without a window, as GetRect falls back on them and OpenMedia places
    // the window by them.
    m_pWnd->m_x = rc.left;
    m_pWnd->m_y = rc.top;
    m_pWnd->m_cx = rc.Width();
    m_pWnd->m_cy = rc.Height();
    if (HasWindow())
        m_pWnd->MoveWindow(&rc, bRepaint);
}

void CMciElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (!HasWindow())
        return;
    const CWnd* pAfter = order == ElementZOrder::Bottom ? &CWnd::wndBottom : &CWnd::wndTop;
    // Without pAt, SWP_NOMOVE makes the zero coordinates meaningless, just as SWP_NOSIZE does for
    // the zero size.
    const UINT nFlags = SWP_NOSIZE | SWP_NOACTIVATE | (pAt ? 0 : SWP_NOMOVE);
    m_pWnd->SetWindowPos(pAfter, pAt ? pAt->x : 0, pAt ? pAt->y : 0, 0, 0, nFlags);
}

void CMciElement::Invalidate(BOOL bErase)
{
    if (HasWindow())
        m_pWnd->Invalidate(bErase);
}

void CMciElement::Enable(BOOL bEnable)
{
    if (HasWindow())
        m_pWnd->EnableWindow(bEnable);
}

void CMciElement::FreeMedia()
{
    m_pWnd->CloseMedia();
}

void CMciElement::SetMediaFile(const CString& strPath)
{
    TakeMediaFile(strPath, FALSE);
}

BOOL CMciElement::SetInsertedMediaFile(const CString& strPath)
{
    return TakeMediaFile(strPath, TRUE);
}

BOOL CMciElement::TakeMediaFile(const CString& strPath, BOOL bInserted)
{
    // A sound file chosen for a new film makes the element a sound clip.
    const platform::MediaDevice::Type type = platform::MediaDevice::TypeOfName(strPath);
    const BOOL bAudio = type == platform::MediaDevice::Type::WaveAudio || type == platform::MediaDevice::Type::Sequencer;
    // The kind changes only while no device is open. The rectangle is read before MakeWindow
    // destroys the window, and travels through m_rcCreate so that the new one appears in the same
    // place.
    if (bAudio != m_bAudio && !m_pWnd->GetDevice()) {
        const CRect rc = GetRect();
        m_rcCreate = rc;
        MakeWindow(bAudio);
    }
    m_pWnd->m_strFileName = strPath;
    if (HasWindow()) {
        // OpenMedia moves the window to m_x, m_y, m_cx and m_cy, so these are first refreshed from
        // where the window really is.
        const CRect rc = GetRect();
        m_pWnd->m_x = rc.left;
        m_pWnd->m_y = rc.top;
        m_pWnd->m_cx = rc.Width();
        m_pWnd->m_cy = rc.Height();
        m_pWnd->OpenMedia(bInserted);
    }
    m_Record.SetModified(TRUE);
    // Without a window nothing was tried, which counts as success; otherwise an open device is the
    // test, not the result of OpenMedia.
    return !HasWindow() || m_pWnd->GetDevice() != nullptr;
}

CSize CMciElement::GetNaturalSize() const
{
    if (m_bAudio)
        return CSize(320, MCIWND_PLAYBAR_HEIGHT);
    const CRect source = m_pWnd->GetSourceRect();
    return CSize(source.Width(), source.Height() + (m_pWnd->m_bPlaybar ? MCIWND_PLAYBAR_HEIGHT : 0));
}

CSize CMciElement::GetPlacedSize(CSize page) const
{
    const CSize natural = GetNaturalSize();
    const int nBar = m_bAudio || m_pWnd->m_bPlaybar ? MCIWND_PLAYBAR_HEIGHT : 0;
    // With no separate bar to reserve, or a page too low to hold one, the natural size is fitted
    // as a whole.
    if (page.cx <= 0 || page.cy <= nBar || m_bAudio || nBar == 0)
        return FitWithin(natural, page);
    const CSize room(page.cx, page.cy - nBar);
    CSize picture = FitWithin(CSize(natural.cx, natural.cy - nBar), room);
    const LONG nMinWidth = std::min<LONG>(MCIWND_MIN_PLAYBAR_WIDTH, page.cx);
    // The height grows in proportion, rounded to nearest, with a 64-bit product against overflow.
    // If nMinWidth were 200, a 100 by 75 picture would get (75 * 200 + 50) / 100 = 150 rows.
    if (picture.cx > 0 && picture.cy > 0 && picture.cx < nMinWidth) {
        // Wide enough for its play bar, the picture grown with it as far
        // as the page lets it.
        const CSize grown(nMinWidth, std::max<LONG>(1, static_cast<LONG>((int64_t {picture.cy} * nMinWidth +
                                                                           picture.cx / 2) / picture.cx)));
        // Only the height comes from the second fit; the width stays at nMinWidth so that the bar
        // remains usable when the room limits the height.
        picture = CSize(nMinWidth, FitWithin(grown, room).cy);
    } else if (picture.cx <= 0 || picture.cy <= 0) {
        picture = CSize(std::max<LONG>(picture.cx, nMinWidth), std::max<LONG>(picture.cy, 0));
    }
    return CSize(picture.cx, picture.cy + nBar);
}

CWnd* CMciElement::GetElementWindow() const
{
    return HasWindow() ? m_pWnd.get() : nullptr;
}
