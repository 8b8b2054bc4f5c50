// Dialogs kept as lines until asked for must read exactly as when the whole
// script is read at once: same templates, same errors, same ids.
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/ResourceScript.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using platform::DialogTemplate;
using platform::ResourceId;
using platform::ResourceScript;
using platform::ResourceScriptError;

namespace {

using Files = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so the reader stays usable when files was the
// temporary made by Parse's default argument. A name that isn't in the map gives false and leaves
// content untouched, which the script reader takes as a file that cannot be opened.
ResourceScript::FileReader ReaderOf(const Files& files)
{
    return [files](const std::string& name, std::string& content) {
        auto it = files.find(name);
        if (it == files.end())
            return false;
        content = it->second;
        return true;
    };
}

// The flag is set before ParseText because the choice between reading a dialog and keeping its
// lines is made while the text goes by. Setting it afterwards would leave the dialogs already
// read.
ResourceScript Parse(const std::string& text, bool defer, const Files& files = {})
{
    ResourceScript s;
    s.deferDialogs = defer;
    s.ParseText("test.rc", text, ReaderOf(files));
    return s;
}

// Two dialogs count as equal here when these texts match, and a mismatch then prints as readable
// text. Each control's source line is included, so a dialog read late must still report the line
// numbers of the original script.
std::string Describe(const DialogTemplate& d)
{
    std::ostringstream o;
    o << d.id.ToString() << " ex=" << d.extended << " style=" << d.style << " exStyle=" << d.exStyle
      << " help=" << d.helpId << " rect=" << d.x << "," << d.y << "," << d.cx << "," << d.cy << " caption="
      << d.caption.GetString() << " menu=" << d.hasMenu << d.menu.ToString() << " class=" << d.className.GetString()
      << " font=" << d.fontName.GetString() << "/" << d.pointSize << "/" << d.weight << "/" << d.italic << "/"
      << d.charset << "\n";
    for (const auto& c : d.items)
        o << "  " << c.className.GetString() << " \"" << c.text.GetString() << "\" " << c.textIsId << c.textId
          << " id=" << c.id << " rect=" << c.x << "," << c.y << "," << c.cx << "," << c.cy << " style=" << c.style
          << " exStyle=" << c.exStyle << " help=" << c.helpId << " line=" << c.line << "\n";
    return o.str();
}

// Every dialog by id, and the other tables, in one text.
std::string Everything(const ResourceScript& s)
{
    // Sorting by id takes the order of AllDialogs out of the comparison. The call also reads
    // whatever dialogs are still kept, even through a const script, so counts of kept dialogs must
    // be taken before this function runs.
    std::map<std::string, std::string> byId;
    for (const DialogTemplate& d : s.AllDialogs())
        byId[d.id.ToString()] = Describe(d);
    std::ostringstream o;
    for (const auto& [id, text] : byId)
        o << text;
    for (const auto& [id, text] : s.strings)
        o << "string " << id << "=" << text.GetString() << "\n";
    // These three tables are compared by size alone, while dialogs and strings are compared by
    // content.
    o << "menus=" << s.menus.size() << " files=" << s.files.size() << " toolbars=" << s.toolbars.size() << "\n";
    return o.str();
}

// An empty result means that no ResourceScriptError was thrown. Other exception types pass through
// and fail the test that called this.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ResourceScriptError& e) {
        return e.what();
    }
    return std::string();
}

struct Case {
    const char* name;
    const char* script;
    Files files;
    size_t nKept; // dialogs expected to be kept unread after parsing
};

