/*
 * Feeds small scripts held in string literals to ResourceScript and checks the tables that come
 * out: dialogs, strings, menus, accelerators, toolbars, version data and file resources. Each test
 * goes through Parse, which supplies included files from a map, and then looks entries up by id or
 * name. Failures go through ErrorOf, which turns the exception into its message. The tests share
 * no state, since each script gets a fresh ResourceScript. Expected values are mostly plain
 * numbers, so they also pin down the symbols that the parser knows without a define.
 */
#include "platform/resources/ResourceScript.h"

#include <gtest/gtest.h>

#include <map>

using platform::ResourceId;
using platform::ResourceScript;
using platform::ResourceScriptError;

namespace {

ResourceScript Parse(const std::string& text, const std::map<std::string, std::string>& files = {})
{
    ResourceScript s;
    s.ParseText("test.rc", text, [files](const std::string& name, std::string& content) {
        auto it = files.find(name);
        if (it == files.end())
            return false;
        content = it->second;
        return true;
    });
    return s;
}

// An empty string means that the script parsed without error, so it can't match any expected
// message.
std::string ErrorOf(const std::string& text)
{
    try {
        Parse(text);
    } catch (const ResourceScriptError& e) {
        return e.what();
    }
    return std::string();
}

constexpr DWORD kChild = 0x40000000u | 0x10000000u; // WS_CHILD | WS_VISIBLE
// Spelling these bits as numbers keeps the expected styles independent of the values that the
// parser gives to the WS_ names.
constexpr DWORD kTab = 0x00010000u;
constexpr DWORD kGroup = 0x00020000u;
constexpr DWORD kBorder = 0x00800000u;

// A control's style starts from the defaults of its statement, then the listed bits are added and
// those after NOT are taken away. EDITTEXT with ES_AUTOHSCROLL | NOT WS_BORDER ends as kChild |
// kTab | 0x80, without a border, while LISTBOX, which has no NOT, keeps its border. CONTROL works
// the same way: NOT WS_VISIBLE leaves just the child bit of kChild.
TEST(ResourceScript, ControlStatementsGiveClassStyleAndRectangle)
{
    // The names that the script uses without defining them, such as WM_USER, IDOK and IDC_STATIC,
    // must be known to the parser. IDC_LIST therefore comes out as 0x400 + 1 = 0x401, and
    // IDC_STATIC as -1.
    const char* script = R"(
#define IDC_NAME 1001
#define IDC_LIST (WM_USER+1)
10 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Test ""quoted"""
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Name:", IDC_STATIC, 7, 9, 30, 8
    RTEXT "R", 2001, 1, 2, 3, 4
    CTEXT "C", 2002, 1, 2, 3, 4, SS_NOTIFY
    EDITTEXT IDC_NAME, 40, 7, 100, 14, ES_AUTOHSCROLL | NOT WS_BORDER
    PUSHBUTTON "Push", 2003, 1, 2, 3, 4
    DEFPUSHBUTTON "OK", IDOK, 143, 79, 50, 14
    CHECKBOX "Check", 2004, 1, 2, 3, 4
    AUTOCHECKBOX "Auto", 2005, 1, 2, 3, 4
    RADIOBUTTON "Radio", 2006, 1, 2, 3, 4
    AUTORADIOBUTTON "AutoRadio", 2007, 1, 2, 3, 4, WS_GROUP | NOT WS_TABSTOP
    GROUPBOX "Group", 2008, 1, 2, 3, 4
    LISTBOX IDC_LIST, 7, 30, 60, 40, LBS_SORT | WS_VSCROLL
    COMBOBOX 2009, 1, 2, 3, 40, CBS_DROPDOWNLIST | WS_VSCROLL
    COMBOBOX 2014, 1, 2, 3, 40, CBS_DROPDOWN
    COMBOBOX 2015, 1, 2, 3, 40
    SCROLLBAR 2010, 1, 2, 3, 4, SBS_VERT
    ICON 135, 2011, 5, 6
    CONTROL "", 2012, "msctls_progress32", PBS_SMOOTH | WS_BORDER, 1, 2, 3, 4, WS_EX_CLIENTEDGE
    CONTROL "Own", 2013, "Button", BS_OWNERDRAW | WS_TABSTOP | NOT WS_VISIBLE, 1, 2, 3, 4
END
)";
    ResourceScript s = Parse(script);
    const platform::DialogTemplate* d = s.FindDialog(ResourceId(10));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->caption, "Test \"quoted\"");
    EXPECT_EQ(d->fontName, "MS Sans Serif");
    EXPECT_EQ(d->pointSize, 8);
    // The last bit, 0x40, is DS_SETFONT. The STYLE line doesn't name it; it comes from the
    // presence of the FONT statement.
    EXPECT_EQ(d->style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x40u);
    EXPECT_EQ(d->cx, 200);
    EXPECT_EQ(d->cy, 100);

    struct Row {
        const char* cls;
        int id;
        DWORD style;
        int x, y, cx, cy;
        const char* text;
    };
    // The rows follow the order of the statements in the script, because they are matched with the
    // items by index. A control added to the script needs its row at the same place. ICON is given
    // without a size and so expects 0 by 0.
    const Row rows[] = {
        {"STATIC", -1, kChild | kGroup | 0x0, 7, 9, 30, 8, "Name:"},
        {"STATIC", 2001, kChild | kGroup | 0x2, 1, 2, 3, 4, "R"},
        {"STATIC", 2002, kChild | kGroup | 0x1 | 0x100, 1, 2, 3, 4, "C"},
        {"EDIT", 1001, kChild | kTab | 0x80, 40, 7, 100, 14, ""},
        {"BUTTON", 2003, kChild | kTab | 0x0, 1, 2, 3, 4, "Push"},
        {"BUTTON", 1, kChild | kTab | 0x1, 143, 79, 50, 14, "OK"},
        {"BUTTON", 2004, kChild | kTab | 0x2, 1, 2, 3, 4, "Check"},
        {"BUTTON", 2005, kChild | kTab | 0x3, 1, 2, 3, 4, "Auto"},
        {"BUTTON", 2006, kChild | kTab | 0x4, 1, 2, 3, 4, "Radio"},
        {"BUTTON", 2007, kChild | kGroup | 0x9, 1, 2, 3, 4, "AutoRadio"},
        {"BUTTON", 2008, kChild | 0x7, 1, 2, 3, 4, "Group"},
        {"LISTBOX", 0x401, kChild | kBorder | 0x1 | 0x2 | 0x00200000u, 7, 30, 60, 40, ""},
        {"COMBOBOX", 2009, kChild | kTab | 0x3 | 0x00200000u, 1, 2, 3, 40, ""},
        {"COMBOBOX", 2014, kChild | kTab | 0x2, 1, 2, 3, 40, ""},
        {"COMBOBOX", 2015, kChild | kTab | 0x1, 1, 2, 3, 40, ""},
        {"SCROLLBAR", 2010, kChild | 0x1, 1, 2, 3, 4, ""},
        {"STATIC", 2011, kChild | 0x3, 5, 6, 0, 0, ""},
        {"msctls_progress32", 2012, kChild | 0x1 | kBorder, 1, 2, 3, 4, ""},
        {"BUTTON", 2013, 0x40000000u | 0xB | kTab, 1, 2, 3, 4, "Own"},
    };
    // A wrong count must stop the test here, as the loop below would otherwise index past the end
    // of the items.
    ASSERT_EQ(d->items.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& c = d->items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.className, rows[i].cls);
        EXPECT_EQ(c.id, rows[i].id);
        EXPECT_EQ(c.style, rows[i].style);
        EXPECT_EQ(c.x, rows[i].x);
        EXPECT_EQ(c.y, rows[i].y);
        EXPECT_EQ(c.cx, rows[i].cx);
        EXPECT_EQ(c.cy, rows[i].cy);
        // The ICON control names its image by number, so it has no text to compare. Its number is
        // checked after the loop.
        if (!c.textIsId) {
            EXPECT_EQ(c.text, rows[i].text);
        }
    }
    // Index 16 is the ICON statement and 17 the progress bar, counted from zero, so both move when
    // a control is added above them.
    EXPECT_TRUE(d->items[16].textIsId);
    EXPECT_EQ(d->items[16].textId, 135u);
    // The extended style is the optional field after the rectangle, here WS_EX_CLIENTEDGE.
    EXPECT_EQ(d->items[17].exStyle, 0x200u);
}

TEST(ResourceScript, PreprocessorIncludesDefinesAndConditions)
{
    // IDS_C has no parentheses, so its whole text must be evaluated as an expression: 0x8000|5
    // gives 0x8005. The C declaration in the header must be skipped without an error, as such
    // headers are shared with C++ code.
    std::map<std::string, std::string> files = {
        {"ids.h", "#pragma once\n#define IDS_A 100\n#define IDS_B (IDS_A + 1)\n#define IDS_C 0x8000|5\n"
                  "int ignored_declaration;\n"},
    };
    // The reader has no windows.h, yet the include in angle brackets must not fail, unlike a
    // missing file in quotes. The comma after a string's id is optional, as the IDS_B line shows.
    ResourceScript s = Parse(R"(#include "ids.h"
#include <windows.h>
/* a comment
   over lines */
#ifdef IDS_A
STRINGTABLE
BEGIN
    IDS_A "a"   // after
    IDS_B, "b"
    IDS_C "c"
#if 0
    200 "never"
#else
    201 "else"
#endif
#ifndef IDS_A
    202 "never"
#elif defined(IDS_B) && IDS_B == 101
    203 "elif"
#endif
END
#endif
)",
                             files);
    // Five strings remain: three from the included names, then 201 from #else and 203 from #elif.
    // The count also proves that 200 and 202 were left out.
    EXPECT_EQ(s.strings.size(), 5u);
    EXPECT_EQ(*s.FindString(100), "a");
    EXPECT_EQ(*s.FindString(101), "b");
    EXPECT_EQ(*s.FindString(0x8005), "c");
    EXPECT_EQ(*s.FindString(201), "else");
    EXPECT_EQ(*s.FindString(203), "elif");
    long long v = 0;
    // Defines stay available after parsing, with their expressions worked out: (IDS_A + 1) gives
    // 101.
    ASSERT_TRUE(s.LookupSymbol("IDS_B", v));
    EXPECT_EQ(v, 101);
}

TEST(ResourceScript, StringEscapes)
{
    // In a raw literal the backslashes reach the parser as written, so it is the parser that turns
    // them into characters. A quote can be written as "" or \", the // inside a string must not
    // start a comment, and neighbouring strings are joined.
    ResourceScript s = Parse(R"(STRINGTABLE
BEGIN
    1 "prompt\ntip"
    2 "tab\there"
    3 "say ""hi"""
    4 "say \"hi\""
    5 "back\\slash"
    6 "http://x//y"
    7 "two " "parts"
END
)");
    EXPECT_EQ(*s.FindString(1), "prompt\ntip");
    EXPECT_EQ(*s.FindString(2), "tab\there");
    EXPECT_EQ(*s.FindString(3), "say \"hi\"");
    EXPECT_EQ(*s.FindString(4), "say \"hi\"");
    EXPECT_EQ(*s.FindString(5), "back\\slash");
    EXPECT_EQ(*s.FindString(6), "http://x//y");
    EXPECT_EQ(*s.FindString(7), "two parts");
}

