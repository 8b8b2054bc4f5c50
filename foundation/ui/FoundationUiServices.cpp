#include "foundation/ui/FoundationUiServices.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/WaitCursor.h"

#include <memory>
#include <vector>

FoundationServices MakeFoundationUiServices()
{
    // Begin and end come in nested pairs: a stack of wait cursors matches them.
    auto cursors = std::make_shared<std::vector<std::unique_ptr<CWaitCursor>>>();
    FoundationServices services;
    services.beginWaitCursor = [cursors] { cursors->push_back(std::make_unique<CWaitCursor>()); };
    services.endWaitCursor = [cursors] {
        if (!cursors->empty())
            cursors->pop_back();
    };
    services.printLine = [](const CString& text) -> BOOL {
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
        if (dc.StartPage() <= 0) {
            dc.AbortDoc();
            dc.DeleteDC();
            return FALSE;
        }
        dc.TextOut(dc.GetDeviceCaps(LOGPIXELSX) / 2, dc.GetDeviceCaps(LOGPIXELSY) / 4, text);
        dc.EndPage();
        dc.EndDoc();
        dc.DeleteDC();
        return TRUE;
    };
    return services;
}
