/*
 * Checks how a font description is turned into semicolon-separated text and back, and how the font
 * chooser changes it. The text holds 13 numbers in the order of the LOGFONT fields, height first
 * and weight fifth, followed by the face name. Fields missing from a text keep their values, so
 * the tests for partial texts start from fresh objects.
 */
#include "foundation/ui/FontDescription.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FontDescription, DefaultText)
{
    EXPECT_STREQ(CFontDescription().ToText().GetString(), "0;0;0;0;400;0;0;0;1;0;0;0;0;Default");
}

TEST(FontDescription, RoundTrips)
{
    // The face name is everything after the thirteenth semicolon, so it may contain semicolons
    // itself, and it may be empty.
    const char* const texts[] = {
        "-20;0;0;0;700;1;0;0;0;0;0;0;0;Arial",
        "12;5;900;-900;400;0;1;1;255;3;2;1;34;Times New Roman",
        "-13;0;0;0;400;0;0;0;1;0;0;0;0;Face;with;separators",
        "0;0;0;0;0;0;0;0;0;0;0;0;0;",
    };
    for (const char* text : texts) {
        CFontDescription font;
        font.FromText(text);
        EXPECT_STREQ(font.ToText().GetString(), text);
        CFontDescription again;
        again.FromText(font.ToText());
        EXPECT_TRUE(again == font) << text;
    }
}

TEST(FontDescription, PartialAndDamagedTextsSetWhatTheyCan)
{
    CFontDescription heightOnly;
    heightOnly.FromText("12");
    EXPECT_STREQ(heightOnly.ToText().GetString(), "12;0;0;0;400;0;0;0;1;0;0;0;0;Default");

    CFontDescription boldItalic;
    // The closing semicolon starts an empty face name, which replaces "Default"; a text that ends
    // earlier, like "12" above, leaves the name alone.
    boldItalic.FromText("-20;0;0;0;700;1;0;0;0;0;0;0;0;");
    EXPECT_EQ(boldItalic.GetLogFont().lfHeight, -20);
    EXPECT_EQ(boldItalic.GetLogFont().lfWeight, 700);
    EXPECT_EQ(boldItalic.GetLogFont().lfItalic, 1);
    EXPECT_STREQ(boldItalic.GetLogFont().lfFaceName, "");

    CFontDescription damaged;
    damaged.FromText("7;x;3");
    EXPECT_EQ(damaged.GetLogFont().lfHeight, 7);
    EXPECT_EQ(damaged.GetLogFont().lfWidth, 0);
    EXPECT_STREQ(damaged.GetLogFont().lfFaceName, "Default");

    CFontDescription huge;
    // The height stops at the largest int, while the byte-sized fields keep their low eight bits:
    // 300 becomes 44 and -1 becomes 255.
    huge.FromText("99999999999999999999;0;0;0;400;300;-1;0;1;0;0;0;0;X");
    EXPECT_EQ(huge.GetLogFont().lfHeight, 2147483647);
    EXPECT_EQ(huge.GetLogFont().lfItalic, 300 & 0xFF);
    EXPECT_EQ(huge.GetLogFont().lfUnderline, 255);

    CFontDescription nothing;
    nothing.FromText(nullptr);
    nothing.FromText("");
    EXPECT_TRUE(nothing == CFontDescription());
}

TEST(FontDescription, LongFaceNamesAreCut)
{
    const std::string longName(100, 'F');
    CFontDescription font;
    font.FromText(("1;0;0;0;400;0;0;0;1;0;0;0;0;" + longName).c_str());
    // lfFaceName has room for 32 characters including the terminating null, which leaves 31.
    EXPECT_EQ(std::strlen(font.GetLogFont().lfFaceName), 31u);
    font.SetFaceName(longName.c_str());
    EXPECT_EQ(std::strlen(font.GetLogFont().lfFaceName), 31u);
    // The last 32 characters are the separator and the 31 remaining letters, so the text carries
    // the cut name too.
    EXPECT_EQ(font.ToText().Right(32), CString(";") + CString('F', 31));
}

TEST(FontDescription, ChooserWritesOnlyOnOk)
{
    CFontDescription font;
    {
        // The font dialog, cancelled.
        int asked = 0;
        // Lives only in this block, so it is gone before a chooser is installed below.
        testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
            ++asked;
            return IDCANCEL;
        });
        font.ChooseFont();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(font == CFontDescription());
    }

    testsupport::ScopedOverride fontChooser(foundation::SetFontChooser, [](LOGFONT& lf, COLORREF color) -> BOOL {
        EXPECT_EQ(color, RGB(100, 100, 100));
        lf.lfWeight = 700;
        return TRUE;
    });
    font.ChooseFont();
    EXPECT_EQ(font.GetLogFont().lfWeight, 700);
    EXPECT_STREQ(font.GetDisplayName().GetString(), "Default Bold ");

    foundation::SetFontChooser([](LOGFONT& lf, COLORREF) -> BOOL {
        // Changes the weight but reports cancel, so the 700 from the run before must remain.
        lf.lfWeight = 100;
        return FALSE;
    });
    font.ChooseFont();
    EXPECT_EQ(font.GetLogFont().lfWeight, 700);
}

} // namespace
