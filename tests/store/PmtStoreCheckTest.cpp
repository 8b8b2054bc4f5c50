// The page store's check of its own format, its mending, and the order of
// its writes: a store ended between any two of its file calls is sound once
// it is loaded again, and a working copy's whole mark is there only when
// the store is whole.
#include "store/PmtStoreCheck.h"

#include "platform/core/FileSteps.h"
#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "store/PmtSubFile.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace storetest;

std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return s;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

std::vector<std::string> Texts(const std::vector<CString>& lines)
{
    std::vector<std::string> out;
    for (const CString& line : lines)
        out.emplace_back(line.GetString());
    return out;
}

constexpr int kSlots = 64;
constexpr int kSectors = 256;
constexpr int kSectorSize = 1024;

// Where a sub-file of the test's course lies in its bytes.
struct Place {
    size_t entry = 0; // its directory entry
    int slot = -1;
};

size_t Tables()
{
    return 96 + 4 * static_cast<size_t>(kSlots + kSectors);
}
size_t SlotAt(int slot)
{
    return 96 + 4 * static_cast<size_t>(slot);
}
size_t LinkAt(int sector)
{
    return 96 + 4 * static_cast<size_t>(kSlots + sector);
}

// A course of three sub-files: "A.PG" (3 sectors), "NAV.LST" (1) and
// "B.PG" (2, the last written), closed.
class DamagedStore : public ::testing::Test {
public:
    void SetUp() override
    {
        path = dir.file("c.qxc");
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(path.c_str(), kSlots, kSectors, kSectorSize));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        for (const auto& [name, bytes] : contents)
            WriteSubFile(store, name.c_str(), bytes);
        CPmtSubFile sub(&store);
        for (const auto& [name, bytes] : contents) {
            const int k = sub.FindEntry(name.c_str());
            ASSERT_GE(k, 0);
            places[name].slot = sub.EntrySlot();
            places[name].entry = static_cast<size_t>(k) * 320;
        }
        const int dirHead = store.GetSlotHead(store.GetDirectorySlot());
        ASSERT_TRUE(store.Close());
        for (auto& [name, place] : places)
            place.entry += Tables() + static_cast<size_t>(dirHead) * kSectorSize;
        ASSERT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
    }
    std::vector<int> ChainOf(const std::vector<unsigned char>& b, int slot) const
    {
        std::vector<int> chain;
        for (int s = static_cast<int>(Le32(b, SlotAt(slot))); s >= 0; s = static_cast<int>(Le32(b, LinkAt(s))))
            chain.push_back(s);
        return chain;
    }

    testsupport::TempDir dir;
    std::string path;
    // In the order they are written.
    std::vector<std::pair<std::string, std::string>> contents = {
        {"A.PG", Pattern(2500, 1)}, {"NAV.LST", Pattern(300, 2)}, {"B.PG", Pattern(1900, 3)}};
    std::map<std::string, Place> places;
};

struct DamageCase {
    const char* what;
    std::function<void(DamagedStore&, std::vector<unsigned char>&)> damage;
    const char* name;      // the sub-file told of ("" when none is)
    const char* told;      // what is told of it
    const char* lost;      // a sub-file that is gone after the mend ("" when none is)
    const char* changed;   // a sub-file whose bytes are no longer its own ("" when none is)
    size_t kept = 0;       // sectors that nothing names after the mend, kept with their bytes
};

