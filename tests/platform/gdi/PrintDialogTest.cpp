// The print and print setup dialogs, answered through the modal hook.
#include "PrintTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/print/PrintDialog.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using printtest::PdfPageCount;

// Answers every print dialog with `answer`, naming `printer` when set, and
// records what the hook saw.
struct PrintAnswer {
    int answer = IDOK;
    CString printer;
    std::vector<platform::ModalStep> steps;
    std::vector<DWORD> flags;
    std::vector<WORD> pages; // from, to, min, max of each dialog

    // The hook captures this, so the PrintAnswer must outlive the returned hook and stay at the
    // same address. Tests declare it before the hook for that reason. Because the fields are read
    // when a dialog opens, a test can change answer or printer between two dialogs under one hook.
    testsupport::ScopedModalHook Install()
    {
        return testsupport::ScopedModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            // Copied before step.text is replaced below, so steps holds the printer the dialog
            // offered and not the one answered.
            steps.push_back(step);
            // The cast checks for null but not for the type: a step with a window is taken to be a
            // CPrintDialog. Use this hook where no other kind of window opens a modal step.
            if (auto* dlg = static_cast<CPrintDialog*>(step.window)) {
                flags.push_back(dlg->m_pd.Flags);
                pages.insert(pages.end(),
                             {dlg->m_pd.nFromPage, dlg->m_pd.nToPage, dlg->m_pd.nMinPage, dlg->m_pd.nMaxPage});
            }
            // An empty printer leaves the offered name standing.
            if (!printer.IsEmpty()) step.text = printer;
            return answer;
        });
    }
};

class PrintDialogTest : public ::testing::Test {
protected:
    // The order of these three members matters. pdf is built from dir and pdfPrinter from pdf, and
    // destruction runs backwards, so the printer goes before the directory that holds its file.
    testsupport::TempDir dir;
    std::string pdf = dir.file("printed.pdf");
    platform::ScopedPdfPrinter pdfPrinter {pdf.c_str()};
};

TEST_F(PrintDialogTest, PrintDialogReturnsAPrinterContext)
{
    PrintAnswer pa;
    auto hook = pa.Install();
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
    dlg.m_pd.nMinPage = dlg.m_pd.nMaxPage = 1;
    dlg.m_pd.nFromPage = dlg.m_pd.nToPage = 1;
    ASSERT_EQ(dlg.DoModal(), IDOK);

    ASSERT_EQ(pa.steps.size(), 1u);
    EXPECT_EQ(pa.steps[0].kind, platform::ModalKind::Dialog);
    EXPECT_EQ(pa.steps[0].caption, "Print");
    EXPECT_EQ(pa.steps[0].text, platform::kPdfPrinterName);
    // PD_RETURNDC is expected although the constructor was not given it. PD_PRINTSETUP is in the
    // mask but not in the expected value, which checks that it is clear.
    EXPECT_EQ(pa.flags[0] & (PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_PRINTSETUP),
              PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS);
    EXPECT_EQ(pa.pages, (std::vector<WORD> {1, 1, 1, 1}));
    EXPECT_TRUE(dlg.PrintAll());
    EXPECT_EQ(dlg.GetDeviceName(), platform::kPdfPrinterName);

    HDC hdc = dlg.GetPrinterDC();
    ASSERT_NE(hdc, nullptr);
    CDC dc;
    ASSERT_TRUE(dc.Attach(hdc));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    ASSERT_GT(dc.StartDoc("Registration"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(150, 150, "Results:");
    dc.EndPage();
    dc.EndDoc();
    // The pages are counted after EndDoc, once the document has been finished.
    EXPECT_EQ(PdfPageCount(pdf), 1);
    dc.DeleteDC();
}

TEST_F(PrintDialogTest, AnswersOtherThanOkGiveNoContext)
{
    // The result differs from the answer in one case: IDABORT comes back from DoModal as IDCANCEL.
    // An unknown printer still returns IDOK, so a caller has to test GetPrinterDC for null as well
    // as the result.
    struct Case {
        const char* name;
        int answer;
        CString printer;
        INT_PTR result;
    } cases[] = {
        {"cancelled", IDCANCEL, "", IDCANCEL},
        {"closed", IDABORT, "", IDCANCEL},
        {"printer gone", IDOK, "Vanished Printer", IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintAnswer pa;
        pa.answer = c.answer;
        pa.printer = c.printer;
        // Declared after pa, so each round's hook is gone before the answer it points to, and
        // before the next round installs its own.
        auto hook = pa.Install();
        CPrintDialog dlg(FALSE, PD_SELECTION | PD_NOPAGENUMS);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
    }
}

TEST_F(PrintDialogTest, PrintSetupChoosesTheSessionPrinter)
{
    PrintAnswer pa;
    auto hook = pa.Install();
    {
        CPrintDialog setup(TRUE);
        ASSERT_EQ(setup.DoModal(), IDOK);
        EXPECT_EQ(setup.GetPrinterDC(), nullptr);
        ASSERT_EQ(pa.steps.size(), 1u);
        EXPECT_EQ(pa.steps[0].caption, "Print Setup");
        EXPECT_NE(pa.flags[0] & PD_PRINTSETUP, 0u);
    }
    // A setup answered with a printer that is not there is remembered as
    // chosen; print dialogs then start with it and give no context.
    pa.printer = "Gone Printer";
    {
        CPrintDialog setup(TRUE);
        ASSERT_EQ(setup.DoModal(), IDOK);
    }
    EXPECT_EQ(platform::CurrentPrinter().name, "Gone Printer");
    // With printer empty again the hook no longer names one, so "Gone Printer" in the next dialog
    // can come only from the remembered setup.
    pa.printer = "";
    CPrintDialog dlg(FALSE);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(pa.steps.back().text, "Gone Printer");
    EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
}

TEST_F(PrintDialogTest, DefaultsWithoutADialog)
{
    PrintAnswer pa;
    auto hook = pa.Install();
    CPrintDialog dlg(FALSE);
    ASSERT_TRUE(dlg.GetDefaults());
    // No recorded step means that GetDefaults got its context and device name without passing
    // through the modal hook.
    EXPECT_TRUE(pa.steps.empty());
    ASSERT_NE(dlg.GetPrinterDC(), nullptr);
    EXPECT_EQ(dlg.GetDeviceName(), platform::kPdfPrinterName);
    CDC dc;
    dc.Attach(dlg.GetPrinterDC());
    // At 300 dots to the inch, a y of 150 in the first test's TextOut lies half an inch down the
    // page.
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
}

TEST(Printers, ThePdfPrinterIsAlwaysListed)
{
    auto names = platform::AvailablePrinterNames();
    ASSERT_FALSE(names.empty());
    // The PDF printer comes last, after whatever printers the machine itself has, so the check
    // holds on a machine with none.
    EXPECT_EQ(names.back(), platform::kPdfPrinterName);
    EXPECT_TRUE(platform::IsKnownPrinter("print to pdf"));
    EXPECT_FALSE(platform::IsKnownPrinter("No Such Printer 4711"));
}

} // namespace
