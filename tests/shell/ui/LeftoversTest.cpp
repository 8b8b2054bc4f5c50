// The clean-up, tried at the program's start, when a course is opened, when
// Writer mode begins and after a save: what killed runs of the program made
// goes (a Save As killed in another folder, working copies without
// changes); nothing a person made goes, whatever its name and wherever it
// is, nothing behind a link, nothing another running program holds; a
// working copy with changes stays until it is offered back, and only the
// author's answer lets it go. The killed runs are the probe, a process of
// its own started like the program.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiskFiles.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "text/EditorElement.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace shelltest;

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool IsLink(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// "F|D <device> <inode> <birth> <path>" for what stands at path.
std::string RecordLine(const std::string& path, bool withBirth)
{
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return std::string(S_ISDIR(st.st_mode) ? "D " : "F ") + std::to_string(st.st_dev) + " " +
           std::to_string(st.st_ino) + " " + std::to_string(withBirth ? testsupport::BirthOf(path) : 0) + " " + path + "\n";
}

std::vector<std::string> Beginning(const std::string& folder, const std::string& start)
{
    std::vector<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(start, 0) == 0)
                found.push_back(e->d_name);
        ::closedir(d);
    }
    return found;
}

enum class When { Start, Open, Writer, Save };

std::string Name(const ::testing::TestParamInfo<When>& info)
{
    switch (info.param) {
    case When::Start: return "AtStart";
    case When::Open: return "OnOpen";
    case When::Writer: return "EnteringWriterMode";
    case When::Save: return "AfterASave";
    }
    return "";
}

class KilledRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = user.file("\xC3\x9C"
                           "bungen");
        target = user.file("Ziel \xC3\x84");
        outside = user.file("outside");
        for (const std::string& f : {folder, target, outside})
            ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
        course = folder + "/Intro.QXC";
        other = user.file("Other.QXC");
        third = user.file("Third.QXC");
        for (const std::string& c : {course, other, third})
            ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(c).str(), samplecourse::SampleSpec()));
        original = WholeFile(course);
        cache = user.file("cache/Brevalincoursia");
    }
    void TearDown() override
    {
        if (sleeper > 0) {
            ::kill(sleeper, SIGKILL);
            ::waitpid(sleeper, nullptr, 0);
        }
    }

    // The origin file of a working copy of the course, as the program
    // writes it.
    std::string Origin() const { return platform::ProgramPath(course).GetString(); }

    // Files and folders a person made, named like the program's own, beside
    // the course, in the target folder, in the cache and behind links; and
    // what another running program made.
    void MakePersonsFiles()
    {
        ::mkdir(cache.c_str(), 0700);
        ::mkdir((cache + "/work").c_str(), 0700);
        ::mkdir((cache + "/made").c_str(), 0700);
        WriteAll(outside + "/secret.txt", "the user's secret");
        ::mkdir((outside + "/copy").c_str(), 0700);
        WriteAll(outside + "/copy/course.QXC", original);
        WriteAll(outside + "/copy/lock", "");
        WriteAll(outside + "/copy/origin", Origin());
        WriteAll(outside + "/copy/changed", "");
        auto file = [&](const std::string& path, const std::string& text) {
            WriteAll(path, text);
            persons[path] = text;
        };
        auto folderWith = [&](const std::string& path, const std::map<std::string, std::string>& files) {
            ::mkdir(path.c_str(), 0700);
            for (const auto& [name, text] : files)
                file(path + "/" + name, text);
        };
        auto link = [&](const std::string& to, const std::string& at) {
            ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0);
            links.push_back(at);
        };
        file(folder + "/Intro.TMP.backup", "a person's");
        file(folder + "/Intro.TMP.2024Q1", "a person's");
        file(folder + "/Intro.TMP.aB3dE9", "a person's");
        file(folder + "/Intro.QXC.backup", original);
        folderWith(folder + "/.Intro.QXC.backup-202401", {{"Intro.QXC", original}});
        file(target + "/Neu.TMP.backup", "a person's");
        link(outside + "/secret.txt", folder + "/Intro.TMP.Link00");
        const std::map<std::string, std::string> copy = {
            {"course.QXC", original}, {"lock", ""}, {"origin", Origin()}, {"changed", ""}};
        folderWith(cache + "/work/2024-01-15", copy);
        folderWith(cache + "/work/Backup of my edits", copy);
        folderWith(cache + "/work/4242-1-77", {{"course.QXC", original}, {"lock", ""}, {"origin", Origin()}});
        link(outside + "/copy", cache + "/work/4249-8-83");

        // A record of an ended run whose entries a person's links have
        // taken the places of.
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        link(outside + "/secret.txt", folder + "/Intro.TMP.Q1w2E3");
        link(outside + "/copy", cache + "/work/77-1-1");
        struct stat st{};
        ::stat((outside + "/secret.txt").c_str(), &st);
        std::string record = "pid " + std::to_string(gone) + " 0\n";
        record += "F " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 " + folder +
                  "/Intro.TMP.Q1w2E3\n";
        ::stat((outside + "/copy").c_str(), &st);
        record += "D " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 " + cache +
                  "/work/77-1-1\n";
        WriteAll(cache + "/made/" + std::to_string(gone) + "-Ab12Cd.made", record);

        // Records written by hand for an ended run, naming a person's files
        // and folders as they are: the right device and inode, the time
        // they were made left out or given, names and places the program
        // never makes (a file outside the cache, a folder holding files
        // named like a working copy outside the working copies' folder, a
        // file not named like a temporary one beside a course).
        file(folder + "/notes.txt", "the user's notes");
        file(outside + "/report.doc", "the user's report");
        folderWith(outside + "/1-2-3", copy);
        folderWith(user.file("Kopie"), copy);
        std::string forged = "pid " + std::to_string(gone) + " 0\n";
        for (const bool withBirth : {false, true})
            for (const std::string& path :
                 {folder + "/notes.txt", outside + "/report.doc", outside + "/1-2-3", user.file("Kopie")})
                forged += RecordLine(path, withBirth);
        // Named as a save's temporary file, but not beside the course the
        // record says it was made beside, or beside none: in another folder.
        file(outside + "/Intro.TMP.Xy12Ab", "");
        forged += "B " + course + "\n" + RecordLine(outside + "/Intro.TMP.Xy12Ab", true);
        file(outside + "/Other.TMP.Xy12Ab", "");
        forged += RecordLine(outside + "/Other.TMP.Xy12Ab", true);
        forged += "P 1 " + outside + "/Other.TMP.Xy12Ab\n";
        // Named and placed as the program's own, listed without the time
        // they were made.
        folderWith(cache + "/work/4243-1-78", copy);
        forged += RecordLine(cache + "/work/4243-1-78", false);
        forged += RecordLine(folder + "/Intro.TMP.aB3dE9", false);
        WriteAll(cache + "/made/" + std::to_string(gone) + "-Cd34Ef.made", forged);

        // Another program still running, with its working copy of the
        // course and a save under way beside it.
        sleeper = ::fork();
        if (sleeper == 0) {
            ::pause();
            ::_exit(0);
        }
        const std::string live = cache + "/work/" + std::to_string(sleeper) + "-1-1";
        folderWith(live, {{"course.QXC", original}, {"lock", ""}, {"origin", Origin()}});
        file(folder + "/Intro.TMP.Zz9Yy8", "being written");
        std::string theirs = "pid " + std::to_string(sleeper) + " 0\n";
        ::lstat(live.c_str(), &st);
        theirs += "D " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 " + live + "\n";
        ::lstat((folder + "/Intro.TMP.Zz9Yy8").c_str(), &st);
        theirs += "F " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " 0 " + folder +
                  "/Intro.TMP.Zz9Yy8\n";
        WriteAll(cache + "/made/" + std::to_string(sleeper) + "-Ef34Gh.made", theirs);
    }

    // The probe, killed as it is told (BREVAL_PROBE_SAVE) on a course.
    std::string Probe(const std::string& how, const std::string& on)
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", how);
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        return testsupport::ProgramOutput(
            {"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"status=$?\"", SHELL_PROBE_PATH, on});
    }

    // Killed runs: one with changes in its working copy of the course,
    // one in a Save As of another course into the target folder.
    void KilledRuns()
    {
        std::string out = Probe("edit-kill", course);
        ASSERT_NE(out.find("edited=1\n"), std::string::npos) << out;
        ASSERT_NE(out.find("status=137\n"), std::string::npos) << out;
        out = Probe("kill-as:" + target + "/Neu.QXC", other);
        ASSERT_NE(out.find("copied=1\n"), std::string::npos) << out;
        ASSERT_NE(out.find("status=137\n"), std::string::npos) << out;
        ASSERT_FALSE(Beginning(target, "Neu.TMP.").size() < 2u) << "the killed Save As left nothing";
        ASSERT_TRUE(EditedCopy().size() == 1) << "the killed edit left no working copy";
    }

    // The working copies of the course whose book names its second page as
    // the killed run renamed it.
    std::vector<std::string> EditedCopy() const
    {
        std::vector<std::string> found;
        for (const std::string& name : Beginning(cache + "/work", "")) {
            const std::string path = cache + "/work/" + name;
            if (name == "." || name == ".." || IsLink(path) || !Exists(path + "/changed"))
                continue;
            for (const auto& [sub, bytes] : CourseSubFiles(platform::ProgramPath(path + "/course.QXC").str()))
                if (bytes.find("Renamed Page") != std::string::npos) {
                    found.push_back(path);
                    break;
                }
        }
        return found;
    }

    void ExpectPersonsFilesKept()
    {
        for (const auto& [path, text] : persons) {
            SCOPED_TRACE(path);
            EXPECT_TRUE(Exists(path));
            EXPECT_TRUE(WholeFile(path) == text);
        }
        for (const std::string& l : links)
            EXPECT_TRUE(IsLink(l)) << l;
        EXPECT_EQ(WholeFile(outside + "/secret.txt"), "the user's secret");
        for (const char* name : {"course.QXC", "lock", "origin", "changed"})
            EXPECT_TRUE(Exists(outside + "/copy/" + name)) << name;
        EXPECT_EQ(WholeFile(outside + "/copy/course.QXC"), original);
    }

    IsolatedUser user;
    ModalScript script;
    std::string folder, target, outside, course, other, third, original, cache;
    std::map<std::string, std::string> persons;
    std::vector<std::string> links;
    pid_t sleeper = -1;
};