std::vector<DamageCase> Damages()
{
    return {
        {"a slot marked free while its entry names it, its sectors kept",
         [](DamagedStore& t, std::vector<unsigned char>& b) { PutLe32(b, SlotAt(t.places["A.PG"].slot), 0xFFFFFFFFu); },
         "A.PG", "they are its own again", "", ""},
        {"a slot marked free while its entry names it, its sectors free too",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             for (int s : t.ChainOf(b, t.places["A.PG"].slot))
                 PutLe32(b, LinkAt(s), 0xFFFFFFFFu);
             PutLe32(b, SlotAt(t.places["A.PG"].slot), 0xFFFFFFFFu);
         },
         "A.PG", "it is left out", "A.PG", ""},
        // Where two entries name one slot, the slot is the one's whose size
        // fits its chain; the other takes back the chain that fits it, in a
        // slot no entry names or in none, or is lost.
        {"two entries on one slot, the other's chain in its own slot",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             PutLe32(b, t.places["NAV.LST"].entry + 268, static_cast<uint32_t>(t.places["B.PG"].slot));
         },
         "NAV.LST", "named the sectors of \"B.PG\"; its own sectors were found", "", ""},
        {"two entries on one slot, the later naming the earlier's, its own chain in no slot",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             PutLe32(b, t.places["B.PG"].entry + 268, static_cast<uint32_t>(t.places["A.PG"].slot));
             PutLe32(b, SlotAt(t.places["B.PG"].slot), 0xFFFFFFFFu);
         },
         "B.PG", "named the sectors of \"A.PG\"; its own sectors were found", "", ""},
        {"two entries on one slot, the other's chain gone",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             const int slot = t.places["NAV.LST"].slot;
             for (int s : t.ChainOf(b, slot))
                 PutLe32(b, LinkAt(s), 0xFFFFFFFFu);
             PutLe32(b, SlotAt(slot), 0xFFFFFFFFu);
             PutLe32(b, t.places["NAV.LST"].entry + 268, static_cast<uint32_t>(t.places["B.PG"].slot));
         },
         "NAV.LST", "named the sectors of \"B.PG\", and no sectors of its own were found: it is lost", "NAV.LST", ""},
        {"an entry longer than its chain",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             PutLe32(b, t.places["A.PG"].entry + 272, 2500u + 3u * kSectorSize);
         },
         // (Bytes of no kind known here keep all their chain holds: that
         // what follows them reads like the store's fill proves nothing.)
         "A.PG", "it is cut to the 3072 bytes", "", "A.PG"},
        {"a chain that runs past the end of the file",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             const int last = t.ChainOf(b, t.places["B.PG"].slot).back();
             b.resize(Tables() + static_cast<size_t>(last) * kSectorSize + 100);
         },
         "B.PG", "it is cut to the 1124 bytes", "", "B.PG"},
    };
}

TEST_F(DamagedStore, TheCheckFindsEachDamageAndMendingLeavesASoundStore)
{
    const std::vector<unsigned char> sound = ReadBytes(path);
    for (const DamageCase& c : Damages()) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = sound;
        c.damage(*this, bytes);
        WriteBytes(path, bytes);
        ASSERT_FALSE(StoreProblems(path).empty());
        MessageRecorder boxes;
        // Read only: found, and nothing changes.
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), FALSE));
            ASSERT_TRUE(store.LoadTables());
            EXPECT_FALSE(CPmtStoreCheck(store).Check().empty());
            std::vector<CString> told;
            EXPECT_FALSE(CPmtStoreCheck(store).Mend(told));
        }
        EXPECT_EQ(ReadBytes(path), bytes);
        // For writing: mended, and what was done to a named sub-file told.
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        std::vector<CString> told;
        EXPECT_TRUE(CPmtStoreCheck(store).Mend(told));
        EXPECT_TRUE(CPmtStoreCheck(store).Check().empty()) << Joined(Texts(CPmtStoreCheck(store).Check()));
        if (c.kept > 0) {
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(std::string(told.back().GetString()),
                      "Space that no part of the course names (" + std::to_string(c.kept) + " sectors) is kept as it was.");
            told.pop_back();
        }
        if (*c.name) {
            ASSERT_EQ(told.size(), 1u) << Joined(Texts(told));
            EXPECT_NE(std::string(told[0].GetString()).find(c.name), std::string::npos) << told[0].GetString();
            EXPECT_NE(std::string(told[0].GetString()).find(c.told), std::string::npos) << told[0].GetString();
        } else {
            EXPECT_TRUE(told.empty()) << Joined(Texts(told));
        }
        for (const auto& [name, content] : contents) {
            const std::string now = storetest::ReadSubFile(store, name.c_str(), "<missing>");
            if (name == c.lost) {
                EXPECT_EQ(now, "<missing>") << name;
            } else if (name == c.changed) {
                EXPECT_NE(now, "<missing>") << name;
            } else {
                EXPECT_EQ(now, content) << name;
            }
        }
        ASSERT_TRUE(store.Close());
        // What nothing names stays, byte for byte.
        const std::vector<int> kept = StoreKept(path);
        EXPECT_EQ(kept.size(), c.kept);
        const std::vector<unsigned char> after = ReadBytes(path);
        for (int sector : kept) {
            const size_t at = Tables() + static_cast<size_t>(sector) * kSectorSize;
            EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(at), after.begin() + static_cast<long>(at + kSectorSize),
                                   bytes.begin() + static_cast<long>(at)))
                << "sector " << sector;
        }
        const std::set<int> keep(kept.begin(), kept.end());
        EXPECT_TRUE(StoreProblems(path, keep).empty()) << Joined(StoreProblems(path, keep));
    }
}

