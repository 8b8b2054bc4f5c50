// Printer device contexts, printed to the PDF printer so that no real
// printer is needed.
#include "PrintTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"
#include "platform/print/Printers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using printtest::PdfPageCount;

// The members depend on their order: dir must exist before pdf can name a file in it, and printer
// takes that path last. Destruction runs the other way, so the printer goes before the directory.
class PrinterDC : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string pdf = dir.file("out.pdf");
    platform::ScopedPdfPrinter printer {pdf.c_str()};

    // A context for the session's printer, as CreateDC gives it.
    void Open(CDC& dc) { ASSERT_TRUE(dc.CreateDC("WINSPOOL", nullptr, nullptr, nullptr)); }
};

TEST_F(PrinterDC, PagesOfADocumentReachTheFile)
{
    CDC dc;
    // A failed assertion inside Open returns from Open only, not from the test body that called
    // it.
    Open(dc);
    DOCINFO di {};
    di.cbSize = sizeof di;
    di.lpszDocName = "File list";
    ASSERT_GT(dc.StartDoc(&di), 0);
    EXPECT_TRUE(dc.IsPrinting());
    const int px = dc.GetDeviceCaps(LOGPIXELSX), py = dc.GetDeviceCaps(LOGPIXELSY);
    // At 300 dots per inch the text starts at (150, 75), and the four lines run from x = 150
    // towards 2325 on the adjoining rows 150 to 153.
    for (int page = 1; page <= 3; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(px / 2, py / 4, CString("page ") + CString(std::to_string(page).c_str()));
        for (int i = 0; i < 4; ++i) {
            dc.MoveTo(px / 2, py / 2 + i);
            dc.LineTo(8 * px - px / 4, py / 2 + i);
        }
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_EQ(PdfPageCount(pdf), 3);
    // FontFile begins the keys under which a PDF holds an embedded font program, so the text has
    // to bring its font along.
    EXPECT_TRUE(printtest::FileContains(pdf, "/FontFile"));
}

TEST_F(PrinterDC, CapabilitiesDescribeThePage)
{
    CDC dc;
    Open(dc);
    EXPECT_TRUE(dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER);
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    EXPECT_EQ(dpiX, 300);
    EXPECT_EQ(dpiY, 300);
    // Pairs the matching capability indices of the two directions, so that one loop checks both.
    struct Axis {
        const char* name;
        int res, physical, offset, size;
    } axes[] = {
        {"across", HORZRES, PHYSICALWIDTH, PHYSICALOFFSETX, HORZSIZE},
        {"down", VERTRES, PHYSICALHEIGHT, PHYSICALOFFSETY, VERTSIZE},
    };
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.name);
        const int res = dc.GetDeviceCaps(a.res), physical = dc.GetDeviceCaps(a.physical);
        const int offset = dc.GetDeviceCaps(a.offset);
        // A paper of at least 8 by 10 inches with a quarter-inch margin.
        EXPECT_GE(physical, 8 * 300);
        EXPECT_EQ(offset, 75);
        // The margin is taken off at both ends: a paper 2400 pixels wide leaves 2400 - 150 = 2250
        // to print on.
        EXPECT_NEAR(res, physical - 2 * offset, 1);
        // The size is in whole millimetres, hence the tolerance: 2250 pixels make 2250 * 25.4 /
        // 300 = 190.5 mm.
        EXPECT_NEAR(dc.GetDeviceCaps(a.size), res * 25.4 / 300, 1);
    }
    // Listings from the page layouts run to 3125 units before they break.
    EXPECT_GT(dc.GetDeviceCaps(VERTRES), 3125 + 300 / 6);
}

TEST_F(PrinterDC, DefaultFontIsAFixedPitchTenPoint)
{
    CDC dc;
    Open(dc);
    TEXTMETRIC tm {};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    // 10 points at 300 dots per inch is 42 pixels of character height.
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 42, 3);
    EXPECT_LT(tm.tmHeight, 300 / 6 + 1); // fits the sixth-of-an-inch line
    // Ten of the narrowest letters take the same width as ten of the widest only in a fixed-pitch
    // font.
    EXPECT_EQ(dc.GetTextExtent("iiiiiiiiii").cx, dc.GetTextExtent("WWWWWWWWWW").cx);
}

