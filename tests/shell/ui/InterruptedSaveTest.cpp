// Saves that cannot finish: the program killed half way (what it made beside
// the course goes when the course is next opened), a file-size limit (the
// program says so and goes on) and a full disk (one message that says so).
// The course file is as it was each time. The killed and limited saves run
// in the probe, a process of their own started like the program.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/FileFaults.h"

#include <algorithm>
#include <filesystem>
#include <set>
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

// The author's road after such a kill, at each step of a File > Save and of
// a Save As into a folder of its own: the program started again in Writer
// mode on the course the author edited (on the new one once the save went
// through) takes the course to edit (no other run holds it) and offers the
// change back exactly when that course file lacks it; taken back, the
// change is there and is saved as the author saved it before. The course
// is whole then, nothing is left beside it, and the next start offers
// nothing and shows the change.
TEST_F(InterruptedSave, AfterAKillAtAnyStepTheChangeIsTakenBackSavedAndNothingIsLeft)
{
    const std::string offer = "This course has changes that were never saved: the program ended while they were being "
                              "made.\nDo you want to take them back?";
    // "Курс"
    const std::string otherName = "\xD0\x9A\xD1\x83\xD1\x80\xD1\x81";
    const std::string other = folder + "/" + otherName;
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    const std::string newName = other + "/Neu.QXC";
    const std::string replace =
        std::string(platform::ProgramPath(newName).GetString()) + " already exists.\nDo you want to replace it?";
    const std::string trash = user.file("data/Trash");
    auto holdsChange = [](const std::string& course) {
        for (const auto& [name, bytes] : CourseSubFiles(platform::ProgramPath(course).str()))
            if (bytes.find("Renamed Page") != std::string::npos)
                return true;
        return false;
    };
    ScopedMode writer(TRUE);
    // What the program said since it was last asked, but the word that the
    // screen is smaller than the course's authoring size (it always is
    // here).
    auto said = [&] {
        std::vector<std::string> told;
        for (const std::string& message : script.messages)
            if (!BeginsWith(message, "This course is best authored with a\n"))
                told.push_back(message);
        script.messages.clear();
        return told;
    };
    // The program started again on a course, answering Yes to what it asks.
    auto start = [&](const std::string& course, std::unique_ptr<RunningApp>& running) {
        script.messages.clear();
        script.messageAnswers = {IDYES};
        running = std::make_unique<RunningApp>(std::vector<std::string>{course});
        script.messageAnswers.clear();
        if (!running->started || !running->WaitForFirstPage())
            ADD_FAILURE() << "the program did not start on " << course;
    };
    for (const bool bSaveAs : {false, true}) {
        bool bSaved = false;
        int nStep = 1;
        for (; nStep <= 40 && !bSaved; ++nStep) {
            SCOPED_TRACE(std::string(bSaveAs ? "Save As" : "Save") + " killed at step " + std::to_string(nStep));
            WriteAll(path, original);
            ::unlink(newName.c_str());
            std::filesystem::remove_all(trash);
            const std::string out = ProbeSave(bSaveAs ? "kill-as-step:" + std::to_string(nStep) + ":" + newName
                                                      : "kill-step:" + std::to_string(nStep));
            bSaved = out.find("saved=1\n") != std::string::npos;
            ASSERT_TRUE(bSaved || out.find("status=137\n") != std::string::npos) << out;
            const std::string saved = bSaveAs ? newName : path;
            if (testsupport::Exists(saved) && WholeFile(saved) != original) {
                EXPECT_COURSE_WHOLE(saved);
            }
            const std::string opened = bSaved ? saved : path;
            const bool bLacked = !holdsChange(opened);

            std::unique_ptr<RunningApp> running;
            start(opened, running);
            EXPECT_EQ(said(), bLacked ? std::vector<std::string>{offer} : std::vector<std::string>{}) << out;
            ASSERT_NE(running->doc(), nullptr);
            ASSERT_TRUE(running->doc()->IsEditing()) << out;
            EXPECT_EQ(running->doc()->IsModified(), bLacked ? TRUE : FALSE);
            EXPECT_EQ(PageNamed(running->view()->FindBookById(1), "Renamed Page"), 1) << out;
            // Saved again as the author saved it; a Save As asks first
            // whether the file the killed save left under the new name is
            // to be replaced.
            const bool bAs = bSaveAs && !bSaved;
            const bool bReplaces = bAs && testsupport::Exists(newName);
            platform::ModalHook previous;
            previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
                if (step.kind != platform::ModalKind::FileDialog)
                    return previous ? previous(step) : std::nullopt;
                step.text = platform::ProgramPath(newName);
                return IDOK;
            });
            script.messageAnswers = {IDYES};
            running->frame()->SendMessage(WM_COMMAND, bAs ? ID_FILE_SAVE_AS : ID_FILE_SAVE, 0);
            AfxPumpPendingMessages();
            platform::SetModalHook(previous);
            script.messageAnswers.clear();
            EXPECT_EQ(said(), bReplaces ? std::vector<std::string>{replace} : std::vector<std::string>{});
            EXPECT_FALSE(running->doc()->IsModified());
            EXPECT_COURSE_WHOLE(saved);
            EXPECT_TRUE(holdsChange(saved));
            // A Save As leaves the course it was made from as it was.
            EXPECT_EQ(bSaveAs, WholeFile(path) == original);
            running.reset();

            // Nothing beside the courses, and the next start offers nothing.
            EXPECT_EQ(Entries(folder), (std::vector<std::string>{kName + ".QXC", otherName})) << out;
            EXPECT_EQ(Entries(other), bSaveAs ? std::vector<std::string>{"Neu.QXC"} : std::vector<std::string>{});
            start(saved, running);
            EXPECT_EQ(said(), std::vector<std::string>{}) << out;
            ASSERT_NE(running->doc(), nullptr);
            EXPECT_TRUE(running->doc()->IsEditing());
            EXPECT_EQ(PageNamed(running->view()->FindBookById(1), "Renamed Page"), 1);
            running.reset();
            EXPECT_TRUE(Entries(user.file("cache/Brevalincoursia/work")).empty());
            // The trash keeps each version the saves replaced once, each
            // with its description.
            std::set<std::pair<dev_t, ino_t>> kept;
            std::vector<std::string> described;
            for (const std::string& name : Entries(trash + "/files")) {
                struct stat st{};
                ASSERT_EQ(::lstat((trash + "/files/" + name).c_str(), &st), 0);
                EXPECT_TRUE(kept.insert({st.st_dev, st.st_ino}).second) << name << " keeps what another entry keeps";
                described.push_back(name + ".trashinfo");
            }
            std::sort(described.begin(), described.end());
            EXPECT_EQ(Entries(trash + "/info"), described);
        }
        EXPECT_TRUE(bSaved);
        // The temporary file made, the copy made into it and renamed over
        // it, the save's own steps.
        EXPECT_GE(nStep, 10);
    }
}

