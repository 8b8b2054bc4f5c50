// The printers the program can print to: the desktop's printers, and one
// printer of our own that writes PDF files, so that printing works (and is
// testable) on a machine without a printer. The printer chosen in Print
// Setup is kept for the session; every print dialog starts with it.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <memory>
#include <vector>

namespace platform {

// The name under which the PDF printer is listed.
extern const char* const kPdfPrinterName;

// What a print or print setup dialog chose. Internal to platform/: the page
// layout and copies of the desktop's print dialog travel in `detail`.
struct PrinterDetail;
struct PrinterChoice {
    CString name;       // a desktop printer or kPdfPrinterName
    CString outputFile; // PDF printer: the file; empty = one named after the document
    std::shared_ptr<PrinterDetail> detail;
};

// The desktop's printers followed by the PDF printer.
std::vector<CString> AvailablePrinterNames();
// TRUE for a name of AvailablePrinterNames (compared without regard to case).
bool IsKnownPrinter(const CString& name);
// The printer of this session: the last Print Setup choice, else the
// desktop's default printer, else the PDF printer.
PrinterChoice CurrentPrinter();
void SetCurrentPrinter(const PrinterChoice& choice);

// Where the PDF printer writes when neither the dialog nor the document names
// a file. Empty (the default) writes "<document name>.pdf" into the user's
// documents folder, never over an existing file. Tests point it at a
// temporary file.
void SetPdfPrinterOutput(const CString& path);
CString PdfPrinterOutput();

// Makes the PDF printer the session's printer until the object goes away,
// writing to the given file; for tests, so that nothing reaches a real
// printer.
class ScopedPdfPrinter {
public:
    explicit ScopedPdfPrinter(const CString& outputFile);
    ~ScopedPdfPrinter();
    ScopedPdfPrinter(const ScopedPdfPrinter&) = delete;
    ScopedPdfPrinter& operator=(const ScopedPdfPrinter&) = delete;

private:
    PrinterChoice m_previous;
    CString m_previousOutput;
};

// A printer device context for the choice; NULL when the printer is unknown.
HDC CreatePrinterDC(const PrinterChoice& choice);

// The PDF file the last document ended on this printer context went to;
// empty for a desktop printer.
CString PrintedFileOf(HDC hDC);

} // namespace platform
