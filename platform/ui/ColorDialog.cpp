/*
 * Lets the user pick a colour with Qt's colour dialog and returns it in the CHOOSECOLOR structure
 * m_cc. DoModal takes one of two paths: with a hook procedure and a template it runs
 * HookedColorDialog, which places the chooser inside the program's own dialog, otherwise it shows
 * a plain QColorDialog. Both load the custom colours into Qt beforehand and copy them back on OK.
 */
#include "platform/ui/ColorDialog.h"

#include "platform/core/Modal.h"
#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowRecord.h"

#include <QColorDialog>
#include <QPointer>

#include <algorithm>
#include <cstring>

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_cc, 0, sizeof(m_cc));
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = clrInit;
    // Black needs no flag: without CC_RGBINIT, DoModal starts from 0, which is black too.
    m_cc.Flags = dwFlags | (clrInit != 0 ? CC_RGBINIT : 0);
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One array for the whole program, so custom colours saved by one dialog appear in the next.
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void LoadCustomColors(const COLORREF* custom)
{
    // Bounded by the 16 entries of the array as well as by Qt's own count, whichever is smaller.
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
}

void SaveCustomColors(COLORREF* custom)
{
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            QColor k = QColorDialog::customColor(i);
            custom[i] = RGB(k.red(), k.green(), k.blue());
        }
}

// The program's colour-dialog template with the chooser above its controls;
// its messages pass the hook procedure first.
class HookedColorDialog : public CDialog {
public:
    // The template is given as a number carried in the pointer, so it is cast back to an id. The
    // structure is held by reference, and results go straight to the caller's copy.
    HookedColorDialog(CHOOSECOLOR& cc, CWnd* pParent)
        : CDialog(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(cc.lpTemplateName)), pParent), m_cc(cc)
    {
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        QWidget* host = platform::WidgetOf(GetSafeHwnd());
        if (host) {
            m_chooser = new QColorDialog(host);
            // Makes the chooser a plain child of the host; a QDialog would otherwise open as a
            // window of its own.
            m_chooser->setWindowFlags(Qt::Widget);
            m_chooser->setOptions(QColorDialog::DontUseNativeDialog);
            LoadCustomColors(m_cc.lpCustColors);
            m_chooser->setCurrentColor(ToQColor(m_cc.rgbResult));
            // The chooser's own buttons are turned into the dialog's commands, so they end it as
            // the template's buttons would.
            QObject::connect(m_chooser, &QColorDialog::accepted, m_chooser, [this] { SendMessage(WM_COMMAND, IDOK); });
            QObject::connect(m_chooser, &QColorDialog::rejected, m_chooser, [this] { SendMessage(WM_COMMAND, IDCANCEL); });
            const QSize chooser = m_chooser->sizeHint();
            m_chooser->setGeometry(0, 0, chooser.width(), chooser.height());
            m_chooser->show();
            // The template's own controls go just below the chooser.
            CRect rcClient;
            GetClientRect(&rcClient);
            // Starts at the client bottom and drops to the upper edge of the highest control.
            int top = rcClient.bottom;
            for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
                CRect rc;
                child->GetWindowRect(&rc);
                ScreenToClient(&rc);
                top = std::min<int>(top, rc.top);
            }
            // With a chooser 400 high and the highest control at 10, the shift is 394 and that
            // control lands at 404, four below the chooser. All controls move by the same amount,
            // which keeps their layout.
            const int shift = chooser.height() + 4 - top;
            for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
                CRect rc;
                child->GetWindowRect(&rc);
                ScreenToClient(&rc);
                rc.OffsetRect(0, shift);
                child->MoveWindow(&rc, FALSE);
            }
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            const int cx = std::max<int>(rcClient.Width(), chooser.width());
            const int cy = std::max<int>(rcClient.Height() + shift, chooser.height());
            // Window size less client size is the frame, which is added to the new client size.
            SetWindowPos(nullptr, 0, 0, rcWindow.Width() - rcClient.Width() + cx,
                         rcWindow.Height() - rcClient.Height() + cy, SWP_NOMOVE | SWP_NOZORDER);
        }
        // The hook gets this message here, after the layout is done and with the structure as
        // lParam; WindowProc therefore leaves it out.
        m_cc.lpfnHook(GetSafeHwnd(), WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_cc));
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A non-zero answer from the hook ends the message here. The pointer needs no test, as
        // DoModal creates this class only when it is set.
        if (message != WM_INITDIALOG && m_cc.lpfnHook(GetSafeHwnd(), message, wParam, lParam) != 0)
            return 0;
        return CDialog::WindowProc(message, wParam, lParam);
    }

    void OnOK() override
    {
        // Without a host widget there is no chooser, and rgbResult keeps its starting value.
        if (m_chooser) {
            QColor c = m_chooser->currentColor();
            m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
            SaveCustomColors(m_cc.lpCustColors);
        }
        EndDialog(IDOK);
    }

private:
    CHOOSECOLOR& m_cc;
    // The host widget owns the chooser; the QPointer turns null when it is deleted.
    QPointer<QColorDialog> m_chooser;
};

} // namespace

INT_PTR CColorDialog::DoModal()
{
    if (!(m_cc.Flags & CC_RGBINIT))
        m_cc.rgbResult = 0;
    if ((m_cc.Flags & CC_ENABLEHOOK) && (m_cc.Flags & CC_ENABLETEMPLATE) && m_cc.lpfnHook && m_cc.lpTemplateName) {
        HookedColorDialog dlg(m_cc, m_pParentWnd);
        return dlg.DoModal() == IDOK ? IDOK : IDCANCEL;
    }
    platform::CancelModes();
    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.caption = "Color";
    step.window = this;
    // An answer from the modal hook replaces the dialog: nothing is shown, and rgbResult stays as
    // it was.
    if (std::optional<int> answer = platform::AskModalHook(step))
        return *answer == IDOK ? IDOK : IDCANCEL;

    QColorDialog dlg;
    LoadCustomColors(m_cc.lpCustColors);
    dlg.setCurrentColor(ToQColor(m_cc.rgbResult));
    dlg.setWindowTitle("Color");
    // Cancelling leaves rgbResult and the caller's custom colours unchanged.
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    QColor c = dlg.selectedColor();
    m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
    SaveCustomColors(m_cc.lpCustColors);
    return IDOK;
}