// The expected count can be lower than the number of dialogs in the script. A name defined or
// changed after a dialog leaves one of two kept, a statement following END on its line leaves one
// of three, and a BEGIN that is itself a define leaves none. The stray END in the #else branch
// checks that skipped lines don't close the block early.
const Case kCases[] = {
    {"statements around dialogs", R"(#define IDD_A 100
#define IDC_X 1001
STRINGTABLE
BEGIN
    1 "one"
END
IDD_A DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "A"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Name:", IDC_STATIC, 7, 9, 30, 8
    EDITTEXT IDC_X, 40, 7, 100, 14, ES_AUTOHSCROLL
END
200 DIALOG 1, 2, 3, 4
BEGIN
    PUSHBUTTON "Go", IDOK, 1, 2, 3, 4
END
NAMED DIALOGEX 0, 0, 10, 10
BEGIN
END
1 MENU
BEGIN
    MENUITEM "Item", 5
END
)",
     {}, 3},
    {"block words and braces inside strings", R"(7 DIALOG 0, 0, 10, 10
CAPTION "BEGIN or END { }"
{
    LTEXT "END", 1, 1, 2, 3, 4
    LTEXT "say ""END"" BEGIN", 2, 1, 2, 3, 4
    LTEXT L"wide \" END", 3, 1, 2, 3, 4
}
STRINGTABLE BEGIN 9 "after" END
)",
     {}, 1},
    {"a name defined after the dialog that uses it", R"(#define IDC_Y 3
#define IDC_Y 3
24 DIALOGEX 0, 0, 10, 10
MENU IDR_LATE
BEGIN
    ICON IDI_EARLY, IDC_Y, 1, 2
END
#define IDC_UNUSED 41
#define IDR_LATE 5
25 DIALOGEX 0, 0, 10, 10
MENU IDR_LATE
BEGIN
END
)",
     {}, 1},
    {"a name defined after the dialog that a define uses", R"(#define IDI_Z IDI_LATER
26 DIALOGEX 0, 0, 10, 10
BEGIN
    ICON IDI_Z, 1, 1, 2
END
#define IDI_LATER 40
27 DIALOGEX 0, 0, 10, 10
BEGIN
    ICON IDI_Z, 1, 1, 2
END
)",
     {}, 1},
    {"lines left out by conditions", R"(#define SHOWN 1
8 DIALOGEX 0, 0, 10, 10
BEGIN
#if SHOWN
    LTEXT "in", 1, 1, 2, 3, 4
#else
    LTEXT "out", 2, 1, 2, 3, 4
    END
#endif
END
)",
     {}, 1},
    {"a name given a new meaning after the dialog", R"(#define IDC_X 1
9 DIALOGEX 0, 0, 10, 10
BEGIN
    LTEXT "x", IDC_X, 1, 2, 3, 4
END
#undef IDC_X
#define IDC_X 2
10 DIALOGEX 0, 0, 10, 10
BEGIN
    LTEXT "x", IDC_X, 1, 2, 3, 4
END
)",
     {}, 1},
    {"a statement after END on its line", R"(11 DIALOG 0, 0, 10, 10
BEGIN
    LTEXT "a", 1, 1, 2, 3, 4
END 12 DIALOG 0, 0, 5, 5 BEGIN END
13 DIALOG 0, 0, 6, 6
BEGIN
END
)",
     {}, 1},
    {"BEGIN given by a define", R"(#define BEGIN {
14 DIALOG 0, 0, 10, 10
BEGIN
    LTEXT "a", 1, 1, 2, 3, 4
}
)",
     {}, 0},
    {"controls and dialogs from included files", R"(#include "ids.h"
15 DIALOG 0, 0, 10, 10
BEGIN
#include "controls.rci"
END
#include "more.rc"
)",
     {{"ids.h", "#define IDC_INC 77\n"},
      {"controls.rci", "    LTEXT \"inc\", IDC_INC, 1, 2, 3, 4\n"},
      {"more.rc", "16 DIALOGEX 0, 0, 1, 1\nBEGIN\n    LTEXT \"more\", IDC_INC, 1, 2, 3, 4\nEND\n"}},
     2},
    {"header with BEGIN on the same line", R"(17 DIALOG 0, 0, 10, 10 BEGIN LTEXT "a", 1, 1, 2, 3, 4 END
18 DIALOG 0, 0, 10, 10
BEGIN
END
)",
     {}, 2},
};

// Both readings of a case must give the same text. The order of the checks matters: the count is
// compared with nKept first, then Everything reads what was kept, and only then can the count be
// zero.
TEST(KeptDialogs, ReadAsWhenTheWholeScriptIsRead)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ResourceScript whole = Parse(c.script, false, c.files);
        const ResourceScript kept = Parse(c.script, true, c.files);
        EXPECT_EQ(kept.DeferredDialogCount(), c.nKept);
        EXPECT_EQ(Everything(kept), Everything(whole));
        EXPECT_EQ(kept.DeferredDialogCount(), 0u);
    }
}

