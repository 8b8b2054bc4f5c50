/*
 * Runs the font choice on two linked structures, m_lf for the font and m_cf for flags, colour and
 * point size. The constructor fills both from the caller's font or an Arial default. DoModal then
 * lets the modal hook answer, or else shows Qt's font dialog and translates the chosen QFont back
 * into m_lf.
 */
#include "platform/ui/FontDialog.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QFontDialog>

#include <cmath>
#include <cstring>

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_cf, 0, sizeof(m_cf));
    std::memset(&m_lf, 0, sizeof(m_lf));
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    m_cf.hDC = pdcPrinter ? pdcPrinter->GetSafeHdc() : nullptr;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    } else {
        m_lf.lfHeight = -13;
        m_lf.lfWeight = FW_NORMAL;
        std::strncpy(m_lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    }
    UpdatePointSize();
}

void CFontDialog::UpdatePointSize()
{
    // Character height in pixels at 96 dots per inch, in tenths of a point.
    LONG h = m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight;
    // The default height of -13 gives 13 * 7.5 = 97.5, rounded to 98, so 9.8 points.
    m_cf.iPointSize = static_cast<INT>(std::lround(h * 720.0 / 96.0));
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) const
{
    if (lplf)
        *lplf = m_lf;
}

CString CFontDialog::GetStyleName() const
{
    if (IsBold() && IsItalic())
        return "Bold Italic";
    if (IsBold())
        return "Bold";
    if (IsItalic())
        return "Italic";
    return "Regular";
}

INT_PTR CFontDialog::DoModal()
{
    platform::CancelModes();
    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.caption = "Font";
    step.window = this;
    if (std::optional<int> answer = platform::AskModalHook(step)) {
        UpdatePointSize();
        // The constructor points lpLogFont at m_lf itself, so a copy is due just when someone has
        // redirected it to another LOGFONT.
        if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf && *answer == IDOK)
            *m_cf.lpLogFont = m_lf;
        return *answer == IDOK ? IDOK : IDCANCEL;
    }
    QFont initial = platform::QFontFromLogFont(m_lf);
    bool ok = false;
    QFontDialog::FontDialogOptions options;
    if (m_cf.Flags & CF_FIXEDPITCHONLY)
        options |= QFontDialog::MonospacedFonts;
    QFont chosen = QFontDialog::getFont(&ok, initial, nullptr, "Font", options);
    if (!ok)
        return IDCANCEL;
    // Qt reports a point size of -1 for a font set in pixels; 16 pixels then count as 12 points.
    double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / 96.0;
    m_lf.lfHeight = -static_cast<LONG>(std::lround(points * 96.0 / 72.0));
    m_lf.lfWidth = 0;
    m_lf.lfWeight = chosen.bold() ? FW_BOLD : (chosen.weight() >= QFont::DemiBold ? FW_SEMIBOLD : FW_NORMAL);
    m_lf.lfItalic = chosen.italic() ? 1 : 0;
    if (m_cf.Flags & CF_EFFECTS) {
        m_lf.lfUnderline = chosen.underline() ? 1 : 0;
        m_lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    }
    CString face = platform::FromQ(chosen.family());
    // Zeroing first keeps the name terminated, since strncpy adds no NUL when it fills its limit.
    std::memset(m_lf.lfFaceName, 0, sizeof(m_lf.lfFaceName));
    std::strncpy(m_lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    // Taken from the unrounded points: 10 points store a height of -13 but a size of 100, where
    // UpdatePointSize would give 98.
    m_cf.iPointSize = static_cast<INT>(std::lround(points * 10));
    if (m_cf.lpLogFont && m_cf.lpLogFont != &m_lf)
        *m_cf.lpLogFont = m_lf;
    return IDOK;
}
