/*
 * Checks the page store from its raw bytes up to growth and damage handling. Most tests build a
 * small store through StoreFixture, close it, sometimes edit the bytes on disk, and load it again
 * in a second handle to see what is accepted, refused or kept. Sub-files are chains of sectors: a
 * slot names the first sector, the sector table links the rest, and directory entries give names
 * to slots. Open must come before LoadTables, which checks the header and tables. A writer is
 * closed before its bytes are read, edited or opened elsewhere.
 */
#include "platform/core/StringArray.h"
#include "platform/profile/Profile.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using storetest::Le32;
using storetest::MessageRecorder;
using storetest::PutLe32;
using storetest::ReadBytes;
using storetest::WriteBytes;

namespace {

// A small store file made and loaded by the code itself.
struct StoreFixture {
    // Members are built in this order and destroyed in reverse: path is made from dir, and store
    // goes before the folder that holds its file.
    testsupport::TempDir dir;
    std::string path;
    CPmtStore store;

    // CreateFile writes only the empty shape. The first LoadTables of a writable store then makes
    // the directory, in the highest slot (63 for the default 64) and at sector 0, so every test
    // starts with that slot and sector taken.
    explicit StoreFixture(int slots = 64, int sectors = 256, int sectorSize = 512, const char* name = "course.qxc")
        : path(dir.file(name))
    {
        // EXPECT is used because a constructor cannot hold an ASSERT, which returns from a void
        // function. A failed setup therefore runs on into the test body.
        EXPECT_TRUE(store.CreateFile(path.c_str(), slots, sectors, sectorSize));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
    }

    // Create on a name that exists empties it first, so Put replaces the whole content and never
    // leaves an old tail. Empty data skips Write and leaves a sub-file of size 0. An ASSERT that
    // fails here leaves only this helper; the calling test goes on.
    void Put(const char* name, const std::string& data)
    {
        CPmtSubFile sub(&store);
        ASSERT_TRUE(sub.Create(name));
        if (!data.empty()) {
            ASSERT_EQ(static_cast<int>(data.size()), sub.Write(data.data(), static_cast<int>(data.size())));
        }
        sub.Close();
    }

