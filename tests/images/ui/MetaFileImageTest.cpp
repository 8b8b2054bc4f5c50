#include "images/MetaFileImage.h"

#include "ImageTestSupport.h"
#include "UiTestSupport.h"
#include "store/AppFile.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace imagetest;
using imageuitest::Canvas;

namespace {

void Put16(std::vector<BYTE>& v, int x)
{
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}

void Put32(std::vector<BYTE>& v, uint32_t x)
{
    Put16(v, static_cast<int>(x & 0xFFFF));
    Put16(v, static_cast<int>(x >> 16));
}

// A metafile that fills (0, 0)-(1000, 500) with red; placeable or plain
// (then with its own window extent when asked).
std::vector<BYTE> Wmf(bool placeable, WORD type = 1, bool windowExt = false)
{
    std::vector<BYTE> records;
    if (windowExt) {
        Put32(records, 5);
        Put16(records, 0x020C);
        Put16(records, 500);
        Put16(records, 1000);
    }
    Put32(records, 7);
    Put16(records, 0x02FC);
    Put16(records, 0);
    Put32(records, 0x000000FF);
    Put16(records, 0);
    Put32(records, 4);
    Put16(records, 0x012D);
    Put16(records, 0);
    Put32(records, 7);
    Put16(records, 0x041B);
    Put16(records, 500);
    Put16(records, 1000);
    Put16(records, 0);
    Put16(records, 0);
    Put32(records, 3);
    Put16(records, 0);
    std::vector<BYTE> out;
    if (placeable) {
        Put32(out, 0x9AC6CDD7u);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 1000);
        Put16(out, 500);
        Put16(out, 1440);
        Put32(out, 0);
        Put16(out, 0);
    }
    Put16(out, type);
    Put16(out, 9);
    Put16(out, 0x300);
    Put32(out, static_cast<uint32_t>((18 + records.size()) / 2));
    Put16(out, 1);
    Put32(out, 7);
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

std::string Write(const char* name, const std::vector<BYTE>& bytes)
{
    std::string path = TempPath(name);
    WriteBytes(path, bytes);
    return path;
}

TEST(MetaFileImage, PlaceableFillsTheTarget)
{
    CMetaFileImage mf;
    mf.Load(Write("placeable.wmf", Wmf(true)).c_str());
    ASSERT_TRUE(mf.HasMetaFile());
    Canvas cv(120, 70);
    ASSERT_TRUE(mf.Draw(&cv.dc, 10, 10, 110, 60));
    EXPECT_EQ(cv.At(60, 35), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(105, 55), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(115, 65), RGB(128, 128, 128));
}

TEST(MetaFileImage, PlainUsesItsOwnWindow)
{
    CMetaFileImage mf;
    mf.Load(Write("plain.WMF", Wmf(false, 2, true)).c_str());
    ASSERT_TRUE(mf.HasMetaFile());
    Canvas cv(100, 50);
    ASSERT_TRUE(mf.Draw(&cv.dc, 0, 0, 100, 50));
    EXPECT_EQ(cv.At(50, 25), RGB(255, 0, 0));
}

TEST(MetaFileImage, DamagedFilesAreNotShown)
{
    Canvas cv(10, 10);
    for (auto bytes : {Wmf(false, 3), Wmf(true, 3), std::vector<BYTE>(3, 1)}) {
        CMetaFileImage mf;
        mf.Load(Write("bad.wmf", bytes).c_str());
        EXPECT_FALSE(mf.HasMetaFile());
        EXPECT_FALSE(mf.Draw(&cv.dc, 0, 0, 10, 10));
    }
    // A size field far beyond the file.
    auto huge = Wmf(false);
    PutLE32(huge.data() + 6, 0x7FFFFFFF);
    CMetaFileImage mf;
    mf.Load(Write("huge.wmf", huge).c_str());
    EXPECT_FALSE(mf.HasMetaFile());
    // An EMF whose first record is not a header.
    CMetaFileImage emf;
    emf.Load(Write("bad.emf", std::vector<BYTE>(100, 2)).c_str());
    EXPECT_FALSE(emf.HasMetaFile());
    CMetaFileImage other;
    other.Load(Write("picture.bmp", Wmf(true)).c_str());
    EXPECT_FALSE(other.HasMetaFile());
}

// Pictures made by an outside program (Inkscape, from one drawing: a blue
// rectangle at the top left, a green triangle along the bottom), stored in
// a course, the course closed and opened again: each is read from the
// course, not from the disk, and draws the drawing into its rectangle. The
// WMF's header counts its placeable header in its size, as Inkscape writes
// it.
TEST(MetaFileImage, OutsidePicturesShowFromAReopenedCourse)
{
    testsupport::TempDir dir;
    const std::string course = dir.file("pictures.qxc");
    struct Case {
        const char* fixture;
        const char* member;
    } cases[] = {{"wmf_inkscape_placeable.wmf", "SHAPES.WMF"}, {"emf_inkscape.emf", "SHAPES.EMF"}};
    {
        CPmtStore store;
        ASSERT_TRUE(store.CreateFile(course.c_str(), 512, 64, 64));
        ASSERT_TRUE(store.Open(course.c_str(), TRUE) && store.LoadTables());
        for (const Case& c : cases) {
            CAppFile file;
            ASSERT_TRUE(file.ImportFile(&store, Fixture(c.fixture).c_str(), c.member));
        }
        store.Close();
    }
    CPmtStore store;
    ASSERT_TRUE(store.Open(course.c_str(), FALSE) && store.LoadTables());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_TRUE(CAppFile::SubFileExists(&store, c.member));
        ASSERT_FALSE(std::filesystem::exists(c.member));
        CMetaFileImage mf(&store);
        mf.Load(c.member);
        ASSERT_TRUE(mf.HasMetaFile());
        const COLORREF grey = RGB(128, 128, 128);
        Canvas cv(200, 160, grey);
        EXPECT_TRUE(mf.Draw(&cv.dc, 0, 0, 200, 160));
        EXPECT_EQ(cv.At(40, 40), RGB(0x33, 0x66, 0xCC));
        EXPECT_EQ(cv.At(100, 135), RGB(0x33, 0xAA, 0x33));
        EXPECT_EQ(cv.At(190, 10), grey);
        // Drawn into another rectangle, the drawing follows it.
        Canvas half(200, 160, grey);
        EXPECT_TRUE(mf.Draw(&half.dc, 100, 80, 200, 160));
        EXPECT_EQ(half.At(120, 100), RGB(0x33, 0x66, 0xCC));
        EXPECT_EQ(half.At(40, 40), grey);
    }
    store.Close();
}

// Enhanced metafiles found by the fuzzer: a clip path with points beyond
// any surface (its region once took Qt minutes to build), and rectangles
// and text runs whose coordinates overflowed int on their way to the
// device or on it (which the sanitizers stop at). Each plays to its end, and what
// it draws on the canvas is the same at every play.
TEST(MetaFileImage, PicturesFoundByTheFuzzerPlayToTheirEnd)
{
    for (const char* name : {"emf_found_timeout.emf", "emf_found_overflow-rect.emf", "emf_found_overflow-2.emf",
                             "emf_found_text-beyond-int.emf"}) {
        SCOPED_TRACE(name);
        CMetaFileImage mf;
        mf.Load(Fixture(name).c_str());
        ASSERT_TRUE(mf.HasMetaFile());
        Canvas first(64, 64), second(64, 64);
        EXPECT_TRUE(mf.Draw(&first.dc, 8, 8, 56, 56));
        EXPECT_TRUE(mf.Draw(&second.dc, 8, 8, 56, 56));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(first.At(x, y), second.At(x, y)) << x << "," << y;
    }
}

} // namespace

