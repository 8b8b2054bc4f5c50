// The record of what a run makes: a later run removes what a run that has
// ended listed, while it is still there as listed, and nothing else: not a
// name that only looks like one of ours, not a link put in a listed
// entry's place (nor what it points at), not a folder that holds more
// than its rule allows, not what a run that still lives made.
#include "platform/core/AtomicFile.h"
#include "platform/core/File.h"
#include "platform/core/FileSteps.h"
#include "platform/core/MadeFiles.h"
#include "platform/core/Path.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/FatDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <time.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::BirthOf;
using testsupport::Exists;
using testsupport::IsLink;
using testsupport::ReadAll;
using testsupport::TempDir;
using testsupport::WriteAll;

namespace {

platform::MadeFolderRule Rule()
{
    platform::MadeFolderRule rule;
    rule.files = {"course.QXC", "lock", "origin", "changed"};
    rule.lockFile = "lock";
    rule.keepFile = "changed";
    return rule;
}

// A unique file beside stem, listed while watched; its name.
std::string MakeTemp(const std::string& stem, bool watched)
{
    std::unique_ptr<platform::CNoteMadeUnder> watch;
    if (watched)
        watch = std::make_unique<platform::CNoteMadeUnder>(stem);
    std::string made;
    const int fd = platform::CreateUniqueBeside(stem, made, 0600);
    if (fd >= 0) {
        (void)!::write(fd, "half", 4);
        ::close(fd);
    }
    return made;
}

std::string MakeFolder(const std::string& path, const std::vector<std::string>& files)
{
    ::mkdir(path.c_str(), 0700);
    platform::NoteMade(path);
    for (const std::string& file : files)
        WriteAll(path + "/" + file, "x");
    return path;
}

class MadeFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        beside = dir.file("\xC3\x9C"
                          "bungen");
        elsewhere = dir.file("Ziel");
        work = dir.file("cache/work");
        root = dir.file("cache/made");
        outside = dir.file("outside");
        for (const std::string& f : {beside, elsewhere, dir.file("cache"), work, outside})
            ::mkdir(f.c_str(), 0700);
        WriteAll(outside + "/secret.txt", "the user's secret");
        ::mkdir((outside + "/copy").c_str(), 0700);
        for (const char* file : {"course.QXC", "lock", "origin"})
            WriteAll(outside + "/copy/" + file, "mine");
    }

    // A run that makes these things, lists what it is asked to, says
    // their names and is killed.
    std::map<std::string, std::string> KilledRun()
    {
        const std::string names = dir.file("names.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::ofstream out(names);
            if (!platform::StartMadeRecord(root))
                ::_exit(2);
            out << "temp " << MakeTemp(beside + "/Intro.TMP", true) << "\n";
            // The copy being written into a temporary file, beside it.
            const std::string temp2 = MakeTemp(beside + "/Intro.TMP", true);
            out << "temp2 " << temp2 << "\n";
            out << "staging " << MakeTemp(temp2, true) << "\n";
            // A copy made beside a temporary file and renamed over it.
            const std::string temp3 = MakeTemp(beside + "/Intro.TMP", true);
            CFile::ReplaceFile(platform::ProgramPath(MakeTemp(temp3, true)), platform::ProgramPath(temp3));
            out << "renamed " << temp3 << "\n";
            out << "elsewhere " << MakeTemp(elsewhere + "/Neu.TMP", true) << "\n";
            out << "unlisted " << MakeTemp(beside + "/Intro.TMP", false) << "\n";
            out << "replaced " << MakeTemp(beside + "/Later.TMP", true) << "\n";
            out << "linked " << MakeTemp(beside + "/Linked.TMP", true) << "\n";
            out << "ended " << MakeFolder(work + "/1-1-1", {"course.QXC", "lock", "origin", "course.QXC.aB3dE9"}) << "\n";
            out << "kept " << MakeFolder(work + "/1-2-1", {"course.QXC", "lock", "origin", "changed"}) << "\n";
            out << "joined " << MakeFolder(work + "/1-3-1", {"course.QXC", "lock"}) << "\n";
            out << "swapped " << MakeFolder(work + "/1-4-1", {"lock"}) << "\n";
            out << "planted " << MakeFolder(work + "/1-5-1", {"lock"}) << "\n";
            // Killed the moment a copy has taken a temporary file's place.
            const std::string temp4 = MakeTemp(beside + "/Intro.TMP", true);
            out << "killed-renamed " << temp4 << "\n";
            out.close();
            platform::WatchFileSteps([](platform::FileStep step, const std::string&) {
                if (step == platform::FileStep::Replaced)
                    ::raise(SIGKILL);
            });
            CFile::ReplaceFile(platform::ProgramPath(MakeTemp(temp4, true)), platform::ProgramPath(temp4));
            ::_exit(4);
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        std::map<std::string, std::string> made;
        std::ifstream in(names);
        std::string key, path;
        while (in >> key && std::getline(in >> std::ws, path))
            made[key] = path;
        return made;
    }

    TempDir dir;
    std::string beside, elsewhere, work, root, outside;
};

