// The Index dialog: reading the book's index, following the search field,
// listing topics, choosing one, excluding words and the HTML page with its
// texts escaped.
#include "tests/shell/ui/ShellTestSupport.h"

#include "resources/ids/IndexDlg.h"
#include "shell/IndexDlg.h"
#include "shell/IndexTable.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"

#include <fstream>
#include <iterator>

namespace {

using namespace shelltest;

// Each test gets a fresh store holding one book of two pages. Build writes the index into that
// store, and Run opens the dialog on it and works it from inside; a test that has not called Build
// meets a missing index.
class IndexDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        const std::string path = user.file("c.qxc");
        ASSERT_TRUE(store.CreateFile(path.c_str(), 64, 4096, 512));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        book = std::make_unique<CNavObjBase>(&store, 3);
        book->SetFileName("BOOK0003.NAV");
        // Index entries count pages from 1: this one is Page 1 and "Birds" is Page 2. Its name
        // holds characters that HTML must escape.
        book->AddPage("Cats & \"Dogs\"", "", TRUE, FALSE);
        book->AddPage("Birds", "", FALSE, FALSE);
    }
    // stored: words as an index keeps them, whatever they hold (an index
    // written by an earlier build).
    void Build(const std::vector<std::pair<std::string, int>>& texts, BOOL numbers = FALSE,
               const std::vector<std::pair<std::string, int>>& stored = {})
    {
        CIndexTable t;
        t.SetStore(&store);
        t.SetIncludeNumbers(numbers);
        for (const auto& [text, page] : texts)
            t.AddText(text.c_str(), page);
        // AddText parts a text into words; Insert takes the word as given, so "<b>x</b>" stays one
        // keyword with its marks.
        for (const auto& [word, page] : stored)
            t.Insert(word.c_str(), page);
        ASSERT_TRUE(t.WriteIndex("BOOK0003.IDX"));
    }
    // Returns what DoModal returns. work runs while the dialog is open and its value is the
    // dialog's answer, so anything read from the controls must be copied out there.
    INT_PTR Run(CIndexDlg& dlg, const std::function<int(CIndexDlg&)>& work)
    {
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_INDEX)
                return std::nullopt;
            return work(*static_cast<CIndexDlg*>(step.window));
        };
        dlg.m_pStore = &store;
        dlg.m_strIndexName = "BOOK0003.IDX";
        dlg.m_pBook = book.get();
        const INT_PTR result = dlg.DoModal();
        // The handler refers to work, which may be a temporary that ends with this call.
        script.onDialog = nullptr;
        return result;
    }
    static std::vector<std::string> Keywords(CIndexDlg& d)
    {
        std::vector<std::string> words;
        for (int i = 0; i < d.m_keywords.GetCount(); ++i) {
            CString s;
            d.m_keywords.GetText(i, s);
            words.emplace_back(s.GetString());
        }
        return words;
    }
    static std::vector<std::string> Topics(CIndexDlg& d)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < d.m_topics.GetItemCount(); ++i)
            rows.push_back(std::string(d.m_topics.GetItemText(i, 0).GetString()) + "|" +
                           d.m_topics.GetItemText(i, 1).GetString());
        return rows;
    }

    // Destruction runs upwards from book, so the book goes before the store it was given, and the
    // store before user.
    IsolatedUser user;
    ModalScript script;
    CPmtStore store;
    std::unique_ptr<CNavObjBase> book;
};

TEST_F(IndexDialog, SearchListsTopicsAndDisplayChoosesOne)
{
    // The words are folded to lower case and merged: "dog" stands on pages 2 and 5, "cat" on 1 and
    // 2, "bird" on 1, which makes three sorted keywords.
    Build({{"cat dog", 2}, {"Cat bird", 1}, {"dog", 5}});
    CIndexDlg dlg;
    std::vector<std::string> words, topics, cleared;
    const INT_PTR result = Run(dlg, [&](CIndexDlg& d) {
        words = Keywords(d);
        d.SetDlgItemText(IDC_INDEX_SEARCH, "DO");
        d.OnSearchChange();
        topics = Topics(d);
        d.SetDlgItemText(IDC_INDEX_SEARCH, "");
        d.OnSearchChange();
        cleared = Topics(d);
        d.SetDlgItemText(IDC_INDEX_SEARCH, "do");
        d.OnSearchChange();
        // Row 1 is the second topic of "dog", Page 5, so Display stores 5 as the chosen page.
        d.m_topics.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        d.OnDisplay();
        return IDOK;
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::string> {"bird", "cat", "dog"}), words);
    EXPECT_EQ((std::vector<std::string> {"dog|Page 2", "dog|Page 5"}), topics);
    // An empty search field finds the first keyword.
    EXPECT_EQ((std::vector<std::string> {"bird|Page 1"}), cleared);
    EXPECT_EQ(5, dlg.m_nChosenPage);
    EXPECT_EQ("dog", dlg.m_strChosenKeyword);

    // Close without a topic: IDOK with no page.
    CIndexDlg closing;
    EXPECT_EQ(IDOK, Run(closing, [](CIndexDlg& d) { return IDOK; }));
    EXPECT_EQ(-1, closing.m_nChosenPage);
}

