/*
 * Runs the print and print setup dialogs and turns their outcome into flags, page numbers, copies
 * and a printer device context. Two members carry the state: m_pd holds what the caller asks for
 * and gets back, m_choice the printer. DoModal starts from the session's printer, lets the modal
 * hook answer first and otherwise runs the print module's dialog; both accepted paths end in
 * Accept. GetDefaults fills the same members without a dialog. A cancelled dialog creates no
 * context.
 */
#include "platform/print/PrintDialog.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrinterInternal.h"
#include "platform/ui/CommonControlsInternal.h"

#include <algorithm>
#include <cstring>

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_pd, 0, sizeof(m_pd));
    m_pd.lStructSize = sizeof(m_pd);
    // An information context is never made; a caller who asks for one gets a full device context
    // from the print dialog.
    m_pd.Flags = dwFlags & ~PD_RETURNIC;
    // The print dialog hands back a device context; print setup only chooses.
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    else
        m_pd.Flags |= PD_RETURNDC;
    m_pd.nCopies = 1;
    m_pd.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
}

HDC CPrintDialog::CreatePrinterDC()
{
    // The former handle is overwritten, not deleted, so the caller must have taken it over before
    // a second call.
    m_pd.hDC = platform::CreatePrinterDC(m_choice);
    return m_pd.hDC;
}

INT_PTR CPrintDialog::Accept()
{
    // The flags are read only now, so changes a hook made to m_pd count. Only print setup alters
    // the session's printer; a choice in the print dialog stays with this object.
    if (m_pd.Flags & PD_PRINTSETUP)
        platform::SetCurrentPrinter(m_choice);
    if (m_pd.Flags & PD_RETURNDC)
        CreatePrinterDC();
    return IDOK;
}

BOOL CPrintDialog::GetDefaults()
{
    m_choice = platform::CurrentPrinter();
    m_pd.Flags |= PD_RETURNDEFAULT;
    if (m_pd.Flags & PD_RETURNDC)
        CreatePrinterDC();
    return TRUE;
}

INT_PTR CPrintDialog::DoModal()
{
    const bool setup = (m_pd.Flags & PD_PRINTSETUP) != 0;
    m_choice = platform::CurrentPrinter();

    platform::CancelModes();
    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.caption = setup ? "Print Setup" : "Print";
    step.text = m_choice.name;
    step.window = this;
    if (std::optional<int> answer = platform::AskModalHook(step)) {
        if (*answer != IDOK)
            return IDCANCEL;
        // The same name in other letter case keeps the whole choice. A different name starts from
        // an empty one, since the remaining settings belong to the old printer.
        if (step.text.CompareNoCase(m_choice.name) != 0) {
            m_choice = platform::PrinterChoice();
            m_choice.name = step.text;
        }
        return Accept();
    }

    // Without the print module there is no dialog to show, which the caller sees as a cancel.
    const platform::print::PrintApi* api = platform::print::LoadPrint();
    if (!api)
        return IDCANCEL;
    QWidget* owner = m_pParentWnd ? platform::WidgetOf(m_pParentWnd->GetSafeHwnd()) : nullptr;
    if (!owner)
        if (CWnd* main = platform::CurrentMainWindow())
            owner = platform::WidgetOf(main->GetSafeHwnd());
    using namespace platform::print;
    DialogRequest request;
    if (!setup) {
        if (!(m_pd.Flags & PD_NOSELECTION))
            request.options |= kOfferSelection;
        if (!(m_pd.Flags & PD_NOPAGENUMS))
            request.options |= kOfferPageRange;
        // The PDF printer is one of the program's printers: always listed,
        // whatever the caller says of a print-to-file box.
        request.options |= kOfferPrintToFile;
        // Unlike the offers above, the current page needs a positive flag as well as the absence
        // of its PD_NO flag.
        if (!(m_pd.Flags & PD_NOCURRENTPAGE) && (m_pd.Flags & PD_CURRENTPAGE))
            request.options |= kOfferCurrentPage;
        request.options |= kOfferCollate;
    }
    request.minPage = m_pd.nMinPage;
    request.maxPage = m_pd.nMaxPage;
    // When both flags are set, the page range wins over the selection.
    if (m_pd.Flags & PD_PAGENUMS) {
        request.range = PrintRange::PageRange;
        request.fromPage = m_pd.nFromPage;
        request.toPage = m_pd.nToPage;
    } else if (m_pd.Flags & PD_SELECTION) {
        request.range = PrintRange::Selection;
    }
    request.copies = m_pd.nCopies;
    request.docName = QString::fromStdString(platform::ToUtf8(m_strDocName.str()));
    PrinterSetup current = platform::SetupOfChoice(m_choice);
    const QString named = setup || m_strDocName.IsEmpty() ? QString() : platform::PdfFileForDocument(request.docName);
    // Only an empty file name is filled in, so a file chosen earlier in the session is kept.
    if (current.pdf && current.outputFile.isEmpty())
        current.outputFile = named;
    PrinterSetup chosen;
    if (!api->runDialog(current, owner, setup ? QStringLiteral("Print Setup") : QStringLiteral("Print"), request,
                        chosen))
        return IDCANCEL;
    // Switched to the PDF printer, the toolkit's dialog proposes the name in
    // the home or current folder: the documents folder's file instead.
    if (chosen.pdf && !named.isEmpty() && chosen.outputFile == platform::ToolkitPdfProposal(request.docName))
        chosen.outputFile = named;

    m_choice = platform::ChoiceOfSetup(chosen);
    // The old answers are cleared first, or a former selection would survive beside a new page
    // range. PD_PRINTTOFILE is not set again: an output file travels in the chosen setup.
    m_pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_CURRENTPAGE | PD_COLLATE | PD_PRINTTOFILE);
    switch (request.range) {
    case PrintRange::Selection: m_pd.Flags |= PD_SELECTION; break;
    case PrintRange::PageRange:
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = static_cast<WORD>(request.fromPage);
        m_pd.nToPage = static_cast<WORD>(request.toPage);
        break;
    case PrintRange::CurrentPage: m_pd.Flags |= PD_CURRENTPAGE; break;
    case PrintRange::AllPages: break;
    }
    if (request.collate)
        m_pd.Flags |= PD_COLLATE;
    // Clamped before narrowing to WORD: 0 becomes 1 and 70000 becomes 65535, where a bare cast
    // would give 4464.
    m_pd.nCopies = static_cast<WORD>(std::clamp(request.copies, 1, 0xFFFF));
    return Accept();
}
