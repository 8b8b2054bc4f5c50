// How the page comes onto the screen: its colour, its transition, which
// element realises its palette in the foreground, and the stacking order.
// The drawing itself is the host's (CPageHost) and the elements'.
#include "store/model/Page.h"

#include "store/model/PageHost.h"
#include "store/model/PageTransition.h"

void CPage::EraseBackground()
{
    // Only mode 1 has a plain colour to erase with; in the other modes nothing is filled here.
    if (m_pView && m_nBackgroundMode == 1)
        m_pView->FillClient(m_crBackground);
}

void CPage::OnSize()
{
    if (!m_pView)
        return;
    CRect rc = m_pView->GetClientRect();
    // An image without a window has nothing to resize, so it is passed over.
    if (m_pBackgroundImage && m_pBackgroundImage->HasWindow())
        m_pBackgroundImage->Move(rc, TRUE);
    if (m_pGradient)
        m_pGradient->Move(rc, TRUE);
}

void CPage::ShowElements(int nShowCommand)
{
    // The windows are shown before the transition brings the background in, the same order
    // LoadPage keeps.
    ShowElementWindows(nShowCommand, TRUE);
    RunPageTransition();
}

// LoadPage passes FALSE for bFilms and calls ShowFilmWindows itself, once the other windows have
// reached the screen.
void CPage::ShowElementWindows(int nShowCommand, BOOL bFilms)
{
    for (int i = 0; i < m_nImages; ++i)
        if (m_pImages[i])
            m_pImages[i]->Show(nShowCommand);
    if (bFilms)
        ShowFilmWindows(nShowCommand);
    if (m_pBackgroundImage && m_pBackgroundImage->HasWindow())
        m_pBackgroundImage->Show(nShowCommand);
    if (m_pGradient)
        m_pGradient->Show(nShowCommand);
}

void CPage::ShowFilmWindows(int nShowCommand)
{
    for (int i = 0; i < m_nVideos; ++i)
        if (m_pVideos[i])
            m_pVideos[i]->Show(nShowCommand);
}

int CPage::RunPageTransition()
{
    if (!m_pView)
        return 0;
    // One painter is chosen: the background image, else the gradient, else a plain fill. The image
    // is handed no transition, the gradient gets the page's, and the fill takes the page colour in
    // mode 1 and 0 otherwise.
    if (m_pBackgroundImage)
        m_pBackgroundImage->DrawBackground(*m_pView, nullptr);
    else if (m_pGradient)
        m_pGradient->DrawBackground(*m_pView, m_pTransition.get());
    else
        m_pView->RunTransition(*m_pTransition, m_nBackgroundMode == 1 ? m_crBackground : 0, FALSE);
    return 1;
}

int CPage::WipeViewForLoad()
{
    if (!m_pView)
        return 0;
    // RunTransition lowers the play count and makes a plain copy at 0, so the count has to be set
    // before the call. In mode 1 it stays as it was.
    if (m_nBackgroundMode != 1)
        m_pTransition->SetPlayCount(2);
    // LoadPage calls this before it reads the page's record, so mode and colour are still those
    // held before the load.
    m_pView->RunTransition(*m_pTransition, m_nBackgroundMode == 1 ? m_crBackground : 0, FALSE);
    return 1;
}

void CPage::AssignPaletteRoles()
{
    // The first element present takes the foreground, and those after it are marked as background.
    // Without an image in slot 0, a video in slot 0 gets FALSE and a gradient behind it TRUE.
    BOOL bForegroundGiven = FALSE;
    for (CPageElement* pElement : {m_pImages[0], m_pVideos[0], m_pBackgroundImage, m_pGradient}) {
        if (!pElement)
            continue;
        pElement->SetPaletteBackground(bForegroundGiven);
        bForegroundGiven = TRUE;
    }
}

void CPage::SelectElementPalettes()
{
    // Palettes are selected on the host's DC, so a view without a window ends it here. LoadPage
    // assigns the roles first.
    if (!m_pView || !m_pView->HasWindow())
        return;
    for (int i = 0; i < m_nImages; ++i)
        if (m_pImages[i])
            m_pImages[i]->SelectPalette(*m_pView);
    for (int i = 0; i < m_nVideos; ++i)
        if (m_pVideos[i])
            m_pVideos[i]->SelectPalette(*m_pView);
    if (m_pBackgroundImage)
        m_pBackgroundImage->SelectPalette(*m_pView);
    if (m_pGradient)
        m_pGradient->SelectPalette(*m_pView);
}

void CPage::RealizePalettes()
{
    BOOL bQueried = FALSE;
    // The flag is shared by all the visits below: one element gets QueryNewPalette, the later ones
    // PaletteChanged. With two images and a gradient, the first image gets the query.
    auto visit = [&bQueried](CPageElement* pElement) {
        if (!bQueried) {
            pElement->QueryNewPalette();
            bQueried = TRUE;
        } else {
            pElement->PaletteChanged();
        }
    };
    auto visitTable = [&](CPageElement** pSlots, int nCount) {
        if (!pSlots[0])
            return;
        for (int i = 0; i < nCount; ++i)
            if (pSlots[i])
                visit(pSlots[i]);
    };
    // The order decides who gets the query, and its first four steps match the precedence in
    // AssignPaletteRoles.
    visitTable(m_pImages, m_nImages);
    visitTable(m_pVideos, m_nVideos);
    if (m_pBackgroundImage)
        visit(m_pBackgroundImage);
    if (m_pGradient)
        visit(m_pGradient);
    visitTable(m_pButtons, m_nButtons);
}

void CPage::BroadcastPaletteChanged(void* hWndFrom)
{
    if (m_pView)
        m_pView->BroadcastPaletteChanged(hWndFrom);
}

void CPage::ArrangeZOrder()
{
    // Images are placed first, then buttons, questions and editors, so that a later kind is raised
    // after the earlier ones. The background image and gradient are not touched.
    for (int i = 0; i < m_nImages; ++i)
        if (m_pImages[i])
            m_pImages[i]->SetZOrder(ElementZOrder::NotTopMost);
    for (int i = 0; i < m_nButtons; ++i)
        if (m_pButtons[i])
            m_pButtons[i]->SetZOrder(ElementZOrder::Top);
    for (int i = 0; i < m_nQuestions; ++i)
        if (m_pQuestions[i])
            m_pQuestions[i]->SetZOrder(ElementZOrder::TopMost);
    for (CPageElement* pEditor : m_pEditors)
        if (pEditor)
            pEditor->SetZOrder(ElementZOrder::TopMost);
}

void CPage::InvalidateView()
{
    if (m_pView)
        m_pView->Invalidate(TRUE);
}
