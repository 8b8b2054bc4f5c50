// Saves that cannot finish: the program killed half way (what it made beside
// the course goes when the course is next opened), a file-size limit (the
// program says so and goes on) and a full disk (one message that says so).
// The course file is as it was each time. The killed and limited saves run
// in the probe, a process of their own started like the program.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/FileFaults.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;
using testsupport::Entries;
using testsupport::WriteAll;

bool BeginsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// The sample course as "Übungen/Kürs.QXC" (as the system names them) in
// the user's folder.
class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = user.file("\xC3\x9C"
                           "bungen");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        path = folder + "/" + kName + ".QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
        original = WholeFile(path);
    }
    // The probe saves the course as it is told (BREVAL_PROBE_SAVE); what it
    // printed, then "status=<how it ended>" (128 + a signal that ended it).
    std::string ProbeSave(const std::string& how)
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", how);
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        return testsupport::ProgramOutput(
            {"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"status=$?\"", SHELL_PROBE_PATH, path});
    }
    std::vector<std::string> Beginning(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& name : Entries(folder))
            if (BeginsWith(name, start))
                found.push_back(name);
        return found;
    }

    // "Kürs"
    const std::string kName = "K\xC3\xBCrs";
    IsolatedUser user;
    ModalScript script;
    std::string folder, path, original;
};

TEST_F(InterruptedSave, WhatAKilledSaveLeftIsRemovedWhenTheCourseIsNextOpened)
{
    // Killed once the new course is whole beside the old one.
    const std::string out = ProbeSave("kill");
    ASSERT_NE(out.find("copied=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status=137\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("saved="), std::string::npos) << out;
    EXPECT_TRUE(WholeFile(path) == original);
    // It left the new course under its temporary name.
    const std::vector<std::string> left = Beginning(kName + ".TMP.");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].size(), kName.size() + 11);
    EXPECT_EQ(CourseSubFiles(platform::ProgramPath(folder + "/" + left[0]).str()).size(),
              CourseSubFiles(platform::ProgramPath(path).str()).size());

    // Things named like what a kill at other moments leaves (the copy being
    // written into the temporary file, the backup folder of earlier
    // versions) that no run listed as its own, and others.
    std::vector<std::string> kept = {
        kName + ".QXC",
        kName + ".TMP.aB3",          // not the unique ending
        kName + ".TMP.Link00",       // a link
        kName + ".TMP.Fold00",       // a folder
        "Notes.TMP.aB3dE9",          // another file's
        "." + kName + ".QXC.backup-Ef34Gh", // a folder holding the user's files
        "notes.txt",
        kName + ".QXC.backup",       // a copy the user made
        kName + ".TMP.aB3dE9.Zz09yY",
        "." + kName + ".QXC.backup-Ab12Cd",
        kName + ".TMP.backup",
    };
    WriteAll(folder + "/" + kept[8], "half");
    ASSERT_EQ(::mkdir((folder + "/" + kept[9]).c_str(), 0700), 0);
    WriteAll(folder + "/" + kept[9] + "/" + kName + ".QXC", original);
    WriteAll(folder + "/" + kept[10], "a person's");
    WriteAll(folder + "/" + kept[1], "x");
    ASSERT_EQ(::symlink((folder + "/notes.txt").c_str(), (folder + "/" + kept[2]).c_str()), 0);
    ASSERT_EQ(::mkdir((folder + "/" + kept[3]).c_str(), 0700), 0);
    WriteAll(folder + "/" + kept[4], "x");
    ASSERT_EQ(::mkdir((folder + "/" + kept[5]).c_str(), 0700), 0);
    WriteAll(folder + "/" + kept[5] + "/mine.txt", "x");
    WriteAll(folder + "/notes.txt", "the user's notes");
    WriteAll(folder + "/" + kept[7], original);
    if (::geteuid() == 0) {
        // Another user's file of the same name stays.
        kept.push_back(kName + ".TMP.Frmd00");
        WriteAll(folder + "/" + kept.back(), "x");
        ASSERT_EQ(::chown((folder + "/" + kept.back()).c_str(), 65534, 65534), 0);
    }

    // Opened again (to be read): what the killed save made goes, nothing
    // else does.
    ScopedMode reader(FALSE);
    {
        RunningApp running({path});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Entries(folder), kept);
        EXPECT_EQ(WholeFile(folder + "/notes.txt"), "the user's notes");
    }
    EXPECT_TRUE(WholeFile(path) == original);
}