// An entry longer than its chain is cut to what the chain holds; where the
// sectors hold whole records and then the fill the store writes into a new
// sector, the cut ends with the records, so that nothing after the last
// record is read as the sub-file's. Other bytes after them stay its own.
TEST_F(DamagedStore, AnEntryLongerThanItsChainIsCutWhereItsRecordsEndWhenOnlyFillFollows)
{
    CDataChunk record;
    record.SetName("PAGEDATA");
    const std::string text = Pattern(1400, 4);
    record.SetCharArray(1, static_cast<int>(text.size()), text.data());
    record.UpdateCRC(TRUE);
    CMemFile out;
    record.WriteToFile(out);
    const std::string records(reinterpret_cast<const char*>(out.GetBufferPtr()), static_cast<size_t>(out.GetLength()));
    ASSERT_GT(records.size(), static_cast<size_t>(kSectorSize));
    ASSERT_LT(records.size() + 200, static_cast<size_t>(2 * kSectorSize));
    const struct {
        const char* what;
        std::string bytes; // written as the sub-file
        size_t cut;
    } cases[] = {
        {"the fill after the records", records, records.size()},
        {"other bytes after the records", records + Pattern(200, 5), 2 * kSectorSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
            WriteSubFile(store, "C.PG", c.bytes);
            CPmtSubFile sub(&store);
            const int k = sub.FindEntry("C.PG");
            ASSERT_GE(k, 0);
            const uint32_t longer = static_cast<uint32_t>(c.bytes.size()) + 3 * kSectorSize;
            ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &longer, 4, k * PMT_DIR_ENTRY_SIZE + 272));
            ASSERT_TRUE(store.Close());
        }
        MessageRecorder boxes;
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        std::vector<CString> told;
        EXPECT_TRUE(CPmtStoreCheck(store).Mend(told));
        ASSERT_EQ(told.size(), 1u) << Joined(Texts(told));
        EXPECT_EQ(std::string(told[0].GetString()),
                  "C.PG ended before its last byte; it is cut to the " + std::to_string(c.cut) + " bytes that are there.");
        const std::string now = storetest::ReadSubFile(store, "C.PG", "<missing>");
        EXPECT_EQ(now.size(), c.cut);
        EXPECT_EQ(now.substr(0, c.bytes.size()), c.bytes);
        ASSERT_TRUE(store.Close());
        EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
    }
}

