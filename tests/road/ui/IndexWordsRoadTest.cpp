// The keyword index of a course whose text has letters beyond ASCII: an
// author types German and Russian words, builds the index, and Find lists
// them as the text holds them, finds them by their first letters in either
// case, and leaves out the words of the program's exclusion list.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/IndexDlg.h"
#include "shell/IndexDlg.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/WindowPixels.h"

#include <algorithm>
#include <ostream>

#include <sys/stat.h>

namespace {

using namespace road;

// Types UTF-8 text character by character, as a keyboard with those
// letters does.
// A double-click, delivered to what the pointer is over (a list's rows).
void DoubleClick(HWND hWnd, POINT at)
{
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        platform::SimulateMouseButtonAt(hWnd, message, at);
    AfxPumpPendingMessages();
}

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
    ASSERT_TRUE(SaveAs(platform::FromUtf8(user.file("Wörter.QXC")).GetString()));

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

// Where a text element shows the index's marks (white on dark red): runs of
// line, first column and length.
struct MarkedRun {
    int line, column, length;
    bool operator==(const MarkedRun&) const = default;
};
void PrintTo(const MarkedRun& r, std::ostream* out)
{
    *out << "{" << r.line << ", " << r.column << ", " << r.length << "}";
}

std::vector<MarkedRun> MarkedRuns(HWND hWnd)
{
    std::vector<MarkedRun> runs;
    for (int i = 0, n = GetTerMark(hWnd, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); i < n; ++i) {
        int line1 = -1, col1 = -1, line2 = -1, col2 = -1;
        COLORREF text = 0, back = 0;
        GetTerMark(hWnd, i, &line1, &col1, &line2, &col2, &text, &back);
        if (text == RGB(255, 255, 255) && back == RGB(128, 0, 0) && line1 == line2)
            runs.push_back(MarkedRun{line1, col1, col2 - col1});
    }
    return runs;
}

// The characters whose own colours are the marking colours (the author's
// text carries none).
int ColouredCharacters(HWND hWnd)
{
    int count = 0;
    for (int line = 0, n = 0; (n = GetTerLine(hWnd, line, nullptr, 0)) >= 0; ++line) {
        for (int col = 0; col < n; ++col) {
            SelectTerRange(hWnd, line, col, line, col + 1, FALSE);
            COLORREF text = 0, back = 0;
            GetTerFontColors(hWnd, GetTerCurFont(hWnd), &text, &back);
            count += text == RGB(255, 255, 255) && back == RGB(128, 0, 0);
        }
    }
    SelectTerRange(hWnd, 0, 0, 0, 0, FALSE);
    return count;
}

// The pixels of the marks' dark red the text element shows.
int MarkPixelsShown(HWND hWnd)
{
    CWnd* wnd = CWnd::FromHandle(hWnd);
    CRect rc;
    wnd->GetClientRect(&rc);
    const testpixels::WindowPixels drawn = testpixels::DrawnPixels(*wnd, rc.Width(), rc.Height());
    return static_cast<int>(std::count(drawn.pixels.begin(), drawn.pixels.end(), RGB(128, 0, 0)));
}

// Find goes to the word's page and marks it in the text there, in both
// modes, whether the reader types its first letters into the search box or
// picks it in the keyword list; the text keeps its letters through saving
// and opening again.
TEST_F(IndexWords, FindMarksWordsWithLettersBeyondAsciiOnTheirPage)
{
    const std::string typed = "Die Größe and a Курс an Übung";
    const std::string path = user.file("Übungen/Wörter.QXC");
    ASSERT_EQ(::mkdir(user.file("Übungen").c_str(), 0700), 0);
    {
        Start(TRUE);
        NewCourse();
        HWND text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        TypeLetters(text, typed);
        // The file dialog hands over the name in the program's text.
        ASSERT_TRUE(SaveAs(platform::FromUtf8(path).GetString()));
        answers.Reply("Do you want to include numbers", IDNO);
        answers.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
            return step.templateId == IDD_INDEX ? std::optional<int>(IDCANCEL) : std::nullopt;
        };
        Command(ID_BUILD_INDEX);
        answers.onDialog = nullptr;
        // The index is part of the course: leaving asks to save it.
        EXPECT_TRUE(Doc()->IsModified());
        answers.Reply("Save changes", IDYES);
        Quit();
        answers.ClearReplies();
    }
    // The course holds its text in the Western code page, the letters that
    // page lacks as Unicode characters: "К" as \u1050, "ö" as itself.
    bool stored = false;
    for (const auto& [name, records] : PageRecords(platform::FromUtf8(path).GetString()))
        stored = stored || (HoldsText(records, "\\ansicpg1252") && HoldsText(records, "\\u1050?") &&
                            HoldsText(records, "Gr\\'f6\\'dfe"));
    EXPECT_TRUE(stored);

