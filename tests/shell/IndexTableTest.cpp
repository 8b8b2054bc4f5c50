// The keyword index: word splitting, the tree with its page trees, the
// stored form and damaged index files.
#include "shell/IndexTable.h"

#include "store/PmtStore.h"
#include "store/AppFile.h"
#include "store/LittleEndian.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every word with its pages, in walk order.
class Collector : public CIndexTable {
public:
    explicit Collector(const CIndexTable& source) : CIndexTable(source) {}
    std::vector<std::pair<std::string, std::vector<int>>> words;

protected:
    void OnWord(const CString& strWord, int nTerminator) override
    {
        words.push_back({strWord.GetString(), {}});
        ListPages(GetNode(nTerminator)->nEqual, nullptr, nullptr);
    }
    void OnPage(WORD nPage, int) override { words.back().second.push_back(nPage); }
};

using Listing = std::vector<std::pair<std::string, std::vector<int>>>;

Listing List(const CIndexTable& table)
{
    Collector c(table);
    c.ListWords(nullptr, nullptr);
    return c.words;
}

TEST(IndexTable, WordsAndPagesComeOutSortedOncePerPage)
{
    CIndexTable t;
    t.AddText("Cat cat cat", 5);
    t.AddText("dog cat", 2);
    t.AddText("cat", 9);
    t.AddText("ant", 1);
    EXPECT_EQ((Listing {{"ant", {1}}, {"cat", {2, 5, 9}}, {"dog", {2}}}), List(t));
    EXPECT_TRUE(t.Contains("CAT"));
    EXPECT_FALSE(t.Contains("ca"));
    EXPECT_FALSE(t.Contains("cats"));
    // Insert answers the first page node of a new word only.
    EXPECT_GE(t.Insert("emu", 3), 0);
    EXPECT_EQ(-1, t.Insert("emu", 4));
    EXPECT_EQ(-1, t.Insert("emu", 3));
}

TEST(IndexTable, WordSplitting)
{
    struct Case {
        const char* text;
        BOOL numbers;
        Listing expected;
    } cases[] = {
        {"end.Next", FALSE, {{"end", {1}}, {"next", {1}}}},
        {"line\nfeed after", FALSE, {{"after", {1}}, {"feed", {1}}, {"line", {1}}}},
        // Punctuation ends a word, with numbers or without.
        {"comma, kept", FALSE, {{"comma", {1}}, {"kept", {1}}}},
        {"comma, kept", TRUE, {{"comma", {1}}, {"kept", {1}}}},
        {"Deutschland? France! (Paris) \"Rome\" Oslo;Bergen", FALSE,
         {{"bergen", {1}}, {"deutschland", {1}}, {"france", {1}}, {"oslo", {1}}, {"paris", {1}}, {"rome", {1}}}},
        // Windows-1252 letters are letters, its quotes and signs are not.
        {"M\xfcnchen? \x84\xc4pfel\x93 \xbfQu\xe9? \xabna\xefve\xbb 5\x80", FALSE,
         {{"\xe4pfel", {1}}, {"m\xfcnchen", {1}}, {"na\xefve", {1}}, {"qu\xe9", {1}}}},
        // A hyphen or apostrophe inside a word stays; one at its end goes.
        {"e-mail l'\xe9t\xe9 don\x92t -x- y' Peters'", FALSE,
         {{"don\x92t", {1}}, {"e-mail", {1}}, {"l'\xe9t\xe9", {1}}, {"peters", {1}}, {"x", {1}}, {"y", {1}}}},
        {"3,5 kg 2nd", TRUE, {{"2nd", {1}}, {"3", {1}}, {"5", {1}}, {"kg", {1}}}},
        // Letters beyond ASCII are letters: as the code page holds them, and
        // held as escapes (Cyrillic), made small in either form.
        {"abc123 123 caf\xe9 ok", FALSE, {{"caf\xe9", {1}}, {"ok", {1}}}},
        {"Gr\xd6\xdf" "E", FALSE, {{"gr\xf6\xdf" "e", {1}}}},
        {"\x81" "041A" "\x81" "0443" "\x81" "0440" "\x81" "0441", FALSE,
         {{"\x81" "043A" "\x81" "0443" "\x81" "0440" "\x81" "0441", {1}}}},
        {"\x81" "0031" "\x81" "0032", FALSE, {}},
        {"abc123 123", TRUE, {{"123", {1}}, {"abc123", {1}}}},
        {"tab\tinside", FALSE, {{"inside", {1}}, {"tab", {1}}}},
        {"{12345678-1234-1234-1234-123456789012} x", TRUE, {{"x", {1}}}},
        // One character short of a GUID: an ordinary token, its braces
        // around the word.
        {"{12345678-1234-1234-1234-12345678901}", TRUE, {{"12345678-1234-1234-1234-12345678901", {1}}}},
        {"   ", FALSE, {}},
        {"a\x15rest", FALSE, {{"a", {1}}, {"rest", {1}}}},
    };
    for (const Case& c : cases) {
        CIndexTable t;
        t.SetIncludeNumbers(c.numbers);
        t.AddText(c.text, 1);
        EXPECT_EQ(c.expected, List(t)) << c.text;
    }
}