// Two chains that meet in one sector: read as they are, refused for
// writing, and parted by the mend. The sectors from the meeting on stay
// with the page whose record they hold whole and which names it; the other
// page ends before them and takes back the loose rest of its own.
TEST(PmtStoreMend, ChainsThatMeetArePartedByWhatTheirRecordsSay)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("c.qxc");
    const std::string xName = "000000010000000200000003.PG", yName = "000000010000000400000005.PG";
    const std::string x = PageFile(2, 3, 2500), y = PageFile(4, 5, 1700);
    ASSERT_EQ((x.size() + kSectorSize - 1) / kSectorSize, 3u);
    ASSERT_EQ((y.size() + kSectorSize - 1) / kSectorSize, 2u);
    std::vector<unsigned char> sound;
    std::vector<int> xChain, yChain;
    int xSlot = -1, ySlot = -1;
    {
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(path.c_str(), kSlots, kSectors, kSectorSize));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        WriteSubFile(store, xName.c_str(), x);
        WriteSubFile(store, yName.c_str(), y);
        CPmtSubFile sub(&store);
        ASSERT_GE(sub.FindEntry(xName.c_str()), 0);
        xSlot = sub.EntrySlot();
        ASSERT_GE(sub.FindEntry(yName.c_str()), 0);
        ySlot = sub.EntrySlot();
        ASSERT_TRUE(store.Close());
        sound = ReadBytes(path);
        for (int s = static_cast<int>(Le32(sound, SlotAt(xSlot))); s >= 0; s = static_cast<int>(Le32(sound, LinkAt(s))))
            xChain.push_back(s);
        for (int s = static_cast<int>(Le32(sound, SlotAt(ySlot))); s >= 0; s = static_cast<int>(Le32(sound, LinkAt(s))))
            yChain.push_back(s);
        ASSERT_EQ(xChain.size(), 3u);
        ASSERT_EQ(yChain.size(), 2u);
    }
    const struct {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        std::string told;
    } cases[] = {
        {"the second page's first sector runs into the first page's last",
         [&](std::vector<unsigned char>& b) { PutLe32(b, LinkAt(yChain[0]), static_cast<uint32_t>(xChain[2])); },
         yName + " shared sectors with \"" + xName + "\"; its own sectors were found and are its own again."},
        {"the first page's first sector runs into the second page's last",
         [&](std::vector<unsigned char>& b) { PutLe32(b, LinkAt(xChain[0]), static_cast<uint32_t>(yChain[1])); },
         xName + " shared sectors with \"" + yName + "\"; its own sectors were found and are its own again."},
        {"the second page's slot starts at the first page's first sector",
         [&](std::vector<unsigned char>& b) { PutLe32(b, SlotAt(ySlot), static_cast<uint32_t>(xChain[0])); },
         yName + " named sectors that were not marked as its own; they are its own again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = sound;
        c.damage(bytes);
        WriteBytes(path, bytes);
        MessageRecorder boxes;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), FALSE));
            EXPECT_TRUE(store.LoadTables());
            store.Close();
        }
        EXPECT_TRUE(boxes.texts.empty()) << Joined(boxes.texts);
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE));
            EXPECT_FALSE(store.LoadTables());
            store.Close();
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("belongs to two chains"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(ReadBytes(path), bytes);

        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(CPmtStoreCheck::LoadTablesToMend(store));
        std::vector<CString> told;
        EXPECT_TRUE(CPmtStoreCheck(store).Mend(told));
        EXPECT_EQ(Texts(told), std::vector<std::string>{c.told});
        EXPECT_EQ(storetest::ReadSubFile(store, xName.c_str(), "<missing>"), x);
        EXPECT_EQ(storetest::ReadSubFile(store, yName.c_str(), "<missing>"), y);
        ASSERT_TRUE(store.Close());
        EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
    }
}

