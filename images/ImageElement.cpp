/*
 * Puts an image on a page by passing the page's calls to one owned CImage, which exists whether or
 * not it has a window. Position and size are therefore kept in the image's fields as well, and
 * calls that need a window test HasWindow first. The element and the image each hold a copy of the
 * record, and UpdateDataChunk brings the two together before saving and after loading. A picture
 * refused for memory is reported here after a load, through the page if there is one and otherwise
 * in a message box.
 */
#include "images/ImageElement.h"

#include "foundation/ui/WindowHelpers.h"
#include "images/HotspotArray.h"
#include "images/HotspotDlg.h"
#include "images/Image.h"
#include "images/MarkerDlg.h"
#include "platform/core/File.h"
#include "platform/core/StringArray.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"
#include "store/PmtStore.h"
#include "store/ui/ElementWindow.h"

CImageElement::CImageElement(const PageElementContext& context)
    : CPageElement("IMAGE"), m_pImage(std::make_unique<CImage>()), m_bBackground(context.bBackground)
{
    m_Record.SetTypeId(IMAGE_RECORD_TYPE_ID);
    CImage& image = *m_pImage;
    m_pPage = context.pPage;
    // A picture of the page that cannot be shown is told with the page's
    // other problems, once, when the page has loaded.
    image.SetProblemTeller([this](const CString& strText) {
        if (m_pPage)
            m_pPage->ReportProblem(strText);
        else
            AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    });
    image.m_pHost = context.pHost;
    image.m_pStore = context.pStore;
    // A picture refused for memory is told by the element (ReportRefusedPicture).
    image.SetHolderTellsRefusal(TRUE);
    // Without options the image keeps the defaults it was constructed with.
    if (context.pOptions) {
        image.m_bMaintainAspect = context.pOptions->bMaintainAspectRatio;
        image.m_bStretchToFit = context.pOptions->bStretchToFit;
        image.m_bAutoDisplay = context.pOptions->bAutoDisplay;
        image.m_bCenter = context.pOptions->bCenter;
        image.m_nStretchMode = context.pOptions->bLineArt ? 1 : 0;
        image.m_bTile = context.pOptions->bTile;
        image.m_bPlayContinuously = context.pOptions->bPlayContinuously;
    }
    if (m_bBackground) {
        image.m_bKeepDeleteImage = TRUE;
        image.m_bPageBackground = TRUE;
    }
    // The rectangle goes into the fields before a window is tried, because GetRect answers from
    // them as long as there is none.
    const CRect& rc = context.rcCreate;
    image.m_nX = rc.left;
    image.m_nY = rc.top;
    image.m_nWidth = rc.Width();
    image.m_nHeight = rc.Height();
    CWnd* pParent = context.pHost ? context.pHost->GetViewWindow() : nullptr;
    // With no host, or a view that has no window yet, the element stays windowless and still holds
    // its record and position. The style leaves out WS_VISIBLE, so creating the window does not
    // ask for it to be shown.
    if (pParent && pParent->GetSafeHwnd())
        image.Create(WS_CHILD | WS_CLIPSIBLINGS, rc, pParent, static_cast<UINT>(context.nChildId));
}

CImageElement::~CImageElement()
{
    // The members are destroyed only after this body, so the problem teller, which captured this,
    // can still reach the page pointer while the picture is released.
    if (m_pImage)
        m_pImage->FreeImage();
}

BOOL CImageElement::UpdateDataChunk(int nDirection, int)
{
    // The record the page holds and the one the window keeps are one: the
    // page may have renamed it ("BKGIMG"), so the name travels too.
    if (nDirection == 1) {
        // Saving is a round trip: the image starts from the element's record with its current
        // name, writes its own state into that copy, and the result comes back as the element's
        // record. Skipping the first copy would bring back an older name.
        m_pImage->m_Record = m_Record;
        m_pImage->UpdateDataChunk(1);
        m_Record = m_pImage->m_Record;
        return TRUE;
    }
    // Any direction other than 1 loads: the image gets the record and reads its fields from it,
    // and nothing is copied back.
    m_pImage->m_Record = m_Record;
    return m_pImage->UpdateDataChunk(0);
}

