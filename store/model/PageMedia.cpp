// Files dropped on the page, and the page's text services: the words of the
// keyword index, index marks, spell checking and answer selection.
#include "store/model/Page.h"

#include "platform/core/Modal.h"
#include "store/model/PageHost.h"

#include <cstring>

namespace {

enum class DropKind { None, Image, Video, Audio, RichText, PlainText };

DropKind KindOfExtension(const CString& strPath)
{
    int nDot = strPath.ReverseFind('.');
    int nSlash = strPath.ReverseFind('/');
    if (nDot < 0 || nDot < nSlash)
        return DropKind::None;
    CString ext = strPath.Mid(nDot);
    ext.MakeUpper();
    static const struct {
        const char* pszExt;
        DropKind kind;
    } table[] = {
        {".GIF", DropKind::Image}, {".JPG", DropKind::Image},     {".PNG", DropKind::Image},
        {".BMP", DropKind::Image}, {".RLE", DropKind::Image},     {".WMF", DropKind::Image},
        {".EMF", DropKind::Image}, {".PCX", DropKind::Image},     {".TIF", DropKind::Image},
        // Every kind of film the player opens, as the video chooser offers them.
        {".AVI", DropKind::Video}, {".MPG", DropKind::Video},     {".MPEG", DropKind::Video},
        {".MOV", DropKind::Video}, {".QT", DropKind::Video},      {".MP4", DropKind::Video},
        {".M4V", DropKind::Video}, {".MKV", DropKind::Video},     {".WEBM", DropKind::Video},
        {".TS", DropKind::Video},  {".VOB", DropKind::Video},
        {".WAV", DropKind::Audio}, {".MID", DropKind::Audio},
        {".RTF", DropKind::RichText},
        {".TXT", DropKind::PlainText},
    };
    for (const auto& entry : table)
        if (ext == entry.pszExt)
            return entry.kind;
    return DropKind::None;
}

} // namespace

BOOL CPage::PlaceInserted(PageSlotTable table, CPageElement* pElement)
{
    // The author places the element as the Insert menu's elements are
    // placed; a cancelled placement inserts nothing.
    if (Place(pElement))
        return TRUE;
    Withdraw(table, pElement);
    return FALSE;
}

BOOL CPage::TakesMediaFile(const CString& strPath)
{
    return KindOfExtension(strPath) != DropKind::None;
}

