#include "images/Tiff.h"

#include "ImageTestSupport.h"
#include "images/PictureBudget.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <memory>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace imagetest;

namespace {

TEST(Tiff, EveryCompressionGivesThirtyTwoBitPixels)
{
    struct Case {
        const char* file;
        int tolerance;
    } cases[] = {{"tiff_none.tif", 0},    {"tiff_lzw.tif", 0},     {"tiff_deflate.tif", 0},
                 {"tiff_packbits.tif", 0}, {"tiff_jpeg.tif", 40},  {"tiff_palette.tif", 0},
                 {"tiff_tiled.tif", 0}};
    for (const Case& c : cases) {
        CTiff tiff;
        ASSERT_TRUE(tiff.Read(Fixture(c.file).c_str())) << c.file;
        EXPECT_EQ(DibBitCount(tiff.m_pDib), 32);
        ExpectQuad(tiff.m_pDib, c.tolerance, c.file);
    }
    CTiff fax;
    ASSERT_TRUE(fax.Read(Fixture("tiff_g4.tif").c_str()));
    EXPECT_EQ(Probe(fax.m_pDib, 0, 0), kBlack);
    EXPECT_EQ(Probe(fax.m_pDib, 12, 0), kWhite);
}

TEST(Tiff, SmallRedPictureLayout)
{
    CTiff tiff;
    ASSERT_TRUE(tiff.Read(Fixture("tiff_3x2_red.tif").c_str()));
    EXPECT_EQ(tiff.GetDibSize(), 40 + 24);
    EXPECT_EQ(tiff.m_pDib[40], 0);
    EXPECT_EQ(tiff.m_pDib[41], 0);
    EXPECT_EQ(tiff.m_pDib[42], 255);
}

TEST(Tiff, NotATiffGivesFalseWithoutMessage)
{
    MessageRecorder messages;
    CTiff tiff;
    EXPECT_FALSE(tiff.Read(Fixture("png_rgb8.png").c_str()));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_FALSE(tiff.Read(TempPath("missing.tif").c_str()));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].rfind("Can't Open ", 0), 0u);
}

TEST(Tiff, MemorySourceSeeksFromTheEnd)
{
    auto bytes = ReadBytes(Fixture("tiff_none.tif"));
    TIFF* t = CTiffMemorySource(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(t, nullptr);
    thandle_t h = TIFFClientdata(t);
    TIFFSeekProc seek = TIFFGetSeekProc(t);
    EXPECT_EQ(seek(h, static_cast<toff_t>(-4), SEEK_END), bytes.size() - 4);
    EXPECT_EQ(seek(h, 0, SEEK_END), bytes.size());
    EXPECT_EQ(seek(h, 2, SEEK_SET), 2u);
    EXPECT_EQ(seek(h, 3, SEEK_CUR), 5u);
    TIFFClose(t);
}

TEST(Tiff, HugeDeclaredSizeIsRefused)
{
    auto bytes = ReadBytes(Fixture("tiff_none.tif"));
    // Patch the ImageWidth and ImageLength entries of the first directory.
    uint32_t ifd = GetLEU32(bytes.data() + 4);
    int count = GetLE16(bytes.data() + ifd);
    for (int i = 0; i < count; ++i) {
        BYTE* e = bytes.data() + ifd + 2 + 12 * i;
        WORD tag = GetLE16(e);
        if (tag == 256 || tag == 257) {
            if (GetLE16(e + 2) == 3)
                PutLE16(e + 8, 65000);
            else
                PutLE32(e + 8, 65000);
        }
    }
    std::string path = TempPath("huge.tif");
    WriteBytes(path, bytes);
    CTiff tiff;
    EXPECT_FALSE(tiff.Read(path.c_str()));
}

// The most memory, in bytes, that reading the picture added to a child
// process's peak (-1 when the child failed).
long long PeakBytesOfRead(const std::string& path, bool inPageScope)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        {
            const int holder = 0;
            std::unique_ptr<images::CPictureBudgetScope> budget;
            if (inPageScope)
                budget = std::make_unique<images::CPictureBudgetScope>(&holder);
            CTiff tiff;
            tiff.Read(path.c_str());
        }
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        const long long added = (after.ru_maxrss - before.ru_maxrss) * 1024LL;
        const ssize_t n = write(fds[1], &added, sizeof added);
        _exit(n == sizeof added ? 0 : 1);
    }
    close(fds[1]);
    long long added = -1;
    if (read(fds[0], &added, sizeof added) != sizeof added)
        added = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? added : -1;
}

