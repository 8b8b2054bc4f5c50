/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives. Each DDX_ function finds its control, usually through PrepareCtrl or PrepareEditCtrl,
 * which also record it as the last control, and then reads or writes it by window text or
 * messages. A DDV_ function knows its control only through that record, so it has to follow
 * directly after the DDX_ call for the same value. A bad entry goes through FailWith to Fail,
 * which throws, so the exchanges after it do not run and those before it keep what they stored.
 */
#include "platform/ui/DataExchange.h"

#include "platform/core/Modal.h"
#include "platform/core/UserException.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

CWnd* Control(CDataExchange* pDX, HWND h) { return h ? CWnd::FromHandle(h) : nullptr; }

// Empty when the handle has no window object.
CString ControlText(HWND h)
{
    CString s;
    if (CWnd* w = CWnd::FromHandle(h))
        w->GetWindowText(s);
    return s;
}

void SetControlText(HWND h, const CString& text)
{
    if (CWnd* w = CWnd::FromHandle(h)) {
        // Setting the same text again would only flicker and notify.
        CString old;
        w->GetWindowText(old);
        if (old != text)
            w->SetWindowText(text);
    }
}

LRESULT Send(HWND h, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    CWnd* w = CWnd::FromHandle(h);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

// The arguments given choose the formatting: two fill "%1" and "%2", one fills "%1", none loads
// the text as it stands.
[[noreturn]] void FailWith(CDataExchange* pDX, UINT nIDPrompt, LPCTSTR arg1 = nullptr, LPCTSTR arg2 = nullptr)
{
    CString prompt;
    if (arg2)
        AfxFormatString2(prompt, nIDPrompt, arg1, arg2);
    else if (arg1)
        AfxFormatString1(prompt, nIDPrompt, arg1);
    else
        prompt.LoadString(nIDPrompt);
    // The message has to come before Fail, which sets the focus and does not return.
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, nIDPrompt);
    pDX->Fail();
}

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Whole text as a signed or unsigned integer, blanks allowed around it.
bool ParseInteger(const CString& text, bool isSigned, long long& out)
{
    const char* p = SkipBlanks(text.GetString());
    // The sign is refused here for unsigned values, since strtoll would accept it; even "-0"
    // fails.
    if (*p == 0 || (!isSigned && *p == '-'))
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    // Fails when there were no digits, on overflow, or when anything but blanks follows: " 12 "
    // gives 12, "12a" fails. The output is left alone on failure.
    if (end == p || errno == ERANGE || *SkipBlanks(end) != 0)
        return false;
    out = v;
    return true;
}

bool ParseReal(const CString& text, double& out)
{
    const char* p = SkipBlanks(text.GetString());
    if (*p == 0)
        return false;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || *SkipBlanks(end) != 0)
        return false;
    out = v;
    return true;
}

// A number a control keeps and reports through a pair of messages.
void ExchangeByMessages(CDataExchange* pDX, int nIDC, int& value, UINT getMessage, UINT setMessage,
                        LPARAM setLParam = 0)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // A value of -1 keeps its sign when widened to WPARAM, so the index exchanges can load "no
    // selection" as well as save it.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(Send(h, getMessage));
    else
        Send(h, setMessage, static_cast<WPARAM>(static_cast<LONG_PTR>(value)), setLParam);
}

template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi, UINT nIDPrompt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // The range is checked on the wide number, before the cast: 300 for a BYTE is refused
        // here, where the cast alone would store 44. The variable keeps its old value on failure.
        if (!ParseInteger(ControlText(h), isSigned, v) || v < lo || v > hi)
            FailWith(pDX, nIDPrompt);
        value = static_cast<T>(v);
    } else {
        // Widening before formatting makes a BYTE of 65 appear as "65" and not as a letter.
        CString s;
        if (isSigned)
            s.Format("%lld", static_cast<long long>(value));
        else
            s.Format("%llu", static_cast<unsigned long long>(value));
        SetControlText(h, s);
    }
}

