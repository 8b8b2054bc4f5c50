// The keyword index of a course whose text has letters beyond ASCII: an
// author types German and Russian words, builds the index, and Find lists
// them as the text holds them, finds them by their first letters in either
// case, and leaves out the words of the program's exclusion list.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/IndexDlg.h"
#include "shell/IndexDlg.h"

#include <algorithm>

namespace {

using namespace road;

// Types UTF-8 text character by character, as a keyboard with those
// letters does.
void TypeLetters(HWND hWnd, const std::string& utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        const CString typed = platform::FromUtf8(utf8.substr(i, n));
        const UINT vk = utf8[i] == ' ' ? VK_SPACE : 'X';
        platform::SimulateKey(hWnd, vk, true, typed.GetString());
        platform::SimulateKey(hWnd, vk, false, "");
        i += n;
    }
    AfxPumpPendingMessages();
}

std::string Utf8(const CString& text)
{
    return platform::ToUtf8(text.str());
}

class IndexWords : public AuthorRoad {};

TEST_F(IndexWords, FindListsAndFindsWordsWithLettersBeyondAscii)
{
    Start(TRUE);
    // The program's own exclusion list lies beside its help file.
    static const std::string help = std::string(HELP_SOURCE_DIR) + "/brevalincoursia.html";
    AfxGetApp()->m_pszHelpFilePath = help.c_str();
    NewCourse();
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    TypeLetters(text, "Die Größe and a Курс an Übung");
    ASSERT_TRUE(SaveAs(user.file("Wörter.QXC")));

    std::vector<std::string> words;
    std::vector<std::string> found;
    int dialogs = 0;
    answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_INDEX)
            return std::nullopt;
        ++dialogs;
        words.clear();
        found.clear();
        auto* dlg = static_cast<CIndexDlg*>(step.window);
        for (int i = 0; i < dlg->m_keywords.GetCount(); ++i) {
            CString s;
            dlg->m_keywords.GetText(i, s);
            words.push_back(Utf8(s));
        }
        // The first letters typed into the search box, in either case,
        // select the word.
        CWnd* search = dlg->GetDlgItem(IDC_INDEX_SEARCH);
        if (!search)
            return IDCANCEL;
        for (const char* start : {"GRÖ", "кур", "КУР", "üb"}) {
            search->SetWindowText("");
            TypeLetters(search->GetSafeHwnd(), start);
            const int nSel = dlg->m_keywords.GetCurSel();
            CString s;
            if (nSel >= 0)
                dlg->m_keywords.GetText(nSel, s);
            found.push_back(Utf8(s));
        }
        return IDCANCEL;
    };
    // Build Index shows the index it built; Find shows it again.
    answers.Reply("Do you want to include numbers", IDNO);
    Command(ID_BUILD_INDEX);
    ASSERT_EQ(dialogs, 1);
    Command(ID_FIND_WORD);
    answers.onDialog = nullptr;
    ASSERT_EQ(dialogs, 2);

    auto listed = [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    for (const char* w : {"die", "größe", "курс", "übung"})
        EXPECT_TRUE(listed(w)) << w;
    for (const char* w : {"a", "an", "and"})
        EXPECT_FALSE(listed(w)) << w;
    EXPECT_EQ(found, (std::vector<std::string>{"größe", "курс", "курс", "übung"}));
}

} // namespace