// Popups nest, so each one carries its own list of items, and a separator takes a place in that
// list like other entries. Option words become flags on the entry that they follow.
TEST(ResourceScript, MenusWithPopupsSeparatorsAndOptions)
{
    ResourceScript s = Parse(R"(
200 MENU DISCARDABLE
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open...\tCtrl+O", ID_FILE_OPEN
        MENUITEM SEPARATOR
        MENUITEM "Checked", 300, CHECKED, GRAYED
        POPUP "Sub", INACTIVE
        BEGIN
            MENUITEM "Deep", 301, MENUBARBREAK
        END
    END
    MENUITEM "&Help", 302, HELP
END
)");
    const platform::MenuTemplate* m = s.FindMenu(ResourceId(200));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    const auto& file = m->items[0];
    EXPECT_TRUE(file.IsPopup());
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].text, "&Open...\tCtrl+O");
    // ID_FILE_OPEN isn't defined in the script, so the value comes from the names built into the
    // parser.
    EXPECT_EQ(file.items[0].id, 57601u);
    EXPECT_TRUE(file.items[1].IsSeparator());
    EXPECT_EQ(file.items[2].flags, platform::kMfChecked | platform::kMfGrayed);
    // INACTIVE maps to the disabled flag, and a popup also carries kMfPopup among its flags.
    EXPECT_EQ(file.items[3].flags, platform::kMfPopup | platform::kMfDisabled);
    EXPECT_EQ(file.items[3].items[0].flags, platform::kMfMenuBarBreak);
    EXPECT_EQ(m->items[1].flags, platform::kMfHelp);
}

