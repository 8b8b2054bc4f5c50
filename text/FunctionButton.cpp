/*
 * Keeps a page button's window, its action and its stored record in step, and writes the button
 * out as HTML. Settings live in member fields; UpdateDataChunk copies them to or from the record
 * m_pRecord points to, which an owner may replace. When a window exists, saving first reads its
 * rectangle back, so a new size must reach the window before a save. In Reader mode clicks and
 * one-second ticks are passed to m_Action, while in Writer mode a double click opens the property
 * sheet. WriteImagePreload and WriteHtml must get the same name, since the markup refers to the
 * script variables by it.
 */
#include "text/FunctionButton.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/HtmlHelpers.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "store/model/PageHost.h"
#include "text/ActionServices.h"

#include <algorithm>

namespace {

// A file name without folder for the HTML form: blanks and '-' become '_',
// in capitals.
CString HtmlFileName(const CString& strPath)
{
    CString name = strPath;
    // ReverseFind gives -1 when nothing is found, so the larger value is the last separator of
    // either kind. "C:\Media\my-pic one.bmp" becomes "MY_PIC_ONE.BMP".
    const int n = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (n >= 0)
        name = name.Mid(n + 1);
    name.Replace(' ', '_');
    name.Replace('-', '_');
    name.MakeUpper();
    return name;
}

void WriteText(CFile& out, const CString& text)
{
    out.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

} // namespace

CFunctionButton::CFunctionButton(CPageHost* pView, int nFunctionCode, const CString& strMediaFile, CPmtStore* pStore)
    : CTrackingButton(FALSE, 0x49)
{
    SetTrackingMode(TRUE);
    SetOwnerView(pView);
    // A store passed in wins over the view's document store; with neither, the pointer stays null.
    m_pPageStore = pStore ? pStore : (pView ? pView->GetDocumentStore() : nullptr);
    m_Action.m_nFunction = nFunctionCode;
    m_Action.m_strMediaFile = strMediaFile;
    m_Action.m_pView = pView;
    // The button is the action's parent window, and its WindowProc hands the player's stop message
    // back to the action.
    m_Action.m_pParentWnd = this;
    m_Action.m_pPageStore = m_pPageStore;
    m_strFaceText = DefaultFaceText(nFunctionCode);
    m_Record.SetTypeId(100);
    m_Record.SetName("FCNBT");
    // Fills the button's own record with the defaults. UseRecord only switches the pointer and
    // copies nothing, so an owner that lends a record must save again, as CFunctionButtonElement's
    // constructor does.
    UpdateDataChunk(TRUE);
}

CFunctionButton::~CFunctionButton()
{
    if (GetSafeHwnd() && m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
}

CString CFunctionButton::DefaultFaceText(int nFunctionCode)
{
    // The "&" marks the accelerator letter. A code not listed here gets an empty face text.
    switch (nFunctionCode) {
    case FA_JUMP:
    case FA_JUMP_RETURN:
        return "&Jump";
    case FA_POPUP_TEXT:
    case FA_EXTENDED_TEXT:
        return "&Text";
    case FA_AUDIO_CONTROLS:
    case FA_AUDIO:
        return "&Audio";
    case FA_VIDEO:
    case FA_SYSTEM_VIDEO:
        return "&Video";
    case FA_RUN:
        return "&App";
    case FA_IMAGE:
        return "&Image";
    case FA_OPEN_DOCUMENT:
        return "&DOC";
    case FA_FIRST_PAGE:
        return "&First";
    case FA_PREV_PAGE:
        return "&Prev";
    case FA_NEXT_PAGE:
        return "&Next";
    case FA_LAST_PAGE:
        return "&Last";
    case FA_EXIT:
        return "&Exit";
    case FA_TOC:
        return "&TOC";
    case FA_DIALOG:
        return "&Dialog";
    case FA_CLOSE_BOOK:
        return "&Close";
    default:
        return CString();
    }
}

BOOL CFunctionButton::IsReaderMode() const
{
    // A button without an owner view counts as being in Writer mode: clicks run nothing and no
    // timer starts.
    const CPageHost* pView = GetOwnerView();
    return pView ? pView->IsReaderMode() : FALSE;
}

void CFunctionButton::TakeWindowRect(BOOL bParentCoordinates)
{
    CRect rc;
    GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, while the record holds a place on the page. Without
    // a parent window the screen values are kept.
    if (bParentCoordinates) {
        if (CWnd* pParent = GetParent())
            pParent->ScreenToClient(&rc);
    }
    m_x = rc.left;
    m_y = rc.top;
    m_cx = rc.Width();
    m_cy = rc.Height();
}

void CFunctionButton::UpdateDataChunk(BOOL bSave)
{
    CDataChunk& record = *m_pRecord;
    if (bSave) {
        // The live window wins over the fields: a value put into m_cx alone is overwritten here.
        // Without a window the fields are saved as they stand.
        if (GetSafeHwnd())
            TakeWindowRect(TRUE);
        // The action stores its own variables in the same record, so the button's variable numbers
        // must not collide with them.
        m_Action.UpdateDataChunk(TRUE, &record);
        record.SetName("FCNBT");
        record.SetInt(FB_VAR_X, m_x);
        record.SetInt(FB_VAR_Y, m_y);
        record.SetInt(FB_VAR_WIDTH, m_cx);
        record.SetInt(FB_VAR_HEIGHT, m_cy);
        record.SetInt(FB_VAR_SHOW_IN_READER, m_bShowInReader);
        record.SetString(FB_VAR_FACE_IMAGE, m_strFaceImage);
        record.SetString(FB_VAR_ROLLOVER, m_strRolloverImage);
        record.SetString(FB_VAR_FACE_TEXT, m_strFaceText);
        record.SetInt(FB_VAR_BORDER, m_nBorderStyle);
        return;
    }
    m_Action.UpdateDataChunk(FALSE, &record);
    record.GetInt(FB_VAR_X, m_x);
    record.GetInt(FB_VAR_Y, m_y);
    record.GetInt(FB_VAR_WIDTH, m_cx);
    record.GetInt(FB_VAR_HEIGHT, m_cy);
    record.GetInt(FB_VAR_SHOW_IN_READER, m_bShowInReader);
    m_strFaceImage = record.GetString(FB_VAR_FACE_IMAGE);
    m_strRolloverImage = record.GetString(FB_VAR_ROLLOVER);
    m_strFaceText = record.GetString(FB_VAR_FACE_TEXT);
    record.GetInt(FB_VAR_BORDER, m_nBorderStyle);
    // A stored size of 0 would leave nothing to see or click; a record with width 0 and height 40
    // gives a button of 100 by 40.
    if (m_cx == 0)
        m_cx = 100;
    if (m_cy == 0)
        m_cy = 100;
    // Comes after the size has been settled, because the face is loaded for m_cx by m_cy.
    ApplyFaceStyle();
    if (GetSafeHwnd()) {
        // No flags are given, so this moves, sizes and also raises the button above its sibling
        // windows.
        SetWindowPos(&CWnd::wndTop, m_x, m_y, m_cx, m_cy, 0);
        // m_bShowInReader counts in Reader mode only; an author still sees a button that is hidden
        // from readers.
        const BOOL bShow = IsReaderMode() ? m_bShowInReader : TRUE;
        ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        SetWindowText(m_strFaceText);
    }
}

void CFunctionButton::ApplyFaceStyle()
{
    DWORD dwBorder = TBF_BORDER_NORMAL;
    switch (m_nBorderStyle) {
    case 1:
        dwBorder = TBF_BORDER_FLAT;
        break;
    case 2:
        dwBorder = TBF_BORDER_SUNKEN;
        break;
    case 3:
        dwBorder = TBF_BORDER_OUTLINE;
        break;
    case 4:
        dwBorder = TBF_BORDER_NONE;
        break;
    default:
        break;
    }
    // All border bits go first, since the calls below only add the chosen one and an earlier
    // border would otherwise remain.
    ModifyFaceStyle(TBF_BORDERS, 0);
    if (!m_strFaceImage.IsEmpty()) {
        const DWORD dwVideo = IsVideoFileName(m_strFaceImage) ? TBF_VIDEO : 0;
        // The video bit is removed when the new face is a still picture, so replacing a video face
        // does not leave it set.
        ModifyFaceStyle(dwVideo ? 0 : TBF_VIDEO, TBF_PICTURE | TBF_FIXED_LAYOUT | TBF_BITMAP | dwBorder | dwVideo);
        LoadFace(m_strFaceImage, m_cx, m_cy);
    } else {
        ModifyFaceStyle(TBF_PICTURE | TBF_FIXED_LAYOUT | TBF_BITMAP, dwBorder);
    }
}

int CFunctionButton::ShowButton(int nShowCommand)
{
    // A repeated command skips the window call and returns what ShowWindow would for an unchanged
    // window: 0 if it was hidden, 1 if it was visible.
    if (nShowCommand == m_nLastShow) {
        if (nShowCommand == SW_HIDE)
            return 0;
        if (nShowCommand == SW_SHOWNORMAL || nShowCommand == SW_SHOW)
            return 1;
    }
    m_nLastShow = nShowCommand;
    return GetSafeHwnd() ? ShowWindow(nShowCommand) : 0;
}

void CFunctionButton::SetNavigationKeyText()
{
    switch (m_Action.m_nFunction) {
    case FA_FIRST_PAGE:
        SetKeyText("&First");
        break;
    case FA_PREV_PAGE:
        SetKeyText("&PREV");
        break;
    case FA_NEXT_PAGE:
        SetKeyText("&NEXT");
        break;
    case FA_LAST_PAGE:
        SetKeyText("&LAST");
        break;
    default:
        SetKeyText("O&K");
        break;
    }
}

int CFunctionButton::EditProperties(BOOL bInsert)
{
    // The property sheet works on the action's copies of these settings. They are copied back only
    // after IDOK, so a cancelled sheet leaves the button's own fields as they were.
    m_Action.m_nFaceWidth = m_cx;
    m_Action.m_nFaceHeight = m_cy;
    m_Action.m_nBorderStyle = m_nBorderStyle;
    m_Action.m_bShowInReader = m_bShowInReader;
    m_Action.m_strFaceImage = m_strFaceImage;
    m_Action.m_strRolloverImage = m_strRolloverImage;
    m_Action.m_strFaceText = m_strFaceText;
    // Cleared before each run, so that a size change from an earlier edit does not move the window
    // again.
    m_Action.m_bSizeChanged = 0;
    m_Action.m_pPageStore = m_pPageStore;
    const int nResult = m_Action.EditProperties(FA_LIST_ALL, bInsert, 1, 1, 1, 1, 1, 1, 1, 1);
    if (nResult != IDOK)
        return nResult;
    m_cx = m_Action.m_nFaceWidth;
    m_cy = m_Action.m_nFaceHeight;
    m_nBorderStyle = m_Action.m_nBorderStyle;
    m_bShowInReader = m_Action.m_bShowInReader;
    m_strFaceImage = m_Action.m_strFaceImage;
    m_strRolloverImage = m_Action.m_strRolloverImage;
    m_strFaceText = m_Action.m_strFaceText;
    if (GetSafeHwnd()) {
        SetWindowText(m_strFaceText);
        if (m_Action.m_bSizeChanged) {
            // The button stays on the page: one that the new size takes past
            // an edge moves back inside.
            CRect rc;
            GetWindowRect(&rc);
            CRect rcPage;
            if (CWnd* pParent = GetParent()) {
                pParent->ScreenToClient(&rc);
                pParent->GetClientRect(&rcPage);
            }
            int x = rc.left, y = rc.top;
            // On a page 640 wide, a button 100 wide at x 600 moves to 540. If the button is wider
            // than the page, the limit is negative and the outer max puts it at 0. Without a
            // parent the rectangle is empty and the place is kept.
            if (!rcPage.IsRectEmpty()) {
                x = std::max<int>(0, std::min<int>(x, rcPage.right - m_cx));
                y = std::max<int>(0, std::min<int>(y, rcPage.bottom - m_cy));
            }
            // Must come before UpdateDataChunk(TRUE) below, which reads the size back from the
            // window and would otherwise store the old one.
            SetWindowPos(nullptr, x, y, m_cx, m_cy, SWP_NOZORDER);
        }
    }
    UpdateDataChunk(TRUE);
    if (GetSafeHwnd())
        ApplyFaceStyle();
    return IDOK;
}

int CFunctionButton::SelectMedia()
{
    int nChooser = 0;
    switch (m_Action.GetMediaKind()) {
    case FA_MEDIA_IMAGE:
        nChooser = MEDIA_CHOOSER_IMAGES;
        break;
    case FA_MEDIA_AUDIO:
        nChooser = 1;
        break;
    case FA_MEDIA_VIDEO:
        nChooser = MEDIA_CHOOSER_VIDEO;
        break;
    case FA_MEDIA_DOCUMENT:
        AfxMessageBox("CFunctionButton::SelectMedia - Document - Not Supported.", MB_OK | MB_ICONSTOP);
        return IDCANCEL;
    default:
        return IDCANCEL;
    }
    CPageHost* pView = GetOwnerView();
    if (!pView)
        return IDCANCEL;
    MediaChooserOptions options;
    // The chooser starts from the current file and works on a copy, so a cancelled choice changes
    // nothing. The new path goes into the action only; the record gets it with the next
    // UpdateDataChunk(TRUE).
    CString path = m_Action.m_strMediaFile;
    if (!pView->ChooseMediaFile(nChooser, options, path))
        return IDCANCEL;
    m_Action.m_strMediaFile = path;
    return IDOK;
}

void CFunctionButton::StartTimer()
{
    // Several places call this, so it does nothing when a timer already runs. It also needs Reader
    // mode and a window, and a call made too early has to be repeated later.
    if (!IsReaderMode() || m_nTimerId || !GetSafeHwnd())
        return;
    m_nTimerId = SetTimer(FUNCTION_BUTTON_TIMER, 1000, nullptr);
}

void CFunctionButton::WriteImagePreload(CFile& out, const CString& strName) const
{
    // The swap needs both pictures. WriteHtml writes its mouse handlers only under the same
    // condition, so they do not refer to variables that were not created here.
    if (m_strFaceImage.IsEmpty() || m_strRolloverImage.IsEmpty())
        return;
    // The names come from the course: escaped for the script's strings.
    const CString name = foundation::HtmlSafeName(strName.GetString());
    CString line;
    // For the name "B1" and the rollover file "my pic.bmp" this writes B1F with the source
    // 'MY_PIC.BMP'. The next block does the same for B1U and the normal face.
    line.Format("  %sF=new Image(); %sF.src='%s';\r\n", name.GetString(), name.GetString(),
                foundation::JsStringEscape(HtmlFileName(m_strRolloverImage).GetString()).GetString());
    WriteText(out, line);
    line.Format("  %sU=new Image(); %sU.src='%s';\r\n", name.GetString(), name.GetString(),
                foundation::JsStringEscape(HtmlFileName(m_strFaceImage).GetString()).GetString());
    WriteText(out, line);
    WriteText(out, "\r\n");
}

void CFunctionButton::WriteHtml(CFile& out, const CString& strName, const CRect& rc) const
{
    const CString strSafe = foundation::HtmlSafeName(strName.GetString());
    // Points into strSafe, which therefore has to stay alive and unchanged until the method ends.
    const char* name = strSafe.GetString();
    if (m_strFaceImage.IsEmpty()) {
        // The form button adds the call's parentheses itself.
        WriteHtmlFormButton(&out, m_strFaceText.GetString(), static_cast<UINT>(rc.Width()),
                            static_cast<UINT>(rc.Height()), name);
        return;
    }
    CString swap;
    // The handlers find the picture by the name given to the image below: for "B1",
    // document.images.B1I takes its source from B1F on entry and from B1U on leaving.
    if (!m_strRolloverImage.IsEmpty())
        swap.Format(" onMouseOver='document.images.%sI.src=%sF.src' onMouseOut='document.images.%sI.src=%sU.src'",
                    name, name, name, name);
    CString line;
    // Calls the script function that HtmlScriptFunction writes under the same safe name.
    line.Format("   <a href='JavaScript:%s();'%s>\r\n", name, swap.GetString());
    WriteText(out, line);
    CString image;
    image.Format("%sI", name);
    WriteText(out, FormatHtmlImage(4, m_strFaceImage.GetString(), static_cast<UINT>(rc.Width()),
                                   static_cast<UINT>(rc.Height()), "", image.GetString()));
    WriteText(out, "   </a>\r\n");
}

BOOL CFunctionButton::OnReflectedCommand(UINT nCode)
{
    if (nCode == BN_CLICKED) {
        if (IsReaderMode())
            m_Action.Execute();
        // The click counts as handled in Writer mode too, where it runs nothing, so the base class
        // does not see it.
        return TRUE;
    }
    return CTrackingButton::OnReflectedCommand(nCode);
}

BOOL CFunctionButton::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    StartTimer();
    // A message with dwData 0 puts the button back to its starting state: timing reset, playback
    // stopped and visibility set again by mode. Other values only make sure the timer runs, then
    // go on to the base class.
    if (pCopyDataStruct && pCopyDataStruct->dwData == 0) {
        m_Action.ResetTiming();
        m_Action.Stop();
        if (GetSafeHwnd()) {
            if (IsReaderMode())
                ShowWindow(m_bShowInReader ? SW_SHOW : SW_HIDE);
            else
                ShowWindow(SW_SHOW);
        }
    }
    return CTrackingButton::OnCopyData(pWnd, pCopyDataStruct);
}

void CFunctionButton::OnTimer(UINT_PTR nIDEvent)
{
    ++m_nTickDepth;
    // If the action runs a message loop of its own, such as a modal box, further ticks can arrive
    // before the first has returned. The depth is then 2 and they are skipped, so OnTimerTick is
    // not entered twice.
    if (m_nTickDepth == 1 && IsReaderMode() && nIDEvent == m_nTimerId)
        m_Action.OnTimerTick();
    --m_nTickDepth;
    CTrackingButton::OnTimer(nIDEvent);
}

void CFunctionButton::OnClose()
{
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    // With the id at 0 the destructor does not kill the timer again, and StartTimer may set a new
    // one.
    m_nTimerId = 0;
    CTrackingButton::OnClose();
}

void CFunctionButton::PreSubclassWindow()
{
    StartTimer();
    // Handed over again because m_pPageStore is a public field and may have changed since the
    // constructor copied it to the action.
    m_Action.m_pPageStore = m_pPageStore;
    CTrackingButton::PreSubclassWindow();
}

LRESULT CFunctionButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The player's message ends here and does not reach the base class.
    if (message == MM_MCINOTIFY_MSG) {
        m_Action.OnMciNotify();
        return 0;
    }
    return CTrackingButton::WindowProc(message, wParam, lParam);
}

void CFunctionButton::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The base class handles the press first; the fields then take the rectangle as it stands
    // afterwards.
    CTrackingButton::OnLButtonDown(nFlags, point);
    if (GetSafeHwnd())
        TakeWindowRect(TRUE);
}

void CFunctionButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Editing by double click needs Writer mode, a window and tracking switched on; otherwise the
    // double click is dropped without reaching the base class.
    if (IsReaderMode() || !GetSafeHwnd() || !m_bTrackingMode)
        return;
    if (EditProperties(FALSE) != IDOK)
        return;
    // The course changed with the button's settings.
    const ActionServices& services = GetActionServices();
    // The callback is optional and is reached only after IDOK, so a cancelled sheet does not mark
    // the course as changed.
    if (m_pOwnerView && services.markModified)
        services.markModified(m_pOwnerView);
    Invalidate(FALSE);
}

void CFunctionButton::OnTracked()
{
    // Brings the fields and the record up to the rectangle the tracking left, so a later load does
    // not put the button back in its old place.
    TakeWindowRect(TRUE);
    UpdateDataChunk(TRUE);
}
