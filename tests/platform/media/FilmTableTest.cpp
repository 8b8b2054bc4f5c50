// A table of films made by ffmpeg as the tests build
// (films/make_film_table.sh): every container the engine opens, key
// pictures every picture, every 12 or 300, or only one; with B-pictures and
// without; short and longer; time stamps from 0 and late. Each picture
// carries its number. Each film opens on its first picture with the length
// of its pictures, a seek anywhere on its bar while it stands shows the
// picture due there (one either way), and a play shows at least nine in ten
// of the pictures due, through to its last. (A film with one key picture
// stood on its first picture through every seek and every play.) An MPEG
// film whose sequence headers claim 4095 x 4095 pictures is decoded at the
// 352 x 288 its pictures have, and plays as the true film does. (It was
// decoded, converted and queued at the size claimed.)
#include "platform/media/AudioOut.h"
#include "platform/media/MediaDevice.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef FILM_TABLE_DIR
constexpr const char* kDir = FILM_TABLE_DIR;
#else
constexpr const char* kDir = nullptr;
#endif

// The films of the table; their names say what each is (see the script).
const char* const kFilms[] = {
    "mpeg1-g0-b0-3s-0.mpg",        "mpeg1-g0-b2-0.44s-late.mpg", "mpeg1-g12-b2-3s-late.mpg",
    "mpeg1-g1-b0-0.44s-0.mpg",     "mpeg1-g300-b2-13s-0.mpg",    "mpeg2-g0-b2-3s-0.vob",
    "mpeg2-g12-b0-0.44s-late.vob", "mpeg2-g0-b0-3s-late.ts",     "h264-g12-b2-3s-0.ts",
    "mpeg4-g0-b0-3s-0.avi",        "mjpeg-g1-b0-0.44s-0.avi",    "mpeg4-g12-b2-3s-0.avi",
    "mpeg4-g12-b2-0.44s-late.mov", "h264-g0-b2-3s-0.mov",        "h264-g1-b0-3s-late.mp4",
    "h264-g0-b2-0.44s-0.mp4",      "h264-g12-b0-3s-late.mkv",    "mpeg4-g0-b2-0.44s-0.mkv",
    "h264-g300-b0-13s-late.mkv",   "vp9-g0-b0-3s-0.webm",        "vp8-g12-b0-0.44s-late.webm",
};

constexpr int kWaitMs = 20000;

// The grey of the strip as a digit (20 + 20 x d in luma); -1 for none.
int Digit(COLORREF c)
{
    const double luma = 16 + GetGValue(c) * 219.0 / 255.0;
    const double digit = (luma - 20) / 20;
    const long nearest = std::lround(digit);
    if (nearest < 0 || nearest > 9 || std::abs(digit - double(nearest)) > 0.3)
        return -1;
    return int(nearest);
}

// The number the picture shown carries; -1 without one.
int ShownNumber(const platform::MediaDevice& device)
{
    int number = 0;
    const int scale[] = {1, 10, 100};
    for (int third = 0; third < 3; ++third) {
        COLORREF c = 0;
        if (!device.FramePixel(58 + 117 * third, 276, c) || Digit(c) < 0)
            return -1;
        number += Digit(c) * scale[third];
    }
    return number;
}

// ffprobe's times of the film's pictures in showing order (seconds).
std::vector<double> PictureTimes(const std::string& film)
{
    std::vector<double> times;
    std::ifstream in(std::string(kDir) + "/frames.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int number = 0;
        double time = 0;
        if (fields >> name >> number >> time && name == film)
            times.push_back(time);
    }
    return times;
}