// A TIFF of 206 bytes that declares 24833 samples per pixel (found by the
// fuzzer): the library once asked for 5.2 GB for its rows and took half a
// minute. Its blocks now pass the picture budget before they are
// allocated: the picture is refused as too large for the page, quietly
// (the page tells the user), and reading it stays within the budget,
// inside a page's view or not. Ordinary pictures read in the same budget
// are not refused.
TEST(Tiff, ABlockPastThePictureBudgetIsRefusedBeforeItIsAllocated)
{
    MessageRecorder messages;
    const int holder = 0;
    {
        images::CPictureBudgetScope budget(&holder);
        CTiff tiff;
        EXPECT_FALSE(tiff.Read(Fixture("tiff_found_many_samples.tif").c_str()));
        EXPECT_TRUE(budget.Refused());
        EXPECT_EQ(tiff.m_pDib, nullptr);
    }
    for (const char* file : {"tiff_none.tif", "tiff_lzw.tif", "tiff_tiled.tif", "tiff_g4.tif", "tiff_jpeg.tif"}) {
        images::CPictureBudgetScope budget(&holder);
        CTiff tiff;
        EXPECT_TRUE(tiff.Read(Fixture(file).c_str())) << file;
        EXPECT_FALSE(budget.Refused()) << file;
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(images::ChargedPictureBytes(&holder), 0u);
    for (bool inPageScope : {true, false}) {
        const long long peak = PeakBytesOfRead(Fixture("tiff_found_many_samples.tif"), inPageScope);
        EXPECT_GE(peak, 0) << inPageScope;
        EXPECT_LE(peak, static_cast<long long>(images::kPagePictureBytes)) << inPageScope;
    }
}

// TIFFs of 30 to 120 KB that decode to pictures of 100 to 160 MB, stored in
// one strip (or one strip a plane) that the library decodes into besides the
// picture: counted whole, the picture and its strips pass the page's budget,
// and the picture is refused before any of it is decoded; reading it stays
// within the budget, inside a page's view or not. One whose picture and
// strip fit is read.
TEST(Tiff, TheWholeDecodingCountsAgainstThePictureBudget)
{
    const struct {
        const char* file;
        bool fits;
    } cases[] = {
        {"tiff_budget_one_strip.tif", false}, // 8000 x 5000: 160 MB of pixels and a strip of 120 MB
        {"tiff_budget_planes.tif", false},    // 6000 x 4200 by planes: 101 MB and three strips of 25 MB
        {"tiff_budget_fits.tif", true},       // 3000 x 3000: 36 MB and a strip of 27 MB
    };
    MessageRecorder messages;
    const int holder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            images::CPictureBudgetScope budget(&holder);
            CTiff tiff;
            EXPECT_EQ(tiff.Read(Fixture(c.file).c_str()), c.fits ? TRUE : FALSE);
            EXPECT_EQ(budget.Refused(), c.fits ? FALSE : TRUE);
        }
        for (bool inPageScope : {true, false}) {
            const long long peak = PeakBytesOfRead(Fixture(c.file), inPageScope);
            EXPECT_GE(peak, 0) << inPageScope;
            EXPECT_LE(peak, static_cast<long long>(images::kPagePictureBytes)) << inPageScope;
        }
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(images::ChargedPictureBytes(&holder), 0u);
}

} // namespace
