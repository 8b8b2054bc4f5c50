// The print module (see PrintSupportInternal.h): Qt Print Support's printers
// and print dialog behind the functions the platform calls.
#include "platform/print/PrintSupportInternal.h"

#include <QMarginsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

using platform::print::DialogRequest;
using platform::print::PrintRange;
using platform::print::PrinterSetup;
using platform::print::PrintApi;

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultPrinterName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer the result is an empty string.
    return info.isNull() ? QString() : info.printerName();
}

// The desktop printer of that name (case-insensitive), or a null info.
QPrinterInfo DesktopPrinter(const QString& name)
{
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName().compare(name, Qt::CaseInsensitive) == 0)
            return info;
    return QPrinterInfo();
}

// Builds a printer from a stored setup; the caller owns the result. Returns nullptr when the setup
// names a desktop printer that is no longer available.
QPrinter* NewPrinter(const PrinterSetup& setup)
{
    QPrinter* printer = nullptr;
    if (setup.pdf) {
        printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The resolution and unprintable margins of a common office printer,
        // which the program's page layouts assume.
        printer->setResolution(300);
        // 6.35 mm is a quarter of an inch, so 75 dots at 300 dots per inch.
        printer->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    } else {
        const QPrinterInfo info = DesktopPrinter(setup.printerName);
        if (info.isNull())
            return nullptr;
        printer = new QPrinter(info, QPrinter::HighResolution);
    }
    // Applied after the PDF defaults, so a stored page layout replaces the margins set above. An
    // invalid layout is skipped and leaves them in place.
    if (setup.hasDetail) {
        if (setup.layout.isValid())
            printer->setPageLayout(setup.layout);
        printer->setCopyCount(std::max(1, setup.copies));
        printer->setCollateCopies(setup.collate);
    }
    // An empty name must not be passed on: Qt would switch the printer back to its native format
    // and undo the PDF choice above.
    if (!setup.outputFile.isEmpty())
        printer->setOutputFileName(setup.outputFile);
    return printer;
}

QPaintDevice* PaintDevice(QPrinter* printer)
{
    // The conversion to the base class needs the full QPrinter type, which callers without the Qt
    // Print Support headers do not have.
    return printer;
}

PrinterSetup SetupOf(const QPrinter* printer)
{
    PrinterSetup setup;
    // A printer without a name has no desktop printer behind it, so it counts as PDF too.
    if (printer->outputFormat() == QPrinter::PdfFormat || printer->printerName().isEmpty()) {
        setup.pdf = true;
        setup.outputFile = printer->outputFileName();
    } else {
        setup.printerName = printer->printerName();
    }
    // Marks layout, copies and collation as filled in, so that NewPrinter applies them when it
    // rebuilds a printer from this setup.
    setup.hasDetail = true;
    setup.layout = printer->pageLayout();
    setup.copies = printer->copyCount();
    setup.collate = printer->collateCopies();
    return setup;
}

bool WritesPdf(const QPrinter* printer)
{
    return printer->outputFormat() == QPrinter::PdfFormat;
}

void Geometry(const QPrinter* printer, QRect& paper, QRect& page)
{
    // Both rectangles are in device pixels at the printer's resolution, rounded to whole numbers.
    paper = printer->paperRect(QPrinter::DevicePixel).toRect();
    page = printer->pageRect(QPrinter::DevicePixel).toRect();
}

void SetDocName(QPrinter* printer, const QString& name)
{
    printer->setDocName(name);
}

void SetOutputFile(QPrinter* printer, const QString& file)
{
    // Passed on unchecked, unlike in NewPrinter: a name ending in .pdf also selects PDF output,
    // and an empty one the native format.
    printer->setOutputFileName(file);
}

bool Abort(QPrinter* printer)
{
    return printer->abort();
}

// Shows Qt's print dialog for the current setup. The dialog edits a temporary printer, from which
// the answers are read back into chosen and request; on cancel it returns false and leaves both
// untouched.
bool RunDialog(const PrinterSetup& current, QWidget* owner, const QString& title, DialogRequest& request,
               PrinterSetup& chosen)
{
    std::unique_ptr<QPrinter> printer(NewPrinter(current));
    // The stored printer may be gone; a default QPrinter lets the user still open the dialog and
    // pick another.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog proposes a PDF file named after the document.
    printer->setDocName(request.docName);
    // The dialog keeps a pointer to the printer, so the printer is declared first and destroyed
    // last.
    QPrintDialog dlg(printer.get(), owner);
    dlg.setWindowTitle(title);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    const std::pair<int, QAbstractPrintDialog::PrintDialogOption> offers[] = {
        {platform::print::kOfferSelection, QAbstractPrintDialog::PrintSelection},
        {platform::print::kOfferPageRange, QAbstractPrintDialog::PrintPageRange},
        {platform::print::kOfferPrintToFile, QAbstractPrintDialog::PrintToFile},
        {platform::print::kOfferCurrentPage, QAbstractPrintDialog::PrintCurrentPage},
        {platform::print::kOfferCollate, QAbstractPrintDialog::PrintCollateCopies},
    };
    // Translates the platform's offer bits into Qt's options; a new offer needs a row in the table
    // above.
    for (const auto& [offer, option] : offers)
        if (request.options & offer)
            options |= option;
    dlg.setOptions(options);
    // Two zeros mean no limits were given. The maximum is raised to the minimum at least: 5 and 0
    // become 5 to 5.
    if (request.minPage || request.maxPage)
        dlg.setMinMax(request.minPage, std::max(request.minPage, request.maxPage));
    if (request.range == PrintRange::PageRange) {
        printer->setFromTo(request.fromPage, request.toPage);
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    } else if (request.range == PrintRange::Selection) {
        dlg.setPrintRange(QAbstractPrintDialog::Selection);
    }
    // A count of 1 leaves the setup's own number alone: with 3 stored copies and a request for 1,
    // the dialog opens with 3.
    if (request.copies > 1)
        printer->setCopyCount(request.copies);
    if (dlg.exec() != QDialog::Accepted)
        return false;

    chosen = SetupOf(printer.get());
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::Selection: request.range = PrintRange::Selection; break;
    case QAbstractPrintDialog::PageRange: request.range = PrintRange::PageRange; break;
    case QAbstractPrintDialog::CurrentPage: request.range = PrintRange::CurrentPage; break;
    case QAbstractPrintDialog::AllPages: request.range = PrintRange::AllPages; break;
    }
    // Copied whatever the range is; the numbers matter only when the range is PageRange.
    request.fromPage = dlg.fromPage();
    request.toPage = dlg.toPage();
    request.collate = printer->collateCopies();
    request.copies = printer->copyCount();
    return true;
}

// The entries are matched by position, so their order must follow the members of PrintApi.
const PrintApi kApi = {&PrinterNames, &DefaultPrinterName, &NewPrinter, &PaintDevice, &SetupOf,   &WritesPdf,
                       &Geometry,     &SetDocName,         &SetOutputFile, &Abort,    &RunDialog};

} // namespace

// C linkage keeps the exported name free of C++ mangling, so it can be looked up as plain text.
// The table is static: the pointer holds as long as the module stays loaded, and the caller must
// not free it.
extern "C" Q_DECL_EXPORT const PrintApi* BrevalPrintApi()
{
    return &kApi;
}
