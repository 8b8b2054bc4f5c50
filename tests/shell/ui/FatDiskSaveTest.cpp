// Saves on a vfat disk (an image mounted through FUSE by fusefat, as a USB
// stick is), which can neither exchange two names nor give a file a second
// name, keeps no birth time and its times in whole seconds:
//   - killed before any file call of a save, the course's name holds the
//     old course or the new one, whole; the next start removes what the
//     save left beside it and in the trash, and the trash holds only whole
//     copies of the old course, each with its description;
//   - the trash keeps a copy of each version a save replaces, with no word;
//     where no trash can be had the author is told once, in words that say
//     the course is saved;
//   - a course rewritten in place with its length and times kept is asked
//     about, not replaced unasked.
// Skipped where FUSE or the tools are missing.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/FatDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace shelltest;
using testsupport::Entries;
using testsupport::WriteAll;

bool HoldsText(const std::string& course, const std::string& text)
{
    for (const auto& [name, bytes] : CourseSubFiles(platform::ProgramPath(course).str()))
        if (bytes.find(text) != std::string::npos)
            return true;
    return false;
}

// What the program said, but the word that the screen is smaller than the
// course's authoring size (it always is here).
std::vector<std::string> Said(ModalScript& script)
{
    std::vector<std::string> told;
    for (const std::string& message : script.messages)
        if (message.rfind("This course is best authored with a\n", 0) != 0)
            told.push_back(message);
    script.messages.clear();
    return told;
}

// The sample course as "UEBUNGEN/KURS.QXC" on a vfat disk of its own (the
// disk takes no names beyond ASCII; its mount point is named so).
class FatDiskSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        disk = std::make_unique<testsupport::FatDisk>(user.file("fat"), 32768);
        if (disk->mountPoint().empty())
            GTEST_SKIP() << "no vfat disk here (mkfs.fat, fusefat and FUSE are needed)";
        folder = disk->mountPoint() + "/UEBUNGEN";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        course = folder + "/KURS.QXC";
        trash = disk->mountPoint() + "/.Trash-" + std::to_string(::getuid());
        const std::string made = user.file("Kurs.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(made).str(), samplecourse::SampleSpec()));
        original = WholeFile(made);
        WriteAll(course, original);
    }
    std::string Probe(const std::string& how, const std::string& cache)
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", how);
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        return testsupport::ProgramOutput(
            {"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"status=$?\"", SHELL_PROBE_PATH, course});
    }
    // The trash on the disk: each file a whole copy of the old course with
    // its description, and no description without its file.
    void ExpectTrashHoldsOnlyTheOldCourse(const std::string& out)
    {
        for (const std::string& name : Entries(trash + "/files")) {
            EXPECT_TRUE(WholeFile(trash + "/files/" + name) == original) << name << " in the trash\n" << out;
            EXPECT_TRUE(testsupport::Exists(trash + "/info/" + name + ".trashinfo")) << name << "\n" << out;
        }
        for (const std::string& name : Entries(trash + "/info")) {
            const std::string ending = ".trashinfo";
            ASSERT_GT(name.size(), ending.size());
            EXPECT_TRUE(testsupport::Exists(trash + "/files/" + name.substr(0, name.size() - ending.size())))
                << name << " describes nothing\n" << out;
        }
    }

    IsolatedUser user;
    ModalScript script;
    std::unique_ptr<testsupport::FatDisk> disk;
    std::string folder, course, trash, original;
};

// Killed just before each file call of a File > Save in turn (beside the
// course and in the trash), until a save gets through.
TEST_F(FatDiskSave, AKillAtAnyFileCallLeavesAWholeCourseUnderItsNameAndNothingBesideIt)
{
    bool bThrough = false;
    int nCall = 1;
    for (; nCall <= 400 && !bThrough; ++nCall) {
        SCOPED_TRACE("killed before file call " + std::to_string(nCall));
        // (fusefat refuses to open a file there to be emptied: a new one.)
        ::unlink(course.c_str());
        WriteAll(course, original);
        ASSERT_TRUE(WholeFile(course) == original);
        std::filesystem::remove_all(trash);
        // Each killed run with a cache of its own, which the next start
        // shares: what it left there is not offered to the next killed run.
        const std::string cache = user.file("cache" + std::to_string(nCall));
        ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
        const std::string out = Probe("save-kill:" + std::to_string(nCall), cache);
        bThrough = out.find("calls=") != std::string::npos;
        if (bThrough) {
            EXPECT_NE(out.find("saved=1\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("message:"), std::string::npos) << out;
        } else {
            ASSERT_NE(out.find("killed=" + std::to_string(nCall) + " "), std::string::npos) << out;
        }
        // The old course or the new one, whole, under its name.
        ASSERT_TRUE(testsupport::Exists(course)) << out;
        if (WholeFile(course) != original) {
            EXPECT_COURSE_WHOLE(course);
            EXPECT_TRUE(HoldsText(course, "Renamed Page")) << out;
        }
        const std::string now = WholeFile(course);
        // Opened again: what the killed save made goes, nothing else does.
        {
            ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
            ScopedMode reader(FALSE);
            RunningApp running({course});
            ASSERT_TRUE(running.started);
            ASSERT_TRUE(running.WaitForFirstPage());
        }
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"KURS.QXC"}) << out;
        EXPECT_TRUE(WholeFile(course) == now);
        ExpectTrashHoldsOnlyTheOldCourse(out);
        // Once the course was replaced, the trash keeps the old one.
        if (now != original) {
            EXPECT_EQ(Entries(trash + "/files").size(), 1u) << out;
        }
    }
    EXPECT_TRUE(bThrough);
    // The temporary file and the copy written into it, the trash's
    // description and copy, the rename over the course.
    EXPECT_GE(nCall, 10);
}

