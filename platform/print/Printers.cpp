/*
 * Keeps the session's printer choice, lists the printers, names the PDF files and opens printer
 * contexts. A choice goes to the print module as a PrinterSetup and comes back from one the same
 * way; CreatePrinterStateFor has the module make a printer from it and wraps that in a DCState.
 * The session state sits behind one mutex that is not recursive, so code holding it must not call
 * another function here that locks it.
 */
#include "platform/print/Printers.h"

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/print/PrinterInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

const char* const kPdfPrinterName = "Print to PDF";

namespace {

QString Q(const CString& s)
{
    return QString::fromStdString(ToUtf8(s.str()));
}

CString C(const QString& s)
{
    return FromUtf8(s.toStdString());
}

std::mutex& PrinterMutex()
{
    static std::mutex m;
    return m;
}

struct Session {
    bool chosen = false;
    PrinterChoice current;
    CString pdfOutput;
};

// Call only with PrinterMutex held; the reference must not be used after the lock is gone.
Session& TheSession()
{
    static Session s;
    return s;
}

bool IsPdfName(const CString& name)
{
    return name.CompareNoCase(kPdfPrinterName) == 0;
}

// The desktop's printers; none when printing is not available.
QStringList DesktopPrinterNames()
{
    const print::PrintApi* api = print::LoadPrint();
    return api != nullptr ? api->printerNames() : QStringList();
}

// A file name made of the document name: characters that a path or the
// desktop treats specially become "_".
QString SafeFileBase(const QString& documentName)
{
    QString base;
    for (QChar c : documentName) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) base += QLatin1Char('_');
        else base += c;
    }
    // Trimming comes first, so that a dot behind leading spaces is found as well; a leading dot
    // would hide the file. " .plan/a" becomes "plan_a".
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    if (base.size() > 100) base.truncate(100);
    return base.isEmpty() ? QStringLiteral("Document") : base;
}

} // namespace

std::vector<CString> AvailablePrinterNames()
{
    std::vector<CString> names;
    for (const QString& n : DesktopPrinterNames()) names.push_back(C(n));
    names.push_back(kPdfPrinterName);
    return names;
}

bool IsKnownPrinter(const CString& name)
{
    // The PDF name is tested first, so asking for it does not load the print module.
    return IsPdfName(name) || DesktopPrinterNames().contains(Q(name), Qt::CaseInsensitive);
}

PrinterChoice CurrentPrinter()
{
    {
        std::lock_guard<std::mutex> lock(PrinterMutex());
        if (TheSession().chosen) return TheSession().current;
    }
    // The lock is already released here, because loading the module can take long and may show a
    // message box. The default is not stored, so the desktop is asked again until a printer is
    // set.
    PrinterChoice c;
    const print::PrintApi* api = print::LoadPrint();
    const QString def = api != nullptr ? api->defaultPrinterName() : QString();
    c.name = def.isEmpty() ? CString(kPdfPrinterName) : C(def);
    return c;
}

void SetCurrentPrinter(const PrinterChoice& choice)
{
    std::lock_guard<std::mutex> lock(PrinterMutex());
    TheSession().current = choice;
    TheSession().chosen = true;
}

void SetPdfPrinterOutput(const CString& path)
{
    std::lock_guard<std::mutex> lock(PrinterMutex());
    TheSession().pdfOutput = path;
}

CString PdfPrinterOutput()
{
    std::lock_guard<std::mutex> lock(PrinterMutex());
    return TheSession().pdfOutput;
}

ScopedPdfPrinter::ScopedPdfPrinter(const CString& outputFile)
{
    {
        std::lock_guard<std::mutex> lock(PrinterMutex());
        Session& s = TheSession();
        m_previousOutput = s.pdfOutput;
        if (s.chosen) m_previous = s.current;
    }
    // SetCurrentPrinter and SetPdfPrinterOutput lock the mutex themselves, so the block above must
    // have released it; calling them inside would deadlock.
    PrinterChoice pdf;
    pdf.name = kPdfPrinterName;
    SetCurrentPrinter(pdf);
    SetPdfPrinterOutput(outputFile);
}

ScopedPdfPrinter::~ScopedPdfPrinter()
{
    std::lock_guard<std::mutex> lock(PrinterMutex());
    Session& s = TheSession();
    s.pdfOutput = m_previousOutput;
    s.current = m_previous;
    // An empty saved name means that no printer had been set, so CurrentPrinter goes back to
    // asking for the default. Nested objects must end in reverse order, since each restores what
    // it found.
    s.chosen = !m_previous.name.IsEmpty();
}