// What a key means depends on its form. "^C" becomes the control character 'C' - 0x40 = 3, a plain
// "a" keeps its case, and "n" with VIRTKEY is raised to 'N', since virtual key codes for letters
// are the capitals. A number is taken as it is.
TEST(ResourceScript, AcceleratorForms)
{
    ResourceScript s = Parse(R"(
7 ACCELERATORS
BEGIN
    "^C", 1
    "a", 2
    "n", 3, VIRTKEY, CONTROL, SHIFT
    VK_F1, 4, VIRTKEY
    VK_BACK, 5, VIRTKEY, ALT, NOINVERT
    65, 6, ASCII
END
)");
    const platform::AcceleratorTable* a = s.FindAccelerators(ResourceId(7));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->entries.size(), 6u);
    struct Row {
        BYTE fVirt;
        WORD key;
        WORD cmd;
    } rows[] = {
        {0, 3, 1},
        {0, 'a', 2},
        {platform::kFVirtKey | platform::kFControl | platform::kFShift, 'N', 3},
        {platform::kFVirtKey, 0x70, 4},
        {platform::kFVirtKey | platform::kFAlt | platform::kFNoInvert, 0x08, 5},
        {0, 65, 6},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->entries[i].fVirt, rows[i].fVirt);
        EXPECT_EQ(a->entries[i].key, rows[i].key);
        EXPECT_EQ(a->entries[i].cmd, rows[i].cmd);
    }
}

