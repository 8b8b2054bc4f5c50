// The document the engine is given for a page of this computer: the policy
// before any byte of the page, in UTF-8 with a byte-order mark, the page's
// text read as a browser reads it and its rendering mode kept. What the
// engine makes of it is tested in LocalPageTest.cpp.
#include "platform/web/LocalPageDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::web::kLocalPagePolicy;
using platform::web::LocalPageDocument;
using platform::web::LocalPageEncoding;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kMeta = std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") + kLocalPagePolicy +
                          "\">";
const std::string kStandards = "<!DOCTYPE html>";
const std::string kAlmostStandards = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// Each character of ASCII text as UTF-16 in the given byte order, after its
// byte-order mark.
std::string Utf16(const std::string& ascii, bool littleEndian)
{
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out;
}

// What stands before the page's text: the mark, a document type of the
// program's own (or none) and the policy.
std::string Head(const std::string& doctype)
{
    return kBom + doctype + kMeta;
}

// Pages whose markup or encoding would put something of them before a
// policy placed after "the start of their content": the policy comes first
// all the same, and the page follows it whole.
TEST(LocalPageDocument, ThePolicyComesBeforeAnyByteOfThePage)
{
    const std::string script = "<script>go()</script>";
    struct Case {
        const char* what;
        std::string file;
        std::string text; // the page's text after the policy, in UTF-8
        std::string doctype;
    };
    const std::string pad(100000, ' ');
    const std::vector<Case> cases = {
        {"a comment closed at once", "<!-->" + script + "<!-- --><!DOCTYPE html>", "", ""},
        {"a comment of one dash", "<!--->" + script + "<!-- --><!DOCTYPE html>", "", ""},
        {"a comment closed by --!>", "<!-- x --!>" + script + "<!-- --><!DOCTYPE html>", "", ""},
        {"a bogus comment", "<?x>" + script + "<!DOCTYPE html>", "", ""},
        {"white space far down", pad + "<!-->" + script + "<!DOCTYPE html>", "", ""},
        {"a document type first", "<!DOCTYPE html>" + script, "", kStandards},
        {"a document type after comments of every kind",
         "<!--><!--->\n<!-- a --!><?xml version='1.0'?><!x></><!DOCTYPE html>" + script, "", kStandards},
        {"a byte-order mark of UTF-8", kBom + "<!DOCTYPE html>" + script, "<!DOCTYPE html>" + script, kStandards},
        {"UTF-16LE", Utf16("<!-->" + script, true), "<!-->" + script, ""},
        {"UTF-16BE", Utf16("<!DOCTYPE html>" + script, false), "<!DOCTYPE html>" + script, kStandards},
        {"escapes of ISO-2022-JP in a comment",
         "<!--\x1B$B--><!DOCTYPE html>\x1B(B--><meta charset=\"iso-2022-jp\">" + script, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document = LocalPageDocument(c.file);
        const std::string head = Head(c.doctype);
        ASSERT_EQ(document.substr(0, head.size()), head);
        if (!c.text.empty()) {
            EXPECT_EQ(document.substr(head.size()), c.text);
        }
        // The policy once, and nothing of the page before it.
        EXPECT_EQ(document.find(kMeta, head.size()), std::string::npos);
        EXPECT_NE(document.substr(head.size()).find("<script>go()</script>"), std::string::npos);
    }
}

// The page's text is read in the encoding a browser would read it in: a
// byte-order mark, else a meta element of its first 1024 bytes that names
// an encoding of the web, else UTF-8 when the bytes are UTF-8, else
// Windows-1252.
TEST(LocalPageDocument, ReadsThePageInTheEncodingABrowserWould)
{
    struct Case {
        const char* what;
        std::string file;
        const char* encoding;
        std::string text; // what follows the policy
    };
    const std::vector<Case> cases = {
        {"Windows-1252 undeclared", "<p>K\xFCrs \x80", "windows-1252", "<p>K\xC3\xBCrs \xE2\x82\xAC"},
        {"ISO-8859-1 declared (read as Windows-1252)", "<meta charset=ISO-8859-1><p>\x80",
         "windows-1252", "<meta charset=ISO-8859-1><p>\xE2\x82\xAC"},
        {"UTF-8 undeclared", "<p>K\xC3\xBCrs", "utf-8", "<p>K\xC3\xBCrs"},
        {"UTF-8 declared", "<meta charset='utf-8'><p>\xD0\x9A", "utf-8", "<meta charset='utf-8'><p>\xD0\x9A"},
        {"a byte-order mark before a declaration", kBom + "<meta charset='koi8-r'><p>\xD0\x9A", "utf-8",
         "<meta charset='koi8-r'><p>\xD0\x9A"},
        {"KOI8-R in the content of a meta element",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xEB", "koi8-r",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xD0\x9A"},
        {"a content without its http-equiv names nothing", "<meta content=\"charset=koi8-r\"><p>\xEB",
         "windows-1252", "<meta content=\"charset=koi8-r\"><p>\xC3\xAB"},
        {"ISO-2022-JP", "<meta charset=\"iso-2022-jp\"><p>\x1B$B$\"\x1B(B", "iso-2022-jp",
         "<meta charset=\"iso-2022-jp\"><p>\xE3\x81\x82"},
        {"Shift_JIS", "<meta charset=\"shift_jis\"><p>\x82\xA0", "shift_jis", "<meta charset=\"shift_jis\"><p>\xE3\x81\x82"},
        {"UTF-16LE", Utf16("<p>x", true), "utf-16le", "<p>x"},
        {"UTF-16BE", Utf16("<p>x", false), "utf-16be", "<p>x"},
        {"UTF-16 declared without a mark (read as UTF-8)", "<meta charset='utf-16'><p>\xC3\xBC", "utf-8",
         "<meta charset='utf-16'><p>\xC3\xBC"},
        {"UTF-7, which no browser reads", "<meta charset='utf-7'><p>+ADw-script+AD4-\xE4", "windows-1252",
         "<meta charset='utf-7'><p>+ADw-script+AD4-\xC3\xA4"},
        {"x-user-defined (read as Windows-1252)", "<meta charset='x-user-defined'><p>\x80", "windows-1252",
         "<meta charset='x-user-defined'><p>\xE2\x82\xAC"},
        {"a declaration inside a comment counts not", "<!-- <meta charset='koi8-r'> --><p>\xEB", "windows-1252",
         "<!-- <meta charset='koi8-r'> --><p>\xC3\xAB"},
        {"a declaration inside an attribute counts not", "<p title=\"<meta charset='koi8-r'>\">\xEB",
         "windows-1252", "<p title=\"<meta charset='koi8-r'>\">\xC3\xAB"},
        {"a declaration past the first 1024 bytes counts not",
         std::string(1024, ' ') + "<meta charset='koi8-r'>\xEB", "windows-1252",
         std::string(1024, ' ') + "<meta charset='koi8-r'>\xC3\xAB"},
        {"the first declaration counts", "<meta charset='koi8-r'><meta charset='utf-8'>\xEB", "koi8-r",
         "<meta charset='koi8-r'><meta charset='utf-8'>\xD0\x9A"},
        {"an encoding that shows nothing of the page", "<meta charset='iso-2022-kr'><script>go()</script>",
         "replacement", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalPageEncoding(c.file), c.encoding);
        const std::string document = LocalPageDocument(c.file);
        const std::string head = Head("");
        ASSERT_EQ(document.substr(0, head.size()), head);
        EXPECT_EQ(document.substr(head.size()), c.text);
    }
}

// The program's document type gives the page the rendering mode its own
// would have given it, which no longer stands first.
TEST(LocalPageDocument, KeepsThePagesRenderingMode)
{
    struct Case {
        std::string start;
        std::string doctype;
    };
    const std::vector<Case> cases = {
        {"<!DOCTYPE html>", kStandards},
        {"  <!-- c -->\n<!doctype HTML>", kStandards},
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">", kStandards},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
         kStandards},
        {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
         kAlmostStandards},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
         kAlmostStandards},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", ""},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", ""},
        {"<!DOCTYPE svg>", ""},
        {"<!DOCTYPE>", ""},
        {"<!DOCTYPE html", ""},
        {"<html><!DOCTYPE html>", ""},
        {"</p><!DOCTYPE html>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string head = Head(c.doctype);
        EXPECT_EQ(LocalPageDocument(c.start + "<p>x").substr(0, head.size()), head);
    }
}

