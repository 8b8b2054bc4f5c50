/*
 * Checks file searches by pattern in a folder of known entries. The fixture creates the files and
 * one sub-folder before each test, and the helper gathers a search's names in the order they are
 * delivered. Wildcard patterns ignore case, while a plain name has to match exactly.
 */
#include "platform/core/FileFind.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> Find(const std::string& pattern, bool skipDots = true)
{
    CFileFind ff;
    std::vector<std::string> names;
    BOOL more = ff.FindFile(pattern.c_str());
    while (more) {
        // FindFile only starts the search; each FindNextFile loads one entry and tells whether
        // another follows. The last entry therefore arrives together with a false result and must
        // still be taken.
        more = ff.FindNextFile();
        if (skipDots && ff.IsDots())
            continue;
        names.push_back(ff.GetFileName().GetString());
    }
    return names;
}

class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file contains its own name, which gives it a known length: 8 bytes for MAIN.NAV.
        for (const char* n : {"MAIN.NAV", "test.nav", "Intro.Avi", "readme", "a1.pg", "ab.pg", "abc.pg"})
            std::ofstream(dir.file(n)) << n;
        mkdir(dir.file("Media").c_str(), 0755);
    }
    std::string P(const std::string& pattern) const { return dir.path() + "/" + pattern; }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(FileFindTest, WildcardsIgnoreCase)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The expected lists also fix the order, sorted without regard to case. "*.*" takes in names
    // that have no dot, such as readme and Media.
    const Case cases[] = {
        {"*.nav", {"MAIN.NAV", "test.nav"}},
        {"*.NAV", {"MAIN.NAV", "test.nav"}},
        {"intro.*", {"Intro.Avi"}},
        {"a?.pg", {"a1.pg", "ab.pg"}},
        {"a*.pg", {"a1.pg", "ab.pg", "abc.pg"}},
        {"*.*", {"a1.pg", "ab.pg", "abc.pg", "Intro.Avi", "MAIN.NAV", "Media", "readme", "test.nav"}},
        {"readme.*", {"readme"}},
        {"*.xyz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Find(P(c.pattern)), c.names);
    }
}

TEST_F(FileFindTest, NameWithoutWildcardsIsExact)
{
    EXPECT_EQ(Find(P("MAIN.NAV")), (std::vector<std::string>{"MAIN.NAV"}));
    EXPECT_TRUE(Find(P("main.nav")).empty());
    // A folder that does not exist gives an empty result, the same as no match.
    EXPECT_TRUE(Find(P("nofolder/*.*")).empty());
}

TEST_F(FileFindTest, DotsDirectoriesAndDetails)
{
    EXPECT_EQ(Find(P("*"), false).front(), ".");
    CFileFind ff;
    ASSERT_TRUE(ff.FindFile(P("M*").c_str()));
    EXPECT_TRUE(ff.FindNextFile()); // MAIN.NAV, Media follows
    EXPECT_EQ(ff.GetFileName(), "MAIN.NAV");
    EXPECT_EQ(ff.GetFilePath(), CString(P("MAIN.NAV").c_str()));
    EXPECT_EQ(ff.GetFileTitle(), "MAIN");
    EXPECT_EQ(ff.GetRoot(), CString(dir.path().c_str()));
    EXPECT_EQ(ff.GetLength(), 8u);
    EXPECT_FALSE(ff.IsDirectory());
    EXPECT_FALSE(ff.IsDots());
    CTime t;
    EXPECT_TRUE(ff.GetLastWriteTime(t));
    EXPECT_GT(t.GetTime(), 0);
    // False here means that nothing follows; the entry just loaded is valid and is examined next.
    EXPECT_FALSE(ff.FindNextFile()); // Media is the last
    EXPECT_EQ(ff.GetFileName(), "Media");
    EXPECT_TRUE(ff.IsDirectory());
    EXPECT_FALSE(ff.FindNextFile());
}