// Space that nothing names and that holds data: a slot in use whose entry
// was deleted, and the sectors cut off from a chain (the entry cut to what
// its chain holds). Loaded for writing it stays as it is; mended, its
// sectors stay, byte for byte, as a recovered sub-file that the mend names
// with its size; a mend that knows the store was ended in the middle of the
// program's own writes frees it, unless the store kept it before them.
TEST_F(DamagedStore, SpaceThatNothingNamesIsKeptUnlessTheProgramsOwnWritesLeftIt)
{
    const struct {
        const char* what;
        std::function<std::vector<int>(DamagedStore&, std::vector<unsigned char>&)> damage; // gives the space
        const char* cut;  // the sub-file cut to its chain ("" when none is)
    } cases[] = {
        {"a slot in use whose entry was deleted",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             PutLe32(b, t.places["NAV.LST"].entry + 280, 2);
             PutLe32(b, t.places["NAV.LST"].entry + 268, 0xFFFFFFFFu);
             return t.ChainOf(b, t.places["NAV.LST"].slot);
         },
         ""},
        // (The whole rest of a cut chain is taken back: see
        // MendKeeps.TableOfCasesTheMendKeeps.)
        {"a sector cut off from a chain whose last sector is free",
         [](DamagedStore& t, std::vector<unsigned char>& b) {
             std::vector<int> chain = t.ChainOf(b, t.places["A.PG"].slot);
             PutLe32(b, LinkAt(chain[0]), static_cast<uint32_t>(PMT_SECTOR_LAST));
             PutLe32(b, LinkAt(chain[1]), static_cast<uint32_t>(PMT_SECTOR_LAST));
             PutLe32(b, LinkAt(chain[2]), 0xFFFFFFFFu);
             return std::vector<int> {chain[1]};
         },
         "A.PG"},
    };
    enum class Mend { ForWriting, OwnWrites, OwnWritesKeptBefore };
    const std::vector<unsigned char> sound = ReadBytes(path);
    for (const auto& c : cases) {
        for (Mend mend : {Mend::ForWriting, Mend::OwnWrites, Mend::OwnWritesKeptBefore}) {
            SCOPED_TRACE(std::string(c.what) + ", mend " + std::to_string(static_cast<int>(mend)));
            std::vector<unsigned char> bytes = sound;
            std::vector<int> space = c.damage(*this, bytes);
            std::sort(space.begin(), space.end());
            WriteBytes(path, bytes);
            ASSERT_EQ(StoreKept(path), space);
            MessageRecorder boxes;
            {
                // Loading for writing takes nothing.
                CPmtStore store;
                ASSERT_TRUE(store.Open(path.c_str(), TRUE));
                ASSERT_TRUE(store.LoadTables());
                ASSERT_TRUE(store.Close());
            }
            EXPECT_EQ(StoreKept(path), space);
            if (!*c.cut) {
                // Open only to read, with nothing else wrong: nothing
                // changes, and nothing is told as mended.
                CPmtStore reader;
                ASSERT_TRUE(reader.Open(path.c_str(), FALSE));
                ASSERT_TRUE(reader.LoadTables());
                std::vector<CString> toldReading;
                EXPECT_TRUE(CPmtStoreCheck(reader).Mend(toldReading));
                EXPECT_TRUE(toldReading.empty()) << Joined(Texts(toldReading));
                reader.Close();
                EXPECT_EQ(ReadBytes(path), bytes);
            }
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE));
            ASSERT_TRUE(store.LoadTables());
            CPmtStoreCheck check(store);
            if (mend == Mend::OwnWrites)
                check.FreeWhatOwnWritesLeft({});
            if (mend == Mend::OwnWritesKeptBefore)
                check.FreeWhatOwnWritesLeft(space);
            std::vector<CString> told;
            EXPECT_TRUE(check.Mend(told));
            EXPECT_TRUE(CPmtStoreCheck(store).Check().empty()) << Joined(Texts(CPmtStoreCheck(store).Check()));
            ASSERT_TRUE(store.Close());
            std::vector<std::string> expected;
            if (*c.cut)
                expected.push_back(std::string(c.cut) + " ended before its last byte; it is cut to the 1024 bytes "
                                                        "that are there.");
            const std::vector<unsigned char> after = ReadBytes(path);
            if (mend == Mend::OwnWrites) {
                EXPECT_TRUE(StoreKept(path).empty());
                EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
            } else {
                // Kept where it is, under a name the author is told: every
                // byte of its sectors up to the store's own fill after the
                // last byte written into them.
                EXPECT_TRUE(StoreKept(path).empty());
                std::string spaceBytes;
                for (int sector : space) {
                    const size_t at = Tables() + static_cast<size_t>(sector) * kSectorSize;
                    spaceBytes.append(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + kSectorSize));
                }
                std::string recovered;
                {
                    CPmtStore reader;
                    ASSERT_TRUE(reader.Open(path.c_str(), FALSE));
                    ASSERT_TRUE(reader.LoadTables());
                    recovered = storetest::ReadSubFile(reader, "RECOVERED-0001.BIN", "<missing>");
                    reader.Close();
                }
                ASSERT_GT(recovered.size(), (space.size() - 1) * kSectorSize);
                EXPECT_EQ(recovered, spaceBytes.substr(0, recovered.size()));
                const std::string fill = "NEW-DATA-";
                for (size_t k = recovered.size(); k < spaceBytes.size(); ++k)
                    ASSERT_EQ(spaceBytes[k], fill[(k % kSectorSize) % fill.size()]) << "byte " << k << " is no fill";
                expected.push_back("Bytes that no part of the course named (" + std::to_string(recovered.size()) +
                                   " bytes) are kept in the course as \"RECOVERED-0001.BIN\".");
                for (int sector : space) {
                    const size_t at = Tables() + static_cast<size_t>(sector) * kSectorSize;
                    ASSERT_LE(at + kSectorSize, after.size());
                    EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(at),
                                           after.begin() + static_cast<long>(at + kSectorSize),
                                           bytes.begin() + static_cast<long>(at)))
                        << "sector " << sector;
                }
                EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
            }
            EXPECT_EQ(Texts(told), expected);
            // The cut chain is told when the store is loaded; nothing else is.
            EXPECT_EQ(boxes.texts.empty(), !*c.cut) << Joined(boxes.texts);
            for (const std::string& text : boxes.texts)
                EXPECT_NE(text.find("the sectors of A.PG end before its last byte"), std::string::npos) << text;
            // The other sub-files are as they were.
            CPmtStore reader;
            ASSERT_TRUE(reader.Open(path.c_str(), FALSE));
            ASSERT_TRUE(reader.LoadTables());
            EXPECT_EQ(storetest::ReadSubFile(reader, "B.PG", "<missing>"), contents[2].second);
            reader.Close();
        }
    }
}