    // Any refusal by Open, whether the name is absent or its entry is damaged, comes back as the
    // text "<missing>", so tests compare one string for both content and absence.
    std::string Get(const char* name)
    {
        CPmtSubFile sub(&store);
        if (!sub.Open(name))
            return "<missing>";
        std::string out(static_cast<size_t>(sub.GetSize()), '\0');
        EXPECT_EQ(sub.GetSize(), sub.Read(out.data(), sub.GetSize()));
        sub.Close();
        return out;
    }
};

// The same size and seed give the same bytes again, so a test can rebuild the expected content
// from two numbers instead of keeping it. The bytes take any value, zero included, which catches
// code that treats content as text.
std::string Pattern(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Repeats the text and cuts the last copy at n: "DS3-" with n = 6 gives "DS3-DS". The text must
// not be empty, or the loop would not end for n above 0.
std::string FillText(const char* text, size_t n)
{
    std::string s;
    while (s.size() < n)
        s += text;
    s.resize(n);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Store layout

TEST(PmtStore, NewFileLayoutAndFirstLoad)
{
    // The tables of this shape end at 96 + 4 * (4096 + 16384) = 82016: a header of 96 bytes, then
    // one 4-byte word for each slot and each sector. A new file is exactly that long, as no sector
    // has been written yet.
    testsupport::TempDir dir;
    std::string path = dir.file("new.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), 4096, 16384, 2048));
    auto bytes = ReadBytes(path);
    ASSERT_EQ(82016u, bytes.size());
    // The magic takes 38 bytes with its closing 0x1A; the bytes up to the version word at 48 must
    // stay zero.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "Brevalincoursia Page Management Table\x1A", 38));
    for (int i = 38; i < 48; ++i)
        EXPECT_EQ(0, bytes[static_cast<size_t>(i)]);
    EXPECT_EQ(7, bytes[48] | (bytes[49] << 8));
    const struct {
        size_t offset;
        uint32_t value;
    } fields[] = {{50, 0}, {54, 4096}, {58, 16384}, {62, 2048}, {66, 0xFFFFFFFFu}, {70, 0}, {74, 0}, {78, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(f.value, Le32(bytes, f.offset)) << f.offset;
    // The first slot word and the last sector word, at 82016 - 4, both hold -1, the mark for
    // unused in either table.
    EXPECT_EQ(0xFFFFFFFFu, Le32(bytes, 96));
    EXPECT_EQ(0xFFFFFFFFu, Le32(bytes, 82012));

    // The first load makes the directory in the highest slot, at sector 0.
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    // A writable store without a directory gets one at load. The tables and the first sector reach
    // the file by the Close below, which is why the bytes are read again only after it.
    ASSERT_TRUE(store.LoadTables());
    EXPECT_EQ(4095, store.GetDirectorySlot());
    EXPECT_EQ(0, store.GetSlotHead(4095));
    ASSERT_TRUE(store.Close());
    bytes = ReadBytes(path);
    // One sector of 2048 bytes has been added behind the tables, so the file grows with the
    // sectors in use and not to its full capacity at once.
    ASSERT_EQ(82016u + 2048u, bytes.size());
    EXPECT_EQ(4095u, Le32(bytes, 66));
    EXPECT_EQ(0u, Le32(bytes, 96 + 4 * 4095));           // slot 4095 -> sector 0
    EXPECT_EQ(0xFFFFFFFEu, Le32(bytes, 96 + 4 * 4096));   // sector 0 ends its chain
    // Sector 0 begins with the directory's end entry. An entry is 320 bytes: the name starts at 8,
    // the slot is at 268 and the state at 280. The unused rest of an entry is filled with 0x55.
    const unsigned char* s0 = bytes.data() + 82016;
    EXPECT_EQ(0, std::memcmp(s0, "DIR0000-", 8));
    EXPECT_EQ(0, s0[8]);
    EXPECT_EQ(0x55, s0[9]);
    EXPECT_EQ(0u, Le32(bytes, 82016 + 264));
    EXPECT_EQ(0xFFFFFFFFu, Le32(bytes, 82016 + 268));
    EXPECT_EQ(0u, Le32(bytes, 82016 + 280));
    EXPECT_EQ(0xFFFFFFFFu, Le32(bytes, 82016 + 288));
    EXPECT_EQ(0x55, s0[292]);
    EXPECT_EQ(0x55, s0[319]);
    // Behind the single entry the sector still shows its own filler, "DS" with the sector number,
    // which every fresh data sector is filled with before use.
    EXPECT_EQ(std::string("DS0-DS0-"), std::string(reinterpret_cast<const char*>(s0) + 320, 8));
}

TEST(PmtStore, ProfileShapeOfNewCourse)
{
    testsupport::IsolatedProfile profile;
    // Counts and sizes from the profile are brought into range before the file is made: 5000
    // sectors become 4992 and 100 are raised to 4096, while sizes of 3000 and 5000 bytes drop to
    // the power of two below, 2048 and 4096. The slot count stays 4096.
    const struct {
        int count, size;
        int expectSectors, expectSize;
    } cases[] = {{5000, 2048, 4992, 2048}, {100, 2048, 4096, 2048}, {4096, 3000, 4096, 2048}, {4096, 5000, 4096, 4096}};
    for (const auto& c : cases) {
        platform::WriteProfileInt("TechSupport", "PmtSectorCount", c.count);
        platform::WriteProfileInt("TechSupport", "PmtSectorSize", c.size);
        testsupport::TempDir dir;
        CPmtStore store;
        ASSERT_TRUE(store.Create(dir.file("p.qxc").c_str()));
        auto bytes = ReadBytes(dir.file("p.qxc"));
        EXPECT_EQ(4096u, Le32(bytes, 54));
        EXPECT_EQ(static_cast<uint32_t>(c.expectSectors), Le32(bytes, 58)) << c.count;
        EXPECT_EQ(static_cast<uint32_t>(c.expectSize), Le32(bytes, 62)) << c.size;
    }
}

TEST(PmtStore, ChainsSplitAtSectorEdges)
{
    StoreFixture f(16, 64, 2048);
    int slot = 3;
    const char one = 'Z';
    // One byte at offset 4095 needs 4096 bytes of chain, so two sectors of 2048 are linked
    // although only the last byte of the second is written. All bytes before it must show the
    // filler of the sector they lie in.
    EXPECT_EQ(1, f.store.WriteSubFile(slot, &one, 1, 4095));
    EXPECT_EQ(2, f.store.GetChainLength(slot));
    int first = f.store.GetSlotHead(slot);
    int second = f.store.GetSectorLink(first);
    char buf[4096];
    ASSERT_EQ(4096, f.store.ReadSubFile(slot, buf, 4096, 0));
    char text[16];
    std::snprintf(text, sizeof text, "DS%d-", first);
    // The filler starts anew in each sector with that sector's own number, so the two halves are
    // compared one by one and not as one run of text.
    EXPECT_EQ(FillText(text, 2048), std::string(buf, 2048));
    EXPECT_EQ('Z', buf[4095]);
    std::snprintf(text, sizeof text, "DS%d-", second);
    EXPECT_EQ(FillText(text, 2047), std::string(buf + 2048, 2047));

    // Reads and writes that straddle edges, at every offset near them.
    std::string data = Pattern(5000, 3);
    ASSERT_EQ(5000, f.store.WriteSubFile(5, data.data(), 5000, 0));
    for (int offset : {0, 1, 2047, 2048, 2049, 4095, 4096}) {
        for (int count : {1, 2, 2048, 2049, 4000}) {
            std::string got(static_cast<size_t>(count), '\0');
            // A raw read by slot knows only the chain and no sub-file size. 5000 bytes take three
            // sectors, so reading stops at 6144: offset 4096 with count 4000 gives 2048 bytes.
            int expect = std::min(count, 6144 - offset);
            ASSERT_EQ(expect, f.store.ReadSubFile(5, got.data(), count, offset)) << offset << "/" << count;
            // Only bytes before 5000 were written and can be compared with data; in the same
            // example that is 904 of the 2048 bytes read. The rest is filler.
            int real = std::min(count, std::max(0, 5000 - offset));
            EXPECT_EQ(data.substr(static_cast<size_t>(offset), static_cast<size_t>(real)), got.substr(0, static_cast<size_t>(real)));
        }
    }
}

TEST(PmtStore, TruncateAndFree)
{
    StoreFixture f(16, 64, 512);
    std::string data = Pattern(2000, 1);
    f.store.WriteSubFile(2, data.data(), 2000, 0);
    EXPECT_EQ(4, f.store.GetChainLength(2));
    int freeBefore = f.store.CountFreeSectors();
    // Cutting to 0 bytes still keeps the head sector, so three of the four sectors come free and
    // the slot stays in use. Only FreeChain empties the slot, and it returns false for one that is
    // already empty.
    EXPECT_TRUE(f.store.TruncateChain(2, 0));
    EXPECT_EQ(1, f.store.GetChainLength(2));
    EXPECT_EQ(freeBefore + 3, f.store.CountFreeSectors());
    EXPECT_TRUE(f.store.FreeChain(2));
    EXPECT_EQ(0, f.store.GetChainLength(2));
    EXPECT_FALSE(f.store.FreeChain(2));
    // Freed sectors are taken again, lowest first.
    f.store.WriteSubFile(7, data.data(), 600, 0);
    // Sector 0 belongs to the directory, so 1 is the lowest sector that FreeChain gave back.
    EXPECT_EQ(1, f.store.GetSlotHead(7));
}

TEST(PmtStore, ReadOnlyStoreNeverWrites)
{
    StoreFixture f;
    f.Put("A", "alpha");
    // The writer is closed first, so that the bytes kept for comparison are the finished file and
    // no later write of its own can change them.
    ASSERT_TRUE(f.store.Close());
    auto before = ReadBytes(f.path);

    MessageRecorder boxes;
    CPmtStore ro;
    ASSERT_TRUE(ro.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(ro.LoadTables());
    CPmtSubFile sub(&ro);
    ASSERT_TRUE(sub.Open("A"));
    // Writing through a read-only store returns 0 bytes and is no error that stops the test.
    // Growing a chain and asking for expansion must leave the file alone as well, which the byte
    // comparison at the end proves for all of them together.
    EXPECT_EQ(0, sub.Write("x", 1));
    sub.Close();
    EXPECT_FALSE(ro.GrowChain(5, 100));
    ro.RequestExpansion(100000);
    EXPECT_TRUE(ro.Close());
    EXPECT_EQ(before, ReadBytes(f.path));
}

// A working copy held from writes (its author looks at it as a reader)
// takes none, as a store opened to read; the file's bytes stay as they
// were. Released, or lifted for a scope (a save), it takes writes again.
TEST(PmtStore, HeldWritesAreRefusedUntilReleasedOrLifted)
{
    StoreFixture f;
    f.Put("A", "alpha");
    ASSERT_TRUE(f.store.HoldWrites());
    EXPECT_TRUE(f.store.IsReadOnly());
    EXPECT_TRUE(f.store.AreWritesHeld());
    const auto before = ReadBytes(f.path);
    {
        MessageRecorder boxes;
        CPmtSubFile sub(&f.store);
        ASSERT_TRUE(sub.Open("A"));
        EXPECT_EQ(0, sub.Write("x", 1));
        // Closing a sub-file can write its directory entry, so the comparison with the earlier
        // bytes comes after this Close and covers it too.
        sub.Close();
        EXPECT_FALSE(f.store.GrowChain(5, 100));
    }
    EXPECT_EQ(before, ReadBytes(f.path));
    EXPECT_EQ(f.Get("A"), "alpha");
    {
        // The scope object takes the hold off while it lives and puts it back when it ends. The
        // two checks behind the block see the store held again without any call to HoldWrites.
        const CPmtStore::WritesLifted lifted(&f.store);
        EXPECT_FALSE(f.store.IsReadOnly());
        f.Put("B", "beta");
    }
    EXPECT_TRUE(f.store.IsReadOnly());
    EXPECT_TRUE(f.store.AreWritesHeld());
    f.store.ReleaseWrites();
    EXPECT_FALSE(f.store.IsReadOnly());
    EXPECT_FALSE(f.store.AreWritesHeld());
    f.Put("C", "gamma");
    EXPECT_EQ(f.Get("B"), "beta");
    EXPECT_EQ(f.Get("C"), "gamma");
    // A scope that lifts nothing held leaves a writable store as it was.
    {
        const CPmtStore::WritesLifted lifted(&f.store);
        EXPECT_FALSE(f.store.IsReadOnly());
    }
    EXPECT_FALSE(f.store.IsReadOnly());
    // Held and closed, it closes as the writable store it is: whole.
    ASSERT_TRUE(f.store.HoldWrites());
    EXPECT_TRUE(f.store.Close());
    CPmtStore again;
    ASSERT_TRUE(again.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(again.LoadTables());
    CPmtSubFile sub(&again);
    ASSERT_TRUE(sub.Open("C"));
    EXPECT_EQ(sub.GetSize(), 5);
    sub.Close();
    again.Close();
    // A store opened to read cannot be held or released into writing.
    CPmtStore ro;
    ASSERT_TRUE(ro.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(ro.LoadTables());
    EXPECT_FALSE(ro.HoldWrites());
    // Releasing must not turn a store that was opened to read into a writable one. HoldWrites has
    // already returned false for it, so there is no hold to take off.
    ro.ReleaseWrites();
    EXPECT_TRUE(ro.IsReadOnly());
    ro.Close();
}

TEST(PmtStore, VersionAndMagicChecks)
{
    StoreFixture f;
    ASSERT_TRUE(f.store.Close());
    auto bytes = ReadBytes(f.path);

    auto newer = bytes;
    // The version is a 16-bit word at 48 with its low byte first, so changing this one byte turns
    // version 7 into 8.
    newer[48] = 8;
    WriteBytes(f.path, newer);
    {
        MessageRecorder boxes;
        CPmtStore s;
        // Open takes a file with any header; it is LoadTables that judges version and magic. A
        // damaged header therefore has to be looked for in the second call.
        ASSERT_TRUE(s.Open(f.path.c_str(), FALSE));
        EXPECT_FALSE(s.LoadTables());
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("QXC Version (8) is newer than this version (7).\nCan't open course.", boxes.texts[0]);
    }
    auto other = bytes;
    other[0] = 'X';
    WriteBytes(f.path, other);
    {
        MessageRecorder boxes;
        CPmtStore s;
        ASSERT_TRUE(s.Open(f.path.c_str(), FALSE));
        EXPECT_FALSE(s.LoadTables());
        // A wrong magic is refused without a message, while a newer version is always told. The
        // next case puts both in one file to pin down which check comes first.
        EXPECT_TRUE(boxes.texts.empty());
    }
    // Another magic with a newer version: the version is told first.
    auto otherNewer = other;
    otherNewer[48] = 9;
    WriteBytes(f.path, otherNewer);
    {
        MessageRecorder boxes;
        CPmtStore s;
        ASSERT_TRUE(s.Open(f.path.c_str(), FALSE));
        EXPECT_FALSE(s.LoadTables());
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("QXC Version (9) is newer than this version (7).\nCan't open course.", boxes.texts[0]);
    }
    auto older = bytes;
    older[48] = 2;
    PutLe32(older, 70, 999); // requested sectors of an old store are cleared
    WriteBytes(f.path, older);
    {
        CPmtStore s;
        ASSERT_TRUE(s.Open(f.path.c_str(), FALSE));
        EXPECT_TRUE(s.LoadTables());
        // An older file loads and reports the current version. As this store is opened only to
        // read, the new version number and the cleared request show what the store holds in
        // memory.
        EXPECT_EQ(7, s.GetVersion());
        EXPECT_EQ(0, s.GetRequestedSectors());
    }
}

TEST(PmtStore, ExpansionRequestAndWaste)
{
    StoreFixture f(16, 100, 1024);
    // Even a request for 10 bytes doubles both figures: 100 sectors of 1024 bytes become 200 of
    // 2048. That shape has 409600 bytes, too few for the 1024000 asked for next, so the sector
    // count rises to 400.
    f.store.RequestExpansion(10);
    EXPECT_EQ(200, f.store.GetRequestedSectors());
    EXPECT_EQ(2048, f.store.GetRequestedSectorSize());
    // Needing far more than is free asks for a larger factor.
    f.store.RequestExpansion(100 * 1024 * 10);
    EXPECT_EQ(400, f.store.GetRequestedSectors());

    std::string data(3000, 'w');
    f.store.WriteSubFile(1, data.data(), 3000, 0); // sectors 1..3
    f.store.WriteSubFile(2, data.data(), 1000, 0); // sector 4
    f.store.FreeChain(1);
    // Only the holes in front of a used sector count as waste: sectors 1 to 3 lie before sector 4.
    // The free sectors behind it, though far more, are left out.
    EXPECT_EQ(3, f.store.CountWastedSectors());
}

// ---------------------------------------------------------------------------
// Sub-files and the directory

TEST(PmtSubFile, CreateInEmptyDirectory)
{
    StoreFixture f(64, 256, 512);
    int dirSlot = f.store.GetDirectorySlot();
    EXPECT_EQ(63, dirSlot);
    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Create("NAV.LST"));
    EXPECT_EQ(0, sub.GetEntryIndex());
    // Slots are given out from the top. 63 belongs to the directory, so the first sub-file gets
    // 62. It owns one sector from the start, even at size 0, and that sector holds a filler of its
    // own.
    EXPECT_EQ(62, sub.GetSlot());
    EXPECT_EQ(0, sub.GetSize());
    EXPECT_EQ(1, f.store.GetChainLength(62));
    char buf[512];
    ASSERT_EQ(512, f.store.ReadSubFile(62, buf, 512, 0));
    EXPECT_EQ(FillText("NEW-DATA-", 512), std::string(buf, 512));
    EXPECT_TRUE(sub.Close());

    // ReadDirEntry loads one raw entry into the handle's buffer, and the Entry calls then read
    // from that buffer. This handle never opens a sub-file; it only looks at the directory.
    CPmtSubFile dir(&f.store);
    ASSERT_TRUE(dir.ReadDirEntry(0));
    const BYTE* e = dir.GetEntryBuffer();
    // 16 bytes take in the terminator after the 15 characters, so a longer name that begins alike
    // would not pass.
    EXPECT_EQ(0, std::memcmp(e, "DIR0000-NAV.LST", 16));
    EXPECT_EQ(1, dir.EntryState());
    EXPECT_EQ(62, dir.EntrySlot());
    EXPECT_EQ(-1, dir.EntryRefCount());
    EXPECT_GT(dir.EntryTime(), 0); // the time of the create reached the entry at Close
    ASSERT_TRUE(dir.ReadDirEntry(1));
    e = dir.GetEntryBuffer();
    // The end entry moved from index 0 to index 1 when the first sub-file took its place. State 0
    // marks it and stops a walk over the directory. The compare goes by length because the text
    // has a zero byte in its middle.
    EXPECT_EQ(0, std::memcmp(e, "DIRLAST-\0>NEVER-USED<", 21));
    EXPECT_EQ(0, dir.EntryState());
    EXPECT_EQ(0, dir.EntrySlot());
    EXPECT_EQ(1u, static_cast<unsigned>(e[276]));
    EXPECT_EQ(1, dir.CountDirEntries());
}

TEST(PmtSubFile, ReadWriteSeekWithinSize)
{
    StoreFixture f;
    f.Put("F", std::string(120, 'a'));
    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Open("F"));
    char buf[100];
    sub.Seek(90, 0);
    // Reads stop at the size, not at the end of the sector: from 90 to 120 only 30 bytes are left,
    // though the sector holds 512. A read at the end gives 0 and leaves the position where it is.
    EXPECT_EQ(30, sub.Read(buf, 100));
    EXPECT_EQ(120, sub.GetPosition());
    EXPECT_EQ(0, sub.Read(buf, 100));
    EXPECT_EQ(110, sub.Seek(-10, 2));
    // Seeking past the end is allowed and changes nothing by itself. The write at 200 then sets
    // the size to 210, and the gap from 120 to 199 becomes part of the sub-file.
    sub.Seek(200, 0);
    EXPECT_EQ(10, sub.Write("0123456789", 10));
    EXPECT_EQ(210, sub.GetSize());
    sub.Close();
    EXPECT_EQ(210u, f.Get("F").size());
    EXPECT_EQ("0123456789", f.Get("F").substr(200));
}

TEST(PmtSubFile, RecreateDeleteAndReuse)
{
    StoreFixture f;
    for (int i = 0; i < 10; ++i) {
        CString name;
        name.Format("file%d", i);
        f.Put(name, std::string(1500, static_cast<char>('a' + i)));
    }
    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Open("file2"));
    int slot = sub.GetSlot();
    int entry = sub.GetEntryIndex();
    sub.Close();
    // Creating an existing name keeps its slot and entry and only cuts the content: the three
    // sectors of 1500 bytes shrink to one.
    ASSERT_TRUE(sub.Create("file2"));
    EXPECT_EQ(slot, sub.GetSlot());
    EXPECT_EQ(entry, sub.GetEntryIndex());
    EXPECT_EQ(0, sub.GetSize());
    EXPECT_EQ(1, f.store.GetChainLength(slot));
    sub.Close();

    CPmtSubFile list(&f.store);
    EXPECT_TRUE(list.Delete("file3"));
    EXPECT_FALSE(list.Delete("file3"));
    // A deleted entry stays in the directory and is still counted. The next new name takes the
    // first such entry, index 3 here, so the count stays 10 and the end entry remains at index 10.
    EXPECT_EQ(10, list.CountDirEntries());
    ASSERT_TRUE(sub.Create("new"));
    EXPECT_EQ(3, sub.GetEntryIndex());
    sub.Close();
    EXPECT_EQ(10, list.CountDirEntries()); // the end entry stayed where it was
    ASSERT_TRUE(list.ReadDirEntry(10));
    EXPECT_EQ(0, std::memcmp(list.GetEntryBuffer(), "DIRLAST-", 8));

    // Names differ by case; listing skips deleted entries and keeps order.
    f.Put("File1", "upper");
    EXPECT_EQ("upper", f.Get("File1"));
    EXPECT_EQ(std::string(1500, 'b'), f.Get("file1"));
    std::unique_ptr<CStringArray> names(f.store.GetSubFileNames());
    ASSERT_EQ(11, names->GetSize());
    EXPECT_EQ(CString("new"), names->GetAt(3));
    // No deleted entry is left to take over, so this name goes where the end entry stood, at index
    // 10, and the list follows the order of the entries.
    EXPECT_EQ(CString("File1"), names->GetAt(10));

    // Reopened from the file, everything reads back.
    ASSERT_TRUE(f.store.Close());
    ASSERT_TRUE(f.store.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(f.store.LoadTables());
    EXPECT_EQ(std::string(1500, 'j'), f.Get("file9"));
    EXPECT_EQ("<missing>", f.Get("file3"));
}

TEST(PmtSubFile, OpenTwiceAndOverlongNames)
{
    MessageRecorder boxes;
    StoreFixture f;
    f.Put("A", "a");
    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Open("A"));
    EXPECT_FALSE(sub.Open("A"));
    EXPECT_TRUE(boxes.Saw("Subfile already open"));
    sub.Close();
    // The name field has 256 bytes including the terminator, so 255 characters are the longest
    // name that can be stored; 256 are refused and not cut.
    std::string longName(256, 'n');
    EXPECT_FALSE(sub.Create(longName.c_str()));
    longName.resize(255);
    EXPECT_TRUE(sub.Create(longName.c_str()));
    sub.Close();
    EXPECT_EQ("", f.Get(longName.c_str()));
}

// Random creates, rewrites and deletes against a model, checked after every
// step through a fresh handle and at the end after reopening the file.
TEST(PmtSubFile, DirectoryFollowsAModel)
{
    // Sectors of 256 bytes are smaller than an entry of 320, so entries run across sector edges.
    // At most 60 names of up to 5 sectors each are alive, which leaves slots and sectors to spare;
    // no step can fail for lack of room.
    StoreFixture f(128, 4096, 256);
    std::map<std::string, std::string> model;
    std::mt19937 rng(11);
    for (int step = 0; step < 600; ++step) {
        std::string name = "n" + std::to_string(rng() % 60);
        int action = static_cast<int>(rng() % 4);
        if (action < 3) {
            std::string data = Pattern(rng() % 1200, static_cast<unsigned>(step));
            f.Put(name.c_str(), data);
            model[name] = data;
        } else {
            CPmtSubFile sub(&f.store);
            EXPECT_EQ(model.count(name) == 1, sub.Delete(name.c_str()) == TRUE);
            model.erase(name);
        }
        CPmtSubFile probe(&f.store);
        EXPECT_EQ(model.count(name) == 1, probe.FindEntry(name.c_str()) >= 0);
    }
    auto check = [&] {
        std::unique_ptr<CStringArray> names(f.store.GetSubFileNames());
        // Comparing the counts as well as the contents catches a deleted or doubled name that the
        // directory still lists, which the loop over the model alone would not notice.
        ASSERT_EQ(static_cast<int>(model.size()), names->GetSize());
        for (const auto& kv : model)
            EXPECT_EQ(kv.second, f.Get(kv.first.c_str())) << kv.first;
    };
    check();
    ASSERT_TRUE(f.store.Close());
    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    check();
}

TEST(PmtSubFile, FullStoreReportsFailure)
{
    MessageRecorder boxes;
    StoreFixture f(8, 6, 512);
    // The directory takes one sector.
    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Create("big"));
    std::string data(4 * 512, 'x');
    EXPECT_EQ(data.size(), static_cast<size_t>(sub.Write(data.data(), static_cast<int>(data.size()))));
    // The first entry and the end entry behind it need 640 bytes, so the directory now holds two
    // sectors of 512. With the four of "big" all six are taken. A write that does not fit returns
    // 0 and leaves the size at 2048; no part of it is kept.
    EXPECT_EQ(0, sub.Write(data.data(), 600)); // no sector left
    EXPECT_EQ(2048, sub.GetSize());
    EXPECT_TRUE(boxes.Saw("File is Full"));
    sub.Close();

    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(file.OpenFile(&f.store, "big", CFile::modeReadWrite));
    // The position must be at the end, as a write inside the 2048 bytes needs no new sector and
    // would succeed.
    file.Seek(0, CFile::end);
    bool thrown = false;
    try {
        file.Write(data.data(), 10);
    } catch (CFileException* e) {
        // The cause is read before Delete, which destroys the exception object.
        thrown = e->m_cause == CFileException::diskFull;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    file.Close();
    EXPECT_EQ(std::string(2048, 'x'), f.Get("big"));
}

// ---------------------------------------------------------------------------
// Damaged files

namespace {

// Makes a sound store with two sub-files, damages its bytes, and opens it.
struct Damage {
    const char* what;
    // Gets the file's bytes to change and the undamaged store, loaded from the same file, so that
    // a case can look up real heads and links before it breaks them.
    std::function<void(std::vector<unsigned char>& bytes, CPmtStore& sound)> apply;
};

} // namespace

// "one" sits in slot 62 with three sectors and "two" in slot 61 with two. The slot table starts at
// 96 and, with 64 slots, the sector table at 96 + 4 * 64 = 352; the cases find the words they
// change from these.
TEST(PmtStore, DamagedFilesAreRefused)
{
    const Damage cases[] = {
        {"slot points outside the sector table",
         [](auto& b, CPmtStore&) { PutLe32(b, 96 + 4 * 10, 100000); }},
        {"sector link leaves the table",
         [](auto& b, CPmtStore& s) { PutLe32(b, 96 + 4 * 64 + 4 * static_cast<size_t>(s.GetSlotHead(62)), 7777); }},
        {"chain loops",
         [](auto& b, CPmtStore& s) {
             int head = s.GetSlotHead(62);
             int next = s.GetSectorLink(head);
             // The second sector links back to the head, so the chain never reaches an end mark. A
             // load that simply followed links would not return.
             PutLe32(b, 96 + 4 * 64 + 4 * static_cast<size_t>(next), static_cast<uint32_t>(head));
         }},
        {"two chains share a sector",
         [](auto& b, CPmtStore& s) { PutLe32(b, 96 + 4 * 61, static_cast<uint32_t>(s.GetSlotHead(62))); }},
        {"chain runs into a free sector",
         [](auto& b, CPmtStore& s) {
             int head = s.GetSlotHead(61);
             // The five data sectors and the directory lie at the low end of the table, so 200 is
             // a free sector and no chain may lead into it.
             PutLe32(b, 96 + 4 * 64 + 4 * static_cast<size_t>(head), 200);
         }},
        {"sector count does not fit the file", [](auto& b, CPmtStore&) { PutLe32(b, 58, 0x01000000); }},
        {"slot count zero", [](auto& b, CPmtStore&) { PutLe32(b, 54, 0); }},
        {"negative sector size", [](auto& b, CPmtStore&) { PutLe32(b, 62, 0xFFFFF000u); }},
        {"directory slot outside", [](auto& b, CPmtStore&) { PutLe32(b, 66, 500); }},
    };
    for (const Damage& c : cases) {
        StoreFixture f(64, 256, 512);
        f.Put("one", Pattern(1500, 1));
        f.Put("two", Pattern(700, 2));
        ASSERT_TRUE(f.store.Close());
        ASSERT_TRUE(f.store.Open(f.path.c_str(), FALSE));
        ASSERT_TRUE(f.store.LoadTables());
        auto bytes = ReadBytes(f.path);
        c.apply(bytes, f.store);
        f.store.Close();
        WriteBytes(f.path, bytes);

        MessageRecorder boxes;
        CPmtStore damaged;
        // Opened for writing on purpose: a refused load must not change a byte even when it could,
        // for example by making a new directory.
        ASSERT_TRUE(damaged.Open(f.path.c_str(), TRUE)) << c.what;
        EXPECT_FALSE(damaged.LoadTables()) << c.what;
        EXPECT_TRUE(boxes.Saw("is damaged")) << c.what;
        EXPECT_EQ(bytes, ReadBytes(f.path)) << c.what; // nothing written
    }
}

TEST(PmtStore, DamagedDirectoryEntriesAreRefused)
{
    const struct {
        const char* what;
        size_t field;
        uint32_t value;
    } cases[] = {
        {"slot outside the table", 268, 9999},
        {"slot of the directory itself", 268, 63},
        {"negative size", 272, 0xFFFFFF00u},
        {"size beyond its chain", 272, 100000},
    };
    for (const auto& c : cases) {
        StoreFixture f(64, 256, 512);
        f.Put("one", "payload");
        ASSERT_TRUE(f.store.Close());
        auto bytes = ReadBytes(f.path);
        // With 64 slots and 256 sectors the data starts at 96 + 1280 = 1376. "one" is entry 0, so
        // the field offsets count from there: 268 is the slot and 272 the size.
        size_t dirSector0 = 96 + 4 * (64 + 256); // the directory is at sector 0
        PutLe32(bytes, dirSector0 + c.field, c.value);
        WriteBytes(f.path, bytes);

        MessageRecorder boxes;
        CPmtStore store;
        ASSERT_TRUE(store.Open(f.path.c_str(), FALSE));
        // The tables are sound, so the load passes. Only opening the sub-file checks the slot and
        // size in its entry: a size of 100000, for example, is far more than the one sector of 512
        // bytes that "payload" has.
        ASSERT_TRUE(store.LoadTables());
        CPmtSubFile sub(&store);
        EXPECT_FALSE(sub.Open("one")) << c.what;
        EXPECT_TRUE(boxes.Saw("damaged")) << c.what;
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        EXPECT_FALSE(file.OpenFile(&store, "one", CFile::modeRead)) << c.what;
    }
}

TEST(PmtStore, ReadOnlyStoreWithoutDirectoryIsReported)
{
    testsupport::TempDir dir;
    std::string path = dir.file("bare.qxc");
    CPmtStore maker;
    ASSERT_TRUE(maker.CreateFile(path.c_str(), 16, 64, 512));
    MessageRecorder boxes;
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), FALSE));
    // A store opened to read cannot make the directory that a writable one gets at first load, so
    // the load fails with a message. Searching and opening afterwards must give plain failures, -1
    // and false.
    EXPECT_FALSE(store.LoadTables());
    EXPECT_TRUE(boxes.Saw("has no directory"));
    CPmtSubFile sub(&store);
    EXPECT_EQ(-1, sub.FindFirst());
    EXPECT_FALSE(sub.Open("x"));
}

// ---------------------------------------------------------------------------
// Optimisation

TEST(PmtStore, OptimizeCopiesInUseFilesIntoACompactStore)
{
    StoreFixture f(64, 512, 512);
    for (int i = 0; i < 12; ++i) {
        CString name;
        name.Format("f%02d", i);
        // Sizes run from 1 to 3301 bytes, from one sector to seven, so the copy has to deal with
        // short, partly filled and long chains.
        f.Put(name, Pattern(static_cast<size_t>(300 * i + 1), static_cast<unsigned>(i)));
    }
    CPmtSubFile del(&f.store);
    del.Delete("f03");
    del.Delete("f07");
    f.store.RequestExpansion(10);

    std::string target = f.dir.file("opt.qxc");
    int calls = 0;
    // The callback is asked while the copy runs, and TRUE lets it go on. FALSE as second argument
    // keeps the shape, even though an expansion was requested just before.
    ASSERT_TRUE(f.store.Optimize(target.c_str(), FALSE, [&](int, int) {
        ++calls;
        return TRUE;
    }));
    EXPECT_GT(calls, 0);
    struct stat st;
    EXPECT_NE(0, ::stat((target + ".tmp").c_str(), &st)); // nothing left beside it

    CPmtStore copy;
    ASSERT_TRUE(copy.Open(target.c_str(), FALSE));
    ASSERT_TRUE(copy.LoadTables());
    EXPECT_EQ(64, copy.GetSlotCount()); // grow 0: same shape, requests ignored
    EXPECT_EQ(512, copy.GetSectorCount());
    EXPECT_EQ(512, copy.GetSectorSize());
    std::unique_ptr<CStringArray> names(copy.GetSubFileNames());
    ASSERT_EQ(10, names->GetSize());
    // Deleted entries are not carried over, so the ones behind them move up: "f04" follows "f02"
    // at index 3.
    EXPECT_EQ(CString("f02"), names->GetAt(2));
    EXPECT_EQ(CString("f04"), names->GetAt(3));
    CPmtSubFile sub(&copy);
    for (int i = 0; i < 12; ++i) {
        CString name;
        name.Format("f%02d", i);
        if (i == 3 || i == 7) {
            EXPECT_FALSE(sub.Open(name));
            continue;
        }
        ASSERT_TRUE(sub.Open(name));
        std::string data(static_cast<size_t>(sub.GetSize()), '\0');
        sub.Read(data.data(), sub.GetSize());
        EXPECT_EQ(Pattern(static_cast<size_t>(300 * i + 1), static_cast<unsigned>(i)), data);
        sub.Close();
    }
    // The original stays as it was.
    EXPECT_EQ(Pattern(301, 1), f.Get("f01"));
}

TEST(PmtStore, OptimizeGrowsWhereNearlyFull)
{
    // Sector and slot use by raw chains of one sector each.
    auto shapeAfter = [](int slots, int sectors, int usedSlots, int usedSectors) {
        testsupport::TempDir dir;
        std::string path = dir.file("g.qxc");
        CPmtStore store;
        // With sectors of 16 bytes an entry of 320 takes 20 sectors, so the directory uses one
        // slot but many sectors. The loops below count what is still free and so include it in the
        // used figures.
        EXPECT_TRUE(store.CreateFile(path.c_str(), slots, sectors, 16));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables()); // the directory takes a slot and sectors
        // Chains are put in slots from 0 upwards, away from the directory in the highest one. Each
        // takes one slot and one sector until the wanted number of slots is used; then slot 0
        // alone is lengthened to use up sectors without slots.
        int slot = 0;
        while (store.CountFreeSlots() > slots - usedSlots)
            store.GrowChain(slot++, 16);
        while (store.CountFreeSectors() > sectors - usedSectors)
            store.GrowChain(0, 16 * (store.GetChainLength(0) + 1));
        std::string target = dir.file("g2.qxc");
        MessageRecorder boxes;
        EXPECT_TRUE(store.Optimize(target.c_str(), TRUE));
        CPmtStore copy;
        EXPECT_TRUE(copy.Open(target.c_str(), FALSE));
        EXPECT_TRUE(copy.LoadTables());
        return std::make_pair(copy.GetSlotCount(), copy.GetSectorCount());
    };
    // Use has to pass 80 percent before sectors are doubled: 850 of 1000 gives 2000, while 790 and
    // exactly 800 leave 1000. Slots grow apart from sectors: with 3482 of 4096 used they rise by a
    // quarter to 5120, and the 8192 sectors stay.
    EXPECT_EQ(std::make_pair(100, 2000), shapeAfter(100, 1000, 10, 850));
    EXPECT_EQ(std::make_pair(100, 1000), shapeAfter(100, 1000, 10, 790));
    EXPECT_EQ(std::make_pair(100, 1000), shapeAfter(100, 1000, 10, 800));
    EXPECT_EQ(std::make_pair(5120, 8192), shapeAfter(4096, 8192, 3482, 3600));
}

TEST(PmtStore, OptimizeCarriesOutARequestedShape)
{
    StoreFixture f(32, 128, 512);
    f.Put("a", "data");
    // One byte is enough to ask for twice the sectors and twice their size. With TRUE, Optimize
    // builds the copy in that shape, though the store itself is nearly empty.
    f.store.RequestExpansion(1);
    MessageRecorder boxes;
    std::string target = f.dir.file("big.qxc");
    ASSERT_TRUE(f.store.Optimize(target.c_str(), TRUE));
    EXPECT_TRUE(boxes.Saw("Data File will be Expanded."));
    CPmtStore copy;
    ASSERT_TRUE(copy.Open(target.c_str(), FALSE));
    ASSERT_TRUE(copy.LoadTables());
    EXPECT_EQ(256, copy.GetSectorCount());
    EXPECT_EQ(1024, copy.GetSectorSize());

    EXPECT_FALSE(f.store.Optimize(f.dir.file("no/such/folder/x.qxc").c_str(), FALSE));
    EXPECT_TRUE(boxes.Saw("Can't create file: "));
}

// ---------------------------------------------------------------------------
// Failed growth

TEST(PmtStore, FailedGrowthLeavesEveryLinkedSectorInTheFile)
{
    MessageRecorder boxes;
    StoreFixture f(16, 64, 512);
    f.Put("one", Pattern(10240, 1));
    f.Put("two", Pattern(10240, 2));
    // Freed sectors inside the file that the growth below takes again.
    f.Put("gone", Pattern(4096, 3));
    CPmtSubFile del(&f.store);
    ASSERT_TRUE(del.Delete("gone"));

    CPmtSubFile sub(&f.store);
    ASSERT_TRUE(sub.Create("three"));
    // This needs 30 sectors. "one" and "two" hold 20 each, the directory three and "three" its
    // first, so only 20 of the 64 are free and growth must stop on the way. Whatever stays linked
    // then has to lie inside the file.
    std::string big = Pattern(15360, 4);
    EXPECT_EQ(0, sub.Write(big.data(), static_cast<int>(big.size())));
    EXPECT_TRUE(boxes.Saw("File is Full"));
    sub.Close();
    // FindEntry leaves the entry it found in the handle's buffer, from which EntrySlot reads; the
    // sub-file need not be opened for that.
    const int threeSlot = [&] {
        CPmtSubFile find(&f.store);
        EXPECT_GE(find.FindEntry("three"), 0);
        return find.EntrySlot();
    }();
    ASSERT_TRUE(f.store.Close());

    CPmtStore back;
    ASSERT_TRUE(back.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(back.LoadTables());
    auto bytes = ReadBytes(f.path);
    const size_t dataStart = 96 + 4 * (16 + 64);
    for (int slot = 0; slot < 16; ++slot) {
        int index = 0;
        // Both the free mark and the end mark are negative, so s >= 0 follows a chain to its end.
        // It cannot run in circles, because LoadTables refuses a file whose chains loop.
        for (int s = back.GetSlotHead(slot); s >= 0; s = back.GetSectorLink(s), ++index) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " sector " << s);
            EXPECT_LE(dataStart + static_cast<size_t>(s + 1) * 512, bytes.size());
            EXPECT_LE(s, back.GetHighestSector());
            // The head sector was filled when "three" was created and carries another filler.
            // Sectors added by the failed write must hold their own "DS" text and none of the data
            // that was refused.
            if (slot == threeSlot && index > 0) {
                char text[16];
                std::snprintf(text, sizeof text, "DS%d-", s);
                // ASSERT and not EXPECT: the lines below take iterators up to the end of this
                // sector and would run past the vector if the file were shorter.
                ASSERT_LE(dataStart + static_cast<size_t>(s + 1) * 512, bytes.size());
                EXPECT_EQ(FillText(text, 512),
                          std::string(bytes.begin() + static_cast<long>(dataStart + static_cast<size_t>(s) * 512),
                                      bytes.begin() + static_cast<long>(dataStart + static_cast<size_t>(s + 1) * 512)));
            }
        }
    }
    EXPECT_EQ(Pattern(10240, 1), [&] {
        CPmtSubFile one(&back);
        std::string out(10240, '\0');
        EXPECT_TRUE(one.Open("one"));
        one.Read(out.data(), 10240);
        return out;
    }());
}

// ---------------------------------------------------------------------------
// A directory name that fills its field without an end

TEST(PmtStore, UnterminatedDirectoryNameIsReportedAndSkippedEverywhere)
{
    StoreFixture f(64, 256, 1024); // three entries fit the directory's first sector
    const std::string longName(255, 'L');
    f.Put("first", "1");
    f.Put(longName.c_str(), "long");
    f.Put("last", "3");
    ASSERT_TRUE(f.store.Close());
    auto bytes = ReadBytes(f.path);
    const size_t dir = 96 + 4 * (64 + 256); // the directory's first sector is sector 0
    // Entry 1 follows at 320. Its name takes the bytes 8 to 263, and 255 letters leave just the
    // last one for the terminator, which is overwritten next.
    const size_t entry1 = dir + 320;
    ASSERT_EQ(0, bytes[entry1 + 8 + 255]);
    bytes[entry1 + 8 + 255] = 'L'; // 256 name bytes, no terminator
    WriteBytes(f.path, bytes);

    MessageRecorder boxes;
    CPmtStore store;
    ASSERT_TRUE(store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    ASSERT_EQ(2, names->GetSize());
    EXPECT_EQ(CString("first"), names->GetAt(0));
    EXPECT_EQ(CString("last"), names->GetAt(1));
    EXPECT_TRUE(boxes.Saw("directory entry 1"));
    // Listing the names reports the entry and leaves it out. One message in all means that loading
    // and listing together do not tell it twice.
    EXPECT_EQ(1u, boxes.texts.size()); // told once
    CPmtSubFile sub(&store);
    EXPECT_FALSE(sub.Open(longName.c_str()));

    std::string target = f.dir.file("opt.qxc");
    ASSERT_TRUE(store.Optimize(target.c_str(), FALSE));
    // Optimize copies by the same list of names, so it never tries to open the damaged entry and
    // still succeeds with the other two.
    EXPECT_FALSE(boxes.Saw("Can't open source file."));
    CPmtStore copy;
    ASSERT_TRUE(copy.Open(target.c_str(), FALSE));
    ASSERT_TRUE(copy.LoadTables());
    std::unique_ptr<CStringArray> copied(copy.GetSubFileNames());
    EXPECT_EQ(2, copied->GetSize());
}

TEST(PmtStore, OptimizeCopiesThroughTheInstalledRunner)
{
    StoreFixture f(64, 512, 512);
    f.Put("one", Pattern(700, 1));
    f.Put("two", Pattern(1300, 2));
    f.Put("three", "3");
    CPmtSubFile del(&f.store);
    del.Delete("two");
    const std::string target = f.dir.file("opt.qxc");
    struct stat st;

    std::vector<CPmtStore::CopyJob> jobs;
    {
        // A runner that copies like the dialog's worker.
        CPmtStore::CopyRunnerScope runner([&](const CPmtStore::CopyJob& job) {
            // The job is kept to check later what Optimize asked for. The runner has to copy every
            // name itself; returning FALSE gives up the whole copy.
            jobs.push_back(job);
            for (const CString& name : job.names)
                if (!CAppFile::CopyFile(job.pSource, name, APPFILE_SUBFILE, job.pDest, name, APPFILE_SUBFILE))
                    return FALSE;
            return TRUE;
        });
        ASSERT_TRUE(f.store.Optimize(target.c_str(), FALSE));
        {
            // Failed or cancelled: no file, the original untouched.
            CPmtStore::CopyRunnerScope refuse([](const CPmtStore::CopyJob&) { return FALSE; });
            const std::string refused = f.dir.file("refused.qxc");
            EXPECT_FALSE(f.store.Optimize(refused.c_str(), FALSE));
            EXPECT_NE(0, ::stat(refused.c_str(), &st));
            EXPECT_NE(0, ::stat((refused + ".tmp").c_str(), &st));
        }
    }
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(CString("Optimizing Book"), jobs[0].strCaption);
    EXPECT_EQ(&f.store, jobs[0].pSource);
    ASSERT_EQ(2u, jobs[0].names.size());
    EXPECT_EQ(CString("one"), jobs[0].names[0]);
    EXPECT_EQ(CString("three"), jobs[0].names[1]);
    EXPECT_EQ(Pattern(700, 1), f.Get("one"));

    CPmtStore copy;
    ASSERT_TRUE(copy.Open(target.c_str(), FALSE));
    ASSERT_TRUE(copy.LoadTables());
    CPmtSubFile sub(&copy);
    ASSERT_TRUE(sub.Open("one"));
    std::string data(700, '\0');
    sub.Read(data.data(), 700);
    EXPECT_EQ(Pattern(700, 1), data);
}

// ---------------------------------------------------------------------------
// Growth asked for when a file did not fit

TEST(PmtStore, ARequestedGrowthIsMadeWhenTheStoreIsOpenedForWriting)
{
    StoreFixture f(64, 256, 512);
    f.Put("one", Pattern(1500, 1));
    f.Put("two", Pattern(700, 2));
    // More than the whole store can hold, so freeing space would not help and only a larger shape
    // can take it.
    const std::string big = Pattern(static_cast<size_t>(f.store.GetCapacityBytes()) + 1000, 3);
    EXPECT_LT(f.store.GetFreeBytes(), static_cast<int>(big.size()));
    f.store.RequestExpansion(static_cast<int>(big.size()));
    // The request has to outlive the handle: the stores opened below learn of it from the file's
    // header.
    ASSERT_TRUE(f.store.Close());

    // Read only, nothing grows.
    {
        CPmtStore reader;
        ASSERT_TRUE(reader.Open(f.path.c_str(), FALSE));
        ASSERT_TRUE(reader.LoadTables());
        EXPECT_TRUE(reader.IsExpansionRequested());
        // A reader sees the request but may not act on it, so this returns false and the shape
        // stays at 256 sectors.
        EXPECT_FALSE(reader.GrowAsRequested());
        EXPECT_EQ(256, reader.GetSectorCount());
    }

    MessageRecorder boxes;
    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    // The store comes back open for writing at the same path in its new shape, 512 sectors of 1024
    // bytes, and needs no further Open or LoadTables. The request is used up, which is why the
    // second call returns false.
    ASSERT_TRUE(f.store.GrowAsRequested());
    EXPECT_TRUE(boxes.Saw("Data File will be Expanded."));
    EXPECT_TRUE(f.store.IsOpen());
    EXPECT_FALSE(f.store.IsReadOnly());
    EXPECT_FALSE(f.store.IsExpansionRequested());
    EXPECT_EQ(512, f.store.GetSectorCount());
    EXPECT_EQ(1024, f.store.GetSectorSize());
    EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
    EXPECT_EQ(Pattern(700, 2), f.Get("two"));
    // Nothing more to do, and the file now takes what did not fit.
    EXPECT_FALSE(f.store.GrowAsRequested());
    f.Put("big", big);
    ASSERT_TRUE(f.store.Close());
    EXPECT_TRUE(storetest::StoreProblems(f.path).empty());
    struct stat st;
    EXPECT_NE(0, ::stat((f.path + ".tmp").c_str(), &st)); // nothing left beside it
    ASSERT_TRUE(f.store.Open(f.path.c_str(), FALSE));
    ASSERT_TRUE(f.store.LoadTables());
    EXPECT_EQ(big, f.Get("big"));
}

TEST(PmtStore, AGrowthThatCannotBeWrittenLeavesTheFileAsItWas)
{
    StoreFixture f(64, 256, 512);
    f.Put("one", Pattern(1500, 1));
    f.store.RequestExpansion(200000);
    ASSERT_TRUE(f.store.Close());
    const auto bytes = ReadBytes(f.path);
    // The place beside the file is taken by a folder.
    ASSERT_EQ(0, ::mkdir((f.path + ".tmp").c_str(), 0700));

    MessageRecorder boxes;
    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    EXPECT_FALSE(f.store.GrowAsRequested());
    EXPECT_TRUE(f.store.IsOpen());
    EXPECT_EQ(256, f.store.GetSectorCount());
    EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
    ASSERT_TRUE(f.store.Close());
    // The bytes match in full, header included, so the request is still there and can be carried
    // out at a later opening.
    EXPECT_EQ(bytes, ReadBytes(f.path));
    ::rmdir((f.path + ".tmp").c_str());
}

// ---------------------------------------------------------------------------
// What a store opened for writing takes back

namespace {

// Where a sub-file lies, noted while its entry is still sound. The default of -1 for slot and
// entry means that Open refused the name.
struct Placed {
    int slot = -1;
    int entry = -1;
    int size = 0;
};

Placed Where(CPmtStore& store, const char* name)
{
    CPmtSubFile sub(&store);
    Placed p;
    if (sub.Open(name)) {
        p = Placed{sub.GetSlot(), sub.GetEntryIndex(), sub.GetSize()};
        sub.Close();
    }
    return p;
}

// Reads by slot and size and goes round the directory, so the content can be checked even when the
// entry is damaged and the name no longer opens. A failed read gives an empty string.
std::string ChainBytes(CPmtStore& store, const Placed& p)
{
    std::string bytes(static_cast<size_t>(p.size), '\0');
    bytes.resize(static_cast<size_t>(std::max(0, store.ReadSubFile(p.slot, bytes.data(), p.size, 0))));
    return bytes;
}

// A chain that no entry names, as a save that stopped before its entry was
// written leaves one: the lowest free slot gets the lowest free sector.
int LeaveUnnamedChain(CPmtStore& store)
{
    int slot = 0;
    // -1 is an empty slot. At least one must exist, as the loop has no other end. Ten bytes are
    // less than a sector, so the chain is one sector long.
    while (store.GetSlotHead(slot) != -1)
        ++slot;
    EXPECT_TRUE(store.GrowChain(slot, 10));
    EXPECT_TRUE(store.Flush());
    return slot;
}

} // namespace

// Whoever left it, a store opened for writing keeps it: only a mend that
// knows the program's own writes left it takes it back.
TEST(PmtStore, ChainsThatNoEntryNamesAreKeptWhenOpenedForWriting)
{
    StoreFixture f(64, 256, 512);
    f.Put("one", Pattern(1500, 1));
    const int slot = LeaveUnnamedChain(f.store);
    ASSERT_TRUE(f.store.Close());
    // The list of kept chains is compared again after each later step. Equal lists mean that
    // neither opening, nor new sub-files, nor the refused growth took the chain or added another.
    const std::vector<int> unnamed = storetest::StoreKept(f.path);
    ASSERT_EQ(unnamed.size(), 1u);
    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    EXPECT_NE(-1, f.store.GetSlotHead(slot));
    EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
    f.Put("two", Pattern(3000, 2));
    ASSERT_TRUE(f.store.Close());
    EXPECT_EQ(storetest::StoreKept(f.path), unnamed);

    // A larger shape asked for in the header is not made by copying the
    // named sub-files: the chain would be left behind.
    {
        std::vector<unsigned char> bytes = ReadBytes(f.path);
        // The word at 70 is the requested number of sectors; 512 is twice the 256 the store has,
        // so the next load sees an expansion request without a call to RequestExpansion.
        PutLe32(bytes, 70, 512);
        WriteBytes(f.path, bytes);
    }
    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    ASSERT_TRUE(f.store.IsExpansionRequested());
    EXPECT_FALSE(f.store.GrowAsRequested());
    ASSERT_TRUE(f.store.IsOpen());
    EXPECT_EQ(Pattern(3000, 2), f.Get("two"));
    ASSERT_TRUE(f.store.Close());
    EXPECT_EQ(storetest::StoreKept(f.path), unnamed);

    ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
    ASSERT_TRUE(f.store.LoadTables());
    CPmtStoreCheck check(f.store);
    // The chain is given up only after this call and the Mend that follows: its slot is then empty
    // again, while both named sub-files keep their bytes.
    check.FreeWhatOwnWritesLeft({});
    std::vector<CString> told;
    EXPECT_TRUE(check.Mend(told));
    EXPECT_EQ(-1, f.store.GetSlotHead(slot));
    EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
    EXPECT_EQ(Pattern(3000, 2), f.Get("two"));
    ASSERT_TRUE(f.store.Close());
    EXPECT_TRUE(storetest::StoreProblems(f.path).empty());
}

// Damage to the state word of an entry.
std::function<void(CPmtStore&, const Placed&)> StateOf(uint32_t state)
{
    // The state is captured by value, because the function is kept in the table of cases and runs
    // after StateOf has returned. It writes through the directory's own chain, at 280 within the
    // entry: for entry 1 at 320 + 280 = 600.
    return [state](CPmtStore& s, const Placed& p) {
        ASSERT_EQ(4, s.WriteSubFile(s.GetDirectorySlot(), &state, 4, p.entry * PMT_DIR_ENTRY_SIZE + 280));
    };
}

TEST(PmtStore, DamagedDirectoryEntriesKeepTheirSectorsInAStoreOpenedForWriting)
{
    const struct {
        const char* what;
        std::function<void(CPmtStore&, const Placed&)> damage;
        const char* message;
    } cases[] = {
        {"a state of no meaning", StateOf(0x3F3F3F3F), "has an unknown state"},
        // A free state ends every walk: the entry and those behind it
        // would be taken for space never used.
        {"the free state", StateOf(0), "has an unknown state"},
        // A deleted entry has given up its slot; this one still names it.
        {"the deleted state", StateOf(2), "has an unknown state"},
        {"state 3", StateOf(3), "has an unknown state"},
        {"state 5", StateOf(5), "has an unknown state"},
        {"state -1", StateOf(0xFFFFFFFF), "has an unknown state"},
        {"a name without its end",
         [](CPmtStore& s, const Placed& p) {
             // The 256 characters fill the whole name field and leave no zero byte for a
             // terminator.
             std::string name = "two";
             name.resize(256, 'x');
             ASSERT_EQ(256, s.WriteSubFile(s.GetDirectorySlot(), name.data(), 256, p.entry * PMT_DIR_ENTRY_SIZE + 8));
         },
         "has no end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f(64, 256, 512);
        f.Put("one", Pattern(1500, 1));
        f.Put("two", Pattern(2100, 2));
        f.Put("three", Pattern(900, 3));
        // Taken before the damage, since afterwards the name can no longer be opened; slot and
        // size are all that ChainBytes needs.
        const Placed two = Where(f.store, "two");
        c.damage(f.store, two);
        // A chain an interrupted save left is not taken either: the
        // directory cannot tell what is whose.
        const int unnamed = LeaveUnnamedChain(f.store);
        ASSERT_TRUE(f.store.Close());

        MessageRecorder boxes;
        f.store.SetCourseName("Kurs \xDC.QXC");
        ASSERT_TRUE(f.store.Open(f.path.c_str(), TRUE));
        ASSERT_TRUE(f.store.LoadTables());
        EXPECT_EQ(-1, Where(f.store, "two").slot);
        EXPECT_TRUE(boxes.Saw(c.message));
        // Told once, by the course's name, and not again when the same
        // course is loaded once more.
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Saw("The course file Kurs \xDC.QXC is damaged"));
        EXPECT_FALSE(boxes.Saw(f.path));
        EXPECT_TRUE(f.store.DirNameMayBeDamaged("two"));
        EXPECT_FALSE(f.store.DirNameMayBeDamaged("one"));
        EXPECT_NE(-1, f.store.GetSlotHead(two.slot));
        EXPECT_NE(-1, f.store.GetSlotHead(unnamed));
        // New files take other sectors.
        f.Put("four", Pattern(30000, 4));
        EXPECT_EQ(Pattern(2100, 2), ChainBytes(f.store, two));
        EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
        // "three" stands behind the damaged entry, so reading it proves that the walk goes on past
        // the damage and does not end there.
        EXPECT_EQ(Pattern(900, 3), f.Get("three"));
        ASSERT_TRUE(f.store.Close());

        ASSERT_TRUE(f.store.Open(f.path.c_str(), FALSE));
        ASSERT_TRUE(f.store.LoadTables());
        EXPECT_EQ(Pattern(2100, 2), ChainBytes(f.store, two));
        EXPECT_EQ(Pattern(30000, 4), f.Get("four"));
        EXPECT_EQ(Pattern(900, 3), f.Get("three"));
        f.store.Close();
        EXPECT_EQ(1u, boxes.texts.size());
    }
}

namespace {

// The sectors of a slot's chain, head first.
std::vector<int> ChainOf(const CPmtStore& store, int slot)
{
    std::vector<int> chain;
    // The limit of 1000 is above the 256 sectors of these stores and stops the walk if links ever
    // form a loop.
    for (int s = store.GetSlotHead(slot); s >= 0 && chain.size() < 1000; s = store.GetSectorLink(s))
        chain.push_back(s);
    return chain;
}

// The bytes of one sector as the file holds them (a store of 64 slots and
// 256 sectors of 512 bytes).
std::string SectorBytes(const std::string& path, int sector)
{
    const auto bytes = ReadBytes(path);
    // Data starts at 96 + 1280 = 1376, so sector 5 begins at 1376 + 2560 = 3936. A sector behind
    // the end of the file gives an empty string, and one that is cut gives only the bytes that are
    // there.
    const size_t at = 96 + 4 * (64 + 256) + static_cast<size_t>(sector) * 512;
    if (at >= bytes.size())
        return std::string();
    return std::string(bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 512)));
}

} // namespace

