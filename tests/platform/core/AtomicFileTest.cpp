/*
 * Checks that a file write either replaces its target completely or leaves the old content in
 * place, and that folder creation, copying and private reads keep to their rules. Each test works
 * in a temporary folder of its own and goes through the file system directly afterwards: the
 * content is read back, the mode is taken from stat, and the folder's entries are counted. That
 * count is what reveals a temporary file left behind, since the target's content alone would not
 * show it. The failure cases share one table, and each of them has to report failure to its
 * caller.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystem.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::CAtomicFile;
using testsupport::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The stream is a temporary that dies at the end of this statement, so the text is flushed and
    // the file closed before the caller looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

// Hidden names count too; just "." and ".." are left out, so a temporary file with a leading dot
// would still raise the number.
int EntryCount(const std::string& folder)
{
    int n = 0;
    DIR* d = ::opendir(folder.c_str());
    while (dirent* e = ::readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    ::closedir(d);
    return n;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits, so the
    // result compares directly with a value such as 0600.
    return st.st_mode & 07777;
}

using testsupport::FileSizeLimit;

} // namespace

TEST(AtomicFile, WritesNewAndReplacesOldWithTheGivenMode)
{
    TempDir dir;
    const std::string target = dir.file("a.txt");
    ASSERT_TRUE(platform::WriteFileAtomically(target, "first", 0600));
    EXPECT_EQ(ReadAll(target), "first");
    EXPECT_EQ(ModeOf(target), 0600u);
    // The second write passes another mode over an existing 0600 file, which shows that the given
    // mode wins over the one already there.
    ASSERT_TRUE(platform::WriteFileAtomically(target, "second, longer", 0644));
    EXPECT_EQ(ReadAll(target), "second, longer");
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(EntryCount(dir.path()), 1) << "no temporary file is left beside the target";
}

TEST(AtomicFile, UnfinishedFileLeavesTheOldContentAndNoTrace)
{
    struct Case {
        const char* name;
        bool (*run)(const std::string& target);
    };
    const Case cases[] = {
        {"destroyed without commit",
         [](const std::string& t) {
             CAtomicFile f;
             // The trailing false makes the result a failure even when both calls succeed; f is
             // destroyed on return, before the caller checks the folder.
             return f.Open(t) && f.Write("new content") && false;
         }},
        {"aborted",
         [](const std::string& t) {
             CAtomicFile f;
             const bool ok = f.Open(t) && f.Write("new content");
             f.Abort();
             // ok is true when both steps worked, so the result then rests on Commit refusing
             // after Abort.
             return ok && f.Commit();
         }},
        {"never-existing target that exists",
         [](const std::string& t) {
             CAtomicFile f;
             const bool ok = f.Open(t) && f.Write("new content") &&
                             f.Commit(CAtomicFile::Replace::NeverExisting);
             EXPECT_EQ(f.Error(), EEXIST);
             return ok;
         }},
        {"write fails as on a full disk",
         [](const std::string& t) {
             CAtomicFile f;
             // Returning true trips the caller's EXPECT_FALSE, so a failed open cannot pass for
             // the write failure wanted here.
             if (!f.Open(t))
                 return true;
             bool wrote;
             {
                 // The text has 20 bytes against a limit of 4. The inner block ends the limit's
                 // scope before Commit and the later checks run.
                 FileSizeLimit limit(4);
                 wrote = f.Write("more than four bytes");
             }
             EXPECT_FALSE(wrote);
             EXPECT_NE(f.Error(), 0);
             // A commit after a failed write must fail as well, or a cut-off file would replace
             // the old content.
             return f.Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps leftovers of one case out of the entry count of the
        // next.
        TempDir dir;
        const std::string target = dir.file("course.txt");
        WriteAll(target, "old content");
        EXPECT_FALSE(c.run(target));
        EXPECT_EQ(ReadAll(target), "old content");
        EXPECT_EQ(EntryCount(dir.path()), 1);
    }
}

TEST(AtomicFile, MissingFolderFailsCleanly)
{
    TempDir dir;
    int error = 0;
    EXPECT_FALSE(platform::WriteFileAtomically(dir.file("none/a.txt"), "x", 0644, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(EntryCount(dir.path()), 0);
}

TEST(FileSystem, MakeDirectoriesCreatesEveryLevelOnce)
{
    TempDir dir;
    const std::string deep = dir.file("a/b/c");
    EXPECT_TRUE(platform::MakeDirectories(deep, 0700));
    EXPECT_TRUE(platform::IsFolder(deep));
    EXPECT_EQ(ModeOf(deep), 0700u);
    EXPECT_TRUE(platform::MakeDirectories(deep, 0700)) << "an existing folder is fine";
    WriteAll(dir.file("file"), "x");
    // The path needs "file" to be a folder, but it is a regular file; the next check asks for that
    // very name.
    EXPECT_FALSE(platform::MakeDirectories(dir.file("file/sub"))) << "a file in the way";
    EXPECT_FALSE(platform::MakeDirectories(dir.file("file")));
}

TEST(FileSystem, CopyKeepsModeAndTimesAndCanRefuseAnExistingTarget)
{
    TempDir dir;
    const std::string from = dir.file("from");
    const std::string to = dir.file("to");
    WriteAll(from, "payload");
    ::chmod(from.c_str(), 0640);
    // utimensat takes the access time first and the modification time second, so 1200000000 is the
    // value expected in st_mtim below.
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    ::utimensat(AT_FDCWD, from.c_str(), times, 0);

    ASSERT_EQ(platform::CopyFileAtomically(from, to, true), 0);
    EXPECT_EQ(ReadAll(to), "payload");
    EXPECT_EQ(ModeOf(to), 0640u);
    struct stat st{};
    ::stat(to.c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

    // Different content tells a refused copy, which leaves "kept", from one that replaced the
    // target with "payload".
    WriteAll(to, "kept");
    EXPECT_EQ(platform::CopyFileAtomically(from, to, true), EEXIST);
    EXPECT_EQ(ReadAll(to), "kept");
    EXPECT_EQ(platform::CopyFileAtomically(from, to, false), 0);
    EXPECT_EQ(ReadAll(to), "payload");
    // The missing source must neither remove the existing target nor leave a partial file, so
    // "from" and "to" remain as the two entries.
    EXPECT_EQ(platform::CopyFileAtomically(dir.file("missing"), to, false), ENOENT);
    EXPECT_EQ(EntryCount(dir.path()), 2);
}

TEST(FileSystem, OwnPrivateFileIsReadAndNarrowed)
{
    TempDir dir;
    const std::string path = dir.file("secret");
    WriteAll(path, "key value\n");
    ::chmod(path.c_str(), 0644);
    std::string content;
    ASSERT_TRUE(platform::ReadOwnPrivateFile(path, 1024, content));
    EXPECT_EQ(content, "key value\n");
    // The file was 0644 before the call, so the read itself took away the access of group and
    // others.
    EXPECT_EQ(ModeOf(path), 0600u);
    // The content is 10 bytes long, over the limit of 4.
    EXPECT_FALSE(platform::ReadOwnPrivateFile(path, 4, content)) << "larger than allowed";
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    // The link leads to the file that was just read successfully with the same limit, so the
    // refusal is due to the link.
    EXPECT_FALSE(platform::ReadOwnPrivateFile(link, 1024, content)) << "links are refused";
}