TEST_F(MadeFilesTest, WhatAnEndedRunListedGoesWhileItIsAsListedAndNothingElse)
{
    std::map<std::string, std::string> made = KilledRun();
    ASSERT_EQ(made.size(), 14u);
    // After the run: a person's file under a listed name, links in listed
    // places, a person's file in a listed folder, a link planted inside one.
    ::unlink(made["replaced"].c_str());
    WriteAll(made["replaced"], "the user's own");
    ::unlink(made["linked"].c_str());
    ASSERT_EQ(::symlink((outside + "/secret.txt").c_str(), made["linked"].c_str()), 0);
    WriteAll(made["joined"] + "/notes.txt", "the user's notes");
    ::unlink((made["swapped"] + "/lock").c_str());
    ::rmdir(made["swapped"].c_str());
    ASSERT_EQ(::symlink((outside + "/copy").c_str(), made["swapped"].c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/secret.txt").c_str(), (made["planted"] + "/course.QXC").c_str()), 0);
    // Names of the same pattern that no run listed.
    WriteAll(beside + "/Intro.TMP.backup", "a person's");
    WriteAll(beside + "/Intro.TMP.2024Q1", "a person's");
    ::mkdir((work + "/2024-01-15").c_str(), 0700);
    WriteAll(work + "/2024-01-15/course.QXC", "a person's");

    const struct {
        const char* key;
        bool removed;
    } cases[] = {
        {"temp", true},      {"temp2", true},     {"staging", true}, {"elsewhere", true}, {"renamed", true},
        {"unlisted", false}, {"replaced", false}, {"linked", false}, {"ended", true},
        {"kept", false},     {"joined", false},   {"swapped", false}, {"planted", false},
        {"killed-renamed", true},
    };
    const int removed = platform::RemoveMadeByEndedRuns(root, Rule());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Exists(made[c.key]), !c.removed) << made[c.key];
    }
    EXPECT_EQ(removed, 7);
    EXPECT_EQ(ReadAll(made["replaced"]), "the user's own");
    EXPECT_TRUE(IsLink(made["linked"]));
    EXPECT_TRUE(IsLink(made["swapped"]));
    EXPECT_TRUE(IsLink(made["planted"] + "/course.QXC"));
    EXPECT_EQ(ReadAll(outside + "/secret.txt"), "the user's secret");
    for (const char* file : {"course.QXC", "lock", "origin"})
        EXPECT_EQ(ReadAll(outside + "/copy/" + file), "mine") << file;
    EXPECT_EQ(ReadAll(made["joined"] + "/notes.txt"), "the user's notes");
    EXPECT_TRUE(Exists(made["kept"] + "/changed"));
    EXPECT_TRUE(Exists(beside + "/Intro.TMP.backup"));
    EXPECT_TRUE(Exists(beside + "/Intro.TMP.2024Q1"));
    EXPECT_TRUE(Exists(work + "/2024-01-15/course.QXC"));

    // The folder kept for its changes is among what the ended run left;
    // once the author has answered, it goes even so.
    std::vector<platform::MadeEntry> left = platform::MadeByEndedRuns(root, Rule());
    auto kept = std::find_if(left.begin(), left.end(), [&](const platform::MadeEntry& e) { return e.path == made["kept"]; });
    ASSERT_NE(kept, left.end());
    EXPECT_TRUE(platform::RemoveMadeFolder(*kept, Rule(), true));
    EXPECT_FALSE(Exists(made["kept"]));
}