// Every state the file passes through while a working copy is written (new
// sub-files, sub-files replaced through their staging copies, deletions, a
// store that grows as it fills): taken as it is before each file call, as
// a program ended there leaves it, and loaded again for writing, it passes
// the check; what nothing names is kept by loading it, and freed by a mend
// that knows the copy was ended in the middle of the program's own writes
// (nothing was unnamed before them): the store is sound then. Its whole
// mark is there only when it is whole.
TEST(PmtStoreWrites, AStoreEndedBeforeAnyFileCallIsSoundWhenLoadedAgain)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("work.QXC");
    const std::string mark = dir.file("whole");
    {
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(path.c_str(), 16, 48, 512));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        WriteSubFile(store, "MAIN.NAV", Pattern(700, 1));
        WriteSubFile(store, "P1.PG", Pattern(1500, 2));
        ASSERT_TRUE(store.Close());
    }
    struct Snapshot {
        std::vector<unsigned char> bytes;
        bool marked = false;
    };
    std::vector<Snapshot> states;
    platform::FileCallWatcher previous = platform::WatchFileCalls([&](platform::FileCall, const std::string& at) {
        if (at.rfind(dir.path(), 0) == 0)
            states.push_back({ReadBytes(path), ::access(mark.c_str(), F_OK) == 0});
    });
    {
        CPmtStore store;
        store.SetGrowsWhenFull(TRUE);
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        store.SetWholeMark(mark.c_str());
        ASSERT_TRUE(store.MarkWhole());
        WriteSubFile(store, "P1.PG", Pattern(2600, 3));   // replaced, longer
        WriteSubFile(store, "MAIN.NAV", Pattern(90, 4));  // replaced, shorter
        WriteSubFile(store, "P2.PG", Pattern(9000, 5));   // new; the store grows
        ASSERT_TRUE(store.MarkWhole());
        CPmtSubFile sub(&store);
        ASSERT_TRUE(sub.Delete("P1.PG"));
        WriteSubFile(store, "NAV.LST", Pattern(40000, 6)); // grows again
        ASSERT_TRUE(store.Close());
    }
    platform::WatchFileCalls(previous);
    ASSERT_GT(states.size(), 20u);
    EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));

    int n = 0;
    for (const Snapshot& state : states) {
        SCOPED_TRACE("before file call " + std::to_string(++n));
        const std::string copy = dir.file("state.QXC");
        WriteBytes(copy, state.bytes);
        if (state.marked) {
            EXPECT_TRUE(StoreProblems(copy).empty()) << "marked whole:" << Joined(StoreProblems(copy));
        }
        const std::vector<int> unnamed = StoreKept(copy);
        MessageRecorder boxes;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(copy.c_str(), TRUE));
            ASSERT_TRUE(store.LoadTables()) << Joined(boxes.texts);
            EXPECT_TRUE(CPmtStoreCheck(store).Check().empty()) << Joined(Texts(CPmtStoreCheck(store).Check()));
            store.Close();
        }
        EXPECT_EQ(StoreKept(copy), unnamed);
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(copy.c_str(), TRUE));
            ASSERT_TRUE(store.LoadTables()) << Joined(boxes.texts);
            CPmtStoreCheck check(store);
            check.FreeWhatOwnWritesLeft({});
            std::vector<CString> told;
            EXPECT_TRUE(check.Mend(told));
            EXPECT_TRUE(told.empty()) << Joined(Texts(told));
            store.Close();
        }
        EXPECT_TRUE(boxes.texts.empty()) << Joined(boxes.texts);
        EXPECT_TRUE(StoreProblems(copy).empty()) << Joined(StoreProblems(copy));
    }
}