void TextReal(CDataExchange* pDX, int nIDC, double& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!ParseReal(ControlText(h), v))
            FailWith(pDX, AFX_IDP_PARSE_REAL);
        value = v;
    } else {
        CString s;
        // Rounds to the digits the type holds reliably: with 15, a sum of 0.1 and 0.2 shows as
        // "0.3" and not as 0.30000000000000004. Saving then reads back the rounded number.
        s.Format("%.*g", digits, value);
        SetControlText(h, s);
    }
}

} // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = nullptr;
    if (m_pDlgWnd)
        m_pDlgWnd->GetDlgItem(nIDC, &h);
    if (!h) {
        // A template without the control is the program's mistake; the
        // exchange skips it rather than stopping the dialog.
        std::fprintf(stderr, "dialog data exchange: no control with id %d\n", nIDC);
        return nullptr;
    }
    m_idLastControl = h;
    // Cleared for every control, so that an edit prepared earlier does not make Fail send
    // EM_SETSEL to a control of another kind. PrepareEditCtrl sets it again after this call.
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    if (h)
        m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (CWnd* c = Control(this, m_idLastControl)) {
        // A dialog moves the focus through its own GotoDlgCtrl; any other window simply focuses
        // the control.
        if (auto* dlg = dynamic_cast<CDialog*>(m_pDlgWnd))
            dlg->GotoDlgCtrl(c);
        else
            c->SetFocus();
        if (m_bEditLastControl)
            c->SendMessage(EM_SETSEL, 0, -1);
    }
    // Leaves by exception, so neither the calling DDX_ or DDV_ function nor the ones after it
    // continue.
    AfxThrowUserException();
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString format;
    format.LoadString(nIDS);
    std::string out;
    const std::string& f = format.str();
    for (size_t i = 0; i < f.size(); ++i) {
        // "%1 to %2" with "1" and "10" gives "1 to 10". Only one digit is read, so "%10" is the
        // first argument followed by "0". Any other percent sign, also one at the very end, is
        // copied as it is.
        if (f[i] == '%' && i + 1 < f.size() && (f[i + 1] == '1' || f[i + 1] == '2')) {
            LPCTSTR arg = f[i + 1] == '1' ? lpsz1 : lpsz2;
            // A null argument removes its placeholder. Arguments are appended without being
            // scanned, so a "%2" inside the first one stays as text.
            if (arg)
                out += arg;
            ++i;
            continue;
        }
        out += f[i];
    }
    rString = CString(out);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    AfxFormatString2(rString, nIDS, lpsz1, nullptr);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The exchange runs many times over a dialog's life, in both directions; only the first run
    // attaches the object, later ones stop here.
    if (rControl.GetSafeHwnd())
        return;
    HWND h = nullptr;
    // Asks the dialog directly and not through PrepareCtrl, so the last control recorded for DDV_
    // and Fail is unchanged.
    pDX->m_pDlgWnd->GetDlgItem(nIDC, &h);
    if (!h || !rControl.SubclassWindow(h))
        std::fprintf(stderr, "dialog data exchange: cannot attach control %d\n", nIDC);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        SetControlText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h || !value || nMaxLen <= 0)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString s = ControlText(h);
        // nMaxLen counts the closing zero: a buffer of 10 takes at most 9 characters, and longer
        // text is cut without a message.
        int n = std::min(s.GetLength(), nMaxLen - 1);
        std::memcpy(value, s.GetString(), static_cast<size_t>(n));
        value[n] = 0;
    } else {
        SetControlText(h, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextInteger(pDX, nIDC, value, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    // Uses the 32-bit limits even where long has 64 bits, so the accepted range is the same on
    // every platform.
    TextInteger(pDX, nIDC, value, true, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    TextInteger(pDX, nIDC, value, true, std::numeric_limits<short>::min(), std::numeric_limits<short>::max(), AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    TextInteger(pDX, nIDC, value, false, 0, std::numeric_limits<UINT>::max(), AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    TextInteger(pDX, nIDC, value, false, 0, 255, AFX_IDP_PARSE_BYTE);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    TextReal(pDX, nIDC, value, DBL_DIG);
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    // A float goes through a double. With FLT_DIG digits 0.1f shows as "0.1"; with 15 it would
    // show as 0.100000001490116.
    double d = value;
    TextReal(pDX, nIDC, d, FLT_DIG);
    // Loading must not write to the variable. If the control is missing, d still holds the
    // original value and nothing changes.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<float>(d);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeByMessages(pDX, nIDC, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    // Stands for "none checked", and in the loop below also for "not found yet", so the first
    // checked button wins.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The group: this button and the following siblings up to the next
    // control that starts a group.
    for (CWnd* w = CWnd::FromHandle(h); w; w = w->GetWindow(GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it is exempt; otherwise the loop
        // would end before it began.
        if (w->GetSafeHwnd() != h && (w->GetStyle() & WS_GROUP))
            break;
        // Other controls between the buttons are passed over without using up an index: radio,
        // label, radio count as 0 and 1.
        if (!(w->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (w->SendMessage(BM_GETCHECK) != 0 && value == -1)
                value = index;
        } else {
            // Each button is set or cleared explicitly, because BM_SETCHECK does not clear the
            // others in the group. A value of -1 clears them all.
            w->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeByMessages(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        int i = static_cast<int>(Send(h, LB_GETCURSEL));
        // Without a selection the result is an empty string, not the old value.
        value.Empty();
        if (i != LB_ERR) {
            // The length is asked first so that the buffer can be sized before LB_GETTEXT writes
            // into it.
            int n = static_cast<int>(Send(h, LB_GETTEXTLEN, static_cast<WPARAM>(i)));
            Send(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.GetBuffer(n)));
            value.ReleaseBuffer(n);
        }
    } else {
        // Selects by prefix, so "Ann" may pick "Anna"; DDX_LBStringExact needs the whole text to
        // match.
        Send(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->m_bSaveAndValidate) {
        DDX_LBString(pDX, nIDC, value);
        return;
    }
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    LRESULT i = Send(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    // Text that is not in the list leaves the selection as it was.
    if (i != LB_ERR)
        Send(h, LB_SETCURSEL, static_cast<WPARAM>(i));
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    ExchangeByMessages(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Reads the window text and not the list, so text typed into the combo box is saved too.
        value = ControlText(h);
    } else if (Send(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
        // Not in the list: the edit shows the text as it is.
        if (CWnd* w = CWnd::FromHandle(h))
            w->SetWindowText(value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
        return;
    }
    // Finding does not select, so a hit needs CB_SETCURSEL; a miss puts the text into the edit, as
    // in DDX_CBString.
    LRESULT i = Send(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (i != CB_ERR)
        Send(h, CB_SETCURSEL, static_cast<WPARAM>(i));
    else if (CWnd* w = CWnd::FromHandle(h))
        w->SetWindowText(value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    // TRUE asks the scroll bar to redraw at its new position.
    ExchangeByMessages(pDX, nIDC, value, SBM_GETPOS, SBM_SETPOS, TRUE);
}

namespace {

void RangeFail(CDataExchange* pDX, UINT nIDPrompt, const CString& lo, const CString& hi)
{
    FailWith(pDX, nIDPrompt, lo.GetString(), hi.GetString());
}

template <class T>
void MinMaxInteger(CDataExchange* pDX, T value, T minVal, T maxVal, bool isSigned)
{
    // Loading is not checked, so a program may show a value outside the range. On saving, the DDX_
    // call has already stored the value by now, and it stays stored when this check fails.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString lo, hi;
    if (isSigned) {
        lo.Format("%lld", static_cast<long long>(minVal));
        hi.Format("%lld", static_cast<long long>(maxVal));
    } else {
        lo.Format("%llu", static_cast<unsigned long long>(minVal));
        hi.Format("%llu", static_cast<unsigned long long>(maxVal));
    }
    RangeFail(pDX, AFX_IDP_PARSE_INT_RANGE, lo, hi);
}

void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int digits)
{
    // Written as "inside the range" so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString lo, hi;
    lo.Format("%.*g", digits, minVal);
    hi.Format("%.*g", digits, maxVal);
    RangeFail(pDX, AFX_IDP_PARSE_REAL_RANGE, lo, hi);
}

} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) { MinMaxInteger(pDX, value, minVal, maxVal, true); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) { MinMaxInteger(pDX, value, minVal, maxVal, false); }
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) { MinMaxInteger(pDX, value, minVal, maxVal, true); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) { MinMaxInteger(pDX, value, minVal, maxVal, false); }
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) { MinMaxInteger(pDX, value, minVal, maxVal, false); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) { MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG); }
// Value and bounds widen from float alike, so 0.1 entered against a bound of 0.1f compares equal,
// and FLT_DIG shows that bound as "0.1".
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) { MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG); }

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // Loading: the edit itself refuses longer input from now on.
        if (pDX->m_idLastControl && pDX->m_bEditLastControl)
            Send(pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars));
        return;
    }
    // Still needed on saving, because the edit's limit holds only for typing and the text may have
    // been set by the program.
    if (value.GetLength() > nChars) {
        CString n;
        n.Format("%d", nChars);
        FailWith(pDX, AFX_IDP_PARSE_STRING_SIZE, n.GetString());
    }
}
