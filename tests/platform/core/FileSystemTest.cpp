#include "platform/core/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