TEST(ResourceScript, ToolbarsVersionAndFileResources)
{
    ResourceScript s = Parse(R"(
135 TOOLBAR 18, 15
BEGIN
    BUTTON 57601
    SEPARATOR
    BUTTON 32907
END
1 VERSIONINFO
 FILEVERSION 1,2,3,4
 PRODUCTVERSION 1,0,0,0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904e4"
        BEGIN
            VALUE "ProductName", "Brevalincoursia\0"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1252
    END
END
BKG_TOP BITMAP "res\\bkg_top.bmp"
"Named" ICON DISCARDABLE "res/a.ico"
BEEP WAVE "res/beep.wav"
12 "BINARY" "res/data.bin"
13 RCDATA BEGIN 1, 2L, "ab" END
)");
    const platform::ToolbarTemplate* t = s.FindToolbar(ResourceId(135));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->buttonWidth, 18);
    // A separator is stored as id 0 between the buttons, which keeps its position without a
    // separate type.
    EXPECT_EQ(t->buttons, (std::vector<UINT>{57601, 0, 32907}));
    const platform::VersionTemplate* v = s.FindVersion(ResourceId(1));
    ASSERT_NE(v, nullptr);
    // Each half packs two 16-bit parts with the first one high, so 1,2,3,4 splits into 0x00010002
    // and 0x00030004.
    EXPECT_EQ(v->fixed.fileVersionMS, 0x00010002u);
    EXPECT_EQ(v->fixed.fileVersionLS, 0x00030004u);
    ASSERT_EQ(v->stringTables.size(), 1u);
    // The script ends the value with \0, but the comparison expects the bare name.
    EXPECT_EQ(v->stringTables[0].second[0].second, "Brevalincoursia");
    ASSERT_EQ(v->translations.size(), 1u);
    EXPECT_EQ(v->translations[0].second, 1252);

    const platform::FileResource* bkg = s.FindFile(ResourceId(platform::kRtBitmap), ResourceId(std::string("bkg_top")));
    ASSERT_NE(bkg, nullptr);
    // The doubled backslash in the script is one separator, and it is stored as a forward slash so
    // that it matches the names of embedded files.
    EXPECT_EQ(bkg->file, "res/bkg_top.bmp");
    // An ICON statement is filed under the group icon type, which is the type that callers ask
    // for. Type names given as text, such as WAVE and BINARY, are found regardless of case, just
    // like resource names.
    EXPECT_NE(s.FindFile(ResourceId(platform::kRtGroupIcon), ResourceId(std::string("NAMED"))), nullptr);
    EXPECT_NE(s.FindFile(ResourceId(std::string("WAVE")), ResourceId(std::string("Beep"))), nullptr);
    EXPECT_NE(s.FindFile(ResourceId(std::string("binary")), ResourceId(12)), nullptr);
    const platform::FileResource* data = s.FindFile(ResourceId(platform::kRtRcData), ResourceId(13));
    ASSERT_NE(data, nullptr);
    // A plain number takes two bytes, low byte first, and one with an L suffix takes four. The
    // string adds its two characters without a terminating zero, giving 2 + 4 + 2 = 8 bytes.
    EXPECT_EQ(data->inlineData, (std::vector<unsigned char>{1, 0, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(ResourceScript, ErrorsNameFileAndLine)
{
    struct Row {
        const char* script;
        const char* message;
    } rows[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "test.rc(2): BEGIN without END"},
        {"STRINGTABLE\nBEGIN\n UNKNOWN_ID \"a\"\nEND\n", "test.rc(3): undefined symbol 'UNKNOWN_ID'"},
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "test.rc(3): unterminated string"},
        {"#include \"missing.h\"\n", "test.rc(1): cannot open include file \"missing.h\""},
        {"#ifdef X\n", "test.rc(1): #if without #endif"},
        {"#endif\n", "test.rc(1): #endif without #if"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  FOOBAR \"x\", 1, 1, 1, 1, 1\nEND\n", "test.rc(3): unknown control statement 'FOOBAR'"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"x\", 1, 1, 1\nEND\n", "test.rc(4): expected ',' but found 'END'"},
        {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END\n", "test.rc(1): string 1 defined twice"},
        {"5 MENU\nBEGIN\n  MENUITEM \"a\" 1\n  ITEM\nEND\n", "test.rc(4): expected MENUITEM or POPUP"},
        {"5 ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n", "test.rc(3): accelerator key \"ab\" must be one character"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        std::string e = ErrorOf(r.script);
        // rfind with position 0 can match only at the start, so the message must begin with the
        // expected text but may go on after it.
        EXPECT_EQ(e.rfind(r.message, 0), 0u) << e;
    }
}

TEST(ResourceScript, ResourceIdFromPointer)
{
    // Small integers passed as pointers are the MAKEINTRESOURCE form of a numeric id. They must be
    // recognised by value, as reading memory at such an address would crash.
    EXPECT_EQ(ResourceId::FromPointer(reinterpret_cast<const char*>(static_cast<uintptr_t>(135))), ResourceId(135));
    EXPECT_EQ(ResourceId::FromPointer("bkg_top"), ResourceId(std::string("BKG_TOP")));
    // A string that starts with # is a number written as text, so it equals the numeric id and not
    // a name.
    EXPECT_EQ(ResourceId::FromPointer("#12"), ResourceId(12));
}

} // namespace
