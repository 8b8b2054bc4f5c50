// Saving into a course file while the file system fails under it: a size
// limit on the file, a full disk, a read-only folder. A failed step is
// reported by its result (or, from CAppFile, by its file exception) and
// never leaves the file with a chain past its end, a sector or slot that
// nothing owns, or a directory entry that names no chain.
#include "platform/core/Exception.h"
#include "platform/core/FileException.h"
#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using storetest::MessageRecorder;
using storetest::StoreProblems;

namespace {

constexpr int kSlots = 64;
constexpr int kSectors = 512;
constexpr int kSectorSize = 512;

std::string Bytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>('a' + rng() % 26);
    return s;
}

// The sub-files of a course before and after one save.
struct Contents {
    std::map<std::string, std::string> files;
};

Contents Before()
{
    Contents c;
    c.files["NAV.LST"] = Bytes(300, 1);
    c.files["BOOK0001.NAV"] = Bytes(1800, 2);
    c.files["COURSE.CFG"] = Bytes(400, 3);
    c.files["P0001.PG"] = Bytes(2600, 4);
    return c;
}

// The save rewrites what was there, adds pages (enough entries that the
// directory grows a sector) and a large media file.
Contents After()
{
    Contents c;
    c.files["NAV.LST"] = Bytes(340, 11);
    c.files["BOOK0001.NAV"] = Bytes(2300, 12);
    c.files["COURSE.CFG"] = Bytes(380, 13);
    c.files["P0001.PG"] = Bytes(900, 14);
    for (int i = 2; i <= 6; ++i)
        c.files["P000" + std::to_string(i) + ".PG"] = Bytes(700u * static_cast<unsigned>(i), 20u + static_cast<unsigned>(i));
    c.files["MEDIA.WAV"] = Bytes(6000, 30);
    return c;
}

void MakeCourse(const std::string& path)
{
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), kSlots, kSectors, kSectorSize));
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    for (const auto& [name, bytes] : Before().files)
        storetest::WriteSubFile(store, name.c_str(), bytes);
    ASSERT_TRUE(store.Close());
}

// One save the way the program writes a course: whole sub-files through the
// file layer (a new copy takes the old one's place only when complete), the
// settings record written over the old one and cut to length, then the
// tables. Returns whether every step succeeded; no step may throw anything
// but the file layer's own file exceptions.
bool Save(CPmtStore& store)
{
    bool ok = true;
    for (const auto& [name, bytes] : After().files) {
        if (name == "COURSE.CFG") {
            CPmtSubFile sub(&store);
            bool written = sub.Open(name.c_str()) &&
                           sub.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size()) &&
                           sub.SetLength(static_cast<int>(bytes.size()));
            written = sub.Close() && written;
            ok = ok && written;
            continue;
        }
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        try {
            if (!file.OpenFile(&store, name.c_str(), CFile::modeCreate | CFile::modeWrite)) {
                ok = false;
                continue;
            }
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            file.Close();
        } catch (CFileException* e) {
            e->Delete();
            file.Abort();
            ok = false;
        }
    }
    return store.Flush() && ok;
}

// Every sub-file holds its old or its new content whole (a new one may be
// missing, never half there).
void ExpectWholeContents(const std::string& path)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), FALSE));
    ASSERT_TRUE(store.LoadTables());
    const Contents before = Before(), after = After();
    for (const auto& [name, bytes] : after.files) {
        const std::string got = storetest::ReadSubFile(store, name.c_str(), "<missing>");
        auto old = before.files.find(name);
        if (old != before.files.end())
            EXPECT_TRUE(got == old->second || got == bytes) << name << " is neither old nor new";
        else
            EXPECT_TRUE(got == "<missing>" || got == bytes) << name << " is half written";
    }
}

void ExpectSound(const std::string& path)
{
    for (const std::string& p : StoreProblems(path))
        ADD_FAILURE() << p;
}

// A later save with room enough mends nothing by luck: it succeeds and
// leaves the new contents in a sound file.
void ExpectLaterSaveSucceeds(const std::string& path)
{
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        EXPECT_TRUE(Save(store));
        EXPECT_TRUE(store.Close());
    }
    ExpectSound(path);
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), FALSE));
    ASSERT_TRUE(store.LoadTables());
    for (const auto& [name, bytes] : After().files)
        EXPECT_EQ(bytes, storetest::ReadSubFile(store, name.c_str(), "<missing>")) << name;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

} // namespace

