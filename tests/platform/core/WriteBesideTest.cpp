// Writes beside a file: the new file can take the old one's permissions;
// the trash keeps the old content under the file's own path while the file
// stays.
#include "platform/core/FileSystem.h"
#include "platform/core/Trash.h"
#include "platform/core/WriteBeside.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::Entries;
using testsupport::ReadAll;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

// "Übung" and "Курс" as the system names them.
const std::string kCourse = "\xC3\x9C"
                            "bung \xD0\x9A\xD1\x83\xD1\x80\xD1\x81.QXC";

TEST(TakeModeOf, TheNewFileTakesTheOldOnesPermissions)
{
    TempDir dir;
    const std::string old = dir.file("old"), made = dir.file("new");
    WriteAll(old, "old");
    WriteAll(made, "new");
    for (mode_t mode : {0600, 0640, 0444, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(old.c_str(), mode), 0);
        ASSERT_EQ(::chmod(made.c_str(), 0644 ^ 0200), 0);
        EXPECT_EQ(platform::TakeModeOf(old, made), 0);
        struct stat st{};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(platform::PermissionsOf(made), static_cast<int>(mode));
    }
    // A link is neither a model nor a file to change.
    ASSERT_EQ(::symlink(old.c_str(), dir.file("link").c_str()), 0);
    EXPECT_NE(platform::TakeModeOf(dir.file("link"), made), 0);
    EXPECT_NE(platform::TakeModeOf(old, dir.file("link")), 0);
    EXPECT_EQ(platform::PermissionsOf(dir.file("link")), -1);

    // A copy made with a mode given has it.
    EXPECT_EQ(platform::CopyFileWithMode(old, dir.file("copy"), false, 0600), 0);
    EXPECT_EQ(platform::PermissionsOf(dir.file("copy")), 0600);
    EXPECT_EQ(ReadAll(dir.file("copy")), "old");
}

TEST(KeepInTrash, TheOldContentIsTrashedUnderTheFilesOwnPathWhileTheFileStays)
{
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    ASSERT_EQ(::mkdir(dir.file("Kurse").c_str(), 0700), 0);
    const std::string course = dir.file("Kurse/" + kCourse);
    WriteAll(course, "old course");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        platform::TrashEntry entry;
        ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
        // The course is where it was; the trash has its content.
        EXPECT_EQ(ReadAll(course), "old course");
        EXPECT_EQ(ReadAll(entry.file), "old course");
        const std::string name = round == 1 ? kCourse : kCourse + ".2";
        EXPECT_EQ(entry.file, dir.file("data/Trash/files/" + name));
        EXPECT_EQ(entry.info, dir.file("data/Trash/info/" + name + ".trashinfo"));
        // The description names the course's own path, escaped.
        const std::string info = ReadAll(entry.info);
        EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
        EXPECT_NE(info.find("/Kurse/%C3%9Cbung%20%D0%9A%D1%83%D1%80%D1%81.QXC\n"), std::string::npos) << info;
        EXPECT_EQ(info.find(".backup-"), std::string::npos) << info;
        // Nothing is made beside the course.
        EXPECT_EQ(Entries(dir.file("Kurse")), std::vector<std::string>{kCourse});
        // A new file with the same content takes the course's name.
        WriteAll(dir.file("Kurse/new"), "old course");
        ASSERT_EQ(platform::RenamePath(dir.file("Kurse/new"), course), 0);
    }
    // An entry taken back is gone from the trash; the course stays.
    platform::TrashEntry entry;
    ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
    platform::RemoveTrashEntry(entry);
    EXPECT_EQ(Entries(dir.file("data/Trash/files")), (std::vector<std::string>{kCourse, kCourse + ".2"}));
    EXPECT_EQ(ReadAll(course), "old course");
    // A replacement renamed over the course leaves the trashed content as
    // it was.
    ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
    // Kept again before anything took the course's name (the save that
    // kept it was ended there): the trash has it already, nothing is made,
    // and taking back what was made takes back nothing.
    platform::TrashEntry again;
    ASSERT_EQ(platform::KeepInTrash(course, &again), 0u);
    EXPECT_TRUE(again.file.empty() && again.info.empty()) << again.file;
    platform::RemoveTrashEntry(again);
    const std::vector<std::string> three = {kCourse, kCourse + ".2", kCourse + ".3"};
    EXPECT_EQ(Entries(dir.file("data/Trash/files")), three);
    EXPECT_EQ(ReadAll(entry.file), "old course");
    WriteAll(dir.file("Kurse/new"), "new course");
    ASSERT_EQ(platform::RenamePath(dir.file("Kurse/new"), course), 0);
    EXPECT_EQ(ReadAll(entry.file), "old course");
    EXPECT_EQ(ReadAll(course), "new course");
    // The trash keeps a file only as an entry of the file's own path: a
    // link of the course there under another path's description, or
    // without one, is not its entry.
    for (const char* described : {"[Trash Info]\nPath=/elsewhere/Kurs.QXC\nDeletionDate=2026-01-01T00:00:00\n", ""}) {
        SCOPED_TRACE(described);
        const std::string name = kCourse + ".9";
        ASSERT_EQ(::link(course.c_str(), dir.file("data/Trash/files/" + name).c_str()), 0);
        if (*described)
            WriteAll(dir.file("data/Trash/info/" + name + ".trashinfo"), described);
        ASSERT_EQ(platform::KeepInTrash(course, &entry), 0u);
        EXPECT_EQ(entry.file, dir.file("data/Trash/files/" + kCourse + ".4"));
        EXPECT_EQ(ReadAll(entry.file), "new course");
        platform::RemoveTrashEntry(entry);
        ::unlink(dir.file("data/Trash/files/" + name).c_str());
        ::unlink(dir.file("data/Trash/info/" + name + ".trashinfo").c_str());
    }
    // Only files are kept this way.
    EXPECT_NE(platform::KeepInTrash(dir.file("Kurse"), nullptr), 0u);
    EXPECT_NE(platform::KeepInTrash(dir.file("Kurse/missing.QXC"), nullptr), 0u);
}

} // namespace