class Leftovers : public KilledRun, public ::testing::WithParamInterface<When> {};

const std::string kOffer = "This course has changes that were never saved: the program ended while they were being "
                           "made.\nDo you want to take them back?";

TEST_P(Leftovers, OnlyWhatKilledRunsMadeGoesAndACopyWithChangesIsOfferedBack)
{
    const When when = GetParam();
    MakePersonsFiles();
    std::unique_ptr<RunningApp> running;
    std::unique_ptr<ScopedMode> mode = std::make_unique<ScopedMode>(when == When::Save);
    // The program runs before the killed runs, except where its start is
    // what is tried. The one that saves edits another course: while it
    // edited this one, no other run could have.
    if (when != When::Start) {
        running = std::make_unique<RunningApp>(
            std::vector<std::string>{when == When::Open || when == When::Save ? third : course});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
    }
    KilledRuns();
    const std::vector<std::string> edited = EditedCopy();
    script.messages.clear();

    switch (when) {
    case When::Start:
        running = std::make_unique<RunningApp>(std::vector<std::string>{course});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        break;
    case When::Open:
        ASSERT_NE(running->app->OpenDocumentFile(platform::ProgramPath(course)), nullptr);
        ASSERT_TRUE(running->WaitForFirstPage());
        break;
    case When::Writer:
        script.messageAnswers = {IDYES};
        running->view()->OnReaderMode();
        ASSERT_TRUE(IsWriterMode());
        break;
    case When::Save:
        running->doc()->SetModifiedFlag(TRUE);
        ASSERT_TRUE(running->doc()->DoFileSave());
        break;
    }

    // The killed Save As left nothing behind.
    EXPECT_TRUE(Beginning(target, "Neu.TMP.") == std::vector<std::string>{"Neu.TMP.backup"});
    EXPECT_FALSE(Exists(target + "/Neu.QXC"));
    ExpectPersonsFilesKept();
    if (when == When::Writer) {
        // The copy with changes was offered, once, and taken back.
        EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), kOffer), 1);
        EXPECT_EQ(std::string(running->doc()->GetWorkingPath().GetString()),
                  std::string(platform::ProgramPath(edited.at(0) + "/course.QXC").GetString()));
        EXPECT_EQ(std::string(running->view()->FindBookById(1)->GetPageName(1).GetString()), "Renamed Page");
    } else {
        EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), kOffer), 0);
        EXPECT_EQ(EditedCopy(), edited);
    }
    EXPECT_TRUE(WholeFile(course) == original);
}