// Every punctuation mark parts words and keeps what follows it: a text was
// cut at the first of ~`!@#$%^& and words joined by punctuation kept only
// the first. A hyphen or apostrophe between letters stays inside a word.
TEST(IndexTable, EveryPunctuationMarkPartsWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Welcome! Start here", {"here", "start", "welcome"}},
        {"Q&A", {"a", "q"}},
        {"home~page", {"home", "page"}},
        {"back`tick", {"back", "tick"}},
        {"wow!again", {"again", "wow"}},
        {"mail@host", {"host", "mail"}},
        {"tag#one", {"one", "tag"}},
        {"cost$less", {"cost", "less"}},
        {"part%rest", {"part", "rest"}},
        {"up^down", {"down", "up"}},
        {"salt&pepper", {"pepper", "salt"}},
        {"alpha,omega", {"alpha", "omega"}},
        {"Oslo;Bergen", {"bergen", "oslo"}},
        {"one:two", {"one", "two"}},
        {"this/that", {"that", "this"}},
        {"left\\right", {"left", "right"}},
        {"x*y+z=w", {"w", "x", "y", "z"}},
        {"[in]{out}<tag>|bar", {"bar", "in", "out", "tag"}},
        {"\"said\"_under", {"said", "under"}},
        {"end.Next", {"end", "next"}},
        {"Deutschland?", {"deutschland"}},
        // Windows-1252: \xdf sharp s, \xc4 A-umlaut, \x8c and \x9c the OE
        // ligature, \xbf the inverted question mark, \xab and \xbb the
        // angle quotes, \x85 the ellipsis, \x96 and \x97 the dashes.
        {"Die Stra\xdf" "e! Quokka \xc4rger (Paris, \x8cuvre",
         {"die", "paris", "quokka", "stra\xdf" "e", "\x9cuvre", "\xe4rger"}},
        {"\xbfQu\xe9?\xabnon\xbb wait\x85more one\x96two three\x97" "four",
         {"four", "more", "non", "one", "qu\xe9", "three", "two", "wait"}},
        // Joined words stay whole; at a word's edge the mark goes.
        {"e-mail don't l'\xe9t\xe9 -edge- 'quoted'", {"don't", "e-mail", "edge", "l'\xe9t\xe9", "quoted"}},
        {"a--b it''s", {"a", "b", "it", "s"}},
    };
    for (const Case& c : cases) {
        CIndexTable t;
        t.AddText(c.text, 1);
        std::vector<std::string> words;
        for (const auto& [word, pages] : List(t))
            words.push_back(word);
        std::vector<std::string> expected = c.words;
        std::sort(expected.begin(), expected.end());
        std::sort(words.begin(), words.end());
        EXPECT_EQ(expected, words) << c.text;
    }
}

