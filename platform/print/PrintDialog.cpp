#include "platform/print/PrintDialog.h"

#include "platform/core/Modal.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrinterInternal.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstring>

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_pd, 0, sizeof(m_pd));
    m_pd.lStructSize = sizeof(m_pd);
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
    m_pd.hDC = platform::CreatePrinterDC(m_choice);
    return m_pd.hDC;
}

INT_PTR CPrintDialog::Accept()
{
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

    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.caption = setup ? "Print Setup" : "Print";
    step.text = m_choice.name;
    step.window = this;
    if (std::optional<int> answer = platform::AskModalHook(step)) {
        if (*answer != IDOK)
            return IDCANCEL;
        if (step.text.CompareNoCase(m_choice.name) != 0) {
            m_choice = platform::PrinterChoice();
            m_choice.name = step.text;
        }
        return Accept();
    }

    std::unique_ptr<QPrinter> printer = platform::MakeQPrinter(m_choice);
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QWidget* owner = m_pParentWnd ? platform::WidgetOf(m_pParentWnd->GetSafeHwnd()) : nullptr;
    if (!owner)
        if (CWnd* main = platform::CurrentMainWindow())
            owner = platform::WidgetOf(main->GetSafeHwnd());
    QPrintDialog dlg(printer.get(), owner);
    dlg.setWindowTitle(setup ? QStringLiteral("Print Setup") : QStringLiteral("Print"));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (!setup) {
        if (!(m_pd.Flags & PD_NOSELECTION))
            options |= QAbstractPrintDialog::PrintSelection;
        if (!(m_pd.Flags & PD_NOPAGENUMS))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (!(m_pd.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
            options |= QAbstractPrintDialog::PrintToFile;
        if (!(m_pd.Flags & PD_NOCURRENTPAGE) && (m_pd.Flags & PD_CURRENTPAGE))
            options |= QAbstractPrintDialog::PrintCurrentPage;
        options |= QAbstractPrintDialog::PrintCollateCopies;
    }
    dlg.setOptions(options);
    if (m_pd.nMinPage || m_pd.nMaxPage)
        dlg.setMinMax(m_pd.nMinPage, std::max(m_pd.nMinPage, m_pd.nMaxPage));
    if (m_pd.Flags & PD_PAGENUMS) {
        printer->setFromTo(m_pd.nFromPage, m_pd.nToPage);
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    } else if (m_pd.Flags & PD_SELECTION) {
        dlg.setPrintRange(QAbstractPrintDialog::Selection);
    }
    if (m_pd.nCopies > 1)
        printer->setCopyCount(m_pd.nCopies);
    if (dlg.exec() != QDialog::Accepted)
        return IDCANCEL;

    m_choice = platform::ChoiceFromQPrinter(*printer);
    m_pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_CURRENTPAGE | PD_COLLATE | PD_PRINTTOFILE);
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::Selection: m_pd.Flags |= PD_SELECTION; break;
    case QAbstractPrintDialog::PageRange:
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = static_cast<WORD>(dlg.fromPage());
        m_pd.nToPage = static_cast<WORD>(dlg.toPage());
        break;
    case QAbstractPrintDialog::CurrentPage: m_pd.Flags |= PD_CURRENTPAGE; break;
    default: break;
    }
    if (printer->collateCopies())
        m_pd.Flags |= PD_COLLATE;
    m_pd.nCopies = static_cast<WORD>(std::clamp(printer->copyCount(), 1, 0xFFFF));
    return Accept();
}
