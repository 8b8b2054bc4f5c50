#include "platform/core/FileSystem.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSteps.h"
#include "tests/support/FatDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <optional>
#include <vector>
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

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Calls a function at the first file call of the kind, once.
class AtFileCall {
public:
    AtFileCall(platform::FileCall call, std::function<void()> what)
    {
        static platform::FileCall s_call;
        static std::function<void()> s_what;
        s_call = call;
        s_what = std::move(what);
        m_before = platform::WatchFileCalls([](platform::FileCall made, const std::string&) {
            if (made == s_call && s_what)
                std::exchange(s_what, nullptr)();
        });
    }
    ~AtFileCall() { platform::WatchFileCalls(m_before); }

private:
    platform::FileCallWatcher m_before;
};

} // namespace

// On a disk that cannot exchange names in one call (and on one without hard
// links as well) a new file takes a name as the exchange gives it: what
// stood there is left under the new file's old name, nothing at the name
// lets the new file take it alone, and a file put at the name meanwhile is
// never replaced: put before the new file takes the name, it is what is
// left under the new file's old name; put after what stood there was moved
// aside, it keeps the name, the new file keeps its own, and what was moved
// aside is kept under a name the call gives.
TEST(ExchangePaths, WhereTheDiskCannotExchangeNamesNothingPutAtTheNameIsReplaced)
{
    enum Put { Nothing, BeforeTheMove, AfterTheMove };
    struct Row {
        const char* what;
        bool withoutLinks;
        bool courseThere;
        Put put;
        int error;
        const char* atCourse; // what the name holds afterwards
        const char* atMade;   // what the new file's old name holds (nullptr: nothing)
        const char* aside;    // what is kept under the name given back (nullptr: none)
    };
    const Row rows[] = {
        {"the old file at the name", false, true, Nothing, 0, "new", "old", nullptr},
        {"nothing at the name", false, false, Nothing, 0, "new", nullptr, nullptr},
        {"a file put there before the move", false, true, BeforeTheMove, 0, "new", "theirs", nullptr},
        {"a file put there after the move", false, true, AfterTheMove, EEXIST, "theirs", "new", "old"},
        {"a file put at a free name", false, false, AfterTheMove, EEXIST, "theirs", "new", nullptr},
        {"without links: the old file at the name", true, true, Nothing, 0, "new", "old", nullptr},
        {"without links: nothing at the name", true, false, Nothing, 0, "new", nullptr, nullptr},
        {"without links: a file put there before the move", true, true, BeforeTheMove, 0, "new", "theirs", nullptr},
        {"without links: a file put there after the move", true, true, AfterTheMove, EEXIST, "theirs", "new", "old"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::TempDir dir;
        const std::string folder = dir.file("\xC3\x9C" "bungen");
        fs::create_directories(folder);
        const std::string course = folder + "/K\xC3\xBCrs.QXC";
        const std::string made = folder + "/K\xC3\xBCrs.TMP.abcdef";
        std::ofstream(made) << "new";
        if (row.courseThere)
            std::ofstream(course) << "old";
        auto putTheirs = [&] {
            const std::string put = folder + "/.theirs";
            std::ofstream(put) << "theirs";
            ASSERT_EQ(::rename(put.c_str(), course.c_str()), 0);
        };
        if (row.put == BeforeTheMove)
            putTheirs();
        platform::CDiskWithoutExchangeForTest disk(row.withoutLinks);
        // After the move: as the new file is linked to the name (on a disk
        // without links, as that is tried, before the look at the name).
        std::optional<AtFileCall> at;
        if (row.put == AfterTheMove)
            at.emplace(platform::FileCall::Link, putTheirs);
        // What stands at the name as the call begins is told as it stood.
        platform::FileVersion stood;
        platform::VersionOfEntry(course, stood);
        platform::MovedAside moved;
        moved.keptAt = "unchanged";
        EXPECT_EQ(platform::ExchangePaths(made, course, &moved), row.error);
        EXPECT_TRUE(moved.inSteps);
        EXPECT_TRUE(moved.was == stood);
        const std::string& aside = moved.keptAt;
        EXPECT_EQ(Read(course), row.atCourse);
        if (row.atMade)
            EXPECT_EQ(Read(made), row.atMade);
        else
            EXPECT_FALSE(fs::exists(made));
        if (row.aside) {
            ASSERT_FALSE(aside.empty());
            EXPECT_EQ(aside.rfind(course + ".", 0), 0u) << aside;
            EXPECT_EQ(Read(aside), row.aside);
        } else {
            EXPECT_TRUE(aside.empty()) << aside;
        }
        // Nothing else is left in the folder: no placeholder, no second name.
        std::vector<std::string> expected{"K\xC3\xBCrs.QXC"};
        if (row.atMade)
            expected.push_back("K\xC3\xBCrs.TMP.abcdef");
        if (row.aside)
            expected.push_back(aside.substr(folder.size() + 1));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(folder), expected);
    }
}

