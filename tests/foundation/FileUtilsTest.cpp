/*
 * Covers path splitting, file lookup, version information and safe replacement of a file. The path
 * tests work on text alone, while the others create what they need in a temporary folder. Several
 * helpers change the string they are given, so the tests load a fresh copy before each call.
 */
#include "foundation/FileUtils.h"

#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "platform/resources/EmbeddedFiles.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(FileUtils, SplittingAndJoining)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* extension;
        const char* title;
        const char* name;
    } cases[] = {
        {"C:\\Data\\a.txt", "C:\\Data", ".txt", "a", "a.txt"},
        {"C:\\a.txt", "C:", ".txt", "a", "a.txt"},
        {"a.txt", "", ".txt", "a", "a.txt"},
        {"C:\\Data\\a.b.txt", "C:\\Data", ".txt", "a.b", "a.b.txt"},
        {"C:\\Data\\readme", "C:\\Data", "", "readme", "readme"},
        {"/srv/media/intro.avi", "/srv/media", ".avi", "intro", "intro.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString s = c.path;
        GetDirectoryOf(s);
        EXPECT_STREQ(c.directory, s);
        char ext[_MAX_EXT];
        GetExtensionOf(c.path, ext);
        EXPECT_STREQ(c.extension, ext);
        EXPECT_STREQ(c.extension, GetExtension(CString(c.path)));
        // GetDirectoryOf has cut the string down to the directory, so the full path is loaded
        // again.
        s = c.path;
        GetFileTitle(s);
        EXPECT_STREQ(c.title, s);
        s = c.path;
        EXPECT_STREQ(c.name, GetFileNameOf(s));
        char buffer[_MAX_PATH];
        std::snprintf(buffer, sizeof buffer, "%s", c.path);
        StripDirectoryInPlace(buffer);
        EXPECT_STREQ(c.name, buffer);
        std::snprintf(buffer, sizeof buffer, "%s", c.path);
        GetFileTitleInPlace(buffer);
        EXPECT_STREQ(c.title, buffer);
    }
}

TEST(FileUtils, ReplacePathParts)
{
    char path[_MAX_PATH] = "C:\\Data\\a.txt";
    char out[_MAX_PATH] = {};
    // A null part means "keep what the path has", and the result goes to the second buffer,
    // leaving the source as it was.
    ReplacePathParts(path, out, nullptr, nullptr, nullptr, ".bak");
    EXPECT_STREQ("C:\\Data\\a.bak", out);
    EXPECT_STREQ("C:\\Data\\a.txt", path);
    // Without an output buffer the result is written back into the path itself. The extension is
    // still .txt because the first call wrote elsewhere.
    ReplacePathParts(path, nullptr, "D:", nullptr, nullptr, nullptr);
    EXPECT_STREQ("D:\\Data\\a.txt", path);
}

TEST(FileUtils, ExistsAndListing)
{
    testsupport::TempDir dir;
    CString folder = dir.path().c_str();
    // A folder counts as existing too, not only a file.
    EXPECT_EQ(1, FileExists(folder));
    EXPECT_EQ(1, FileExistsStr(folder + "\\*.*")); // empty folder: "." and ".."
    EXPECT_EQ(0, FileExists(folder + "/nothing.txt"));
    EXPECT_EQ(0, FileExists(""));
    // The upper-case name is there to show that the pattern ignores case: "*.nav" has to find two
    // files.
    for (const char* name : {"a.nav", "B.NAV", "c.txt"}) {
        FILE* f = std::fopen(dir.file(name).c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    // The caller owns the returned list. When nothing matches, the result is null instead of an
    // empty list.
    std::unique_ptr<CStringArray> list(ListMatchingFiles(folder + "/*.nav"));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, list->GetSize());
    EXPECT_EQ(nullptr, ListMatchingFiles(folder + "/*.zzz"));
}

TEST(FileUtils, VersionInformation)
{
    testsupport::TempDir dir;
    CVersionInfoReader other;
    // A failed Open leaves the reader usable: it then answers with empty strings.
    EXPECT_EQ(0, other.Open(dir.file("x.exe").c_str()));
    EXPECT_STREQ("", other.GetString("FileVersion"));

    RegisterEmbeddedResources();
    char self[_MAX_PATH] = {};
    GetModuleFileName(nullptr, self, _MAX_PATH);
    CVersionInfoReader own;
    ASSERT_EQ(1, own.Open(self));
    EXPECT_EQ(0x040904E4u, own.GetTranslation());
    CString version = own.GetString("FileVersion");
    // Commas become dots, so the check accepts the version written with either separator.
    version.Replace(',', '.');
    EXPECT_STREQ("1.0.0", version);
    EXPECT_STREQ("", own.GetString("NoSuchValue"));
}


// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The target gets the new content only when the writer finishes; a writer
// that gives up or throws leaves the old content and no temporary file.
TEST(FileUtils, ReplaceThroughTemp)
{
    testsupport::TempDir dir;
    const std::string target = dir.file("target.txt");
    const std::string temp = dir.file("target.txt.part");
    // The unnamed stream is destroyed at the end of this statement, so the content is on disk
    // before the first case runs.
    std::ofstream(target) << "old";
    struct Case {
        const char* name;
        BOOL (*write)(CFile&);
        BOOL expected;
        const char* content;
    };
    // The order matters, since all cases share one target: the two failing writers must run while
    // it still holds "old". The expected FALSE for the second one also means that the exception
    // does not reach the caller.
    const Case cases[] = {
        {"gives up", [](CFile& f) -> BOOL { f.Write("half", 4); return FALSE; }, FALSE, "old"},
        {"throws", [](CFile& f) -> BOOL { f.Write("half", 4); CFileException::ThrowOsError(ERROR_DISK_FULL); }, FALSE,
         "old"},
        {"finishes", [](CFile& f) -> BOOL { f.Write("new", 3); return TRUE; }, TRUE, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        // The temporary file is gone after each round, so every case creates it anew.
        ASSERT_TRUE(file.Open(temp.c_str(), CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(c.expected, ReplaceThroughTemp(file, temp.c_str(), target.c_str(), c.write));
        EXPECT_EQ(c.content, ReadAll(target));
        EXPECT_EQ(0, FileExists(temp.c_str()));
    }
}

} // namespace