// Callers may hold the pointer from FindDialog, so reading further dialogs must not move one that
// was already handed out. The addresses are compared again after AllDialogs has read the rest.
TEST(KeptDialogs, EachIsReadWhenFirstAskedForAndStaysPut)
{
    // This uses the first case by its index, with its ids 100, 200 and NAMED, so a case put ahead
    // of it would break the test.
    const ResourceScript s = Parse(kCases[0].script, true);
    ASSERT_EQ(s.DeferredDialogCount(), 3u);
    const DialogTemplate* a = s.FindDialog(ResourceId(100));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->caption, "A");
    ASSERT_EQ(a->items.size(), 2u);
    EXPECT_EQ(a->items[1].id, 1001);
    // One lookup reads one dialog, taking the count from 3 to 2.
    EXPECT_EQ(s.DeferredDialogCount(), 2u);
    EXPECT_EQ(s.FindDialog(ResourceId(999)), nullptr);
    // The script spells this name NAMED, so finding it in lower case shows that letter case
    // doesn't count in names.
    const DialogTemplate* named = s.FindDialog(ResourceId(std::string("named")));
    ASSERT_NE(named, nullptr);
    s.AllDialogs();
    EXPECT_EQ(s.FindDialog(ResourceId(100)), a);
    EXPECT_EQ(s.FindDialog(ResourceId(std::string("NAMED"))), named);
    EXPECT_EQ(s.AllDialogs().size(), 3u);
}

TEST(KeptDialogs, ErrorsAreTheSameAndComeWhenTheDialogIsRead)
{
    // The comma after "a" is left out, which is an error inside the dialog's body and not in the
    // block structure around it.
    const char* damaged = R"(20 DIALOG 0, 0, 10, 10
BEGIN
    LTEXT "a" 1, 1, 2, 3, 4
END
)";
    const std::string whole = ErrorOf([&] { Parse(damaged, false); });
    // Without this check, two empty strings would compare equal below and the test would pass with
    // no error at all.
    ASSERT_NE(whole, "");
    // Parsing must succeed here, since the bad line has not been read yet; an exception would end
    // the test.
    const ResourceScript s = Parse(damaged, true);
    EXPECT_EQ(ErrorOf([&] { s.FindDialog(ResourceId(20)); }), whole);
    // A failed read doesn't use the dialog up: asking again gives the same message, not a missing
    // dialog.
    EXPECT_EQ(ErrorOf([&] { s.AllDialogs(); }), whole);

    // Errors that the start sees either way.
    for (const char* script : {"21 DIALOG 0, 0, 1, 1\nBEGIN\n    LTEXT \"a\", 1, 1, 2, 3, 4\n",
                               "22 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n22 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n",
                               "23 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n23 DIALOG 0, 0, 1, 1 BEGIN END X\n"}) {
        SCOPED_TRACE(script);
        // The scripts have a block without END, an id used twice, and a repeated id followed by a
        // stray word. Both ways must fail during Parse, but the messages aren't compared.
        EXPECT_NE(ErrorOf([&] { Parse(script, false); }), "");
        EXPECT_NE(ErrorOf([&] { Parse(script, true); }), "");
    }
}

TEST(KeptDialogs, TheProgramsScriptReadsTheSameEitherWay)
{
    // Registration comes before either Parse, because the reader below looks files up with
    // FindEmbeddedFile.
    RegisterEmbeddedResources();
    auto reader = [](const std::string& name, std::string& content) {
        const platform::EmbeddedFile* f = platform::FindEmbeddedFile(name.c_str());
        if (!f)
            return false;
        // The size is passed along with the pointer, so the copy doesn't depend on a terminating
        // zero in the embedded data.
        content.assign(reinterpret_cast<const char*>(f->data), f->size);
        return true;
    };
    ResourceScript whole;
    whole.Parse("brevalincoursia.rc", reader);
    ResourceScript kept;
    kept.deferDialogs = true;
    kept.Parse("brevalincoursia.rc", reader);
    // Nothing of the dialogs is read at start, and one asked late is whole.
    EXPECT_TRUE(kept.dialogs.empty());
    ASSERT_EQ(kept.DeferredDialogCount(), whole.dialogs.size());
    // The last dialog is asked for while the ones before it are still unread, which shows that its
    // ids and lines don't depend on those having been read first.
    const DialogTemplate& last = whole.dialogs.back();
    const DialogTemplate* late = kept.FindDialog(last.id);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Describe(*late), Describe(last));
    EXPECT_EQ(Everything(kept), Everything(whole));
}

} // namespace