// Saved twice: each version replaced is kept in the trash (a copy, where no
// link can be made), under the course's own path, with no word said.
TEST_F(FatDiskSave, TheTrashKeepsACopyOfEachVersionASaveReplaces)
{
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    Said(script);
    std::vector<std::string> versions{original};
    for (const char* name : {"Einmal", "Zweimal"}) {
        SCOPED_TRACE(name);
        running.view()->FindBookById(1)->SetPageName(1, name);
        running.view()->FindBookById(1)->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
        EXPECT_TRUE(running.doc()->DoFileSave());
        EXPECT_EQ(Said(script), std::vector<std::string>{});
        EXPECT_TRUE(HoldsText(course, name));
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"KURS.QXC"});
        std::vector<std::string> kept;
        for (const std::string& file : Entries(trash + "/files")) {
            kept.push_back(WholeFile(trash + "/files/" + file));
            const std::string info = WholeFile(trash + "/info/" + file + ".trashinfo");
            // The course's own path, escaped ("Platte\xC3\xBC" as "Platte%C3%BC").
            EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
            EXPECT_NE(info.find("/Platte%C3%BC/UEBUNGEN/KURS.QXC\n"), std::string::npos) << info;
        }
        std::sort(kept.begin(), kept.end());
        std::vector<std::string> expected = versions;
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(kept == expected) << kept.size() << " kept";
        versions.push_back(WholeFile(course));
    }
}

// No trash to be had (none on the disk, none in the user's folder): every
// save goes through, and the author is told once, in words that say so.
TEST_F(FatDiskSave, WhereNoTrashCanBeHadTheAuthorIsToldOnceThatTheCourseIsSaved)
{
    WriteAll(trash, "no folder");
    WriteAll(user.file("data/Trash"), "no folder");
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    Said(script);
    for (const char* name : {"Einmal", "Zweimal"}) {
        SCOPED_TRACE(name);
        running.view()->FindBookById(1)->SetPageName(1, name);
        running.view()->FindBookById(1)->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
        EXPECT_TRUE(running.doc()->DoFileSave());
        const std::vector<std::string> said = Said(script);
        if (std::string(name) == "Einmal") {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind("The course is saved as\n" + std::string(platform::ProgramPath(course).GetString()) +
                                        "\nbut the version it replaced could not be kept in the trash.",
                                    0),
                      0u)
                << said[0];
        } else {
            EXPECT_EQ(said, std::vector<std::string>{});
        }
        EXPECT_FALSE(running.doc()->IsModified());
        EXPECT_TRUE(HoldsText(course, name));
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"KURS.QXC"});
    }
}

// A copy into the course that failed half way: bytes changed, its length
// and its times as they were (the disk keeps whole seconds and no change
// time of its own). The save asks; Cancel keeps that file.
TEST_F(FatDiskSave, ACourseRewrittenInPlaceWithItsTimesKeptIsAskedAbout)
{
    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    ASSERT_TRUE(running.doc()->IsEditing());
    struct stat before{};
    ASSERT_EQ(::stat(course.c_str(), &before), 0);
    {
        const int fd = ::open(course.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string half(original.size() / 2, 'x');
        ASSERT_EQ(::pwrite(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    struct stat after{};
    ASSERT_EQ(::stat(course.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    const std::string broken = WholeFile(course);
    running.view()->FindBookById(1)->SetPageName(1, "Hier bearbeitet");
    running.view()->FindBookById(1)->SetModified(TRUE);
    running.doc()->SetModifiedFlag(TRUE);
    Said(script);
    script.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(running.doc()->DoFileSave());
    script.messageAnswers.clear();
    const std::vector<std::string> said = Said(script);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("was replaced since it was opened here"), std::string::npos) << said[0];
    EXPECT_TRUE(WholeFile(course) == broken) << "the changed file was replaced unasked";
    EXPECT_TRUE(running.doc()->IsModified());
}

} // namespace