    struct Road {
        const char* name;
        BOOL bWriter;
        const char* typedStart; // typed into the search box, then Display;
                                // else the keyword double-clicked in the
                                // list, then its topic
        const char* keyword;
        std::vector<MarkedRun> marked;
    } roads[] = {
        {"Writer mode, typed", TRUE, "кур", "курс", {{0, 16, 4}}},
        {"Writer mode, picked", TRUE, nullptr, "größe", {{0, 4, 5}}},
        {"Reader mode, typed", FALSE, "КУР", "курс", {{0, 16, 4}}},
        {"Reader mode, picked", FALSE, nullptr, "курс", {{0, 16, 4}}},
        {"Reader mode, typed in Latin", FALSE, "üBU", "übung", {{0, 24, 5}}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string before = FileBytes(path);
        answers.messages.clear();
        Reopen(path, road.bWriter);
        HWND text = ActiveTextWindow();
        ASSERT_NE(text, nullptr);
        // The letters came back as typed, none as "?", and no mark of an
        // earlier Find was saved with them.
        EXPECT_EQ(Utf8(CString(ShownText(text).c_str())), typed);
        EXPECT_EQ(ColouredCharacters(text), 0);
        EXPECT_EQ(MarkPixelsShown(text), 0);

        std::string chosen;
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_INDEX)
                return std::nullopt;
            auto* dlg = static_cast<CIndexDlg*>(step.window);
            // On the screen, laid out as the reader sees it.
            dlg->ShowWindow(SW_SHOW);
            AfxPumpPendingMessages();
            if (road.typedStart) {
                CWnd* search = dlg->GetDlgItem(IDC_INDEX_SEARCH);
                if (!search || !testsupport::ClickControl(*dlg, IDC_INDEX_SEARCH))
                    return IDCANCEL;
                TypeLetters(search->GetSafeHwnd(), road.typedStart);
                testsupport::ClickControl(*dlg, IDC_INDEX_DISPLAY);
            } else {
                int nItem = -1;
                for (int i = 0; i < dlg->m_keywords.GetCount(); ++i) {
                    CString s;
                    dlg->m_keywords.GetText(i, s);
                    if (Utf8(s) == road.keyword)
                        nItem = i;
                }
                CRect rc;
                if (nItem < 0 || dlg->m_keywords.GetItemRect(nItem, &rc) == LB_ERR)
                    return IDCANCEL;
                DoubleClick(dlg->m_keywords.GetSafeHwnd(), rc.CenterPoint());
                if (dlg->m_topics.GetItemCount() < 1 || !dlg->m_topics.GetItemRect(0, &rc, LVIR_BOUNDS))
                    return IDCANCEL;
                DoubleClick(dlg->m_topics.GetSafeHwnd(), rc.CenterPoint());
            }
            chosen = Utf8(dlg->m_strChosenKeyword);
            // Display ended the dialog; else it closes here.
            return IDCANCEL;
        };
        Command(ID_FIND_WORD);
        answers.onDialog = nullptr;
        EXPECT_EQ(chosen, road.keyword);
        text = ActiveTextWindow();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(MarkedRuns(text), road.marked);
        EXPECT_EQ(GetTerBookmark(text, -1, nullptr), static_cast<int>(road.marked.size()));
        EXPECT_GT(MarkPixelsShown(text), 0);
        // The marks are the window's: the text keeps its colours, and Find
        // leaves nothing to save, so leaving asks nothing and the course
        // file stays as it was.
        EXPECT_EQ(ColouredCharacters(text), 0);
        EXPECT_FALSE(Doc()->IsModified());
        Quit();
        EXPECT_FALSE(answers.Saw("Save changes"));
        EXPECT_TRUE(FileBytes(path) == before);
    }
}

} // namespace