TEST(StoreFaults, TheCheckFindsWhatItLooksFor)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    EXPECT_TRUE(StoreProblems(path).empty());
    const std::vector<unsigned char> sound = storetest::ReadBytes(path);
    const size_t slotTable = 96, sectorTable = 96 + 4 * kSlots;
    const int dirSlot = static_cast<int>(storetest::Le32(sound, 66));
    const struct {
        const char* what;
        void (*damage)(std::vector<unsigned char>&, size_t, size_t, int);
    } cases[] = {
        {"a chain past the end of the file",
         [](auto& b, size_t, size_t, int) { b.resize(b.size() - kSectorSize); }},
        {"a slot in use that no entry names",
         [](auto& b, size_t slots, size_t sectors, int) {
             storetest::PutLe32(b, slots + 4 * 0, 200);
             storetest::PutLe32(b, sectors + 4 * 200, static_cast<uint32_t>(-2));
         }},
        {"a sector in use in no chain",
         [](auto& b, size_t, size_t sectors, int) { storetest::PutLe32(b, sectors + 4 * 300, static_cast<uint32_t>(-2)); }},
        {"an entry that names a free slot",
         [](auto& b, size_t slots, size_t, int dirSlot) {
             for (int s = 0; s < kSlots; ++s)
                 if (s != dirSlot && storetest::Le32(b, slots + 4 * static_cast<size_t>(s)) != 0xFFFFFFFFu) {
                     storetest::PutLe32(b, slots + 4 * static_cast<size_t>(s), static_cast<uint32_t>(-1));
                     return;
                 }
         }},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes = sound;
        c.damage(bytes, slotTable, sectorTable, dirSlot);
        storetest::WriteBytes(path, bytes);
        EXPECT_FALSE(StoreProblems(path).empty()) << c.what;
    }
}

// Saves into the course at the path while the fault that `fault` makes
// holds, closes the store (still under the fault: closing writes only the
// tables, which lie inside the file) and checks the file; then lifts the
// fault and checks that a later save succeeds. Returns whether the save
// under the fault reported success.
static bool SaveUnderFault(const std::string& path, const std::function<std::shared_ptr<void>()>& fault,
                           const std::function<void()>& lift = [] {})
{
    bool saved = false;
    {
        CPmtStore store;
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
        const std::shared_ptr<void> holder = fault();
        saved = Save(store);
        EXPECT_TRUE(store.Close());
    }
    ExpectSound(path);
    ExpectWholeContents(path);
    lift();
    ExpectLaterSaveSucceeds(path);
    return saved;
}

// The file may grow only so far past its size before the save: every limit
// from none at all to more than the save needs.
TEST(StoreFaults, SaveUnderAFileSizeLimitFailsCleanly)
{
    MessageRecorder boxes;
    int failed = 0, succeeded = 0;
    for (uint64_t headroom = 0; headroom <= 90 * kSectorSize; headroom += headroom < 4096 ? 173 : 1031) {
        SCOPED_TRACE(testing::Message() << "room for " << headroom << " more bytes");
        testsupport::TempDir dir;
        const std::string path = dir.file("course.qxc");
        MakeCourse(path);
        const bool saved = SaveUnderFault(path, [&] {
            auto limit = std::make_shared<testsupport::FileSizeLimit>(FileSize(path) + headroom);
            EXPECT_TRUE(limit->Set());
            return limit;
        });
        (saved ? succeeded : failed)++;
        if (HasFailure())
            break;
    }
    EXPECT_GT(failed, 5);
    EXPECT_GT(succeeded, 0);
}

// The same on a small file system that fills up.
TEST(StoreFaults, SaveOnAFullDiskFailsCleanly)
{
    MessageRecorder boxes;
    int failed = 0, succeeded = 0;
    for (uint64_t pages = 0; pages <= 10; ++pages) {
        SCOPED_TRACE(testing::Message() << pages << " pages free");
        testsupport::TempDir dir;
        testsupport::SmallTmpfs disk(dir.path(), 1 << 20);
        if (!disk.Available())
            GTEST_SKIP() << "mounting a small file system needs root";
        const std::string path = dir.file("course.qxc");
        MakeCourse(path);
        ASSERT_TRUE(disk.FillLeaving(pages * 4096));
        const bool saved = SaveUnderFault(
            path, [] { return std::shared_ptr<void>(); }, [&] { ::unlink(dir.file("filler").c_str()); });
        (saved ? succeeded : failed)++;
        if (HasFailure())
            break;
    }
    EXPECT_GT(failed, 2);
    EXPECT_GT(succeeded, 0);
}

