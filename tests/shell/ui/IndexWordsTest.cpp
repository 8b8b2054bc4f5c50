// The word index of a course whose pages hold Windows-1252 text: words with
// letters beyond ASCII and words followed by punctuation are indexed, and
// Find says when a word typed in its search field is not in the index.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/MemFile.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/ViewCommands.h"
#include "platform/ui/SimulatedInput.h"
#include "shell/IndexDlg.h"
#include "store/DataChunk.h"
#include "store/model/NavObjBase.h"
#include "text/EditorElement.h"
#include "tools/samplecourse/SampleText.h"

#include <algorithm>

namespace {

using namespace shelltest;

// Windows-1252: \xe4 \xf6 \xfc \xdf are a-, o-, u-umlaut and sharp s, \xe9
// e-acute, \x84 and \x93 the low and high double quotes, \xbf the inverted
// question mark.
const char* const kPageTexts[] = {
    "Welcome! Wo liegt M\xfcnchen? In Deutschland? Ja, in Bayern; sch\xf6n und gro\xdf!",
    "Paris, France? Caf\xe9 (cr\xe8me) \x84\xc4pfel\x93 \xbfQu\xe9? Baden-W\xfcrttemberg l'\xe9t\xe9 end.Next "
    "Q&A alpha,omega Oslo;Bergen",
};

class IndexWords : public SampleCourseRun {
protected:
    void SetUp() override
    {
        path = user.file("Words.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        for (size_t i = 0; i < std::size(kPageTexts); ++i) {
            CDataChunk line = samplecourse::TextLine(kPageTexts[i], 20, 20, 760);
            CMemFile bytes;
            line.UpdateCRC(TRUE);
            line.WriteToFile(bytes);
            const BYTE* p = bytes.GetBufferPtr();
            samplecourse::PageSpec& page = spec.books[0].pages[i];
            page.sampleText = false;
            page.records.assign(p, p + bytes.GetLength());
        }
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        Start(FALSE);
    }
    // Builds the first book's index (numbers left out) or finds in the one
    // built, and answers the Index dialog with work; the keywords it listed.
    std::vector<std::string> Index(UINT nCommand, const std::function<std::optional<int>(CIndexDlg&)>& work)
    {
        std::vector<std::string> words;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_INDEX)
                return std::nullopt;
            auto* dlg = static_cast<CIndexDlg*>(step.window);
            words.clear();
            for (int i = 0; i < dlg->m_keywords.GetCount(); ++i) {
                CString s;
                dlg->m_keywords.GetText(i, s);
                words.emplace_back(s.GetString());
            }
            return work(*dlg);
        };
        if (nCommand == ID_BUILD_INDEX)
            script.messageAnswers = {IDNO};
        running->frame()->SendMessage(WM_COMMAND, nCommand, 0);
        script.onDialog = nullptr;
        return words;
    }

    CElementKindRegistration textKind{CEditorElement::MakeKind()};
};

// Every punctuation mark parts words, and what follows it is indexed too
// (a page's text was cut at its first "!" or "&", and words joined by a
// comma or semicolon kept only the first).
TEST_F(IndexWords, LettersOfTheCodePageAreLettersAndPunctuationPartsWords)
{
    const std::vector<std::string> words = Index(ID_BUILD_INDEX, [](CIndexDlg&) { return IDCANCEL; });
    for (const char* w : {"welcome", "wo", "liegt", "m\xfcnchen", "in", "deutschland", "ja", "bayern", "sch\xf6n",
                          "und", "gro\xdf", "paris", "france", "caf\xe9", "cr\xe8me", "\xe4pfel", "qu\xe9",
                          "baden-w\xfcrttemberg", "l'\xe9t\xe9", "end", "next", "q", "a", "alpha", "omega", "oslo",
                          "bergen"})
        EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
    // Nothing with its punctuation.
    for (const std::string& w : words)
        EXPECT_EQ(w.find_first_of("?,;!&()\x84\x93\xbf."), std::string::npos) << w;
}

