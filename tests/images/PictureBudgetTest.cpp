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

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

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
        // The 24-bit copy of the two-pass colour step (192 MB) does not
        // fit: the colours come from an eighth of the picture, and the rows
        // go straight into it.
        {"big/jpeg_8000x8000_cut.jpg", ReadWith(&CJpeg::Read), 8000, 8000, kShown},
        // A progressive file keeps the coefficients of the whole picture.
        {"big/jpeg_progressive_8000x8000_cut.jpg", ReadWith(&CJpeg::Read), 8000, 8000, kRefused},
        {"big/tiff_palette_6400x6400.tif", ReadWith(&CTiff::Read), 6400, 6400, kShown},
        {"tiff_budget_one_strip.tif", ReadWith(&CTiff::Read), 8000, 5000, kRefused},
        {"big/png_grey_8000x8000.png", ReadWith(&CPng::Read), 8000, 8000, kShown},
        {"big/png_8000x8000.png", ReadWith(&CPng::Read), 8000, 8000, kRefused},
        {"big/bmp_8000x8000_cut.bmp", ReadWith(&CDib::ReadDib), 8000, 8000, kShown},
        {"big/bmp_rgb_8000x8000_cut.bmp", ReadWith(&CDib::ReadDib), 8000, 8000, kRefused},
        {"big/pcx_8000x8000_cut.pcx", ReadWith(&CPcx::Read), 8000, 8000, kShown},
        {"big/pcx_rgb_8000x8000_cut.pcx", ReadWith(&CPcx::Read), 8000, 8000, kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ChildResult result = ReadInChild(c.read, Fixture(c.file), c.width, c.height);
        EXPECT_EQ(result.outcome, c.expected) << Describe(result.outcome) << " instead of " << Describe(c.expected);
        EXPECT_GE(result.peak, 0);
        EXPECT_LE(result.peak, static_cast<long long>(images::kPagePictureBytes)) << "bytes more at the peak";
    }
}

} // namespace