// A rename that must not replace refuses a name taken, also where the disk
// cannot refuse in the rename itself and where it has no hard links; a
// free name is taken and the old one goes. Folders move as well.
TEST(RenameNoReplace, RefusesATakenNameOnEveryKindOfDisk)
{
    enum Disk { AsItIs, WithoutExchange, WithoutLinks };
    for (const Disk disk : {AsItIs, WithoutExchange, WithoutLinks}) {
        SCOPED_TRACE(disk);
        testsupport::TempDir dir;
        const std::string from = dir.file("neu"), to = dir.file("K\xC3\xBCrs.QXC");
        std::optional<platform::CDiskWithoutExchangeForTest> without;
        if (disk != AsItIs)
            without.emplace(disk == WithoutLinks);
        std::ofstream(from) << "new";
        std::ofstream(to) << "theirs";
        EXPECT_EQ(platform::RenameNoReplace(from, to), EEXIST);
        EXPECT_EQ(Read(to), "theirs");
        EXPECT_EQ(Read(from), "new");
        // A dangling link at the name is something there too.
        fs::remove(to);
        fs::create_symlink(dir.file("none"), to);
        EXPECT_EQ(platform::RenameNoReplace(from, to), EEXIST);
        EXPECT_TRUE(fs::is_symlink(to));
        fs::remove(to);
        EXPECT_EQ(platform::RenameNoReplace(from, to), 0);
        EXPECT_EQ(Read(to), "new");
        EXPECT_FALSE(fs::exists(from));
        // A folder.
        fs::create_directories(dir.file("Ordner/innen"));
        EXPECT_EQ(platform::RenameNoReplace(dir.file("Ordner"), dir.file("Verschoben")), 0);
        EXPECT_TRUE(fs::is_directory(dir.file("Verschoben/innen")));
        EXPECT_EQ(platform::RenameNoReplace(dir.file("Verschoben"), to), EEXIST);
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"K\xC3\xBCrs.QXC", "Verschoben"}));
    }
}

// On a real vfat disk (through FUSE), which can neither exchange names nor
// link, a new file takes the name as the exchange gives it, and a file put
// at the name after what stood there was moved aside keeps it; a rename that
// must not replace refuses a taken name there and takes a free one.
TEST(ExchangePaths, OnAFatDiskNothingPutAtTheNameIsReplaced)
{
    testsupport::TempDir dir;
    testsupport::FatDisk disk(dir.path());
    const std::string folder = disk.mountPoint();
    if (folder.empty())
        GTEST_SKIP() << "no vfat disk here (mkfs.fat, fusefat and FUSE are needed)";
    const std::string course = folder + "/KURS.QXC", made = folder + "/KURS.TMP.abcdef";
    {
        // What the disk can do, for the record: the roads below are its.
        std::ofstream(made) << "new";
        std::ofstream(course) << "old";
        EXPECT_NE(::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, course.c_str(), RENAME_EXCHANGE), 0);
        EXPECT_TRUE(platform::CannotExchange(errno)) << errno;
        EXPECT_NE(::link(made.c_str(), (folder + "/second").c_str()), 0);
    }
    // What stood at the name is told as it stood there: this disk stamps a
    // file it renames with the time.
    platform::FileVersion stood;
    ASSERT_TRUE(platform::VersionOfEntry(course, stood));
    platform::MovedAside moved;
    const std::string& aside = moved.keptAt;
    EXPECT_EQ(platform::ExchangePaths(made, course, &moved), 0);
    EXPECT_EQ(Read(course), "new");
    EXPECT_EQ(Read(made), "old");
    EXPECT_TRUE(aside.empty()) << aside;
    EXPECT_TRUE(moved.inSteps);
    EXPECT_TRUE(moved.was == stood);
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"KURS.QXC", "KURS.TMP.abcdef"}));
    // Nothing at the name.
    fs::remove(course);
    EXPECT_EQ(platform::ExchangePaths(made, course, &moved), 0);
    EXPECT_EQ(Read(course), "old");
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"KURS.QXC"}));
    // A file put there after what stood there was moved aside.
    std::ofstream(made) << "new";
    {
        AtFileCall at(platform::FileCall::Link, [&] { std::ofstream(course) << "theirs"; });
        EXPECT_EQ(platform::ExchangePaths(made, course, &moved), EEXIST);
    }
    EXPECT_EQ(Read(course), "theirs");
    EXPECT_EQ(Read(made), "new");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(Read(aside), "old");
    fs::remove(aside);
    // A rename that must not replace.
    EXPECT_EQ(platform::RenameNoReplace(made, course), EEXIST);
    EXPECT_EQ(Read(course), "theirs");
    EXPECT_EQ(platform::RenameNoReplace(made, folder + "/FREI.QXC"), 0);
    EXPECT_EQ(Read(folder + "/FREI.QXC"), "new");
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"FREI.QXC", "KURS.QXC"}));
    // A file is written whole there, though the disk keeps no permission
    // bits (its chmod is refused).
    int error = 0;
    EXPECT_TRUE(platform::WriteFileAtomically(folder + "/NEU.TXT", "neu", 0600, &error)) << error;
    EXPECT_EQ(Read(folder + "/NEU.TXT"), "neu");
}

