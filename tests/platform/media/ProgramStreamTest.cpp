// The span of an MPEG program stream's pictures, read from its packs,
// against ffprobe's count and times of the same films' pictures (the
// fixtures of tests/media/data; the seek films' times are in
// seek-frames.txt, the others' counts are ffprobe -count_frames).
#include "platform/media/ProgramStreamInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

platform::media::ProgramStreamSpan Scan(const std::string& name, int64_t window = 512 * 1024)
{
    const std::string path = std::string(MEDIA_TEST_DATA) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    std::fseek(file, 0, SEEK_END);
    const int64_t size = std::ftell(file);
    const auto span = platform::media::ScanProgramStream(
        size,
        [file](uint8_t* out, int64_t count, int64_t at) -> int64_t {
            std::fseek(file, long(at), SEEK_SET);
            return int64_t(std::fread(out, 1, size_t(count), file));
        },
        window);
    std::fclose(file);
    return span;
}

TEST(ProgramStream, ItsPicturesSpanWhatFfprobeCounts)
{
    const struct {
        const char* film;
        double first, last; // seconds
        double rate;
        int64_t window; // bytes read at each end
    } films[] = {
        // A video CD film with sound (its stream starts at 0.469 s).
        {"seek-vcd.mpg", 0.48, 2.44, 25, 512 * 1024},
        // The player finds no length for it.
        {"seek-q3.mpg", 0.54, 2.50, 25, 512 * 1024},
        // Also when only a little of each end is read.
        {"seek-q3.mpg", 0.54, 2.50, 25, 64 * 1024},
        // 21 pictures at 30 a second, most of them in packets without
        // a time stamp of their own.
        {"short-0.7s.mpg", 0.533333, 0.533333 + 20 / 30.0, 30, 512 * 1024},
        {"short-1s-sound.mpg", 0.533333, 0.533333 + 29 / 30.0, 30, 512 * 1024},
        {"rgb-sound.mpg", 0.54, 0.54 + 74 * 0.04, 25, 512 * 1024},
    };
    for (const auto& film : films) {
        SCOPED_TRACE(std::string(film.film) + ", " + std::to_string(film.window) + " bytes");
        const auto span = Scan(film.film, film.window);
        EXPECT_NEAR(span.firstPts / 90000.0, film.first, 0.001);
        EXPECT_NEAR(span.lastPts / 90000.0, film.last, 0.001);
        EXPECT_DOUBLE_EQ(span.rate, film.rate);
        EXPECT_NEAR(span.LengthUs() / 1e6, film.last - film.first + 1 / film.rate, 0.002);
    }
}

TEST(ProgramStream, OtherBytesHaveNoSpan)
{
    for (const char* film : {"rgb-sound.avi", "rgb.mov", "tone-22k-stereo-16.wav"}) {
        SCOPED_TRACE(film);
        const auto span = Scan(film);
        EXPECT_EQ(span.LengthUs(), 0);
        EXPECT_EQ(span.FirstUs(), -1);
    }
    // Cut short anywhere, nothing is read past the bytes.
    const std::string path = std::string(MEDIA_TEST_DATA) + "/seek-vcd.mpg";
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        const auto span = platform::media::ScanProgramStream(
            int64_t(cut), [&](uint8_t* out, int64_t count, int64_t at) -> int64_t {
                const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(cut) - at));
                std::copy_n(bytes.data() + at, n, out);
                return n;
            });
        EXPECT_LE(span.LengthUs(), 100000);
    }
}

} // namespace