// A run that lives keeps what it made: this run (which holds its record),
// and another run whose record names its process while it runs.
TEST_F(MadeFilesTest, WhatARunStillRunningMadeStays)
{
    ASSERT_TRUE(platform::StartMadeRecord(root));
    const std::string mine = MakeTemp(beside + "/Mine.TMP", true);
    ASSERT_TRUE(Exists(mine));

    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string theirs = MakeTemp(beside + "/Theirs.TMP", false);
    struct stat st{};
    ASSERT_EQ(::lstat(theirs.c_str(), &st), 0);
    // Its record, as that run would have written it (its lock is not held:
    // the process it names is what tells that it runs).
    WriteAll(root + "/" + std::to_string(sleeper) + "-aB3dE9.made",
             "pid " + std::to_string(sleeper) + " 0\nF " + std::to_string(st.st_dev) + " " +
                 std::to_string(st.st_ino) + " " + std::to_string(BirthOf(theirs)) + " " + theirs + "\n");

    EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, Rule()), 0);
    EXPECT_TRUE(Exists(mine));
    EXPECT_TRUE(Exists(theirs));

    // Killed, and not yet collected by its parent (this test): it has
    // ended all the same.
    ::kill(sleeper, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(sleeper), &info, WEXITED | WNOWAIT);
    EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, Rule()), 1);
    ::waitpid(sleeper, nullptr, 0);
    EXPECT_FALSE(Exists(theirs));
    EXPECT_TRUE(Exists(mine));
    // The record whose entries are all gone goes with them.
    EXPECT_FALSE(Exists(root + "/" + std::to_string(sleeper) + "-aB3dE9.made"));
}

// Lines of a record that no run of the program wrote (a record made by
// hand for a process that has ended, naming what is there with its right
// device and inode) remove nothing: not without the time the entry was
// made, not when the rule says no run makes such a thing.
TEST_F(MadeFilesTest, LinesNoRunCouldHaveWrittenRemoveNothing)
{
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string notes = outside + "/notes.txt";
    const std::string temp = beside + "/Intro.TMP.aB3dE9";
    const std::string copy = outside + "/copy";
    WriteAll(notes, "the user's notes");
    WriteAll(temp, "a person's");
    auto line = [](const std::string& path, bool withBirth) {
        struct stat st{};
        ::lstat(path.c_str(), &st);
        return std::string(S_ISDIR(st.st_mode) ? "D " : "F ") + std::to_string(st.st_dev) + " " +
               std::to_string(st.st_ino) + " " + std::to_string(withBirth ? BirthOf(path) : 0) + " " + path + "\n";
    };
    platform::MadeFolderRule rule = Rule();
    rule.mayHaveMade = [&](const platform::MadeEntry& entry) {
        return entry.folder ? entry.path.rfind(work + "/", 0) == 0 : entry.path.find(".TMP.") != std::string::npos;
    };
    const struct {
        const char* what;
        std::string path;
        bool withBirth;
        bool removed;
    } cases[] = {
        {"a file named as ours, no birth", temp, false, false},
        {"a folder elsewhere, no birth", copy, false, false},
        {"a file not named as ours", notes, true, false},
        {"a folder elsewhere", copy, true, false},
        {"a file named as ours", temp, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(root + "/" + std::to_string(gone) + "-aB3dE9.made",
                 "pid " + std::to_string(gone) + " 0\n" + line(c.path, c.withBirth));
        EXPECT_EQ(platform::MadeByEndedRuns(root, rule).empty(), !c.removed);
        EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, rule), c.removed ? 1 : 0);
        EXPECT_EQ(Exists(c.path), !c.removed);
    }
    EXPECT_EQ(ReadAll(notes), "the user's notes");
    for (const char* file : {"course.QXC", "lock", "origin"})
        EXPECT_EQ(ReadAll(copy + "/" + file), "mine") << file;
}

