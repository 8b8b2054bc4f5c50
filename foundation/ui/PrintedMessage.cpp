/*
 * Builds the notice shown after printing and displays it. An output file found through the device
 * context takes precedence over the printer name; with neither, the text stays empty and no
 * message box appears.
 */
#include "foundation/ui/PrintedMessage.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/print/Printers.h"

CString PrintedMessageText(const CDC& dc, const CString& strPrinterName)
{
    const CString strFile = platform::PrintedFileOf(dc.GetSafeHdc());
    CString text;
    if (!strFile.IsEmpty())
        text.Format("Printed to the file\n\"%s\".", strFile.GetString());
    else if (!strPrinterName.IsEmpty())
        text.Format("Sent to the printer \"%s\".", strPrinterName.GetString());
    return text;
}

void ShowPrintedMessage(const CDC& dc, const CString& strPrinterName)
{
    const CString text = PrintedMessageText(dc, strPrinterName);
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}