// A program killed while the author types: what was typed on the shown
// page is in the working copy it left, and is offered back.
TEST_F(KilledRun, WhatWasTypedOnTheShownPageIsOfferedBackAfterAKill)
{
    const std::string out = Probe("type-kill", course);
    ASSERT_NE(out.find("typed=1\n"), std::string::npos) << out;
    ASSERT_NE(out.find("status=137\n"), std::string::npos) << out;
    ScopedMode reader(FALSE);
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    script.messages.clear();
    script.messageAnswers = {IDYES};
    running.view()->OnReaderMode();
    ASSERT_TRUE(IsWriterMode());
    EXPECT_EQ(script.messages, std::vector<std::string>{kOffer});
    ASSERT_TRUE(running.WaitForFirstPage());
    CPage* page = running.view()->GetCurrentPage();
    std::string text;
    for (int i = 0; page && i < PAGE_MAX_EDITORS; ++i)
        if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
            text += element->GetText().GetString();
    EXPECT_NE(text.find("Zugabe"), std::string::npos) << text;
    EXPECT_TRUE(running.doc()->IsModified());
    EXPECT_TRUE(WholeFile(course) == original);
}

// A program killed after it had marked the course changed, with nothing
// in its working copy that the course lacks: nothing is offered, and the
// copy goes.
TEST_F(KilledRun, ACopyThatHoldsNothingNewIsNotOfferedAndGoes)
{
    const std::string out = Probe("mark-kill", course);
    ASSERT_NE(out.find("marked=1\n"), std::string::npos) << out;
    ASSERT_NE(out.find("status=137\n"), std::string::npos) << out;
    ASSERT_EQ(Beginning(cache + "/work", "").size(), 3u); // ".", ".." and the copy
    ScopedMode reader(FALSE);
    RunningApp running({course});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    script.messages.clear();
    running.view()->OnReaderMode();
    ASSERT_TRUE(IsWriterMode());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(running.doc()->IsModified());
    // Only this run's own copy is there.
    const std::vector<std::string> copies = Beginning(cache + "/work", "");
    ASSERT_EQ(copies.size(), 3u);
    const std::string own = std::string(running.doc()->GetWorkingPath().GetString());
    for (const std::string& name : copies)
        if (name != "." && name != "..")
            EXPECT_EQ(own.rfind(cache + "/work/" + name + "/", 0), 0u) << own;
}

INSTANTIATE_TEST_SUITE_P(Cleanup, Leftovers,
                         ::testing::Values(When::Start, When::Open, When::Writer, When::Save), Name);

} // namespace
