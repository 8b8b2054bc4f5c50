#include "platform/ui/ColorDialog.h"

#include "platform/core/Modal.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QColorDialog>

#include <cstring>

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_cc, 0, sizeof(m_cc));
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags | (clrInit != 0 ? CC_RGBINIT : 0);
    m_cc.lpCustColors = GetSavedCustomColors();
}

COLORREF* CColorDialog::GetSavedCustomColors()
{
    static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return colors;
}

INT_PTR CColorDialog::DoModal()
{
    if (!(m_cc.Flags & CC_RGBINIT))
        m_cc.rgbResult = 0;
    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.caption = "Color";
    step.window = this;
    if (std::optional<int> answer = platform::AskModalHook(step))
        return *answer == IDOK ? IDOK : IDCANCEL;

    QColorDialog dlg;
    COLORREF* custom = m_cc.lpCustColors;
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor(GetRValue(custom[i]), GetGValue(custom[i]), GetBValue(custom[i])));
    dlg.setCurrentColor(QColor(GetRValue(m_cc.rgbResult), GetGValue(m_cc.rgbResult), GetBValue(m_cc.rgbResult)));
    dlg.setWindowTitle("Color");
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;
    QColor c = dlg.selectedColor();
    m_cc.rgbResult = RGB(c.red(), c.green(), c.blue());
    if (custom)
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            QColor k = QColorDialog::customColor(i);
            custom[i] = RGB(k.red(), k.green(), k.blue());
        }
    return IDOK;
}
