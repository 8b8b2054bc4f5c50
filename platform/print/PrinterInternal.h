// Internal to platform/: the Qt side of a printer choice.
#pragma once

#include "platform/print/PrintSupportInternal.h"
#include "platform/print/Printers.h"

#include <QPageLayout>
#include <QString>

namespace platform {

class DCState;

// Settings made in the desktop's print dialog that GDI has no word for.
struct PrinterDetail {
    QPageLayout layout; // invalid: the printer's own
    int copies = 1;
    bool collate = false;
};

// The print module's setup for the choice, and the choice a setup makes.
print::PrinterSetup SetupOfChoice(const PrinterChoice& choice);
PrinterChoice ChoiceOfSetup(const print::PrinterSetup& setup);
// A printer context over a new printer for the choice, or nullptr (also
// when printing is not available).
DCState* CreatePrinterStateFor(const PrinterChoice& choice);
// The file the PDF printer writes for a document of this name (beside the
// fixed output when one is set): a name that does not exist yet.
QString PdfFileForDocument(const QString& documentName);
// The file the toolkit's print dialog proposes for a document when the PDF
// printer is picked in it: "<name>.pdf" in the current folder when that
// lies in the home folder, else in the home folder.
QString ToolkitPdfProposal(const QString& documentName);

} // namespace platform
