// Small files whose headers ask for hundreds of megabytes, read by every
// picture reader in a child process whose address space is capped a little
// above one page's picture budget: each is refused as too large before its
// memory is asked for, or shown, and neither way does the reading take more
// than the budget at its peak.
#include "images/Dib.h"
#include "images/Gif.h"
#include "images/Jpeg.h"
#include "images/PictureBudget.h"
#include "images/PictureProblems.h"
#include "images/Pcx.h"
#include "images/Png.h"
#include "images/Tiff.h"
#include "ImageTestSupport.h"
#include "tests/support/PeakAllowance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using imagetest::Fixture;

enum Outcome { kShown = 0, kRefused = 10, kFailed = 20, kWrongSize = 21, kNoLimit = 22, kThrew = 23 };

const char* Describe(int outcome)
{
    switch (outcome) {
    case kShown: return "shown";
    case kRefused: return "refused as too large";
    case kFailed: return "failed without being refused";
    case kWrongSize: return "shown at a wrong size";
    case kNoLimit: return "the address space could not be capped";
    case kThrew: return "ran out of memory";
    default: return "ended abnormally";
    }
}

// A field of /proc/self/status in bytes.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stoll(line.substr(n + 1)) * 1024;
    return -1;
}

// What a reader gives: whether it read the picture, and its DIB.
using Reader = std::function<bool(const std::string& path, const BYTE*& dib)>;

struct ChildResult {
    int outcome = -1; // an Outcome, or -1 when the child ended otherwise
    long long peak = -1; // bytes the reading added to the child's resident memory at its peak
};

// Reads the file in a child process inside a page's budget, its address
// space capped at what it has plus the budget and a little room.
ChildResult ReadInChild(const Reader& read, const std::string& path, int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long long size = StatusBytes("VmSize");
        const rlim_t cap = static_cast<rlim_t>(size) + images::kPagePictureBytes + (rlim_t {48} << 20);
        const rlimit limit {cap, cap};
        if (size <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(kNoLimit);
        const long long before = StatusBytes("VmRSS");
        int outcome = kFailed;
        try {
            const int holder = 0;
            images::CPictureBudgetScope budget(&holder);
            images::CPictureProblemScope problems;
            const BYTE* dib = nullptr;
            if (read(path, dib))
                outcome = dib && DibWidth(dib) == width && DibHeight(dib) == height ? kShown : kWrongSize;
            else if (budget.Refused())
                outcome = kRefused;
        } catch (...) {
            _exit(kThrew); // the test framework must not go on in the child
        }
        const long long peak = StatusBytes("VmHWM") - before;
        const ssize_t n = write(fds[1], &peak, sizeof peak);
        _exit(n == sizeof peak ? outcome : kFailed);
    }
    close(fds[1]);
    ChildResult result;
    long long peak = -1;
    if (::read(fds[0], &peak, sizeof peak) == sizeof peak)
        result.peak = peak;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        result.outcome = WEXITSTATUS(status);
    return result;
}

template <class T>
Reader ReadWith(BOOL (T::*pfnRead)(const char*))
{
    return [pfnRead](const std::string& path, const BYTE*& dib) {
        static T reader; // kept: the child ends without destroying it
        const bool loaded = (reader.*pfnRead)(path.c_str()) != FALSE;
        dib = reader.m_pDib;
        return loaded;
    };
}