TEST_F(PrinterDC, PagesNeedADocument)
{
    CDC dc;
    Open(dc);
    // With no document started the page calls report errors as negative values, and the text below
    // is dropped without creating the file.
    EXPECT_LT(dc.StartPage(), 0);
    EXPECT_LT(dc.EndPage(), 0);
    EXPECT_LT(dc.EndDoc(), 0);
    dc.TextOut(10, 10, "dropped");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ASSERT_GT(dc.StartDoc("Twice"), 0);
    // The refusal must not disturb the document already open, which goes on to print its single
    // page.
    EXPECT_LT(dc.StartDoc("Twice"), 0); // one document at a time
    ASSERT_GT(dc.StartPage(), 0);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(PrinterDC, AbortedDocumentLeavesNoFile)
{
    CDC dc;
    Open(dc);
    ASSERT_GT(dc.StartDoc("Aborted"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(100, 100, "half a page");
    // The page is still open here: aborting needs no EndPage first.
    EXPECT_GT(dc.AbortDoc(), 0);
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A document that could not start wrote nothing: aborting it afterwards must
// not remove a file that was there before.
TEST_F(PrinterDC, AbortAfterAFailedStartKeepsTheFileThere)
{
    // A running program's file cannot be opened for writing, even by root.
    std::filesystem::copy_file("/bin/sleep", pdf);
    // The copy needs the execute bit to be spawned, and the write bit so that a refused open comes
    // from the running program and not from the permissions.
    std::filesystem::permissions(pdf, std::filesystem::perms::owner_all);
    pid_t child = 0;
    char* argv[] = {const_cast<char*>(pdf.c_str()), const_cast<char*>("30"), nullptr};
    ASSERT_EQ(posix_spawn(&child, pdf.c_str(), nullptr, nullptr, argv, environ), 0);
    // Kills and collects the sleeping child however the test is left, be it by a failed assertion,
    // by the skip or at its end.
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reap {child};
    int busy = -1;
    // Stops as soon as the open succeeds or fails with ETXTBSY. Other errors are tried again, 100
    // times at 10 ms, so for about a second at most.
    for (int i = 0; i < 100 && (busy = open(pdf.c_str(), O_WRONLY)) < 0 && errno != ETXTBSY; ++i) usleep(10000);
    if (busy >= 0) {
        close(busy);
        GTEST_SKIP() << "this system lets a running program's file be written";
    }
    CDC dc;
    Open(dc);
    EXPECT_LT(dc.StartDoc("Refused"), 0);
    dc.AbortDoc();
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(PrinterDC, ADocumentCanFollowAnother)
{
    CDC dc;
    Open(dc);
    // The shorter document comes second on purpose: had it been appended to the first, the file
    // would hold three pages instead of one.
    for (int pages : {2, 1}) {
        ASSERT_GT(dc.StartDoc("Again"), 0);
        for (int i = 0; i < pages; ++i) {
            ASSERT_GT(dc.StartPage(), 0);
            dc.Rectangle(100, 100, 400, 300);
            ASSERT_GT(dc.EndPage(), 0);
        }
        ASSERT_GT(dc.EndDoc(), 0);
        EXPECT_EQ(PdfPageCount(pdf), pages);
        EXPECT_FALSE(printtest::FileContains(pdf, "/FontFile")); // no text on these pages
    }
}

TEST_F(PrinterDC, UnknownPrinterGivesNoContext)
{
    CDC dc;
    EXPECT_FALSE(dc.CreateDC("WINSPOOL", "No Such Printer 4711", nullptr, nullptr));
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
}

// Without a fixed output file the PDF printer names the file after the
// document, in the documents folder, and never writes over a file there.
TEST(PdfPrinterOutput, FileNamedAfterTheDocument)
{
    testsupport::TempDir home;
    const char* oldHome = std::getenv("HOME");
    // The value is copied because setenv may invalidate what getenv returned. Afterwards the old
    // pointers serve only to tell whether the variable was set.
    std::string savedHome = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    std::filesystem::create_directories(home.file("Documents"));
    {
        // The inner block ends the printer's life before the environment is put back.
        platform::ScopedPdfPrinter pdfPrinter("");
        // The order matters: the second "Registration" gets its (2) because the first left a file
        // behind. In "../a/b:c" the leading dots go and each slash or colon becomes an underscore.
        struct Case {
            const char* docName;
            const char* file;
        } cases[] = {
            {"Registration", "Registration.pdf"},
            {"Registration", "Registration (2).pdf"},
            {"../a/b:c", "_a_b_c.pdf"},
            {"", "Document.pdf"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.docName);
            CDC dc;
            ASSERT_TRUE(dc.CreateDC("WINSPOOL", nullptr, nullptr, nullptr));
            ASSERT_GT(dc.StartDoc(c.docName), 0);
            dc.StartPage();
            dc.EndPage();
            dc.EndDoc();
            EXPECT_EQ(PdfPageCount(home.file("Documents/") + c.file), 1);
        }
    }
    // A variable that was not set before is removed, since an empty one is not the same as none.
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
    if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

} // namespace
