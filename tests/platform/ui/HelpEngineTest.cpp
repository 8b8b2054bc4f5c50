// The help engine on the program's own help file: WinHelp opens it at its
// contents and at the page of a keyword, Back and Forward walk the pages
// seen, the index and the search find topics; and every link of the help
// file leads to a page (and a place on it) that exists.
#include "UiTestSupport.h"
#include "platform/ui/HelpEngine.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::string kHelpFolder = HELP_SOURCE_DIR;
// Must stay below kHelpFolder: objects at this scope are initialised in the order they are
// defined.
const CString kHelpFile = (kHelpFolder + "/brevalincoursia.html").c_str();

std::string Page(const std::string& name) { return kHelpFolder + "/" + name; }

// Read as binary so the bytes arrive unchanged. A file that can't be opened gives an empty string,
// not an error.
std::string WholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HelpEngine : public ::testing::Test {
protected:
    void SetUp() override { uitest::EnsureApp(); }
    // The help window belongs to the platform, not to the fixture, so it would stay open into the
    // next test; the pumping lets its closing be carried through.
    void TearDown() override
    {
        platform::CloseHelpWindow();
        uitest::PumpRounds(5);
    }
};

TEST_F(HelpEngine, OpensTheHelpFileAtItsContentsAndAtTheTopicOfAKeyword)
{
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_FINDER, 0));
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("brevalincoursia.html"));
    EXPECT_EQ(platform::ShownHelpTitle(), "Brevalincoursia Help");

    // A dialog's Help button: the page of its keyword.
    struct Case {
        const char* keyword;
        // Relative to the help folder, with the place on the page after '#' where the keyword
        // leads to one.
        const char* page;
    };
    const Case cases[] = {
        {"hot spots", "elements.html#hotspots"},
        {"Markers", "elements.html#markers"},
        {"table of contents", "books.html#toc"},
        {"media file chooser", "media.html#chooser"},
        {"templates", "templates.html"},
        {"keys", "keys.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // HELP_KEY takes the keyword's address in the data argument, hence the cast.
        ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_KEY, reinterpret_cast<ULONG_PTR>(c.keyword)));
        EXPECT_EQ(std::string(platform::ShownHelpPage()), Page(c.page));
    }
    // A keyword the index lacks leaves the contents.
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_KEY, reinterpret_cast<ULONG_PTR>("no such keyword")));
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("brevalincoursia.html"));

    EXPECT_TRUE(WinHelp(nullptr, kHelpFile, HELP_QUIT, 0));
    uitest::PumpRounds(5);
    // An empty page name is how a closed help window shows itself.
    EXPECT_EQ(platform::ShownHelpPage(), "");
}

TEST_F(HelpEngine, TheHelpWindowOpensWithinTheScreensFreeArea)
{
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_FINDER, 0));
    const RECT help = platform::ShownHelpWindowRect();
    RECT area{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
    SCOPED_TRACE(std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
    // Checked first because an empty rectangle at the area's corner would pass all four edge
    // checks.
    EXPECT_GT(help.right - help.left, 0);
    // Right and bottom lie just past the last pixel, so a window may share all four values with
    // the work area and still be within it.
    EXPECT_GE(help.left, area.left);
    EXPECT_GE(help.top, area.top);
    EXPECT_LE(help.right, area.right);
    EXPECT_LE(help.bottom, area.bottom);
}

TEST_F(HelpEngine, LinksBackAndForwardWalkThePages)
{
    ASSERT_TRUE(WinHelp(nullptr, kHelpFile, HELP_CONTENTS, 0));
    // The page opened first has nothing before it.
    EXPECT_FALSE(platform::HelpWindowBack());
    ASSERT_TRUE(platform::HelpWindowFollowLink("keys.html"));
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("keys.html"));
    // A page seen before is entered again, so the history now reads contents, keys, contents, and
    // after the next link elements.html#hotspots.
    ASSERT_TRUE(platform::HelpWindowFollowLink("brevalincoursia.html"));
    ASSERT_TRUE(platform::HelpWindowFollowLink("elements.html#hotspots"));
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("elements.html") + "#hotspots");
    EXPECT_EQ(platform::ShownHelpTitle(), "Page elements");
    // A refused link must leave the history alone; had it been entered, the first Back below would
    // land on elements.html and not on the contents.
    EXPECT_FALSE(platform::HelpWindowFollowLink("nowhere.html"));

    ASSERT_TRUE(platform::HelpWindowBack());
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("brevalincoursia.html"));
    ASSERT_TRUE(platform::HelpWindowBack());
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("keys.html"));
    // Back has gone from the fourth entry to the second, so Forward gives the third, the contents
    // again.
    ASSERT_TRUE(platform::HelpWindowForward());
    EXPECT_EQ(std::string(platform::ShownHelpPage()), Page("brevalincoursia.html"));
}

TEST_F(HelpEngine, AMissingHelpFileIsRefused)
{
    EXPECT_FALSE(WinHelp(nullptr, (kHelpFolder + "/none.html").c_str(), HELP_FINDER, 0));
    // The refusal must not leave a window open without a page.
    EXPECT_EQ(platform::ShownHelpPage(), "");
}

