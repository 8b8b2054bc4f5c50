// The print module behind the printers and the print dialog (private to the
// platform). Qt Print Support (with the desktop's printing system) is large
// and most sessions print nothing, so it lives in a module of its own
// (PrintModule.cpp) that is loaded when a printer, the list of printers or
// the print dialog is first needed, and the program starts without it.
//
// The module links Qt's Core, Gui and Widgets besides Print Support and
// none of the program's libraries. Printers cross as QPrinter pointers the
// module made; only the module calls them, except through their paint
// device.
#pragma once

#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QStringList>

#include <string>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace platform::print {

// What a printer is made of, and read back from one.
struct PrinterSetup {
    bool pdf = false;      // our PDF printer
    QString printerName;   // a desktop printer (pdf false)
    QString outputFile;    // empty: none yet
    bool hasDetail = false; // layout, copies and collate below apply
    QPageLayout layout;    // invalid: the printer's own
    int copies = 1;
    bool collate = false;
};

// What the print dialog offers besides the printer and its page size.
enum DialogOption {
    kOfferSelection = 1,
    kOfferPageRange = 2,
    kOfferPrintToFile = 4,
    kOfferCurrentPage = 8,
    kOfferCollate = 16,
};
enum class PrintRange { AllPages, Selection, PageRange, CurrentPage };

// What the print dialog is asked and what it answers.
struct DialogRequest {
    int options = 0;             // DialogOption bits
    int minPage = 0, maxPage = 0; // both 0: no limits
    PrintRange range = PrintRange::AllPages; // in and out
    int fromPage = 0, toPage = 0; // in (range PageRange) and out
    int copies = 1;              // in (above 1) and out
    bool collate = false;        // out
    QString docName;             // in: what is printed (the PDF file's name)
};

struct PrintApi {
    // The desktop's printers (without the PDF printer).
    QStringList (*printerNames)();
    // The desktop's default printer, empty when there is none.
    QString (*defaultPrinterName)();
    // A printer for the setup at high resolution; nullptr when the desktop
    // printer is unknown. The caller owns it (through paintDevice).
    QPrinter* (*newPrinter)(const PrinterSetup& setup);
    QPaintDevice* (*paintDevice)(QPrinter* printer);
    PrinterSetup (*setupOf)(const QPrinter* printer);
    // True when the printer writes a PDF file.
    bool (*writesPdf)(const QPrinter* printer);
    // The paper and the printable area, in device pixels.
    void (*geometry)(const QPrinter* printer, QRect& paper, QRect& page);
    void (*setDocName)(QPrinter* printer, const QString& name);
    void (*setOutputFile)(QPrinter* printer, const QString& file);
    bool (*abort)(QPrinter* printer);
    // The desktop's print dialog over a printer for current (or the default
    // printer when that is unknown); true when accepted, with the choice in
    // chosen.
    bool (*runDialog)(const PrinterSetup& current, QWidget* owner, const QString& title, DialogRequest& request,
                      PrinterSetup& chosen);
};

// The module, loaded on the first call; null when it cannot be loaded. The
// first failure is reported once, in a message box and on the error output.
const PrintApi* LoadPrint();
// True once the module is loaded in this process.
bool PrintLoaded();

} // namespace platform::print

// The module's entry point.
extern "C" const platform::print::PrintApi* BrevalPrintApi();