// Pages written by other programs (data/README.md tells how) are read as a
// browser shows them, and keep their rendering mode.
TEST(LocalPageDocument, ReadsPagesOtherProgramsWrote)
{
    struct Case {
        const char* file;
        const char* encoding;
        std::string doctype;
    };
    const std::vector<Case> cases = {
        {"pandoc-seite.html", "utf-8", kStandards},
        {"pandoc-seite-utf16.html", "utf-16le", kStandards},
        {"pandoc-seite-cp1252.html", "windows-1252", kStandards},
        // Its encoding named in the content of a meta element.
        {"libreoffice-seite.html", "utf-8", kStandards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(LOCAL_PAGE_DATA) + "/" + c.file, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LocalPageEncoding(file), c.encoding);
        const std::string document = LocalPageDocument(file);
        const std::string head = Head(c.doctype);
        EXPECT_EQ(document.substr(0, head.size()), head);
        EXPECT_NE(document.find("Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, \xC3\xA0 la fran\xC3\xA7" "aise"),
                  std::string::npos);
    }
}

// A page too large to be shown: the reader is told its name and size, and
// the largest size shown, in a document under the same policy, where
// nothing of the name is markup.
TEST(LocalPageDocument, APageTooLargeIsToldByItsNameAndSize)
{
    using platform::web::kLargestLocalPage;
    using platform::web::LocalPageTooLargeDocument;
    using platform::web::LocalPageTooLargeMessage;
    const struct {
        unsigned long long size;
        const char* told;
    } cases[] = {
        {52428800ull, "it is 50.0 MB (52,428,800 bytes)"},
        {kLargestLocalPage + 1, "it is 512 KB (524,289 bytes)"},
        {3ull * 1024 * 1024 / 2, "it is 1.5 MB (1,572,864 bytes)"},
        {1073741824ull, "it is 1024.0 MB (1,073,741,824 bytes)"},
    };
    for (const auto& c : cases) {
        const std::string message = LocalPageTooLargeMessage("Gro\xC3\x9F.html", c.size);
        EXPECT_NE(message.find("\"Gro\xC3\x9F.html\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        EXPECT_NE(message.find("up to 512 KB"), std::string::npos) << message;
    }
    const std::string document = LocalPageTooLargeDocument("<b>&\".html", 52428800ull);
    EXPECT_EQ(document.rfind(kBom + kStandards + kMeta, 0), 0u);
    EXPECT_NE(document.find("&lt;b&gt;&amp;&quot;.html"), std::string::npos) << document;
    EXPECT_EQ(document.find("<b>"), std::string::npos) << document;
}

// Comments before the page's start are passed in one reading each: a page
// of thousands of them (and no comment ended by "--!>") keeps the mode of
// the document type after them.
TEST(LocalPageDocument, ManyCommentsBeforeTheDocumentTypeKeepItsMode)
{
    std::string page;
    for (int i = 0; i < 20000; ++i)
        page += "<!-- " + std::to_string(i) + " -->";
    page += "<!DOCTYPE html><p>x</p>";
    EXPECT_EQ(LocalPageDocument(page).rfind(kBom + kStandards + kMeta, 0), 0u);
    EXPECT_EQ(LocalPageDocument("<!-- a --!><!-- b ---><!DOCTYPE html>").rfind(kBom + kStandards + kMeta, 0), 0u);
    EXPECT_EQ(LocalPageDocument("<!-- a -- b --><!DOCTYPE html>").rfind(kBom + kStandards + kMeta, 0), 0u);
    EXPECT_EQ(LocalPageDocument("<!-- never ends <!DOCTYPE html>").rfind(kBom + kMeta, 0), 0u);
}

} // namespace