// The word a reader looks up is the typed text's first word, taken as the
// index takes it.
TEST(IndexTable, SearchWordLeavesOutWhatIsTypedAroundTheWord)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Deutschland?", "Deutschland"}, {"(Paris,", "Paris"}, {"\xbfQu\xe9?", "Qu\xe9"}, {"  e-mail ", "e-mail"},
        {"Oslo;Bergen", "Oslo"},          {"Deut", "Deut"},     {"?!", ""},                  {"", ""},
    };
    for (const auto& [typed, word] : cases)
        EXPECT_EQ(std::string(word), CIndexTable::SearchWord(typed).GetString()) << typed;
}

TEST(IndexTable, ExcludedWordsAreNeverIndexed)
{
    testsupport::TempDir dir;
    std::ofstream(dir.file("ExcludeList.txt")) << "The\nAND\r\nof\n";
    auto* exclude = new CIndexTable;
    exclude->AddText(CIndexTable::ReadTextFile(dir.file("ExcludeList.txt").c_str()), 0);
    CIndexTable t;
    t.SetExcludeTable(exclude);
    t.AddText("the cat AND the dog of doom", 1);
    EXPECT_EQ((Listing {{"cat", {1}}, {"dog", {1}}, {"doom", {1}}}), List(t));
    t.AddWord("the", 2, TRUE); // forced
    EXPECT_TRUE(t.Contains("the"));
    EXPECT_TRUE(CIndexTable::ReadTextFile(dir.file("missing.txt").c_str()).IsEmpty());
}

TEST(IndexTable, NamesAndFolders)
{
    EXPECT_EQ("BOOK0001.IDX", CIndexTable::IndexFileName("BOOK0001.NAV"));
    EXPECT_EQ("MAIN.IDX", CIndexTable::IndexFileName("MAIN.NAV"));
    testsupport::TempDir dir;
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    EXPECT_EQ(CString((dir.file("data") + "/Veldran/Brevalincoursia/ExcludeList.txt").c_str()),
              CIndexTable::ExcludeListPath());
    unsetenv("XDG_DATA_HOME");
}

struct Store {
    testsupport::TempDir dir;
    CPmtStore store;
    Store()
    {
        const std::string path = dir.file("c.qxc");
        EXPECT_TRUE(store.CreateFile(path.c_str(), 64, 4096, 512));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
    }
    void Put(const char* name, const std::vector<BYTE>& bytes)
    {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(f.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite));
        if (!bytes.empty())
            f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        f.Close();
    }
};