// A write that fails gives back the sectors it took; the store's own count
// of free sectors and the chain are what they were.
TEST(StoreFaults, AFailedWriteGivesBackWhatItTook)
{
    MessageRecorder boxes;
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    CPmtSubFile sub(&store);
    ASSERT_TRUE(sub.Open("P0001.PG"));
    const int slot = sub.GetSlot();
    const int chain = store.GetChainLength(slot);
    const int freeSectors = store.CountFreeSectors();
    // A new sub-file that cannot get its first sector (past the end of the
    // file) leaves no entry.
    {
        testsupport::FileSizeLimit limit(FileSize(path));
        CPmtSubFile fresh(&store);
        EXPECT_FALSE(fresh.Create("NEW.PG"));
        EXPECT_EQ(freeSectors, store.CountFreeSectors());
        EXPECT_LT(fresh.FindEntry("NEW.PG"), 0);
    }
    const std::string big = Bytes(10 * kSectorSize, 5);
    const struct {
        const char* what;
        int offset;
    } cases[] = {
        {"growing past the end", 0},
        {"appending", chain * kSectorSize},
        {"from inside the chain", kSectorSize / 2},
    };
    const uint64_t nLimit = FileSize(path) + 3 * kSectorSize + 100;
    for (const auto& c : cases) {
        testsupport::FileSizeLimit limit(nLimit);
        const int written = store.WriteSubFile(slot, big.data(), static_cast<int>(big.size()), c.offset);
        EXPECT_LT(written, static_cast<int>(big.size())) << c.what;
        EXPECT_LE(written, std::max(0, chain * kSectorSize - c.offset)) << c.what;
        EXPECT_EQ(chain, store.GetChainLength(slot)) << c.what;
        EXPECT_EQ(freeSectors, store.CountFreeSectors()) << c.what;
    }
    sub.Close();
    ASSERT_TRUE(store.Close());
    ExpectSound(path);
}

// Nothing can be made in a read-only folder: the compacting copy, a new
// store and an exported sub-file fail there without touching the course.
TEST(StoreFaults, ReadOnlyFolderRefusesNewFilesCleanly)
{
    MessageRecorder boxes;
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    const std::vector<unsigned char> before = storetest::ReadBytes(path);
    testsupport::TempDir target;
    testsupport::ReadOnlyFolder readOnly(target.path());
    if (!readOnly.Available())
        GTEST_SKIP() << "no way to make a folder read-only here (root without mounts)";
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        EXPECT_FALSE(store.Optimize(target.file("copy.qxc").c_str(), FALSE));
        EXPECT_FALSE(store.ExportSubFile("P0001.PG", target.file("page.pg").c_str()));
        CPmtStore other;
        EXPECT_FALSE(other.CreateFile(target.file("new.qxc").c_str(), kSlots, kSectors, kSectorSize));
        EXPECT_TRUE(store.Close());
    }
    EXPECT_EQ(before, storetest::ReadBytes(path));
    ExpectSound(path);
    struct stat st{};
    for (const char* name : {"copy.qxc", "copy.qxc.tmp", "page.pg", "page.pg.part", "new.qxc"})
        EXPECT_NE(0, ::stat(target.file(name).c_str(), &st)) << name;
    // Nor a temporary file under a fresh name.
    for (const auto& entry : std::filesystem::directory_iterator(target.path()))
        ADD_FAILURE() << "left behind: " << entry.path();
}

// The compacting copy on a disk that fills up fails, leaves no half copy,
// and the course it was made from is untouched.
TEST(StoreFaults, OptimizeUnderAFileSizeLimitLeavesNoHalfCopy)
{
    MessageRecorder boxes;
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    const std::vector<unsigned char> before = storetest::ReadBytes(path);
    for (uint64_t limit : {uint64_t{100}, FileSize(path) / 2, FileSize(path) * 3 / 4}) {
        SCOPED_TRACE(limit);
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), FALSE));
        ASSERT_TRUE(store.LoadTables());
        {
            testsupport::FileSizeLimit fsize(limit);
            EXPECT_FALSE(store.Optimize(dir.file("copy.qxc").c_str(), FALSE));
        }
        struct stat st{};
        EXPECT_NE(0, ::stat(dir.file("copy.qxc").c_str(), &st));
        EXPECT_NE(0, ::stat(dir.file("copy.qxc.tmp").c_str(), &st));
    }
    EXPECT_EQ(before, storetest::ReadBytes(path));
}