// A chain that ends before the size of its sub-file (the first link of
// "two" set to end it), or whose last sector lies past the end of the file:
// told once, in one message, when the course's directory is first read;
// while it is there no sector cut off from it is taken back or reused, by
// however many saves, and the sub-file is left out without a further word.
TEST(PmtStore, CutChainsAreToldOnceAndKeepTheirSectors)
{
    const struct {
        const char* what;
        const char* name;
        // Damages the course file; gives the sectors whose bytes must stay.
        std::function<std::vector<int>(const std::string& path, CPmtStore& store)> damage;
    } cases[] = {
        {"a chain that ends early", "two",
         [](const std::string& path, CPmtStore& s) {
             const std::vector<int> chain = ChainOf(s, Where(s, "two").slot);
             EXPECT_EQ(5u, chain.size());
             auto bytes = ReadBytes(path);
             // 2100 bytes need five sectors, but with the first link set to the end mark the chain
             // covers only 512. The other four keep their own links while no slot leads to them
             // any more; these are the ones that must stay.
             PutLe32(bytes, 96 + 4 * 64 + 4 * static_cast<size_t>(chain[0]), static_cast<uint32_t>(PMT_SECTOR_LAST));
             WriteBytes(path, bytes);
             return std::vector<int>(chain.begin() + 1, chain.end());
         }},
        {"a chain that runs past the end of the file", "three",
         [](const std::string& path, CPmtStore& s) {
             const std::vector<int> chain = ChainOf(s, Where(s, "three").slot);
             auto bytes = ReadBytes(path);
             const size_t last = 96 + 4 * (64 + 256) + static_cast<size_t>(chain.back()) * 512;
             EXPECT_EQ(bytes.size(), last + 512);
             // "three" has 900 bytes in two sectors. With 100 bytes left of the second, the file
             // ends at byte 612 of the sub-file, short of its size. The last sector is cut, so
             // only the one before it is returned for comparison.
             bytes.resize(last + 100);
             WriteBytes(path, bytes);
             return std::vector<int>(chain.begin(), chain.end() - 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f(64, 256, 512);
        f.Put("one", Pattern(1500, 1));
        f.Put("two", Pattern(2100, 2));
        f.Put("three", Pattern(900, 3));
        ASSERT_TRUE(f.store.Close());
        std::vector<int> kept;
        // The bytes as they stand after the damage, by sector, to compare with the file once other
        // sub-files have been written twice.
        std::map<int, std::string> keptBytes;
        {
            CPmtStore sound;
            ASSERT_TRUE(sound.Open(f.path.c_str(), FALSE) && sound.LoadTables());
            kept = c.damage(f.path, sound);
        }
        ASSERT_FALSE(kept.empty());
        for (int s : kept)
            keptBytes[s] = SectorBytes(f.path, s);

        MessageRecorder boxes;
        f.store.SetCourseName("Kurs \xDC.QXC");
        // A page is told by its book and page (the namer reads the store,
        // as the program's does); a sub-file it does not know by its name.
        f.store.SetNamer([&f](const CString& strFile) {
            // The namer is called while the store is telling the damage and lists the names
            // itself, so the store must stand being read from inside its own report. An empty
            // result makes the message use the sub-file's name.
            std::unique_ptr<CStringArray> names(f.store.GetSubFileNames());
            return strFile == "three" && names && names->GetSize() > 0 ? CString("page \"\xDC" "bung 3\" of book \"MAIN\"")
                                                                       : CString();
        });
        // The literal is split after \xDC because a hex escape takes every hex digit that follows,
        // and the "b" of the next word is one.
        const std::string shown = std::string(c.name) == "three" ? "page \"\xDC" "bung 3\" of book \"MAIN\"" : c.name;
        // Read first, as a course is opened, then for writing, as Writer
        // mode opens its working copy.
        for (BOOL bWritable : {FALSE, TRUE}) {
            ASSERT_TRUE(f.store.Open(f.path.c_str(), bWritable));
            ASSERT_TRUE(f.store.LoadTables());
            EXPECT_EQ("<missing>", f.Get(c.name));
            EXPECT_EQ(Pattern(1500, 1), f.Get("one"));
            if (!bWritable) {
                ASSERT_TRUE(f.store.Close());
            }
        }
        EXPECT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Saw("The course file Kurs \xDC.QXC is damaged"));
        EXPECT_TRUE(boxes.Saw("the sectors of " + shown + " end before its last byte"))
            << (boxes.texts.empty() ? std::string() : std::string(boxes.texts.front()));
        EXPECT_TRUE(boxes.Saw("No space of the course is reused while it is."));
        // Two saves of other files: new sectors, none of those cut off.
        f.Put("four", Pattern(30000, 4));
        // The second save is smaller, 40 sectors in place of 59, so sectors come free and are
        // looked for again. This is when cut-off sectors would be taken if the store counted them
        // as unused.
        f.Put("four", Pattern(20000, 5));
        f.Put("five", Pattern(3000, 6));
        ASSERT_TRUE(f.store.Close());
        for (int s : kept) {
            EXPECT_NE(-1, f.store.GetSectorLink(s)) << s;
            EXPECT_EQ(keptBytes[s], SectorBytes(f.path, s)) << s;
        }
        ASSERT_TRUE(f.store.Open(f.path.c_str(), FALSE));
        ASSERT_TRUE(f.store.LoadTables());
        EXPECT_EQ(Pattern(20000, 5), f.Get("four"));
        EXPECT_EQ(Pattern(3000, 6), f.Get("five"));
        f.store.Close();
        EXPECT_EQ(1u, boxes.texts.size());
    }
}
