// The style list: the sheet's styles of one kind, each line with its own
// sheet index.
#include "platform/richtext/TerKit.h"
#include "tests/support/ModalScript.h"
#include "text/StyleListDlg.h"
#include "text/TextStyleSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a raw style record by byte offset: the name starts at 4 and the kind is an int at 68. A
// name may have at most 63 characters, or the kind written after it would overwrite its end.
void AddStyle(const char* name, int kind)
{
    // The zero fill also ends the name, since the copy below leaves out the terminator.
    BYTE r[TERSTYLE_SIZE] = {};
    r[0] = 1;
    std::memcpy(r + 4, name, std::strlen(name));
    std::memcpy(r + 68, &kind, sizeof kind);
    AddTerStyle(r);
}

// The two vectors run in parallel: data[i] is the item data of the line in lines[i].
struct Shown {
    std::vector<std::string> lines;
    std::vector<int> data;
};

// Opens the list for a kind, notes its lines and chooses line `pick`
// (-1: none) before OK.
int Choose(int kind, int pick, Shown& shown)
{
    testsupport::ModalScript script;
    script.ExpectDialog(301, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CStyleListDlg*>(step.window);
        for (int i = 0; i < dlg->m_list.GetCount(); ++i) {
            CString text;
            dlg->m_list.GetText(i, text);
            shown.lines.emplace_back(text.GetString());
            shown.data.push_back(static_cast<int>(dlg->m_list.GetItemData(i)));
        }
        dlg->m_list.SetCurSel(pick);
        dlg->OnOK();
        return IDOK;
    });
    CStyleListDlg dlg(kind);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return dlg.m_nChosen;
}

TEST(StyleListDlgTest, ListsTheStylesOfOneKindWithTheirSheetIndex)
{
    // A new sheet makes the indexes predictable: Emphasis gets 0, Head 1 and Heading 2.
    NewTerStyleSheet(TERSTYLE_MAX);
    AddStyle("Emphasis", TERSTYLE_CHAR);
    AddStyle("Head", TERSTYLE_PARA);
    AddStyle("Heading", TERSTYLE_PARA);
    Shown para;
    EXPECT_EQ(Choose(TERSTYLE_PARA, 1, para), 2) << "Heading keeps its own index";
    EXPECT_EQ(para.lines, (std::vector<std::string>{"Head", "Heading"}));
    EXPECT_EQ(para.data, (std::vector<int>{1, 2}));
    Shown chars;
    EXPECT_EQ(Choose(TERSTYLE_CHAR, -1, chars), -1) << "no line chosen";
    EXPECT_EQ(chars.lines, (std::vector<std::string>{"Emphasis"}));
}

} // namespace
