/*
 * Builds windows from dialog templates and runs them with or without a modal loop. DoModal and the
 * Create overloads look a template up and hand it to CreateIndirect, which makes the window, its
 * font and its controls and then sends WM_INITDIALOG. PreTranslateMessage turns keys into focus
 * moves or WM_COMMAND messages, which come back through OnCommand to OnOK and OnCancel and end in
 * EndDialog. The two template helpers in namespace platform work on any parent window, and
 * CDialogBar uses them as well.
 */
#include "platform/ui/Dialog.h"

#include "platform/core/Modal.h"
#include "platform/core/UserException.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StandardControls.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/ModalOwner.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/WinApp.h"

#include <cstdio>

namespace {

// The window object of a template's control, as its class registered it.
CWnd* NewControlObject(const CString& className)
{
    const platform::WindowClassInfo* info = platform::FindWindowClass(className);
    if (info && info->newObject)
        return info->newObject();
    // Any other class: a plain window of that class name keeps the
    // template's place and id.
    return new CWnd;
}

bool IsDefPushButton(CWnd* w)
{
    // Button kinds are numbers, not separate bits: BS_DEFPUSHBUTTON is 1 and BS_AUTORADIOBUTTON is
    // 9, so the whole type field is compared, not one bit.
    return w && w->GetClassName().CompareNoCase("BUTTON") == 0 && (w->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

} // namespace

namespace platform {

void CreateTemplateFont(CFont& font, const DialogTemplate& t)
{
    // A dialog can be created more than once with the same CFont, so the previous font goes first.
    font.DeleteObject();
    int points = t.pointSize > 0 ? t.pointSize : 8;
    // A negative height asks for character height rather than cell height. 8 points give MulDiv(8,
    // 96, 72) = 11, rounded from 10.67, and so a height of -11.
    font.CreateFont(-MulDiv(points, 96, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic ? 1 : 0, 0, 0,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                    t.fontName.IsEmpty() ? "MS Sans Serif" : t.fontName.GetString());
}

UINT CreateTemplateControls(CWnd* parent, const DialogTemplate& t, CFont* font)
{
    UINT defId = 0;
    for (const DialogItemTemplate& item : t.items) {
        CWnd* control = NewControlObject(item.className);
        // Template items hold a corner and a size, RECT two corners. With 6 pixels for 4 units
        // across, x 8 and cx 40 become left 12 and right 72.
        RECT rc{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(rc);
        CString text = item.text;
        // An id in place of a text is passed on in the Win32 notation for resource ids, so 101
        // becomes "#101".
        if (item.textIsId)
            text.Format("#%u", item.textId);
        // Going through WORD turns an id of -1 into 65535 instead of a sign-extended 0xFFFFFFFF.
        if (!control->CreateEx(item.exStyle, item.className, text, item.style | WS_CHILD, rc, parent,
                               static_cast<UINT>(static_cast<WORD>(item.id)))) {
            std::fprintf(stderr, "template %s: control %d of class %s could not be made\n", t.caption.GetString(),
                         item.id, item.className.GetString());
            // Auto-delete is switched on only after a successful creation, so the object is still
            // owned here. The rest of the template is built all the same.
            delete control;
            continue;
        }
        // Objects made here belong to their windows until the program
        // attaches its own class to the control.
        control->SetAutoDelete(true);
        control->SetFont(font, FALSE);
        if (defId == 0 && IsDefPushButton(control))
            defId = static_cast<UINT>(control->GetDlgCtrlID());
    }
    return defId;
}

} // namespace platform

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    // A template name may be a number made with MAKEINTRESOURCE, which must not be read as a
    // string.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName)) {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
        m_nIDHelp = m_nIDTemplate;
    } else if (lpszTemplateName) {
        // Only a real name is copied, and the pointer then refers to the copy, so the caller's
        // buffer need not outlive the constructor.
        m_strTemplateName = lpszTemplateName;
        m_lpszTemplateName = m_strTemplateName.GetString();
    }
}

CDialog::~CDialog()
{
    // Done here, while the object is still a CDialog and m_font exists; in the base destructor the
    // messages of the destruction would no longer reach the CDialog overrides.
    if (GetSafeHwnd())
        DestroyWindow();
}

const platform::DialogTemplate* CDialog::FindTemplate() const
{
    if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
        return platform::FindDialogTemplate(platform::ResourceId::FromPointer(m_lpszTemplateName));
    return platform::FindDialogTemplate(platform::ResourceId(m_nIDTemplate));
}

BOOL CDialog::CreateIndirect(const platform::DialogTemplate& t, CWnd* pParentWnd)
{
    platform::RegisterCommonControls();
    // The object may have been opened before. The old result is cleared ahead of WM_INITDIALOG,
    // whose handler may already call EndDialog.
    m_bEnded = false;
    m_nEndCode = 0;

    platform::CreateTemplateFont(m_font, t);

    int width = platform::DialogUnitsToPixelsX(t.cx);
    int height = platform::DialogUnitsToPixelsY(t.cy);
    int x = platform::DialogUnitsToPixelsX(t.x);
    int y = platform::DialogUnitsToPixelsY(t.y);
    // The window stays hidden until its controls exist and WM_INITDIALOG has been handled, so that
    // it does not appear half built.
    DWORD style = t.style & ~WS_VISIBLE;
    // A child's position is already relative to its parent, so only the others are shifted to
    // screen coordinates or centred.
    bool child = (style & WS_CHILD) != 0;
    if (!child && pParentWnd && pParentWnd->GetSafeHwnd()) {
        // A pop-up dialog's position is relative to its owner's client area.
        POINT origin{0, 0};
        pParentWnd->ClientToScreen(&origin);
        x += origin.x;
        y += origin.y;
    }
    LPCTSTR className = t.className.IsEmpty() ? nullptr : t.className.GetString();
    if (!CreateEx(t.exStyle, className, t.caption, style, x, y, width, height,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    SetFont(&m_font, FALSE);

    // Needs the window and m_font. Without a default button m_nDefID becomes 0, and GetDefID falls
    // back on IDOK.
    m_nDefID = platform::CreateTemplateControls(this, t, &m_font);
    // A template placed at 0, 0 opens centred over its owner.
    if (!child && ((t.x == 0 && t.y == 0) || (t.style & DS_CENTER)))
        CenterWindow(pParentWnd);

    // The WM_INITDIALOG handler may destroy the window or delete this very object. The token is
    // held in a local, so it is read first and members are touched only if it still says alive.
    auto alive = GetAliveToken();
    BOOL focusDefault = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
    if (!*alive || !GetSafeHwnd())
        return FALSE;
    // A handler that returns FALSE has placed the focus itself, so it is left alone.
    if (focusDefault) {
        CWnd* first = GetNextDlgTabItem(nullptr);
        if (first)
            GotoDlgCtrl(first);
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    const platform::DialogTemplate* t = FindTemplate();
    if (!t) {
        std::fprintf(stderr, "dialog template %u not found\n", m_nIDTemplate);
        return -1;
    }
    platform::ModalOwner owner(m_pParentWnd);
    // Set before the window is made, so that an EndDialog called from OnInitDialog takes the modal
    // branch.
    m_bModal = true;
    auto alive = GetAliveToken();
    // A failure can also mean that the object was deleted during WM_INITDIALOG, so m_bModal is
    // reset only if the token allows it. The owner is a local and is released either way.
    if (!CreateIndirect(*t, owner.Parent())) {
        if (*alive)
            m_bModal = false;
        owner.Release();
        return -1;
    }
    // The callback lets the runner end the dialog by the same EndDialog that the buttons use.
    return owner.Run(*this, m_nIDTemplate, m_bModal, m_bEnded, m_nEndCode,
                     [this](int nResult) { EndDialog(nResult); });
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    // FindTemplate prefers a name to a number, so a name left from the constructor would win over
    // nIDTemplate.
    m_lpszTemplateName = nullptr;
    // A help id already given by the constructor or SetHelpID is kept; only 0 is replaced.
    if (!m_nIDHelp)
        m_nIDHelp = nIDTemplate;
    return CreateModeless(pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName)), pParentWnd);
    m_strTemplateName = lpszTemplateName ? lpszTemplateName : "";
    // This points into m_strTemplateName, so it has to be taken again after each assignment to
    // that string.
    m_lpszTemplateName = m_strTemplateName.GetString();
    return CreateModeless(pParentWnd);
}

BOOL CDialog::CreateModeless(CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    const platform::DialogTemplate* t = FindTemplate();
    if (!t)
        return FALSE;
    // Set before creation, so that EndDialog hides the window instead of ending a loop that does
    // not run.
    m_bModal = false;
    if (!CreateIndirect(*t, pParentWnd ? pParentWnd : platform::CurrentMainWindow()))
        return FALSE;
    // OnInitDialog may already have called EndDialog, and showing the window now would undo that.
    // Create still returns TRUE, as the window exists.
    if ((t->style & WS_VISIBLE) && !m_bEnded)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// The result is stored first, so a call made before the modal loop starts is not lost. A modeless
// dialog is only hidden: its window and controls stay until DestroyWindow or the destructor.
void CDialog::EndDialog(int nResult)
{
    m_bEnded = true;
    m_nEndCode = nResult;
    if (m_bModal)
        EndModalLoop(nResult);
    else if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from the members, so an override that sets members should do it before
    // calling this one, or call UpdateData(FALSE) again.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    // No UpdateData here, so what was typed is not copied to the members.
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

// Failure travels as an exception: a throwing exchange skips the rest of DoDataExchange, and
// members set before it keep their new values.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // The user was told already.
        e->Delete();
        return FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->GetSafeHwnd())
        return;
    pWndCtrl->SetFocus();
    // Controls with selectable text get it all selected, so that typing replaces it.
    if (pWndCtrl->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL)
        pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() const
{
    CWnd* next = GetNextDlgTabItem(CWnd::GetFocus(), FALSE);
    if (next)
        const_cast<CDialog*>(this)->GotoDlgCtrl(next);
}

void CDialog::PrevDlgCtrl() const
{
    CWnd* prev = GetNextDlgTabItem(CWnd::GetFocus(), TRUE);
    if (prev)
        const_cast<CDialog*>(this)->GotoDlgCtrl(prev);
}

void CDialog::SetDefID(UINT nID)
{
    UINT old = m_nDefID;
    // The id is stored even if no such button exists. Below, only the look of matching buttons
    // changes.
    m_nDefID = nID;
    if (old && old != nID) {
        CWnd* w = GetDlgItem(static_cast<int>(old));
        if (IsDefPushButton(w))
            w->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    CWnd* w = GetDlgItem(static_cast<int>(nID));
    // Only a plain push button is made default; restyling a check box or radio button would change
    // its kind.
    if (w && w->GetClassName().CompareNoCase("BUTTON") == 0 && (w->GetStyle() & BS_TYPEMASK) == BS_PUSHBUTTON)
        w->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

DWORD CDialog::GetDefID() const
{
    // The DM_GETDEFID layout: the id in the low word, DC_HASDEFID in the high word. Without a
    // default button the low word is IDOK, so Enter still means OK.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m_nDefID ? m_nDefID : IDOK), static_cast<WORD>(DC_HASDEFID)));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (lpRect)
        platform::MapDialogRect(*lpRect);
}

// TRUE means that the key is used up; a break from the switch leaves it to CWnd.
BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && GetSafeHwnd()) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        if (target && (target == this || IsChild(target))) {
            // The message goes along in lParam so that the control can claim this one key. The
            // dialog itself is not asked and counts as wanting nothing.
            UINT code = target == this ? 0 : static_cast<UINT>(target->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)));
            if (!(code & DLGC_WANTALLKEYS)) {
                switch (pMsg->wParam) {
                case VK_ESCAPE: {
                    CWnd* cancel = GetDlgItem(IDCANCEL);
                    // Without a Cancel button Escape still sends IDCANCEL; with a disabled one the
                    // key is swallowed.
                    if (!cancel || cancel->IsWindowEnabled())
                        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->GetSafeHwnd() : nullptr));
                    return TRUE;
                }
                case VK_RETURN: {
                    CWnd* button = nullptr;
                    // A focused push button takes Enter ahead of the default one. Check boxes and
                    // radio buttons also answer DLGC_BUTTON, but without a push button bit, so
                    // there the default id is used.
                    if ((code & DLGC_BUTTON) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                        button = target;
                    UINT id = button ? static_cast<UINT>(button->GetDlgCtrlID()) : LOWORD(GetDefID());
                    if (!button)
                        button = GetDlgItem(static_cast<int>(id));
                    // A disabled button swallows Enter, while a missing one does not: IDOK reaches
                    // OnOK even in a dialog without an OK button.
                    if (button && !button->IsWindowEnabled())
                        return TRUE;
                    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                                reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
                    // The command may have closed or deleted the dialog, so no member is used
                    // after it.
                    return TRUE;
                }
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN: {
                    // Within a group; an automatic radio button reached
                    // this way is chosen.
                    if (code & DLGC_WANTARROWS)
                        break;
                    const BOOL previous = pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP;
                    CWnd* next = target == this ? nullptr : GetNextDlgGroupItem(target, previous);
                    // With the focus on the dialog itself, or in a group of one, there is nowhere
                    // to go, but the key is still used up.
                    if (!next || next == target)
                        return TRUE;
                    const UINT nextCode = static_cast<UINT>(next->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)));
                    if ((nextCode & DLGC_RADIOBUTTON) && (nextCode & DLGC_BUTTON)) {
                        next->SetFocus();
                        // The low four bits are the button type. BM_CLICK acts like a mouse click,
                        // so the parent is notified as well; a button already checked is not
                        // clicked again.
                        if ((next->GetStyle() & 0x0F) == BS_AUTORADIOBUTTON && next->SendMessage(BM_GETCHECK) != BST_CHECKED)
                            next->SendMessage(BM_CLICK);
                    } else {
                        GotoDlgCtrl(next);
                    }
                    return TRUE;
                }
                case VK_TAB:
                    if (code & DLGC_WANTTAB)
                        break;
                    if (GetKeyState(VK_SHIFT) < 0)
                        PrevDlgCtrl();
                    else
                        NextDlgCtrl();
                    return TRUE;
                default:
                    break;
                }
            }
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base goes first, so a program's own mapped handler for IDOK or IDCANCEL takes the place
    // of OnOK or OnCancel.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // Other notifications from a control with the id IDOK or IDCANCEL must not end the dialog.
    if (code != BN_CLICKED)
        return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only commands (ids with the high bit, below the system ones).
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || !(nID & 0x8000) || nID >= 0xF000)
        return FALSE;
    // The cast gives null for no parent or another kind of window, and the command then goes
    // straight to the application.
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        return frame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

void CDialog::OnClose()
{
    // The close box is the Cancel button, when that is not disabled.
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // Sent as a command instead of calling OnCancel, so that a mapped IDCANCEL handler is
    // honoured, as with Escape.
    if (!cancel || cancel->IsWindowEnabled())
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->GetSafeHwnd() : nullptr));
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        LRESULT mapped = 0;
        // A mapped handler replaces OnInitDialog, and its result becomes the focus answer that
        // CreateIndirect reads.
        if (DispatchMappedMessage(message, wParam, lParam, &mapped))
            return mapped;
        return OnInitDialog();
    }
    case DM_GETDEFID:
        return GetDefID();
    case DM_SETDEFID:
        SetDefID(static_cast<UINT>(wParam));
        return TRUE;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