class FilmTable : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!kDir)
            GTEST_SKIP() << "no ffmpeg to make the films with";
        times = PictureTimes(GetParam());
        ASSERT_GE(times.size(), 10u) << "the film was not made";
        const std::string path = FilmPath();
        ASSERT_FALSE(path.empty());
        DWORD error = 0;
        device = platform::MediaDevice::Open(path.c_str(), platform::MediaDevice::Type::DigitalVideo, error);
        ASSERT_NE(device, nullptr) << platform::MediaDevice::ErrorText(error).GetString();
        ASSERT_TRUE(testsupport::RunUntil([&] { return ShownNumber(*device) >= 0; }, kWaitMs));
    }

    virtual std::string FilmPath() { return std::string(kDir) + "/" + GetParam(); }

    // The picture due ms after the first picture's start.
    int Due(long ms) const
    {
        int due = 0;
        for (size_t i = 0; i < times.size(); ++i)
            if (std::lround((times[i] - times[0]) * 1000) <= ms)
                due = int(i);
        return due;
    }
    int Last() const { return int(times.size()) - 1; }
    long ProbedLength() const
    {
        return std::lround((times.back() - times.front()) * 1000 + 1000.0 * (times[1] - times[0]));
    }
    bool ShowsDue(long ms)
    {
        const int due = Due(ms);
        testsupport::RunUntil([&] { return std::abs(ShownNumber(*device) - due) <= 1; }, kWaitMs);
        return std::abs(ShownNumber(*device) - due) <= 1;
    }

    // The films have no sound; nothing reaches the machine's output.
    struct Silent {
        Silent() { platform::UseSilentAudioForTesting(true); }
        ~Silent() { platform::UseSilentAudioForTesting(false); }
    } silent;
    std::vector<double> times;
    std::unique_ptr<platform::MediaDevice> device;
};

TEST_P(FilmTable, OpensOnItsFirstPictureWithTheLengthOfItsPictures)
{
    EXPECT_EQ(ShownNumber(*device), 0);
    EXPECT_EQ(device->GetPosition(), 0);
    EXPECT_LE(std::abs(device->GetLength() - ProbedLength()), 60) << "ffprobe's pictures span " << ProbedLength();
    EXPECT_EQ(device->GetSourceSize().cx, 352);
    EXPECT_EQ(device->GetSourceSize().cy, 288);
}

// Seeks while it stands, across the whole bar in 30 steps, back again, and
// the last milliseconds and the end.
TEST_P(FilmTable, EverySeekWhileStoppedShowsThePictureDue)
{
    const long length = device->GetLength();
    std::vector<long> places;
    for (int step = 0; step <= 30; ++step)
        places.push_back(length * step / 30);
    for (int step = 29; step >= 0; step -= 3)
        places.push_back(length * step / 30 + 7);
    for (long before : {1, 20, 41})
        places.push_back(length - before);
    places.push_back(0);
    for (long at : places) {
        at = std::min(at, length);
        ASSERT_EQ(device->Seek(at), 0u);
        EXPECT_EQ(device->GetMode(), MCI_MODE_STOP);
        EXPECT_TRUE(ShowsDue(at)) << "at " << at << " ms of " << length << " picture " << Due(at)
                                  << " is due; picture " << ShownNumber(*device) << " is shown";
    }
}

// A play from the start (from 10 s in a film of 13 s, over its second key
// picture) shows nine in ten of the pictures due, and ends on the last.
TEST_P(FilmTable, APlayShowsNineInTenOfThePicturesDue)
{
    const long from = device->GetLength() > 10000 ? 10000 : 0;
    ASSERT_EQ(device->Seek(from), 0u);
    ASSERT_TRUE(ShowsDue(from));
    std::set<int> seen;
    ASSERT_EQ(device->Play(FALSE), 0u);
    const bool ended = testsupport::RunUntil(
        [&] {
            seen.insert(ShownNumber(*device));
            return device->GetMode() != MCI_MODE_PLAY;
        },
        kWaitMs + 2 * device->GetLength());
    ASSERT_TRUE(ended) << "the play did not end";
    seen.insert(ShownNumber(*device));
    int shown = 0;
    for (int number = Due(from); number <= Last(); ++number)
        shown += seen.count(number) ? 1 : 0;
    const int due = Last() - Due(from) + 1;
    EXPECT_GE(shown * 10, due * 9) << shown << " of the " << due << " pictures due were shown";
    EXPECT_EQ(ShownNumber(*device), Last());
    EXPECT_EQ(device->GetPosition(), device->GetLength());
}