BOOL CImageElement::TakeRecord(const CDataChunk& record)
{
    // The record is taken before the reload so that the picture is loaded from the new settings.
    // Whether it was refused can be asked only after that.
    CPageElement::TakeRecord(record);
    m_pImage->ReloadImage();
    ReportRefusedPicture();
    if (m_pImage->GetSafeHwnd())
        m_pImage->Invalidate(FALSE);
    return TRUE;
}

void CImageElement::ReportRefusedPicture(BOOL bInserted)
{
    if (!m_pImage->WasRefusedForMemory())
        return;
    // A picture of the course that does not fit is told the first time a
    // page shows it, not at every visit.
    const CString strFile = m_pImage->GetFileName();
    // The file name is part of the key, so two different pictures are each told once. An insertion
    // is tested first and never asks the store, so it does not use up the first telling; without a
    // store the picture is told every time.
    if (!bInserted && m_pImage->m_pStore && !m_pImage->m_pStore->FirstTelling("too large " + strFile))
        return;
    const CString text = bInserted ? CImage::NotPlacedText(strFile, m_pImage->Refusal())
                                    : CImage::TooLargeText(strFile, m_pImage->Refusal());
    if (m_pPage)
        m_pPage->ReportProblem(text);
    else
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

BOOL CImageElement::WriteRecord(CFile& file)
{
    // The image's present state is brought into the record first; otherwise changes made since the
    // last exchange would be missing from the file.
    UpdateDataChunk(1);
    return CPageElement::WriteRecord(file);
}

BOOL CImageElement::HasWindow() const
{
    return m_pImage->GetSafeHwnd() != nullptr;
}

void CImageElement::Show(int nShowCommand)
{
    if (HasWindow())
        m_pImage->ShowImageWindow(nShowCommand);
}

BOOL CImageElement::IsVisible() const
{
    return HasWindow() && m_pImage->IsWindowVisible();
}

CRect CImageElement::GetRect() const
{
    // The fields hold a corner and a size, so the far edges are sums: x 10 and width 100 give a
    // right edge of 110.
    if (!HasWindow())
        return CRect(m_pImage->m_nX, m_pImage->m_nY, m_pImage->m_nX + m_pImage->m_nWidth,
                     m_pImage->m_nY + m_pImage->m_nHeight);
    return WindowRectInParent(*m_pImage);
}

void CImageElement::Move(const CRect& rc, BOOL bRepaint)
{
    // Kept even without a window, so that GetRect returns the new place. A rectangle from 10,20 to
    // 110,70 is stored as x 10, y 20, width 100, height 50.
    m_pImage->m_nX = rc.left;
    m_pImage->m_nY = rc.top;
    m_pImage->m_nWidth = rc.Width();
    m_pImage->m_nHeight = rc.Height();
    if (HasWindow()) {
        m_pImage->MoveImageWindow(rc.left, rc.top, rc.Width(), rc.Height(), bRepaint);
        // The markers have windows of their own, which are placed again once the image has its new
        // size.
        m_pImage->PositionMarkerWindows();
    }
}

void CImageElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (!HasWindow())
        return;
    RestackElementWindow(*m_pImage, order, pAt);
}

void CImageElement::Invalidate(BOOL bErase)
{
    if (HasWindow())
        m_pImage->Invalidate(bErase);
}

void CImageElement::Enable(BOOL bEnable)
{
    if (HasWindow())
        m_pImage->EnableWindow(bEnable);
}

void CImageElement::SetFocus()
{
    if (HasWindow())
        m_pImage->SetFocus();
}

void CImageElement::SetPaletteBackground(BOOL bBackground)
{
    CPageElement::SetPaletteBackground(bBackground);
    m_pImage->m_nPaletteMode = bBackground ? 1 : 0;
}

void CImageElement::SelectPalette(CPageHost&)
{
    if (!HasWindow())
        return;
    // The order matters: the palette is selected, realized and put back before the device context
    // is released. If no context can be had, nothing is done.
    if (CDC* pDC = m_pImage->GetDC()) {
        m_pImage->GetImagePalette(pDC, TRUE);
        m_pImage->RealizeImagePalette(pDC, 2, 0);
        m_pImage->RestorePalette(pDC, 0);
        m_pImage->ReleaseDC(pDC);
    }
}