// A run killed the moment a file exists, before it is listed with its
// device and inode: the file was named in the record before it was made,
// with what it was made beside, and goes. A file at a name listed so goes
// only while it is as such a run leaves it: empty, of one name, made
// since it was named.
TEST_F(MadeFilesTest, AFileNamedBeforeItWasMadeGoesWhileItIsAsMade)
{
    const std::string course = beside + "/Intro.QXC";
    const std::string names = dir.file("named.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!platform::StartMadeRecord(root))
            ::_exit(2);
        platform::WatchFileSteps([names](platform::FileStep step, const std::string& path) {
            if (step != platform::FileStep::Made)
                return;
            std::ofstream(names) << path << "\n";
            ::raise(SIGKILL);
        });
        const platform::CNoteMadeUnder watch(beside + "/Intro.TMP", course);
        std::string made;
        platform::CreateUniqueBeside(beside + "/Intro.TMP", made, 0600);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    std::string temp;
    std::getline(std::ifstream(names), temp);
    ASSERT_TRUE(Exists(temp));

    platform::MadeFolderRule rule = Rule();
    std::vector<platform::MadeEntry> seen;
    rule.mayHaveMade = [&](const platform::MadeEntry& entry) {
        seen.push_back(entry);
        return true;
    };
    // What the record says of it: its name, and the course it was made
    // beside.
    EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, rule), 1);
    EXPECT_FALSE(Exists(temp));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].named);
    EXPECT_EQ(seen[0].path, temp);
    EXPECT_EQ(seen[0].beside, course);

    // Lines naming a file before it was made, for a run that has ended: the
    // file there goes only when it could be that run's.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string other = beside + "/Intro.TMP.Qw3Er4";
    const struct {
        const char* what;
        std::function<void()> make;
        bool namedFirst; // the line was written before the file was made
        bool removed;
    } cases[] = {
        {"empty, made after it was named", [&] { WriteAll(temp, ""); }, true, true},
        {"made before it was named", [&] { WriteAll(temp, ""); }, false, false},
        {"holding something", [&] { WriteAll(temp, "a person's"); }, true, false},
        {"with a second name", [&] {
             WriteAll(temp, "");
             ASSERT_EQ(::link(temp.c_str(), other.c_str()), 0);
         }, true, false},
        {"a link", [&] { ASSERT_EQ(::symlink(other.c_str(), temp.c_str()), 0); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(temp.c_str());
        ::unlink(other.c_str());
        if (!c.namedFirst) {
            c.make();
            ::usleep(20000);
        }
        struct timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const unsigned long long named = static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + now.tv_nsec;
        if (c.namedFirst) {
            ::usleep(20000);
            c.make();
        }
        ASSERT_FALSE(HasFatalFailure());
        WriteAll(root + "/" + std::to_string(gone) + "-aB3dE9.made", "pid " + std::to_string(gone) + " 0\nB " +
                                                                        course + "\nP " + std::to_string(named) +
                                                                        " " + temp + "\n");
        EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, rule), c.removed ? 1 : 0);
        struct stat st{};
        EXPECT_EQ(::lstat(temp.c_str(), &st) == 0, !c.removed);
    }
}

} // namespace