// Killed at each step of a save in turn, until a save gets through: the
// course file is the old course or the new one, whole, and once the course
// is opened again nothing the killed save made is left beside it.
TEST_F(InterruptedSave, AKillAtAnyStepLeavesTheOldOrTheNewCourseAndNothingBesideIt)
{
    bool bSaved = false;
    int nStep = 1;
    for (; nStep <= 40 && !bSaved; ++nStep) {
        SCOPED_TRACE("killed at step " + std::to_string(nStep));
        WriteAll(path, original);
        const std::string out = ProbeSave("kill-step:" + std::to_string(nStep));
        bSaved = out.find("saved=1\n") != std::string::npos;
        if (!bSaved) {
            ASSERT_NE(out.find("step="), std::string::npos) << out;
            EXPECT_NE(out.find("status=137\n"), std::string::npos) << out;
        }
        if (WholeFile(path) != original)
            EXPECT_COURSE_WHOLE(path);
        {
            ScopedMode reader(FALSE);
            RunningApp running({path});
            ASSERT_TRUE(running.started);
            ASSERT_TRUE(running.WaitForFirstPage());
        }
        EXPECT_EQ(Entries(folder), std::vector<std::string>{kName + ".QXC"}) << out;
    }
    EXPECT_TRUE(bSaved);
    // The steps: the temporary file and the copy made, the copy renamed
    // over it (before and after), and before and after each step of the
    // save's own.
    EXPECT_GE(nStep, 10);
}

TEST_F(InterruptedSave, ASaveUnderAFileSizeLimitSaysSoAndKeepsTheCourse)
{
    const long long size = static_cast<long long>(original.size());
    const std::string out = ProbeSave("limit:" + std::to_string(size / 2));
    // The program was not ended by the limit's signal: it told the author
    // and went on. The limit is met first in the working copy, and the
    // message names its folder.
    EXPECT_NE(out.find("saved=0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("status=153\n"), std::string::npos) << out;
    const std::string told = "message: Can't save file.\nThe changes cannot be kept in the working copy of the "
                             "course in\n" +
                             user.file("cache/Brevalincoursia/work/");
    const size_t at = out.find(told);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t end = out.find('\n', at + told.size());
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_EQ(out.find("\nThe file would be larger than this system lets the program write.\n", at), end) << out;
    EXPECT_TRUE(WholeFile(path) == original);
    EXPECT_TRUE(Beginning(kName + ".TMP").empty());
}

TEST_F(InterruptedSave, AFullDiskIsReportedOnceAndTheCourseStaysAsItWas)
{
    // A small file system of its own for the course, with room left for
    // less than a copy of it.
    const std::string small = user.file("small");
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    testsupport::SmallTmpfs disk(small, 4 * (original.size() + (1 << 20)));
    if (!disk.Available())
        GTEST_SKIP() << "no small file system can be mounted here";
    const std::string course = small + "/" + kName + ".QXC";
    WriteAll(course, original);
    ASSERT_TRUE(disk.FillLeaving(original.size() / 2));

    ScopedMode writer(TRUE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CMentoraDoc* doc = running.doc();
    ASSERT_TRUE(doc->IsEditing());
    script.messages.clear();
    doc->SetModifiedFlag(TRUE);
    const CString title = doc->GetTitle();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Can't save file.\n" + std::string(platform::ProgramPath(course).GetString()) +
                                       "\nThe disk is full."});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(WholeFile(course) == original);
    EXPECT_EQ(Entries(small), (std::vector<std::string>{kName + ".QXC", "filler"}));
}

} // namespace