// Given the file it may replace, a new file takes the name as the disk
// best can: names exchanged where the disk can (the old file is left under
// the new one's name), in steps where it can link (as NFS), and where it
// can do neither (vfat) renamed over the old file in one step, so that the
// name is never empty, while the file there is still the one it may
// replace; another file there is left alone (EEXIST).
TEST(ExchangePaths, GivenTheFileItMayReplaceTheNameIsNeverLeftEmpty)
{
    enum Disk { AsItIs, WithoutExchange, WithoutLinks, Fat };
    struct Row {
        const char* what;
        Disk disk;
        bool theirs; // another file put at the name after it was looked at
        int error;
        const char* atCourse;
        const char* atMade; // nullptr: nothing
        bool replaced;
    };
    const Row rows[] = {
        {"names exchanged", AsItIs, false, 0, "new", "old", false},
        {"in steps where links are had", WithoutExchange, false, 0, "new", "old", false},
        {"in one step without links", WithoutLinks, false, 0, "new", nullptr, true},
        {"without links, another file there", WithoutLinks, true, EEXIST, "theirs", "new", false},
        {"on vfat", Fat, false, 0, "new", nullptr, true},
        {"on vfat, another file there", Fat, true, EEXIST, "theirs", "new", false},
    };
    testsupport::TempDir dir;
    testsupport::FatDisk disk(dir.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string folder = dir.file("Kurse");
        if (row.disk == Fat) {
            if (disk.mountPoint().empty()) {
                std::printf("no vfat disk here: %s left out\n", row.what);
                continue;
            }
            folder = disk.mountPoint() + "/KURSE";
        }
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string course = folder + "/KURS.QXC", made = folder + "/KURS.TMP.abcdef";
        std::ofstream(made) << "new";
        std::ofstream(course) << "old";
        platform::FileVersion opened;
        ASSERT_TRUE(platform::VersionOfEntry(course, opened));
        if (row.theirs) {
            fs::remove(course);
            std::ofstream(course) << "theirs";
        }
        std::optional<platform::CDiskWithoutExchangeForTest> without;
        if (row.disk == WithoutExchange || row.disk == WithoutLinks)
            without.emplace(row.disk == WithoutLinks);
        platform::MovedAside moved;
        moved.replaceable = opened;
        EXPECT_EQ(platform::ExchangePaths(made, course, &moved), row.error);
        EXPECT_EQ(Read(course), row.atCourse);
        if (row.atMade)
            EXPECT_EQ(Read(made), row.atMade);
        else
            EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(moved.replaced, row.replaced);
        EXPECT_EQ(moved.changed, row.theirs);
        EXPECT_TRUE(moved.keptAt.empty()) << moved.keptAt;
        // Nothing else in the folder.
        std::vector<std::string> expected{"KURS.QXC"};
        if (row.atMade)
            expected.push_back("KURS.TMP.abcdef");
        EXPECT_EQ(NamesIn(folder), expected);
    }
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