TEST(IndexTable, StoredFormRoundTripAndGrowth)
{
    Store s;
    // Small blocks, so that the nodes span several of them.
    CIndexTable t(FALSE, 4, 3);
    t.SetStore(&s.store);
    t.AddText("zebra apple mango apple kiwi", 7);
    t.AddText("apple pear", 300);
    ASSERT_TRUE(t.WriteIndex("B.IDX"));
    std::vector<BYTE> bytes = t.ToBytes();
    EXPECT_EQ(static_cast<size_t>(t.GetNodeCount()) * 18, bytes.size());
    // Node 0 is the first character of the first word: 'z', no parent.
    EXPECT_EQ('z', GetLE16(bytes.data()));
    EXPECT_EQ(-1, GetLE32(bytes.data() + 2));

    CIndexTable r(TRUE, 1024, 100);
    r.SetStore(&s.store);
    ASSERT_EQ(CIndexTable::READ_OK, r.ReadIndex("B.IDX"));
    EXPECT_EQ(List(t), List(r));
    EXPECT_EQ((std::vector<int> {7, 300}), r.GetPages(r.FindWord("apple")));
    // A read table grows into new blocks.
    r.AddText("banana", 1);
    EXPECT_TRUE(r.Contains("banana"));
    EXPECT_TRUE(r.Contains("zebra"));

    // No sub-file: not built, and the table is ready for use.
    CIndexTable m(TRUE);
    m.SetStore(&s.store);
    EXPECT_EQ(CIndexTable::READ_MISSING, m.ReadIndex("NONE.IDX"));
    EXPECT_TRUE(m.HasFirstBlock());

    // An empty index is built and holds no word; a partial record is ignored.
    s.Put("E.IDX", {});
    EXPECT_EQ(CIndexTable::READ_OK, m.ReadIndex("E.IDX"));
    EXPECT_TRUE(List(m).empty());
    bytes.resize(37);
    EXPECT_EQ(CIndexTable::READ_OK, m.ReadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(2, m.GetNodeCount());
}

std::vector<BYTE> Nodes(std::initializer_list<std::array<int, 5>> nodes)
{
    std::vector<BYTE> bytes;
    for (const auto& n : nodes) {
        BYTE r[18];
        PutLE16(r, static_cast<WORD>(n[0]));
        for (int i = 1; i < 5; ++i)
            PutLE32(r + 2 + (i - 1) * 4, static_cast<uint32_t>(n[i]));
        bytes.insert(bytes.end(), r, r + 18);
    }
    return bytes;
}

TEST(IndexTable, DamagedIndexFilesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int expected;
    } cases[] = {
        // "a" on page 1: a, terminator, page.
        {"whole", Nodes({{'a', -1, -1, 1, -1}, {0, 0, -1, 2, -1}, {1, -1, -1, -1, -1}}), CIndexTable::READ_OK},
        {"low link back to the root", Nodes({{'a', -1, 0, 1, -1}, {0, 0, -1, 2, -1}, {1, -1, -1, -1, -1}}),
         CIndexTable::READ_DAMAGED},
        {"page tree cycle", Nodes({{'a', -1, -1, 1, -1}, {0, 0, -1, 2, -1}, {1, -1, -1, -1, 2}}),
         CIndexTable::READ_DAMAGED},
        {"two links to one node", Nodes({{'a', -1, 1, 1, -1}, {0, 0, -1, 2, -1}, {1, -1, -1, -1, -1}}),
         CIndexTable::READ_DAMAGED},
        {"parent loop", Nodes({{'a', 1, -1, 1, -1}, {0, 0, -1, 2, -1}, {1, -1, -1, -1, -1}}),
         CIndexTable::READ_DAMAGED},
        {"links past the end end a branch", Nodes({{'a', -1, 99, 1, -7}, {0, 0, 12345, 2, -1}, {1, -1, -1, -1, 5}}),
         CIndexTable::READ_OK},
    };
    for (Case& c : cases) {
        CIndexTable t(TRUE);
        EXPECT_EQ(c.expected, t.ReadFromBytes(c.bytes.data(), c.bytes.size())) << c.what;
        List(t); // never hangs
    }
}

TEST(IndexTable, LongChainsWalkWithoutRecursion)
{
    // Pages added in order make a chain of high links; a long word a chain
    // of equal links. Both read back and walk on any stack.
    CIndexTable t;
    for (int page = 1; page <= 12000; ++page)
        t.Insert("word", page);
    const std::string longWord(200000, 'q');
    t.Insert(longWord.c_str(), 1);
    const std::vector<BYTE> bytes = t.ToBytes();
    CIndexTable r(TRUE);
    ASSERT_EQ(CIndexTable::READ_OK, r.ReadFromBytes(bytes.data(), bytes.size()));
    const Listing words = List(r);
    ASSERT_EQ(2u, words.size());
    EXPECT_EQ(longWord, words[0].first);
    EXPECT_EQ(12000u, words[1].second.size());
    EXPECT_EQ(12000, words[1].second.back());
}

} // namespace
