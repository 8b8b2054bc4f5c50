// A store file ends with the highest sector its header gives. A program
// ended in the middle of a write may leave sectors past it: free ones (a
// write the tables never took in) are cut off, ones a chain or space that
// nothing names holds raise the header's highest sector; nothing that the
// tables reach is lost, and a file already settled stays as it is.
#include "store/PmtStore.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using storetest::Le32;
using storetest::PutLe32;

constexpr int kSlots = 64;
constexpr int kSectors = 64;
constexpr size_t kSector = 512;

struct Shape {
    size_t tables = 0;
    explicit Shape(const std::vector<unsigned char>& b)
        : tables(96 + 4 * (static_cast<size_t>(Le32(b, 54)) + Le32(b, 58)))
    {
    }
    static size_t LinkAt(int sector) { return 96 + 4 * (static_cast<size_t>(kSlots) + static_cast<size_t>(sector)); }
};

// Sectors appended to the file (after its last sector, made whole first),
// each filled with the letter.
void AppendSectors(std::vector<unsigned char>& b, const Shape& shape, int count, char letter)
{
    b.resize(shape.tables + (b.size() - shape.tables + kSector - 1) / kSector * kSector, 0);
    b.insert(b.end(), static_cast<size_t>(count) * kSector, static_cast<unsigned char>(letter));
}

int SectorsHeld(const std::vector<unsigned char>& b, const Shape& shape)
{
    return static_cast<int>((b.size() - shape.tables + kSector - 1) / kSector);
}

struct EndCase {
    const char* what;
    // Changes the closed file's bytes; h is the highest sector its header gives.
    std::function<void(std::vector<unsigned char>&, const Shape&, int h)> change;
    int nHighestRise;    // the highest sector after the settle, against h
    int nSectorsAfter;   // sectors the file holds after it, against h + 1 (0: ends with the highest)
    bool bSame;          // the file is as it was (length and bytes)
    std::set<int> kept;  // relative to h: sectors in use that nothing names
};

TEST(StoreFileEnd, AFileIsSettledToTheHighestSectorItsHeaderGivesLosingNothingTheTablesReach)
{
    const EndCase cases[] = {
        {"a free sector past the highest, a killed write's own",
         [](std::vector<unsigned char>& b, const Shape& s, int) { AppendSectors(b, s, 1, 'x'); }, 0, 0, false, {}},
        {"three free sectors past the highest",
         [](std::vector<unsigned char>& b, const Shape& s, int) { AppendSectors(b, s, 3, 'x'); }, 0, 0, false, {}},
        {"bytes past the store's last sector",
         [](std::vector<unsigned char>& b, const Shape& s, int) {
             AppendSectors(b, s, kSectors - SectorsHeld(b, s) + 1, 'x');
         },
         0, 0, false, {}},
        {"a chain's last sectors past the highest the header gives (its tables written, the header's highest "
         "not)",
         [](std::vector<unsigned char>& b, const Shape&, int h) { PutLe32(b, 50, static_cast<uint32_t>(h - 2)); }, 0,
         0, true, {}},
        {"space that nothing names past the highest, a free sector before it",
         [](std::vector<unsigned char>& b, const Shape& s, int h) {
             AppendSectors(b, s, 2, 'k');
             PutLe32(b, Shape::LinkAt(h + 2), static_cast<uint32_t>(-2));
         },
         2, 2, true, {2}},
        {"a header that gives no highest sector, on a file written to its end",
         [](std::vector<unsigned char>& b, const Shape& s, int) {
             PutLe32(b, 50, 0);
             AppendSectors(b, s, kSectors - SectorsHeld(b, s), '\0');
         },
         0, 0, false, {}},
        {"a file ending inside its highest sector", [](std::vector<unsigned char>&, const Shape&, int) {}, 0, 0, true,
         {}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        storetest::ScratchCourse course(kSectors, static_cast<int>(kSector));
        course.store.SetGrowsWhenFull(TRUE);
        const std::string a(3 * kSector + 100, 'a'), d(kSector + 7, 'd');
        storetest::WriteSubFile(course.store, "A.BIN", a);
        storetest::WriteSubFile(course.store, "D.BIN", d);
        const int h = course.store.GetHighestSector();
        ASSERT_TRUE(course.store.Close());

        std::vector<unsigned char> b = storetest::ReadBytes(course.path);
        const Shape shape(b);
        ASSERT_EQ(SectorsHeld(b, shape), h + 1);
        c.change(b, shape, h);
        storetest::WriteBytes(course.path, b);

        CPmtStore store;
        ASSERT_TRUE(store.Open(course.path.c_str(), TRUE) && store.LoadTables());
        ASSERT_TRUE(store.SettleFileEnd());
        EXPECT_EQ(store.GetHighestSector(), h + c.nHighestRise);
        ASSERT_TRUE(store.Close());

        const std::vector<unsigned char> after = storetest::ReadBytes(course.path);
        EXPECT_EQ(static_cast<int>(Le32(after, 50)), h + c.nHighestRise);
        EXPECT_LE(after.size(), shape.tables + (static_cast<size_t>(Le32(after, 50)) + 1) * kSector);
        EXPECT_EQ(SectorsHeld(after, shape), h + 1 + c.nSectorsAfter);
        if (c.bSame) {
            EXPECT_EQ(after.size(), b.size());
            EXPECT_TRUE(std::equal(after.begin() + 96 + 4 * kSlots + 4 * kSectors, after.end(),
                                   b.begin() + 96 + 4 * kSlots + 4 * kSectors));
        }
        std::set<int> kept;
        for (int k : c.kept)
            kept.insert(h + k);
        EXPECT_TRUE(storetest::StoreProblems(course.path, kept).empty());
        CPmtStore again;
        ASSERT_TRUE(again.Open(course.path.c_str(), FALSE) && again.LoadTables());
        EXPECT_EQ(storetest::ReadSubFile(again, "A.BIN"), a);
        EXPECT_EQ(storetest::ReadSubFile(again, "D.BIN"), d);
        again.Close();
    }
}

// A store open for reading, or inside another file, is never cut.
TEST(StoreFileEnd, AStoreOpenForReadingIsLeftAsItIs)
{
    storetest::ScratchCourse course(kSectors, static_cast<int>(kSector));
    storetest::WriteSubFile(course.store, "A.BIN", std::string(kSector, 'a'));
    ASSERT_TRUE(course.store.Close());
    std::vector<unsigned char> b = storetest::ReadBytes(course.path);
    AppendSectors(b, Shape(b), 2, 'x');
    storetest::WriteBytes(course.path, b);
    CPmtStore store;
    ASSERT_TRUE(store.Open(course.path.c_str(), FALSE) && store.LoadTables());
    EXPECT_FALSE(store.SettleFileEnd());
    store.Close();
    EXPECT_EQ(storetest::ReadBytes(course.path), b);
}

} // namespace