// On a vfat disk (through FUSE), which tells no time a file was made and
// numbers a file anew when it likes, a file listed under its name before it
// was made is met by that name and its size: it goes while it is a plain
// file no larger than the run would have written and written since it was
// named, and stays otherwise, or where the run said the name was not its
// own after all. On a disk that tells when a file was made, the size
// listed changes nothing: there a file named so goes only while empty.
TEST_F(MadeFilesTest, OnADiskThatTellsNoBirthAFileIsMetByItsNameAndSize)
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    ::mkdir(root.c_str(), 0700);
    testsupport::FatDisk disk(dir.file("fat"));
    struct Place {
        const char* what;
        std::string folder;
        bool tellsBirth;
    };
    std::vector<Place> places = {{"a disk that tells when a file was made", beside, true}};
    if (!disk.mountPoint().empty()) {
        ASSERT_EQ(::mkdir((disk.mountPoint() + "/KURSE").c_str(), 0700), 0);
        places.push_back({"vfat", disk.mountPoint() + "/KURSE", false});
    }
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const std::string course = place.folder + "/KURS.QXC";
        const std::string temp = place.folder + "/KURS.TMP.Qw3Er4";
        const struct {
            const char* what;
            std::function<void()> make;
            bool namedFirst; // the line was written before the file was made
            const char* after;  // a line the run wrote after it (nullptr: none)
            bool removed;       // where the disk tells no birth
        } cases[] = {
            {"written whole after it was named", [&] { WriteAll(temp, std::string(4096, 'c')); }, true, nullptr, true},
            {"written in part", [&] { WriteAll(temp, "half"); }, true, nullptr, true},
            {"empty", [&] { WriteAll(temp, ""); }, true, nullptr, true},
            {"larger than the run writes", [&] { WriteAll(temp, std::string(4097, 'c')); }, true, nullptr, false},
            {"written before it was named",
             [&] {
                 WriteAll(temp, "half");
                 const struct timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
                 ASSERT_EQ(::utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
             },
             true, nullptr, false},
            {"a folder", [&] { ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0); }, true, nullptr, false},
            {"named, then said not to be the run's", [&] { WriteAll(temp, "half"); }, true, "X ", false},
        };
        platform::MadeFolderRule rule = Rule();
        rule.mayHaveMade = [](const platform::MadeEntry&) { return true; };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ::rmdir(temp.c_str());
            ::unlink(temp.c_str());
            struct timespec now{};
            ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
            const unsigned long long named =
                static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + now.tv_nsec;
            ::usleep(20000);
            c.make();
            ASSERT_FALSE(HasFatalFailure());
            std::string record = "pid " + std::to_string(gone) + " 0\nB " + course + "\nZ 4096\nP " +
                                 std::to_string(named) + " " + temp + "\n";
            if (c.after)
                record += std::string(c.after) + temp + "\n";
            WriteAll(root + "/" + std::to_string(gone) + "-aB3dE9.made", record);
            // Where the disk tells when a file was made, only an empty one
            // made since goes.
            const bool removed = place.tellsBirth ? std::string(c.what) == "empty" : c.removed;
            EXPECT_EQ(platform::RemoveMadeByEndedRuns(root, rule), removed ? 1 : 0);
            struct stat st{};
            EXPECT_EQ(::lstat(temp.c_str(), &st) == 0, !removed);
        }
        ::rmdir(temp.c_str());
        ::unlink(temp.c_str());
    }
}

// A file made under a watch where nothing tells its birth is listed with
// the most the run writes into it: a run killed while writing it leaves
// nothing a later run does not remove, on a vfat disk as elsewhere.
TEST_F(MadeFilesTest, WhatARunKilledWhileWritingLeftOnAFatDiskGoes)
{
    testsupport::FatDisk disk(dir.file("fat"));
    if (disk.mountPoint().empty())
        GTEST_SKIP() << "no vfat disk here (mkfs.fat, fusefat and FUSE are needed)";
    const std::string folder = disk.mountPoint() + "/KURSE";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string course = folder + "/KURS.QXC";
    WriteAll(course, "old course");
    for (const int nKillAfter : {0, 1, 3}) {
        SCOPED_TRACE(nKillAfter);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!platform::StartMadeRecord(root))
                ::_exit(2);
            const platform::CNoteMadeUnder watch(folder + "/KURS.TMP", course, 3 * 1024);
            std::string made;
            const int fd = platform::CreateUniqueBeside(folder + "/KURS.TMP", made, 0600);
            if (fd < 0)
                ::_exit(3);
            for (int i = 0; i < nKillAfter; ++i)
                (void)!::write(fd, std::string(1024, 'n').data(), 1024);
            ::raise(SIGKILL);
            ::_exit(4);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        ASSERT_EQ(testsupport::Entries(folder).size(), 2u);
        platform::MadeFolderRule rule = Rule();
        rule.mayHaveMade = [](const platform::MadeEntry&) { return true; };
        EXPECT_GE(platform::RemoveMadeByEndedRuns(root, rule), 1);
        EXPECT_EQ(testsupport::Entries(folder), std::vector<std::string>{"KURS.QXC"});
        EXPECT_EQ(ReadAll(course), "old course");
    }
}