// A header that asks for a store no course needs (sectors of 16 MB) is not
// followed: one message says so, and the file keeps its shape.
TEST(PmtStoreRequests, ARequestForSectorsNoCourseNeedsIsRefusedWithAMessage)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("c.qxc");
    {
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(path.c_str(), 64, 127, 2048));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        WriteSubFile(store, "A.PG", Pattern(3000, 1));
        ASSERT_TRUE(store.Close());
    }
    std::vector<unsigned char> bytes = ReadBytes(path);
    PutLe32(bytes, 70, 127);
    PutLe32(bytes, 74, 16u << 20);
    WriteBytes(path, bytes);

    MessageRecorder boxes;
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    EXPECT_FALSE(store.IsRequestSound());
    EXPECT_FALSE(store.GrowAsRequested());
    ASSERT_EQ(boxes.texts.size(), 1u) << Joined(boxes.texts);
    EXPECT_NE(boxes.texts[0].find("asks for a store of 127 sectors of 16777216 bytes, more than any course needs"),
              std::string::npos)
        << boxes.texts[0];
    EXPECT_FALSE(boxes.Saw("Data File will be Expanded."));
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetSectorSize(), 2048);
    EXPECT_FALSE(store.IsExpansionRequested());
    EXPECT_EQ(ReadSubFile(store, "A.PG"), Pattern(3000, 1));
    ASSERT_TRUE(store.Close());
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 1 << 20);
    // Asked once: the request is gone from the file.
    CPmtStore again;
    ASSERT_TRUE(again.Open(path.c_str(), FALSE));
    ASSERT_TRUE(again.LoadTables());
    EXPECT_FALSE(again.IsExpansionRequested());
}

} // namespace

namespace {

// A course of five sub-files in a store of the given shape, closed. Sectors
// over 64 KB are not written by the store: the course is made in sectors of
// 2 KB and laid out again in the larger ones (each sub-file and the
// directory fit one sector), the gaps left as holes in the file.
void MakeShapedCourse(const std::string& path, int slots, int sectors, int sectorSize)
{
    const int nMade = std::min(sectorSize, 64 << 10);
    {
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(path.c_str(), slots, sectors, nMade));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        for (int i = 0; i < 5; ++i)
            WriteSubFile(store, ("P" + std::to_string(i) + ".PG").c_str(), Pattern(1500, static_cast<unsigned>(i)));
        ASSERT_TRUE(store.Close());
    }
    if (nMade == sectorSize)
        return;
    std::vector<unsigned char> b = ReadBytes(path);
    const size_t tables = 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors));
    PutLe32(b, 62, static_cast<uint32_t>(sectorSize));
    int nLast = -1;
    for (int s = 0; s < sectors; ++s)
        if (Le32(b, 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(s))) != 0xFFFFFFFFu)
            nLast = s;
    ASSERT_LT(nLast, 8);
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, b.data(), tables, 0), static_cast<ssize_t>(tables));
    for (int s = 0; s <= nLast; ++s) {
        const size_t from = tables + static_cast<size_t>(s) * static_cast<size_t>(nMade);
        ASSERT_EQ(::pwrite(fd, b.data() + from, static_cast<size_t>(nMade),
                           static_cast<off_t>(tables) + static_cast<off_t>(s) * sectorSize),
                  nMade);
    }
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(tables) + static_cast<off_t>(nLast + 1) * sectorSize), 0);
    ::close(fd);
}

off_t SizeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

} // namespace

