/*
 * Pins the exact HTML text that the line builders give for positioned blocks, images and form
 * buttons, and the escaping of texts for HTML, scripts and addresses. Plain input is compared as a
 * whole line, including indent, attribute order and line ends. Input with quotes and angle
 * brackets is instead searched for fragments that would end an attribute early.
 */
#include "foundation/HtmlHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlLines, DivForms)
{
    EXPECT_STREQ(FormatHtmlDiv(2, 1, 2, 3, 4, 5, "", FALSE, "").GetString(),
                 "  <DIV STYLE=\"position:absolute;left:1;top:2;width:3;height:4;z-index:5\">\r\n");
    EXPECT_STREQ(FormatHtmlDiv(0, 1, 2, 3, 4, 5, "Q1", TRUE, "color:red").GetString(),
                 "<DIV ID=Q1 STYLE=\"position:absolute;left:1;top:2;width:3;height:4;z-index:5;visibility:hidden;"
                 "color:red\">\r\n");
    // The indent is capped at 255 blanks, so asking for 1000 puts the tag at index 255.
    EXPECT_EQ(FormatHtmlDiv(1000, 0, 0, 0, 0, 0, "", FALSE, "").Find('<'), 255);
}

TEST(HtmlLines, DivIdsAreKeptAsGiven)
{
    const struct {
        const char* id;
        const char* attribute;
    } cases[] = {
        {"Q-1", "ID=Q-1 "},                     // scripts name it "Q-1": no rewriting to "Q_1"
        {"page.2:x", "ID=page.2:x "},
        {"two words", "ID=\"two words\" "},     // quoted where HTML needs it
        {"x\"><script>", "ID=\"x&quot;&gt;&lt;script&gt;\" "},
        {"a&b", "ID=\"a&amp;b\" "},
    };
    for (const auto& c : cases) {
        const CString line = FormatHtmlDiv(0, 0, 0, 1, 1, 0, c.id, FALSE, "");
        // The blank that ends each expected attribute matters: it shows that the ID stops there
        // and that nothing was added to it.
        EXPECT_NE(line.Find(c.attribute), -1) << line.GetString();
        EXPECT_EQ(line.Find("<script>"), -1);
    }
}

TEST(HtmlLines, ImageNamesAreChangedAndEscaped)
{
    // The file name is put in upper case and its blank and hyphen become underscores, while the
    // map and image names keep their case.
    EXPECT_STREQ(FormatHtmlImage(1, "my pic-1.gif", 10, 20, "map", "img").GetString(),
                 " <IMG SRC=\"MY_PIC_1.GIF\" WIDTH=10 HEIGHT=20 BORDER='0' USEMAP='#map' NAME='img'>\r\n");
    EXPECT_STREQ(FormatHtmlImageNoBorder(0, "a.gif", 1, 2, "", "").GetString(),
                 "<IMG SRC=\"A.GIF\" WIDTH=1 HEIGHT=2>\r\n");
    const CString hostile = FormatHtmlImage(0, "x\"><script>.gif", 1, 1, "m'><b", "");
    // The search is in upper case because the file name is; a search for the lower-case tag would
    // succeed even without escaping.
    EXPECT_EQ(hostile.Find("<SCRIPT>"), -1);
    EXPECT_EQ(hostile.Find("\"><"), -1);
    EXPECT_EQ(hostile.Find("'><"), -1);
}

TEST(HtmlLines, FormButtonCannotBreakOutOfItsAttributes)
{
    const CString plain = FormatHtmlFormButton("Next", 80, 20, "goNext");
    EXPECT_STREQ(plain.GetString(),
                 "  <FORM>\r\n    <INPUT TYPE=\"BUTTON\"\r\n     VALUE = \"Next\"\r\n     WIDTH=80 HEIGHT=20\r\n"
                 "     style=\"width:80px;height:20px\"\r\n     onClick=\"JavaScript:goNext()\"\r\n"
                 "    >\r\n  </FORM>\r\n");
    const CString hostile = FormatHtmlFormButton("\"><script>alert(1)</script>", 1, 1, "a();alert(2)//");
    EXPECT_EQ(hostile.Find("<script>"), -1);
    EXPECT_NE(hostile.Find("&quot;&gt;&lt;script&gt;"), -1);
    // Each character that cannot stand in a function name becomes an underscore, so the three
    // after the first letter give "a___", and the builder then adds its own call brackets.
    EXPECT_NE(hostile.Find("JavaScript:a___alert_2___()"), -1);

    std::string written;
    // The writer may hand over its text in pieces, so they are appended and compared with the
    // string form as a whole.
    WriteHtmlFormButton([&](const char* p, UINT n) { written.append(p, n); }, "Next", 80, 20, "goNext");
    EXPECT_EQ(written, plain.str());

    // The caption reads as the program's button shows it.
    EXPECT_NE(FormatHtmlFormButton("&Prev", 1, 1, "B1").Find("VALUE = \"Prev\""), -1);
    // A single ampersand marks an accelerator and goes away, a double one stands for one real
    // ampersand. The marks are resolved first and the result is escaped afterwards.
    EXPECT_NE(FormatHtmlFormButton("Salt && &Pepper", 1, 1, "B1").Find("VALUE = \"Salt &amp; Pepper\""), -1);
}

TEST(HtmlLines, TextsForScriptsAndAddresses)
{
    struct Case {
        const char* text;
        const char* accelerators; // without the marks
        const char* script;       // inside a quoted script string
        const char* address;      // as a relative address
    } cases[] = {
        {"&Next", "Next", "\\x26Next", "%26Next"},
        {"a&&b&", "a&b", "a\\x26\\x26b\\x26", "a%26%26b%26"},
        {"X.BMP';alert(1);'", "X.BMP';alert(1);'", "X.BMP\\x27;alert(1);\\x27", "X.BMP%27%3Balert%281%29%3B%27"},
        {"</script>\\\"", "</script>\\\"", "\\x3C/script\\x3E\\x5C\\x22", "%3C%2Fscript%3E%5C%22"},
        {"line\r\nnext", "line\r\nnext", "line\\x0D\\x0Anext", "line%0D%0Anext"},
        {"\xDC" "bungen 1.htm", "\xDC" "bungen 1.htm", "\xDC" "bungen 1.htm", "%DCbungen%201.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(foundation::WithoutAcceleratorMarks(c.text).GetString(), c.accelerators) << c.text;
        // The script and address forms start from the raw text, so accelerator marks are escaped
        // there and not removed.
        EXPECT_STREQ(foundation::JsStringEscape(c.text).GetString(), c.script) << c.text;
        EXPECT_STREQ(foundation::UrlPathEscape(c.text).GetString(), c.address) << c.text;
    }
}

} // namespace