// Chains that no entry names, and sectors that no chain reaches (a save that
// stopped half way under an older program, or space another program keeps):
// nothing shows the program took them, and a store opened for reading or
// for writing leaves them as they are.
TEST(StoreFaults, ChainsNoEntryNamesAreKeptWhenOpenedForWriting)
{
    MessageRecorder boxes;
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    int orphan = -1;
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        orphan = store.FindHighestFreeSlot();
        ASSERT_TRUE(store.GrowChain(orphan, 3 * kSectorSize));
        ASSERT_TRUE(store.Close());
    }
    ASSERT_FALSE(StoreProblems(path).empty());
    // A sector in use in no chain.
    std::vector<unsigned char> bytes = storetest::ReadBytes(path);
    storetest::PutLe32(bytes, 96 + 4 * (kSlots + kSectors - 1), static_cast<uint32_t>(-2));
    storetest::WriteBytes(path, bytes);
    ASSERT_FALSE(StoreProblems(path).empty());

    {
        CPmtStore reader;
        ASSERT_TRUE(reader.Open(path.c_str(), FALSE));
        ASSERT_TRUE(reader.LoadTables());
        EXPECT_NE(PMT_SECTOR_FREE, reader.GetSlotHead(orphan));
        reader.Close();
        EXPECT_EQ(bytes, storetest::ReadBytes(path));
    }
    const std::vector<int> unnamed = storetest::StoreKept(path);
    ASSERT_EQ(unnamed.size(), 4u);
    {
        CPmtStore writer;
        ASSERT_TRUE(writer.Open(path.c_str(), TRUE));
        ASSERT_TRUE(writer.LoadTables());
        EXPECT_NE(PMT_SECTOR_FREE, writer.GetSlotHead(orphan));
        EXPECT_NE(PMT_SECTOR_FREE, writer.GetSectorLink(kSectors - 1));
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(bytes, storetest::ReadBytes(path));
    EXPECT_EQ(storetest::StoreKept(path), unnamed);
    const std::set<int> keep(unnamed.begin(), unnamed.end());
    EXPECT_TRUE(StoreProblems(path, keep).empty());
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), FALSE));
    ASSERT_TRUE(store.LoadTables());
    for (const auto& [name, content] : Before().files)
        EXPECT_EQ(content, storetest::ReadSubFile(store, name.c_str(), "<missing>")) << name;
}

// A sound course opened for writing and closed again is the same file, byte
// for byte.
TEST(StoreFaults, ASoundCourseIsLeftAsItIs)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("course.qxc");
    MakeCourse(path);
    const std::vector<unsigned char> before = storetest::ReadBytes(path);
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    ASSERT_TRUE(store.Close());
    EXPECT_EQ(before, storetest::ReadBytes(path));
}

// The open store answers from the directory's sectors it keeps in memory;
// after creates, rewrites and deletes that fail part way at every file
// size, what it lists and reads must be what a fresh open of the file finds.
TEST(StoreFaults, TheOpenStoreSeesWhatTheFileHoldsAfterFailedWrites)
{
    MessageRecorder boxes;
    std::map<std::string, std::string> (*view)(CPmtStore&) = [](CPmtStore& store) {
        std::map<std::string, std::string> seen;
        std::unique_ptr<CStringArray> names(store.GetSubFileNames());
        for (int i = 0; i < names->GetSize(); ++i)
            seen[names->GetAt(i).GetString()] = storetest::ReadSubFile(store, names->GetAt(i), "<unreadable>");
        return seen;
    };
    for (uint64_t headroom = 0; headroom <= 24 * kSectorSize; headroom += 389) {
        SCOPED_TRACE(testing::Message() << "room for " << headroom << " more bytes");
        storetest::ScratchCourse c(kSectors, kSectorSize);
        for (int i = 0; i < 6; ++i)
            storetest::WriteSubFile(c.store, ("OLD" + std::to_string(i)).c_str(), Bytes(200 + 150 * i, i));
        ASSERT_TRUE(c.store.Flush());
        view(c.store); // every directory sector is now kept
        {
            testsupport::FileSizeLimit limit(FileSize(c.path) + headroom);
            for (int i = 0; i < 12; ++i) {
                CPmtSubFile sub(&c.store);
                const std::string name = i % 3 == 2 ? "OLD" + std::to_string(i / 3) : "NEW" + std::to_string(i);
                if (!sub.Create(name.c_str()))
                    continue;
                sub.Write(Bytes(700, 50 + i).data(), 700);
                sub.Close();
                if (i % 4 == 3)
                    CPmtSubFile(&c.store).Delete(("OLD" + std::to_string(i / 4)).c_str());
            }
        }
        ASSERT_TRUE(c.store.Flush());
        CPmtStore fresh;
        ASSERT_TRUE(fresh.Open(c.path.c_str(), FALSE));
        ASSERT_TRUE(fresh.LoadTables());
        EXPECT_EQ(view(c.store), view(fresh));
        fresh.Close();
        if (HasFailure())
            break;
    }
}
