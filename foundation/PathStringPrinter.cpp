/*
 * Asks for a printer, then draws the text on a one-page job; Installer swaps this function into
 * CPathString and puts the former one back.
 */
#include "foundation/PathStringPrinter.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrintDialog.h"

BOOL CPathStringPrinter::PrintLine(const CString& strText)
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    HDC hdc = dlg.GetPrinterDC();
    if (!hdc) {
        AfxMessageBox("GetPrinterDC Failed!", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    CDC dc;
    dc.Attach(hdc);
    DOCINFO di = {};
    di.cbSize = sizeof(di);
    di.lpszDocName = "Text";
    if (dc.StartDoc(&di) <= 0) {
        AfxMessageBox("STARTDOC escape problem!", MB_OK | MB_ICONSTOP);
        dc.DeleteDC();
        return FALSE;
    }
    // AbortDoc drops the started job; this failure shows no message.
    if (dc.StartPage() <= 0) {
        dc.AbortDoc();
        dc.DeleteDC();
        return FALSE;
    }
    // LOGPIXELS is dots per inch: 600 gives x 300 and y 150.
    dc.TextOut(dc.GetDeviceCaps(LOGPIXELSX) / 2, dc.GetDeviceCaps(LOGPIXELSY) / 4, strText);
    dc.EndPage();
    dc.EndDoc();
    dc.DeleteDC();
    return TRUE;
}

CPathStringPrinter::Installer::Installer() : m_previous(CPathString::SetLinePrinter(&CPathStringPrinter::PrintLine)) {}

CPathStringPrinter::Installer::~Installer()
{
    // Nested installers must end in reverse order, as each restores what it found.
    CPathString::SetLinePrinter(std::move(m_previous));
}