// Headers that ask for shapes no course needs, opened as the working copy of
// a course is (for writing, growing as it fills) and written with forty
// pages: sectors of megabytes are refused with a message that names them
// (the file stays as it was and is still read), counts that the file's
// tables do not hold are refused as damage, and a header that fits its file
// is followed, the file growing only as far as the pages need.
TEST(PmtStoreRequests, HeadersAskingForShapesNoCourseNeedsAreRefusedWithAMessage)
{
    const struct {
        const char* what;
        int slots, sectors, sectorSize;
        std::function<void(std::vector<unsigned char>&)> header; // changes the header after the course is made
        const char* refused; // what the message says ("" when the header is followed)
        bool readable;       // the course is still read
    } cases[] = {
        {"sectors of 16 MB", 64, 127, 16 << 20, nullptr, "is laid out in sectors of 16777216 bytes", true},
        {"sectors of 1 MB", 64, 1000, 1 << 20, nullptr, "is laid out in sectors of 1048576 bytes", true},
        {"sectors of 128 KB", 64, 300, 128 << 10, nullptr, "is laid out in sectors of 131072 bytes", true},
        {"more slots than the file holds", 64, 256, 2048,
         [](std::vector<unsigned char>& b) { PutLe32(b, 54, 1u << 24); }, "its tables are longer than the file",
         false},
        {"more sectors than the file holds", 64, 256, 2048,
         [](std::vector<unsigned char>& b) { PutLe32(b, 58, 1u << 18); }, "its tables are longer than the file",
         false},
        {"both counts past the file", 64, 256, 2048,
         [](std::vector<unsigned char>& b) {
             PutLe32(b, 54, 1u << 18);
             PutLe32(b, 58, 1u << 18);
         },
         "its tables are longer than the file", false},
        {"a shape past what the file can address", 64, 256, 2048,
         [](std::vector<unsigned char>& b) {
             PutLe32(b, 58, 1u << 28);
             PutLe32(b, 62, 64u << 10);
         },
         "is impossible", false},
        {"sectors of 64 KB, a few", 64, 40, 64 << 10, nullptr, "", true},
        {"a header that fits the file exactly", 64, 256, 2048, nullptr, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = dir.file("Kurs.QXC");
        MakeShapedCourse(path, c.slots, c.sectors, c.sectorSize);
        if (c.header) {
            std::vector<unsigned char> bytes = ReadBytes(path);
            c.header(bytes);
            WriteBytes(path, bytes);
        }
        const std::vector<unsigned char> before = ReadBytes(path);
        MessageRecorder boxes;
        {
            CPmtStore store;
            store.SetGrowsWhenFull(TRUE);
            ASSERT_TRUE(store.Open(path.c_str(), TRUE));
            const BOOL bLoaded = store.LoadTables();
            if (*c.refused) {
                EXPECT_FALSE(bLoaded);
                ASSERT_EQ(boxes.texts.size(), 1u) << Joined(boxes.texts);
                EXPECT_NE(boxes.texts[0].find(c.refused), std::string::npos) << boxes.texts[0];
                EXPECT_NE(boxes.texts[0].find(path), std::string::npos) << boxes.texts[0];
                store.Close();
                EXPECT_EQ(ReadBytes(path), before);
            } else {
                ASSERT_TRUE(bLoaded) << Joined(boxes.texts);
                for (int i = 0; i < 40; ++i)
                    WriteSubFile(store, ("N" + std::to_string(i) + ".PG").c_str(), Pattern(3000, 7));
                ASSERT_TRUE(store.Close());
                EXPECT_TRUE(boxes.texts.empty()) << Joined(boxes.texts);
                EXPECT_TRUE(StoreProblems(path).empty()) << Joined(StoreProblems(path));
                // Forty-five sub-files and the directory, a sector or two each.
                EXPECT_LT(SizeOf(path), 8 << 20);
            }
        }
        CPmtStore reader;
        ASSERT_TRUE(reader.Open(path.c_str(), FALSE));
        EXPECT_EQ(reader.LoadTables() != FALSE, c.readable);
        if (c.readable)
            EXPECT_EQ(ReadSubFile(reader, "P3.PG"), Pattern(1500, 3));
        reader.Close();
    }
}