// A course file's bytes with ten sectors' worth of bytes put past its last
// sector (a store's file may end before its last sectors, which hold
// nothing yet: it is filled up to them first).
std::string PastItsStore(std::string bytes, char fill)
{
    auto le32 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    const size_t slots = le32(54), sectors = le32(58), sectorSize = le32(62);
    const size_t end = 96 + 4 * (slots + sectors) + sectors * sectorSize;
    if (bytes.size() < end)
        bytes.append(end - bytes.size(), '\0');
    bytes.append(10 * sectorSize, fill);
    return bytes;
}

// A working copy left longer than its store (bytes past its last sector: a
// write its header never took in, as a program ended in the middle of a
// write into it may leave), taken back and saved: the course ends where its
// header says, and holds the change.
TEST_F(InterruptedSave, AWorkingCopyLeftLongerThanItsStoreIsSavedAsACourseThatEndsWhereItsHeaderSays)
{
    const std::string out = ProbeSave("edit-kill");
    ASSERT_NE(out.find("edited=1\n"), std::string::npos) << out;
    const std::string work = user.file("cache/Brevalincoursia/work");
    const std::vector<std::string> folders = Entries(work);
    ASSERT_EQ(folders.size(), 1u) << out;
    const std::string copy = work + "/" + folders[0] + "/course.QXC";
    ASSERT_TRUE(testsupport::Exists(copy));
    WriteAll(copy, PastItsStore(WholeFile(copy), 'x'));

    ScopedMode writer(TRUE);
    script.messageAnswers = {IDYES};
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    script.messageAnswers.clear();
    ASSERT_TRUE(running.doc()->IsEditing());
    ASSERT_TRUE(running.doc()->IsModified());
    EXPECT_TRUE(running.doc()->DoFileSave());
    EXPECT_COURSE_WHOLE(path);
    EXPECT_EQ(PageNamed(running.view()->FindBookById(1), "Renamed Page"), 1);
    // Left so while the course is edited: the next save cuts it too.
    const std::string now = std::string(running.doc()->GetWorkingPath().GetString());
    WriteAll(now + ".tail", PastItsStore(WholeFile(now), 'y').substr(WholeFile(now).size()));
    ASSERT_EQ(testsupport::ProgramOutput({"/bin/sh", "-c", "cat \"$1\" >>\"$0\" && echo appended", now, now + ".tail"}),
              "appended\n");
    ::unlink((now + ".tail").c_str());
    running.doc()->SetModifiedFlag(TRUE);
    EXPECT_TRUE(running.doc()->DoFileSave());
    EXPECT_COURSE_WHOLE(path);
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
