// Documents and pages of printer contexts. A page is a page of the
// QPrinter: the first exists when the document starts, each later one is
// begun by the StartPage that follows an EndPage.
#include "platform/gdi/GdiInternal.h"

#include "platform/core/Codepage.h"
#include "platform/print/PrinterInternal.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>

#include <atomic>

namespace platform {

int StartDeviceDoc(DCState& dc, const DOCINFO* info)
{
    static std::atomic<int> jobs {0};
    if (dc.printing) return -1; // one document at a time
    if (dc.printer) {
        const QString name =
            info && info->lpszDocName ? QString::fromStdString(ToUtf8(info->lpszDocName)) : QString();
        // A printer context exists only once the print module is loaded.
        const print::PrintApi* api = print::LoadPrint();
        api->setDocName(dc.printer, name);
        if (dc.pdfPrinter) {
            dc.documentFile = dc.fixedOutput.isEmpty() ? PdfFileForDocument(name) : dc.fixedOutput;
            api->setOutputFile(dc.printer, dc.documentFile);
        }
    }
    dc.pagesEnded = 0;
    dc.pageOpen = false;
    dc.printing = true;
    if (!dc.DevicePainter()) {
        // Nothing was written: the file is not the document's to remove.
        dc.printing = false;
        dc.documentFile.clear();
        return -1;
    }
    return ++jobs;
}

bool EndDeviceDoc(DCState& dc)
{
    if (!dc.printing) return false;
    bool ok = true;
    if (dc.devicePainter && dc.devicePainter->isActive()) ok = dc.devicePainter->end();
    dc.printedFile = ok && dc.pdfPrinter ? dc.documentFile : QString();
    dc.printing = false;
    dc.pageOpen = false;
    dc.documentFile.clear();
    return ok;
}

bool StartDevicePage(DCState& dc)
{
    if (dc.printer && !dc.printing) return false;
    QPainter* painter = dc.DevicePainter();
    if (!painter) return false;
    if (dc.pageOpen) return true;
    if (dc.pagesEnded > 0) {
        if (auto* paged = dynamic_cast<QPagedPaintDevice*>(dc.device))
            if (!paged->newPage()) return false;
    }
    dc.pageOpen = true;
    return true;
}

bool EndDevicePage(DCState& dc)
{
    if (dc.printer && !dc.printing) return false;
    ++dc.pagesEnded;
    dc.pageOpen = false;
    return true;
}

void AbortDevice(DCState& dc)
{
    if (dc.printer && dc.printing) print::LoadPrint()->abort(dc.printer);
    if (dc.devicePainter && dc.devicePainter->isActive()) dc.devicePainter->end();
    // What a PDF printer wrote of an aborted document is not a document.
    if (dc.pdfPrinter && !dc.documentFile.isEmpty()) QFile::remove(dc.documentFile);
    dc.documentFile.clear();
    dc.pagesEnded = 0;
    dc.pageOpen = false;
    dc.printing = false;
}

DCState* CreatePrinterState(const char* deviceName)
{
    PrinterChoice choice = CurrentPrinter();
    if (deviceName && *deviceName && CString(deviceName).CompareNoCase(choice.name) != 0) {
        choice = PrinterChoice();
        choice.name = deviceName;
    }
    return CreatePrinterStateFor(choice);
}

} // namespace platform