TEST(PictureBudget, APictureWhoseHeaderAsksForHugeMemoryIsRefusedOrShownWithinTheBudget)
{
    const struct {
        const char* file;
        Reader read;
        int width, height;
        int expected;
    } cases[] = {
        // One pixel on a screen of 8000 x 8000: the canvas the frames are
        // drawn on (256 MB) does not fit beside the picture (64 MB).
        {"big/gif_screen_8000x8000.gif", ReadWith(&CGif::Load), 8000, 8000, kRefused},
        {"big/gif_screen_4000x4000.gif", ReadWith(&CGif::Load), 4000, 4000, kShown},
        // Cut to 8 KB: its data can code no more than 31,640 of the
        // picture's 1.5 million blocks, a header that does not match its
        // data, refused before the picture's memory is asked for; the same
        // header over data that cannot code its picture at all.
        {"big/jpeg_8000x8000_cut.jpg", ReadWith(&CJpeg::Read), 8000, 8000, kRefused},
        {"damaged/lying.jpg", ReadWith(&CJpeg::Read), 8000, 8000, kRefused},
        // A progressive file keeps the coefficients of the whole picture.
        {"big/jpeg_progressive_8000x8000_cut.jpg", ReadWith(&CJpeg::Read), 8000, 8000, kRefused},
        {"big/tiff_palette_6400x6400.tif", ReadWith(&CTiff::Read), 6400, 6400, kShown},
        {"tiff_budget_one_strip.tif", ReadWith(&CTiff::Read), 8000, 5000, kRefused},
        {"big/png_grey_8000x8000.png", ReadWith(&CPng::Read), 8000, 8000, kShown},
        {"big/png_8000x8000.png", ReadWith(&CPng::Read), 8000, 8000, kRefused},
        // Files of 4 KB whose rows (8000 x 8000 at 8 bits) fit the budget
        // but not the file: a header that does not match its data, refused
        // before the picture's memory is asked for.
        {"big/bmp_8000x8000_cut.bmp", ReadWith(&CDib::ReadDib), 8000, 8000, kRefused},
        {"big/bmp_rgb_8000x8000_cut.bmp", ReadWith(&CDib::ReadDib), 8000, 8000, kRefused},
        {"big/bmp_rle_8000x8000_cut.bmp", ReadWith(&CDib::ReadDib), 8000, 8000, kShown},
        {"big/pcx_8000x8000_cut.pcx", ReadWith(&CPcx::Read), 8000, 8000, kRefused},
        {"big/pcx_rgb_8000x8000_cut.pcx", ReadWith(&CPcx::Read), 8000, 8000, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildResult result = ReadInChild(c.read, Fixture(c.file), c.width, c.height);
        EXPECT_EQ(result.outcome, c.expected) << Describe(result.outcome) << " instead of " << Describe(c.expected);
        EXPECT_GE(result.peak, 0);
        EXPECT_LE(result.peak, testsupport::PeakAllowance(images::kPagePictureBytes)) << "bytes more at the peak";
    }
}

// A GIF of 4096 images of 16 x 16 on a screen of 1024 x 1024, each with a
// table of 256 colours of its own: a million colours in 4.5 MB. The
// picture's 256 are chosen from a bounded number of them, the others shown
// as the nearest of those: reading it takes no more than its picture, its
// canvas and the decoder's own bounded buffers.
TEST(PictureBudget, AGifOfAMillionColoursChoosesItsPaletteInBoundedMemory)
{
    constexpr int kSide = 1024, kTile = 16, kImages = (kSide / kTile) * (kSide / kTile);
    std::vector<BYTE> g {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&g](int v) {
        g.push_back(static_cast<BYTE>(v));
        g.push_back(static_cast<BYTE>(v >> 8));
    };
    put16(kSide);
    put16(kSide);
    g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // a global table of two colours
    for (int k = 0; k < kImages; ++k) {
        g.push_back(0x2C);
        put16(k % (kSide / kTile) * kTile);
        put16(k / (kSide / kTile) * kTile);
        put16(kTile);
        put16(kTile);
        g.push_back(0x87); // a local table of 256 colours
        for (int i = 0; i < 256; ++i) {
            const int c = k * 256 + i;
            g.insert(g.end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c)});
        }
        // Literal codes of 9 bits, a clear code before the table grows.
        g.push_back(8);
        std::vector<BYTE> bytes;
        uint32_t acc = 0;
        int bits = 0;
        auto code = [&](int value) {
            acc |= static_cast<uint32_t>(value) << bits;
            for (bits += 9; bits >= 8; bits -= 8, acc >>= 8)
                bytes.push_back(static_cast<BYTE>(acc));
        };
        for (int i = 0; i < 256; ++i) {
            if (i % 128 == 0)
                code(256);
            code(i);
        }
        code(257);
        if (bits)
            bytes.push_back(static_cast<BYTE>(acc));
        for (size_t at = 0; at < bytes.size(); at += 255) {
            const size_t n = std::min<size_t>(255, bytes.size() - at);
            g.push_back(static_cast<BYTE>(n));
            g.insert(g.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        }
        g.push_back(0);
    }
    g.push_back(0x3B);
    const std::string path = imagetest::TempPath("million.gif");
    imagetest::WriteBytes(path, g);
    const ChildResult result = ReadInChild(ReadWith(&CGif::Load), path, kSide, kSide);
    EXPECT_EQ(result.outcome, kShown) << Describe(result.outcome);
    EXPECT_GE(result.peak, 0);
    EXPECT_LE(result.peak, testsupport::PeakAllowance(16ll << 20)) << "bytes more at the peak";
    std::remove(path.c_str());
}

} // namespace
