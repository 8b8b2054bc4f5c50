// The sound a film's play hands on, taken at the engine (no sound server):
// a play starts with the sound at its place, a tone that starts at the
// place is there from the play's first sample, and one a little after it
// comes that much later (sound read while the seek decoded on to its
// picture was thrown away, and its place filled with silence: 41-47 ms in
// an AVI, up to 0.6 s in an MPEG program stream). In an MPEG program
// stream that stores its pictures seconds ahead of their sound, the sound
// keeps up with the play's clock (the decoding stopped at a count of
// pictures queued, and the sound ran dry). The films are made with ffmpeg
// as the tests run.
#include "platform/media/MediaEngineInternal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::media::Film;
using platform::media::FilmEvents;

constexpr int kRate = 44100;

// 6 s of 25 pictures a second, mono sound at 44.1 kHz: a 1 kHz tone for
// the first 0.3 s and from 3 s to 3.3 s, silence elsewhere.
bool MakeFilm(const std::string& path, const std::string& codecs)
{
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=176x144:rate=25:duration=6 -f lavfi -i "
        "\"aevalsrc='0.8*sin(2*PI*1000*t)*(lt(t\\,0.3)+between(t\\,3\\,3.3))':s=44100:d=6\" " +
        codecs + " '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The film played from a place with its sound taken here.
struct Played {
    std::unique_ptr<Film> film;
    std::vector<int16_t> samples;
};

std::unique_ptr<Played> Open(const std::string& path)
{
    auto played = std::make_unique<Played>();
    FilmEvents events;
    Played* into = played.get();
    events.sound = [into](const char* bytes, size_t count) {
        const size_t at = into->samples.size();
        into->samples.resize(at + count / 2);
        std::memcpy(into->samples.data() + at, bytes, count / 2 * 2);
    };
    platform::media::MediaEngine* engine = platform::media::LoadMediaEngine();
    if (!engine)
        return nullptr;
    played->film = engine->OpenFilm(QUrl::fromLocalFile(QString::fromStdString(path)), true, false, std::move(events));
    if (!played->film || !played->film->WaitUntilSettled())
        return nullptr;
    return played;
}

// The first sample of the tone (-1 for none).
long FirstLoud(const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > 4000)
            return long(i);
    return -1;
}

struct Start {
    const char* film;
    int fromMs;
    int toneMs; // where the tone starts after the play's start; -1: none in the first 0.25 s
};

class FilmSoundStart : public ::testing::TestWithParam<Start> {};

TEST_P(FilmSoundStart, BeginsWithTheSoundAtItsPlace)
{
    const Start start = GetParam();
    if (!testsupport::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    testsupport::TempDir folder;
    const std::string avi = folder.file("tones.avi");
    const std::string mpg = folder.file("tones.mpg");
    const bool isAvi = std::string(start.film) == "avi";
    ASSERT_TRUE(isAvi ? MakeFilm(avi, "-c:v mpeg4 -q:v 3 -c:a pcm_s16le")
                      : MakeFilm(mpg, "-c:v mpeg1video -q:v 3 -g 12 -bf 2 -c:a mp2 -b:a 192k -f mpeg"));
    auto played = Open(isAvi ? avi : mpg);
    ASSERT_TRUE(played);
    if (start.fromMs > 0)
        played->film->PauseAt(start.fromMs);
    played->film->Play(false);
    const size_t wanted = kRate / 4;
    ASSERT_TRUE(testsupport::RunUntil([&] { return played->samples.size() >= wanted; }, 8000));
    played->film->Pause();
    const std::vector<int16_t> first(played->samples.begin(), played->samples.begin() + wanted);
    const long loud = FirstLoud(first);
    if (start.toneMs < 0) {
        EXPECT_EQ(loud, -1) << "a tone heard at " << loud * 1000.0 / kRate << " ms";
        return;
    }
    ASSERT_GE(loud, 0) << "no tone in the first 0.25 s";
    // The tone begins where it lies in the film, within 5 ms.
    EXPECT_NEAR(loud * 1000.0 / kRate, start.toneMs, 5.0);
    // And it is heard whole from there, not in pieces.
    const long end = std::min<long>(long(first.size()), loud + kRate / 10);
    int quietRuns = 0;
    for (long i = loud, quiet = 0; i < end; ++i) {
        quiet = std::abs(int(first[size_t(i)])) < 100 ? quiet + 1 : 0;
        quietRuns += quiet == 44; // a millisecond of silence
    }
    EXPECT_EQ(quietRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, FilmSoundStart,
                         ::testing::Values(Start{"avi", 0, 0}, Start{"avi", 3000, 0}, Start{"avi", 2900, 100},
                                           Start{"avi", 1000, -1}, Start{"mpg", 0, 0}, Start{"mpg", 3000, 0},
                                           Start{"mpg", 2880, 120}, Start{"mpg", 1000, -1}),
                         [](const auto& info) {
                             return std::string(info.param.film) + "_from" + std::to_string(info.param.fromMs);
                         });

// An MPEG program stream of still pictures (their few bytes put them about
// 2 s ahead of their sound in the file): through 6 s of play, the sound
// handed on never falls behind the clock by more than a tenth of a second.
TEST(FilmSoundKeepsUp, StillPicturesFarAheadOfTheirSound)
{
    if (!testsupport::OnPath("ffmpeg"))
        GTEST_SKIP() << "no ffmpeg";
    testsupport::TempDir folder;
    const std::string film = folder.file("still.mpg");
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "\"color=c=black:s=128x32:r=25:d=10,format=gray,geq=lum='255*mod(floor(N/pow(2\\,floor(X/8)))\\,2)'\" "
        "-f lavfi -i \"aevalsrc='0.05*sin(2*PI*200*t)':s=44100:d=10\" -c:v mpeg1video -q:v 4 -g 12 -bf 2 -c:a mp2 "
        "-b:a 192k -f mpeg '" + film + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto played = Open(film);
    ASSERT_TRUE(played);
    played->film->Play(false);
    ASSERT_TRUE(testsupport::RunUntil([&] { return !played->samples.empty(); }, 8000));
    const int64_t startMs = played->film->PositionMs();
    int64_t worstMs = 0, worstAt = 0;
    testsupport::RunUntilOrFor(
        [&] {
            const int64_t at = played->film->PositionMs();
            const int64_t heardMs = int64_t(played->samples.size()) * 1000 / kRate;
            if (at - heardMs > worstMs) {
                worstMs = at - heardMs;
                worstAt = at;
            }
            return at >= 7000;
        },
        10000);
    played->film->Pause();
    EXPECT_GE(played->film->PositionMs(), 7000 - startMs / 2);
    EXPECT_LE(worstMs, 100) << "the sound fell behind by " << worstMs << " ms at " << worstAt << " ms";
}

} // namespace