TEST_F(IndexWords, FindGoesToTheWordsPageAndSaysWhenAWordIsNotInTheIndex)
{
    // A word of the second page, typed as the learner types it.
    Index(ID_BUILD_INDEX, [](CIndexDlg& d) -> std::optional<int> {
        d.SetDlgItemText(IDC_INDEX_SEARCH, "FRANCE");
        d.OnSearchChange();
        d.OnDisplay();
        return std::nullopt;
    });
    EXPECT_EQ(v->GetShownPageIndex(), 1);
    EXPECT_EQ(script.messages, std::vector<std::string>{"Do you want to include numbers in the index?"});

    // A word that is not there: no keyword stays chosen, no topic is
    // listed, Display says so and the dialog stays open on the same page.
    script.messages.clear();
    const int nBefore = v->GetShownPageIndex();
    int nSelected = 0, nTopics = 0;
    bool bOpen = false;
    Index(ID_FIND_WORD, [&](CIndexDlg& d) -> std::optional<int> {
        d.SetDlgItemText(IDC_INDEX_SEARCH, "m\xfc");
        d.OnSearchChange();
        d.SetDlgItemText(IDC_INDEX_SEARCH, "Mailand");
        d.OnSearchChange();
        nSelected = d.m_keywords.GetCurSel();
        nTopics = d.m_topics.GetItemCount();
        d.OnDisplay();
        bOpen = d.GetSafeHwnd() != nullptr && d.m_nChosenPage == -1;
        return IDOK; // Close
    });
    EXPECT_EQ(nSelected, -1);
    EXPECT_EQ(nTopics, 0);
    EXPECT_TRUE(bOpen);
    EXPECT_EQ(script.messages, std::vector<std::string>{"The word \"Mailand\" is not in the index."});
    EXPECT_EQ(v->GetShownPageIndex(), nBefore);
}

// Find as the reader uses it: the word typed key by key with the
// punctuation it stood with, then Enter, which displays the word's page.
// (The typed punctuation left no keyword chosen, and Enter closed the
// dialog without Display.)
TEST_F(IndexWords, FindTakesTheWordTypedWithItsPunctuationAndEnterDisplaysIt)
{
    struct Case {
        const char* typed;
        int page;
    };
    const Case cases[] = {{"Bergen?", 1}, {"(omega,", 1}, {"Welcome!", 0}, {"\xbfQu\xe9?", 1}, {"France", 1}};
    // The index, built once; the learner stays on the first page.
    Index(ID_BUILD_INDEX, [](CIndexDlg&) { return IDCANCEL; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        script.messages.clear();
        v->GoToPage(c.page == 0 ? 1 : 0);
        AfxPumpPendingMessages(); // what showing the page posted has run
        const int nStart = v->GetShownPageIndex();
        ASSERT_NE(nStart, c.page);
        bool bEnded = false;
        Index(ID_FIND_WORD, [&](CIndexDlg& d) -> std::optional<int> {
            CWnd* pSearch = d.GetDlgItem(IDC_INDEX_SEARCH);
            if (!pSearch)
                return IDCANCEL;
            const HWND hSearch = pSearch->m_hWnd;
            for (const char* p = c.typed; *p; ++p) {
                const char typed[2] = {*p, 0};
                const auto ch = static_cast<unsigned char>(*p);
                const UINT vk = std::isalpha(ch) ? static_cast<UINT>(std::toupper(ch)) : 0;
                platform::SimulateKey(hSearch, vk, true, typed, std::isupper(ch) ? MK_SHIFT : 0);
                platform::SimulateKey(hSearch, vk, false, "", std::isupper(ch) ? MK_SHIFT : 0);
            }
            platform::SimulateKey(hSearch, VK_RETURN, true);
            platform::SimulateKey(hSearch, VK_RETURN, false);
            bEnded = d.GetSafeHwnd() == nullptr || d.m_nChosenPage >= 0;
            return bEnded ? std::nullopt : std::optional<int>(IDCANCEL);
        });
        EXPECT_TRUE(bEnded) << "Enter did not display the word";
        EXPECT_EQ(v->GetShownPageIndex(), c.page);
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    }
}

} // namespace