TEST(HelpFile, ContentsIndexAndSearchCoverTheGuide)
{
    uitest::EnsureApp();
    const std::vector<platform::HelpContentsEntry> contents = platform::ReadHelpContents(kHelpFile);
    std::set<std::string> pages;
    for (const platform::HelpContentsEntry& e : contents) {
        EXPECT_FALSE(e.strTitle.IsEmpty());
        // Cuts a target down to its file name, so "modes.html#writer" counts as "modes.html".
        // Without a '#', find gives npos and substr keeps the whole name.
        pages.insert(std::filesystem::path(std::string(e.strTarget)).filename().string().substr(
            0, std::filesystem::path(std::string(e.strTarget)).filename().string().find('#')));
    }
    // The guide's subjects: the two modes, books and pages, the elements,
    // questions and tests, media, templates, exports, results, the keys
    // and what the program does not do.
    for (const char* page : {"starting.html", "modes.html", "books.html", "elements.html", "questions.html",
                             "media.html", "templates.html", "exports.html", "results.html", "keys.html",
                             "limits.html"})
        EXPECT_EQ(pages.count(page), 1u) << page;
    ASSERT_FALSE(contents.empty());
    // Depth 0 is the outermost level; the entry after the first must lie one level inside it.
    EXPECT_EQ(contents.front().nDepth, 0);
    EXPECT_EQ(contents[1].nDepth, 1);

    const std::vector<platform::HelpIndexEntry> index = platform::ReadHelpIndex(kHelpFile);
    EXPECT_GT(index.size(), 50u);
    EXPECT_EQ(std::string(platform::FindHelpTopic(kHelpFile, "WRITER MODE")), Page("modes.html#writer"));
    EXPECT_EQ(std::string(platform::FindHelpTopic(kHelpFile, "fill in")), Page("questions.html"));
    EXPECT_EQ(std::string(platform::FindHelpTopic(kHelpFile, "passwords")), Page("modes.html#passwords"));
    // Looking up an unknown topic gives an empty string; the fall back to the contents is made by
    // WinHelp with HELP_KEY, not here.
    EXPECT_EQ(platform::FindHelpTopic(kHelpFile, "zzz"), "");

    // Mixed case and a double space between the words must not keep the page from being found.
    const std::vector<CString> found = platform::SearchHelp(kHelpFile, "outbox  NEXT");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(std::string(found[0]), Page("results.html"));
    // An empty search finds nothing, rather than every page.
    EXPECT_TRUE(platform::SearchHelp(kHelpFile, "").empty());
}

// Every href and src of every page names a file of the help folder (or an
// outside address), and every "#place" an id on that page.
TEST(HelpFile, EveryLinkResolves)
{
    // Filled for the whole folder before a link is checked, because a link may lead to a page the
    // directory walk comes to later.
    std::map<std::string, std::set<std::string>> ids;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kHelpFolder)) {
        const std::string name = entry.path().filename().string();
        names.push_back(name);
        if (entry.path().extension() != ".html")
            continue;
        const std::string html = WholeFile(entry.path().string());
        // Makes the entry even for a page without an id; the second pass walks this map and would
        // otherwise skip that page's links.
        ids[name];
        static const std::regex id("\\bid=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
            ids[name].insert((*it)[1]);
    }
    // The eleven subject pages and the contents page make 12. A wrong or empty folder fails here
    // instead of passing with nothing to check.
    ASSERT_GE(ids.size(), 12u);
    int links = 0;
    for (const auto& [name, unused] : ids) {
        const std::string html = WholeFile(kHelpFolder + "/" + name);
        // The star lets an empty target match, so that it is caught below rather than passed over.
        static const std::regex link("\\b(?:href|src)=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            SCOPED_TRACE(name + ": " + target);
            ++links;
            ASSERT_FALSE(target.empty());
            // Outside addresses are counted but not followed, so the test needs no network.
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
                continue;
            const size_t hash = target.find('#');
            // "#toc" has its hash at 0 and means the page it stands on; "books.html#toc" gives
            // "books.html"; without a hash, substr(0, npos) keeps the whole target.
            const std::string file = hash == 0 ? name : target.substr(0, hash);
            // The help folder is flat: a link names a file beside its page, never a path.
            EXPECT_EQ(file.find('/'), std::string::npos);
            EXPECT_TRUE(std::filesystem::is_regular_file(kHelpFolder + "/" + file));
            if (hash != std::string::npos) {
                // The lookup can add an entry for a file that is no page while the outer loop is
                // walking ids. A std::map keeps its iterators valid on insertion; a hash map might
                // not.
                EXPECT_EQ(ids[file].count(target.substr(hash + 1)), 1u);
            }
        }
    }
    // Guards against a pattern that matches nothing, with which every check in the loop would be
    // skipped and the test would pass.
    EXPECT_GT(links, 60);
}

} // namespace