int CPage::InsertMediaFile(int x, int y, const CString& strPath, BOOL bPlace)
{
    DropKind kind = KindOfExtension(strPath);
    CPoint at(x, y);
    // A media file becomes the course's own: the element names the copy in
    // the store, never the disk file, so that the course plays wherever it
    // goes and whatever becomes of the author's folders.
    const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
    const CString& strMember = member.strName;
    auto copied = [&]() { return member.bHeld || (m_pView && m_pView->CopyIntoStore(strPath, strMember) == IDOK); };
    // The element takes the medium, or it is withdrawn (told why) and the
    // copy made for it goes again.
    auto shows = [&](PageSlotTable table, CPageElement* pElement) {
        if (pElement->SetInsertedMediaFile(strMember))
            return true;
        Withdraw(table, pElement);
        AssignPaletteRoles();
        if (!member.bHeld)
            ForgetCopiedMedium(strMember);
        return false;
    };
    switch (kind) {
    case DropKind::Image: {
        // A picture too large to show is told before any of it is written
        // into the course.
        if (m_pView && m_pView->RefusePictureTooLarge(strPath, strMember))
            return 0;
        if (!copied())
            return 0;
        CPageElement* pImage = InsertImage(FALSE, strMember, TRUE, MEDIA_CHOOSER_IMAGES);
        if (!pImage)
            return 0;
        // A picture too large to show is told and not put on the page.
        if (!shows(PageSlotTable::Images, pImage))
            return 0;
        pImage->SetZOrder(ElementZOrder::Top, &at);
        pImage->Move(PlacedRect(pImage, at), TRUE);
        if (bPlace && !PlaceInserted(PageSlotTable::Images, pImage))
            return 0;
        pImage->Invalidate(TRUE);
        pImage->Show(ELEMENT_SW_SHOW);
        return 1;
    }
    case DropKind::Video: {
        if (!copied())
            return 0;
        CPageElement* pVideo = InsertVideo(FALSE, strMember, TRUE, MEDIA_CHOOSER_VIDEO);
        if (!pVideo)
            return 0;
        // A film that cannot be shown is told and not put on the page.
        if (!shows(PageSlotTable::Videos, pVideo))
            return 0;
        // The film's size on the page with its play bar, as Insert gives
        // it: its own unless the page is smaller.
        CRect rc = PlacedRect(pVideo, at);
        if (rc.Width() <= 0 || rc.Height() <= 0)
            rc = CRect(at, CSize(320, 250));
        pVideo->Move(rc, FALSE);
        if (bPlace && !PlaceInserted(PageSlotTable::Videos, pVideo))
            return 0;
        pVideo->Invalidate(TRUE);
        // Seen at once, as the page shows it when it comes again.
        pVideo->Show(ELEMENT_SW_SHOW);
        return 1;
    }
    case DropKind::Audio: {
        if (!copied())
            return 0;
        // Shown once it has its place: none stands in a corner meanwhile.
        CPageElement* pButton = InsertFunctionButton(FALSE, 4, FALSE);
        if (!pButton)
            return 0;
        pButton->SetMediaFile(strMember);
        pButton->SetNavigationKeyText();
        CRect rc = pButton->GetRect();
        pButton->Move(CRect(CPoint(x, y), rc.Size()), TRUE);
        if (bPlace && !PlaceInserted(PageSlotTable::Buttons, pButton))
            return 0;
        pButton->Invalidate(TRUE);
        pButton->ShowButton(ELEMENT_SW_SHOW);
        return 1;
    }
    case DropKind::RichText:
    case DropKind::PlainText: {
        CPageElement* pEditor = InsertEditor(TRUE, 100, 100, 320, 240, TRUE);
        if (!pEditor)
            return 0;
        pEditor->ImportFile(strPath, kind == DropKind::RichText);
        pEditor->Move(CRect(x, y, x + 320, y + 240), TRUE);
        pEditor->Invalidate(TRUE);
        return 0;
    }
    default:
        return 0;
    }
}

CString CPage::GetIndexText() const
{
    CString result;
    for (int i = 0; i < m_nEditors; ++i) {
        if (!m_pEditors[i])
            continue;
        // All of an editor's text is the page's ("Welcome! ...", "Q&A").
        // Line ends and tabs part words as blanks do, and each editor's
        // words stay apart from the next one's.
        CString words = m_pEditors[i]->GetText();
        for (const char* pszBreak : {"\r", "\n", "\t"})
            words.Replace(pszBreak, " ");
        if (!result.IsEmpty() && !words.IsEmpty())
            result += " ";
        result += words;
    }
    return result;
}

void CPage::MarkIndexBookmarks(const CString& strWord)
{
    for (int i = 0; i < m_nEditors; ++i)
        if (m_pEditors[i])
            m_pEditors[i]->MarkIndexBookmarks(strWord, 16777215, 128);
}

void CPage::HandInAnswers()
{
    for (int i = 0; i < m_nQuestions; ++i)
        if (m_pQuestions[i])
            m_pQuestions[i]->HandInAnswer();
}

int CPage::SpellCheck()
{
    for (int i = 0; i < m_nEditors; ++i)
        if (m_pEditors[i] && m_pEditors[i]->SpellCheck() == 0)
            return 0;
    return 1;
}

void CPage::SelectAnswer(const CString& strQuestionId, const CString& strAnswer)
{
    for (int i = 0; i < m_nQuestions; ++i) {
        if (!m_pQuestions[i]) {
            ShowStop("Can't find answer to select.");
            return;
        }
        if (m_pQuestions[i]->GetElementId() == strQuestionId)
            m_pQuestions[i]->LinkAnswer(strAnswer);
    }
}