// A click at the very end of the bar (a seek to the end), then Play at
// once, before the last picture has come, or after a play that ran to the
// end: the film plays from its start, and its position moves. (Seen once
// by hand: the first Play after a click at the end stayed Stopped.)
TEST_P(FilmTable, PlayAtOnceAfterASeekToTheEndPlaysFromTheStart)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "at rest" : round == 1 ? "before the last picture came" : "after a play to the end");
        if (round == 2) {
            ASSERT_EQ(device->Seek(std::max<long>(0, device->GetLength() - 200)), 0u);
            ASSERT_EQ(device->Play(FALSE), 0u);
            ASSERT_TRUE(testsupport::RunUntil([&] { return device->GetMode() != MCI_MODE_PLAY; }, kWaitMs));
        }
        ASSERT_EQ(device->Seek(device->GetLength()), 0u);
        if (round != 1)
            ASSERT_TRUE(ShowsDue(device->GetLength()));
        ASSERT_EQ(device->Play(FALSE), 0u);
        EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY);
        EXPECT_TRUE(testsupport::RunUntil(
            [&] { return device->GetMode() != MCI_MODE_PLAY || (ShownNumber(*device) >= 0 && ShownNumber(*device) < 3); },
            kWaitMs))
            << "picture " << ShownNumber(*device) << " is shown";
        EXPECT_EQ(device->GetMode(), MCI_MODE_PLAY) << "the play ended at once";
        EXPECT_LT(device->GetPosition(), device->GetLength());
        device->Stop();
    }
}

// The film of the table with every sequence header claiming 4095 x 4095.
class LyingHeader : public FilmTable {
protected:
    std::string FilmPath() override
    {
        std::ifstream in(std::string(kDir) + "/" + GetParam(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int headers = 0;
        for (size_t at = bytes.find("\x00\x00\x01\xB3", 0, 4); at != std::string::npos && at + 7 <= bytes.size();
             at = bytes.find("\x00\x00\x01\xB3", at + 4, 4), ++headers) {
            bytes[at + 4] = char(0xFF);
            bytes[at + 5] = char(0xFF);
            bytes[at + 6] = char(0xFF);
        }
        EXPECT_GT(headers, 0);
        const std::string path = folder.file(std::string("claims-4095-") + GetParam());
        std::ofstream(path, std::ios::binary) << bytes;
        return headers > 0 ? path : std::string();
    }
    testsupport::TempDir folder;
};

TEST_P(LyingHeader, IsDecodedAtTheSizeItsPicturesHave)
{
    EXPECT_EQ(device->GetSourceSize().cx, 352);
    EXPECT_EQ(device->GetSourceSize().cy, 288);
    EXPECT_EQ(ShownNumber(*device), 0);
    COLORREF c = 0;
    EXPECT_FALSE(device->FramePixel(352, 0, c)) << "the picture is wider than the film's";
    EXPECT_TRUE(device->FramePixel(351, 287, c));
}

TEST_P(LyingHeader, SeeksAndPlaysAsTheTrueFilm)
{
    for (long at : {1500L, 200L, long(device->GetLength())}) {
        ASSERT_EQ(device->Seek(at), 0u);
        EXPECT_TRUE(ShowsDue(at)) << "at " << at << " ms picture " << Due(at) << " is due; " << ShownNumber(*device)
                                  << " is shown";
    }
    ASSERT_EQ(device->Seek(0), 0u);
    std::set<int> seen;
    ASSERT_EQ(device->Play(FALSE), 0u);
    ASSERT_TRUE(testsupport::RunUntil(
        [&] {
            seen.insert(ShownNumber(*device));
            return device->GetMode() != MCI_MODE_PLAY;
        },
        kWaitMs + 2 * device->GetLength()));
    int shown = 0;
    for (int number = 0; number <= Last(); ++number)
        shown += seen.count(number) ? 1 : 0;
    EXPECT_GE(shown * 10, (Last() + 1) * 9) << shown << " of the " << Last() + 1 << " pictures were shown";
}

std::string Name(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Films, FilmTable, ::testing::ValuesIn(kFilms), Name);
INSTANTIATE_TEST_SUITE_P(Films, LyingHeader,
                         ::testing::Values("mpeg1-g12-b2-3s-late.mpg", "mpeg2-g0-b2-3s-0.vob", "mpeg2-g0-b0-3s-late.ts"),
                         Name);

} // namespace
