#include "platform/core/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::PathBelowFolder;

// A folder "Vorlagen" with a file, a sub-folder, and links of each kind
// (to a file inside, to a file outside, to a folder outside, relative ones
// that climb out), as a template group or an interchange file's folder may
// hold them; beside it a private file.
TEST(LookBelowFolder, FindsPlainFilesWithoutFollowingALink)
{
    testsupport::TempDir dir;
    const std::string top = dir.file("Vorlagen");
    fs::create_directories(top + "/bilder");
    fs::create_directories(dir.file("privat"));
    std::ofstream(top + "/PIC.BMP") << "pic";
    std::ofstream(top + "/bilder/LOCALS.GIF") << "gif";
    std::ofstream(dir.file("privat/id_rsa")) << "key";
    fs::create_symlink(top + "/PIC.BMP", top + "/INSIDE.BMP");
    fs::create_symlink(dir.file("privat/id_rsa"), top + "/KEY.BMP");
    fs::create_symlink("../privat/id_rsa", top + "/CLIMB.BMP");
    fs::create_symlink(dir.file("privat"), top + "/linked");
    fs::create_symlink("../privat", top + "/climbing");
    fs::create_symlink(dir.file("none"), top + "/DANGLING.BMP");
    // The folder itself may be reached through a link.
    fs::create_symlink(top, dir.file("Verweis"));

    struct Row {
        std::string folder;
        std::string path;
        PathBelowFolder expected;
    };
    const Row rows[] = {
        {top, top + "/PIC.BMP", PathBelowFolder::RegularFile},
        {top + "/", top + "/bilder/LOCALS.GIF", PathBelowFolder::RegularFile},
        {dir.file("Verweis"), dir.file("Verweis") + "/PIC.BMP", PathBelowFolder::RegularFile},
        {top, top + "/INSIDE.BMP", PathBelowFolder::Link},
        {top, top + "/KEY.BMP", PathBelowFolder::Link},
        {top, top + "/CLIMB.BMP", PathBelowFolder::Link},
        {top, top + "/DANGLING.BMP", PathBelowFolder::Link},
        {top, top + "/linked/id_rsa", PathBelowFolder::Link},
        {top, top + "/climbing/id_rsa", PathBelowFolder::Link},
        {top, top + "/GONE.BMP", PathBelowFolder::Missing},
        {top, top + "/gone/GONE.BMP", PathBelowFolder::Missing},
        {top, top + "/bilder", PathBelowFolder::Other},
        {top, top + "/PIC.BMP/x", PathBelowFolder::Other},
        {top, top + "/../privat/id_rsa", PathBelowFolder::Outside},
        {top, dir.file("privat/id_rsa"), PathBelowFolder::Outside},
        {top, top + "x/PIC.BMP", PathBelowFolder::Outside},
        {top, top, PathBelowFolder::Outside},
        {"", "/etc/passwd", PathBelowFolder::Outside},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, platform::LookBelowFolder(row.folder, row.path)) << row.folder << " | " << row.path;
}

} // namespace

// A new file takes a name without replacing what stands there: the two
// exchange names, and the one that stood there is left under the new one's
// old name; with nothing there the name is taken, and a name taken first
// is not replaced.
TEST(ExchangePaths, NeverReplacesWhatStandsAtTheName)
{
    testsupport::TempDir dir;
    const std::string course = dir.file("K\xC3\xBCrs.QXC");
    const std::string made = dir.file("K\xC3\xBCrs.QXC.TMP.abcdef");
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(course) << "old";
    std::ofstream(made) << "new";
    const int err = platform::ExchangePaths(made, course);
    if (platform::CannotExchange(err))
        GTEST_SKIP() << "this file system cannot exchange names";
    ASSERT_EQ(err, 0);
    EXPECT_EQ(read(course), "new");
    EXPECT_EQ(read(made), "old");
    // Nothing there: the name is taken.
    std::filesystem::remove(course);
    EXPECT_EQ(platform::ExchangePaths(made, course), 0);
    EXPECT_EQ(read(course), "old");
    EXPECT_FALSE(std::filesystem::exists(made));
}

// Files of one size and one time differ in their digest when their
// content differs, wherever it differs; the same content gives the same.
TEST(DigestOfFile, TellsContentApartAtAnyByte)
{
    testsupport::TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    std::string bytes(3 * (1 << 20) + 13, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131) >> 3);
    auto write = [](const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    };
    write(a, bytes);
    unsigned long long da = 0, db = 0;
    ASSERT_TRUE(platform::DigestOfFile(a, da));
    write(b, bytes);
    ASSERT_TRUE(platform::DigestOfFile(b, db));
    EXPECT_EQ(da, db);
    for (const size_t at : {size_t(0), size_t(7), size_t(8), size_t(1 << 20), bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        write(b, changed);
        ASSERT_TRUE(platform::DigestOfFile(b, db));
        EXPECT_NE(da, db) << "a byte changed at " << at;
    }
    // Two bytes swapped.
    std::string swapped = bytes;
    std::swap(swapped[100], swapped[101]);
    write(b, swapped);
    ASSERT_TRUE(platform::DigestOfFile(b, db));
    EXPECT_NE(da, db);
    EXPECT_FALSE(platform::DigestOfFile(dir.file("none"), db));
}