void CImageElement::QueryNewPalette()
{
    if (HasWindow())
        m_pImage->SendMessage(WM_QUERYNEWPALETTE);
}

void CImageElement::PaletteChanged()
{
    if (HasWindow())
        m_pImage->SendMessage(WM_PALETTECHANGED);
}

BOOL CImageElement::IsSelected() const
{
    // The author selects a picture by pressing on it; one whose deletion was
    // confirmed (the page's background picture, which is never selected,
    // included) goes with the selected ones.
    return m_pImage->m_bSelected || m_pImage->m_bDeleted;
}

void CImageElement::SetSelected(BOOL bSelected)
{
    CPageElement::SetSelected(bSelected);
    // The flag is set before the film display is placed and the repaint requested, so that both
    // work with the new state.
    m_pImage->m_bSelected = bSelected;
    m_pImage->PlaceFilmDisplay();
    Invalidate(FALSE);
}

void CImageElement::FreeMedia()
{
    m_pImage->FreeImage();
}

void CImageElement::SetMediaFile(const CString& strPath)
{
    // Unlike SetInsertedMediaFile, this reports a refused picture without freeing it, and the
    // caller gets no result.
    m_pImage->SetImageFile(strPath.GetString());
    ReportRefusedPicture();
    Invalidate(FALSE);
}

BOOL CImageElement::SetInsertedMediaFile(const CString& strPath)
{
    m_pImage->SetImageFile(strPath.GetString());
    if (m_pImage->WasRefusedForMemory()) {
        // Told before FreeImage, because the text is built from the file name and the refusal held
        // by the image.
        ReportRefusedPicture(TRUE);
        m_pImage->FreeImage();
        return FALSE;
    }
    // One that cannot be shown (told as it was loaded) is not put on the
    // page either.
    if (m_pImage->WasUnshown()) {
        m_pImage->FreeImage();
        return FALSE;
    }
    Invalidate(FALSE);
    return TRUE;
}

CString CImageElement::GetMediaFileName() const
{
    return m_pImage->GetFileName();
}

CSize CImageElement::GetNaturalSize() const
{
    CRect rc;
    m_pImage->GetImageRect(&rc);
    return rc.Size();
}

int CImageElement::Edit()
{
    m_pImage->OnImageSelect();
    return IDOK;
}

BOOL CImageElement::IsDeleteRequested() const
{
    return m_pImage->m_bDeleted;
}

void CImageElement::DrawBackground(CPageHost&, CPageTransition*)
{
    // A hidden picture comes in when it is shown (its first paint).
    if (IsVisible())
        m_pImage->BringIn();
}

std::unique_ptr<CElementKindRegistration> CImageElement::RegisterKind()
{
    // The editors and the name reader are static hooks, set once here for all images rather than
    // for each element.
    CImage::SetHotspotEditor(&CHotspotDlg::EditImage);
    CImage::SetMarkerEditor(&CMarkerDlg::EditImage);
    // The page lists the files its regions' actions name without making
    // the element.
    CElementFactory::SetHotspotNameReader([](const BYTE* pBlock, int nLength, CStringArray& names) {
        CHotspotArray regions;
        // A block that cannot be unpacked adds no names.
        if (!regions.Unpack(pBlock, nLength))
            return;
        // The returned array is owned here and freed on leaving; a null result adds nothing.
        std::unique_ptr<CStringArray> pNames(regions.GetActionFileNames());
        if (pNames)
            for (int i = 0; i < pNames->GetSize(); ++i)
                names.Add(pNames->GetAt(i));
    });
    return std::make_unique<CElementKindRegistration>(PageElementKind{
        "IMAGE", PageSlotTable::Images,
        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
            return std::make_unique<CImageElement>(context);
        },
        nullptr});
}

CWnd* CImageElement::GetElementWindow() const
{
    // Null rather than a CWnd without a handle, so the caller can test the pointer alone.
    return HasWindow() ? m_pImage.get() : nullptr;
}