QString PdfFileForDocument(const QString& documentName)
{
    // A fixed output is used as it stands, without the search for a free name below, so successive
    // documents get the same path.
    const CString fixed = PdfPrinterOutput();
    if (!fixed.IsEmpty()) return Q(fixed);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    const QString base = SafeFileBase(documentName);
    QString path = QDir(dir).filePath(base + QStringLiteral(".pdf"));
    // Never over a file the user keeps.
    for (int n = 2; QFileInfo::exists(path) && n < 10000; ++n)
        path = QDir(dir).filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

QString ToolkitPdfProposal(const QString& documentName)
{
    QString home = QDir::homePath();
    QString cur = QDir::currentPath();
    // The slash keeps a sibling such as /home/u2 from passing as a folder inside /home/u. The home
    // folder itself fails the test without its slash, but the fallback is that same folder.
    if (!home.endsWith('/')) home += '/';
    if (!cur.startsWith(home)) cur = home;
    else if (!cur.endsWith('/')) cur += '/';
    // The greedy group cuts at the last dot that a non-space follows: "plan.v2.txt" gives
    // "plan.v2", while "No. 5" has no match and stays whole.
    static const QRegularExpression suffix(QStringLiteral("(.*)\\.\\S+"));
    const QRegularExpressionMatch m = suffix.match(documentName);
    return cur + (m.hasMatch() ? m.captured(1) : documentName) + QStringLiteral(".pdf");
}

print::PrinterSetup SetupOfChoice(const PrinterChoice& choice)
{
    print::PrinterSetup setup;
    setup.pdf = IsPdfName(choice.name);
    if (!setup.pdf) setup.printerName = Q(choice.name);
    if (choice.detail) {
        setup.hasDetail = true;
        setup.layout = choice.detail->layout;
        setup.copies = choice.detail->copies;
        setup.collate = choice.detail->collate;
    }
    setup.outputFile = Q(choice.outputFile);
    return setup;
}

PrinterChoice ChoiceOfSetup(const print::PrinterSetup& setup)
{
    PrinterChoice c;
    if (setup.pdf) {
        c.name = kPdfPrinterName;
        c.outputFile = C(setup.outputFile);
    } else {
        c.name = C(setup.printerName);
    }
    // The detail is made even when hasDetail is false, so a choice built here has hasDetail true
    // when SetupOfChoice turns it back.
    auto detail = std::make_shared<PrinterDetail>();
    detail->layout = setup.layout;
    detail->copies = setup.copies;
    detail->collate = setup.collate;
    c.detail = detail;
    return c;
}

DCState* CreatePrinterStateFor(const PrinterChoice& choice)
{
    const print::PrintApi* api = print::LoadPrint();
    if (!api) return nullptr;
    QPrinter* printer = api->newPrinter(SetupOfChoice(choice));
    if (!printer) return nullptr;
    auto* st = new DCState(DCState::Kind::Device);
    st->printer = printer;
    st->device = api->paintDevice(printer);
    st->ownedDevice.reset(st->device);
    st->pdfPrinter = api->writesPdf(printer);
    st->fixedOutput = Q(choice.outputFile);
    QRect paper, page;
    api->geometry(printer, paper, page);
    st->physicalSize = paper.size();
    st->physicalOffset = page.topLeft() - paper.topLeft();

    // A printer's own default font is a fixed-pitch Courier of 10 points;
    // listings printed with the default font line their columns up on it.
    LOGFONT lf {};
    // A negative height asks for the character height, not the cell height. At 600 dots per inch,
    // 10 points are 10 * 600 / 72 = 83.3, so lfHeight is -83.
    lf.lfHeight = -static_cast<LONG>(std::lround(10.0 * st->Caps(LOGPIXELSY) / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    HFONT font = ::CreateFontIndirect(&lf);
    if (font && ::SelectObject(st->Handle(), font)) st->ownedFont = font;
    return st;
}

HDC CreatePrinterDC(const PrinterChoice& choice)
{
    DCState* st = CreatePrinterStateFor(choice);
    return st ? st->Handle() : nullptr;
}

} // namespace platform

namespace platform {

CString PrintedFileOf(HDC hDC)
{
    const DCState* st = DCState::Lookup(hDC);
    if (!st || st->kind != DCState::Kind::Device) return CString();
    return ProgramPath(st->printedFile.toStdString());
}

} // namespace platform