TEST_F(IndexDialog, AMissingOrDamagedIndexEndsTheDialog)
{
    CIndexDlg missing;
    EXPECT_EQ(IDCANCEL, Run(missing, [](CIndexDlg&) { return IDCANCEL; }));
    EXPECT_TRUE(script.Saw("Index has not been built."));

    CAppFile f;
    f.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(f.OpenFile(&store, "BOOK0003.IDX", CFile::modeCreate | CFile::modeWrite));
    // One node whose low link is itself.
    const BYTE node[18] = {'a', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    f.Write(node, sizeof(node));
    f.Close();
    // Drops the message about the missing index, so that the count below speaks for the damaged
    // one alone.
    script.messages.clear();
    CIndexDlg damaged;
    EXPECT_EQ(IDCANCEL, Run(damaged, [](CIndexDlg&) { return IDCANCEL; }));
    // Exactly one message is expected. A walk that followed the low link without a check would
    // come back to the same node for ever.
    ASSERT_EQ(1u, script.messages.size());
    EXPECT_NE(std::string::npos, script.messages[0].find("damaged"));

    // An empty index is built: no keywords, Display names no page.
    ASSERT_TRUE(f.OpenFile(&store, "BOOK0003.IDX", CFile::modeCreate | CFile::modeWrite));
    // Creating the file and closing it unwritten leaves an index of no bytes, which counts as
    // built, unlike a file that is not there.
    f.Close();
    CIndexDlg empty;
    EXPECT_EQ(IDOK, Run(empty, [](CIndexDlg& d) {
        d.OnDisplay();
        return IDOK;
    }));
    // Display with no topic to choose stores 0; a dialog closed without Display keeps -1.
    EXPECT_EQ(0, empty.m_nChosenPage);
}

TEST_F(IndexDialog, ExcludeAppendsToTheListInTheUsersDataFolder)
{
    ScopedMode writer(TRUE);
    Build({{"zebra", 1}});
    // The second dialog excludes the same word again; the list is appended to without dropping
    // duplicates, hence two equal lines.
    for (int i = 0; i < 2; ++i) {
        CIndexDlg dlg;
        Run(dlg, [](CIndexDlg& d) {
            d.OnExclude();
            return IDOK;
        });
    }
    std::ifstream in(CIndexTable::ExcludeListPath().GetString(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ("zebra\nzebra\n", text);
    EXPECT_NE(std::string::npos, CIndexTable::ExcludeListPath().Find(user.file("data").c_str()));
}

TEST_F(IndexDialog, HtmlPageEscapesKeywordsAndPageNames)
{
    // "plain" gets a page the book has and one it lacks: 2 is "Birds", 9 is beyond its two pages.
    Build({{"it's", 1}, {"plain", 2}, {"plain", 9}}, TRUE, {{"<b>x</b>", 1}});
    CIndexDlg dlg;
    dlg.m_bExportAtOnce = 1;
    dlg.m_strHtmlPath = user.file("index.htm").c_str();
    EXPECT_EQ(IDCANCEL, Run(dlg, [](CIndexDlg&) { return IDCANCEL; }));
    std::ifstream in(user.file("index.htm"), std::ios::binary);
    std::string html((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(0u, html.find("<html>\r\n <head>\r\n  <SCRIPT Language='JavaScript'>\r\n"));
    EXPECT_NE(std::string::npos, html.find("   &lt;b&gt;x&lt;/b&gt;<br>\r\n"));
    EXPECT_NE(std::string::npos, html.find("   it&#39;s<br>\r\n"));
    EXPECT_NE(std::string::npos, html.find(">Cats &amp; &quot;Dogs&quot;</a>"));
    // A page the book no longer holds keeps its "Page N" text.
    EXPECT_NE(std::string::npos, html.find(">Page 9</a>\r\n    </p>"));
    // Page 2 of the index is page 1 for the book, which counts from 0, so the link must carry the
    // file name of that page.
    EXPECT_NE(std::string::npos, html.find("showIt('" + std::string(book->GetPageHtmlFileName(1).GetString()) + "')\">Birds</a><br>"));
    EXPECT_EQ(std::string::npos, html.find("<b>x"));
}

} // namespace
