// Internal to platform/: the Qt side of a printer choice.
#pragma once

#include "platform/print/Printers.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

namespace platform {

class DCState;

// Settings made in the desktop's print dialog that GDI has no word for.
struct PrinterDetail {
    QPageLayout layout; // invalid: the printer's own
    int copies = 1;
    bool collate = false;
};

// A QPrinter set up for the choice (output format, file, resolution, page);
// nullptr when the printer is unknown.
std::unique_ptr<QPrinter> MakeQPrinter(const PrinterChoice& choice);
// Reads a printer set up by the desktop's print dialog back into a choice.
PrinterChoice ChoiceFromQPrinter(const QPrinter& printer);
// A printer context over a new QPrinter for the choice, or nullptr.
DCState* CreatePrinterStateFor(const PrinterChoice& choice);
// The file the PDF printer writes for a document of this name (beside the
// fixed output when one is set): a name that does not exist yet.
QString PdfFileForDocument(const QString& documentName);

} // namespace platform
