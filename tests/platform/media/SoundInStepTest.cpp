// A film's sound is heard in step with its pictures: on a PulseAudio server
// of the test's own (a null sink, its monitor recorded), the tones of a
// 62 s film, placed at known pictures (a 80 ms tone at 1 s, 3 s, 5 s, ...),
// begin within 100 ms of those pictures being shown: at the start, after
// 58 s of play and after a seek while playing. Skipped where no server can
// start. The figures go to the standard output.
#include "platform/media/AudioOut.h"
#include "platform/media/MediaDevice.h"
#include "platform/ui/MessageLoop.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;

int Digit(COLORREF c)
{
    const double luma = 16 + GetGValue(c) * 219.0 / 255.0;
    const double digit = (luma - 20) / 20;
    const long nearest = std::lround(digit);
    if (nearest < 0 || nearest > 9 || std::abs(digit - double(nearest)) > 0.3)
        return -1;
    return int(nearest);
}

// The number a 176 x 144 picture of the film carries in its strip.
int ShownNumber(const platform::MediaDevice& device)
{
    int number = 0;
    const int scale[] = {1, 10, 100, 1000};
    for (int quarter = 0; quarter < 4; ++quarter) {
        COLORREF c = 0;
        if (!device.FramePixel(22 + 44 * quarter, 138, c) || Digit(c) < 0)
            return -1;
        number += Digit(c) * scale[quarter];
    }
    return number;
}

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(a - b).count();
}

// In a process of its own, whose sound goes to the server of PULSE_SERVER.
[[noreturn]] void Measure(const std::string& folder, const std::string& film)
{
    const std::string raw = folder + "/heard.raw";
    const pid_t recorder = testsupport::StartProgram(
        {"sh", "-c",
         "exec parec --device=step.monitor --rate=48000 --channels=1 --format=s16le --latency-msec=5 > '" + raw +
             "'"});
    // The recording's clock: its first bytes, and how much they hold.
    Clock::time_point recordStart;
    for (int i = 0;; ++i) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(raw, ignored);
        if (!ignored && size > 0) {
            recordStart = Clock::now() - std::chrono::microseconds(int64_t(size / 2) * 1000000 / kRate);
            break;
        }
        if (i > 10000) {
            std::printf("the recording did not start\n");
            std::_Exit(3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!platform::AudioDeviceAvailable()) {
        std::printf("the program finds no audio output on the server\n");
        std::_Exit(5);
    }
    DWORD error = 0;
    auto device = platform::MediaDevice::Open(film.c_str(), platform::MediaDevice::Type::DigitalVideo, error);
    if (!device) {
        std::printf("the film did not open: %lu\n", static_cast<unsigned long>(error));
        std::_Exit(4);
    }
    // When each picture was first shown.
    std::map<int, Clock::time_point> shown;
    auto runFor = [&](double ms) {
        const auto end = Clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
        while (Clock::now() < end) {
            AfxPumpPendingMessages();
            const int number = ShownNumber(*device);
            if (number >= 0 && !shown.count(number))
                shown[number] = Clock::now();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    runFor(1500);
    device->Play(FALSE);
    runFor(59500); // through the tone at 59 s
    const std::map<int, Clock::time_point> played = shown;
    shown.clear();
    device->Seek(30500);
    device->Play(FALSE);
    runFor(2500); // the tone at 31 s
    const std::map<int, Clock::time_point> afterSeek = shown;
    device->Stop();
    runFor(300);
    testsupport::EndProgram(recorder);
    // The tones' beginnings in the recording: the first sound after a quiet
    // 0.3 s that grows loud within 10 ms.
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        samples.push_back(s);
    std::vector<Clock::time_point> onsets;
    size_t lastSound = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) < 400)
            continue;
        if (i - lastSound >= size_t(kRate * 3 / 10)) {
            bool loud = false;
            for (size_t j = i; j < std::min(samples.size(), i + kRate / 100) && !loud; ++j)
                loud = std::abs(int(samples[j])) > 4000;
            if (loud)
                onsets.push_back(recordStart + std::chrono::microseconds(int64_t(i) * 1000000 / kRate));
        }
        lastSound = i;
    }
    auto offset = [&](const std::map<int, Clock::time_point>& when, int picture, double& ms) {
        const auto it = when.find(picture);
        if (it == when.end() || onsets.empty())
            return false;
        ms = 1e9;
        for (const auto& onset : onsets)
            if (std::abs(Ms(onset, it->second)) < std::abs(ms))
                ms = Ms(onset, it->second);
        return true;
    };
    // Picture 25 carries the tone at 1 s, 1475 the one at 59 s, 775 the
    // one at 31 s.
    double start = 0, late = 0, seek = 0;
    const bool found = offset(played, 25, start) && offset(played, 1475, late) && offset(afterSeek, 775, seek);
    std::printf("pictures shown: %zu and %zu; recorded %.1f s; tones found: %zu; the tone begins after its picture by %+.0f ms at the start, %+.0f ms after 58 s, "
                "%+.0f ms after a seek\n",
                played.size(), afterSeek.size(), double(samples.size()) / kRate, onsets.size(), start, late, seek);
    std::fflush(stdout);
    const bool ok = found && std::abs(start) <= 100 && std::abs(late) <= 100 && std::abs(seek) <= 100;
    std::_Exit(ok ? 0 : 1);
}

// The film: 62 s of numbered pictures (176 x 144, 25 a second; the number
// in a strip along the bottom, in four quarters from the units up) with
// MPEG sound that is silent but for an 80 ms tone at 1 s, 3 s, 5 s, ...
bool MakeFilm(const std::string& path)
{
    const std::string strip = "gte(Y\\,H*5/6)";
    const std::string digit = "20+20*mod(floor(N/if(lt(X\\,W/4)\\,1\\,if(lt(X\\,W/2)\\,10\\,if(lt(X\\,W*3/4)\\,100\\,"
                              "1000))))\\,10)";
    const std::string video = "testsrc2=size=176x144:rate=25:duration=62,geq=lum='if(" + strip + "\\," + digit +
                              "\\,lum(X\\,Y))':cb='if(" + strip + "\\,128\\,cb(X\\,Y))':cr='if(" + strip +
                              "\\,128\\,cr(X\\,Y))'";
    const std::string sound = "aevalsrc=exprs='0.8*sin(2*PI*1000*t)*gte(t\\,1)*lt(mod(t-1\\,2)\\,0.08)':s=48000:d=62";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + video + "\" -f lavfi -i \"" + sound +
                                "\" -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -f mpeg '" + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class SoundInStepDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SoundInStepDeathTest, TonesBeginWithTheirPictures)
{
    // The process of its own that measures runs this test again from its
    // start: it goes straight to the measuring.
    if (const char* folder = std::getenv("BREVAL_SOUND_STEP_FOLDER"))
        Measure(folder, std::string(folder) + "/tones.mpg");
    for (const char* program : {"pulseaudio", "parec", "ffmpeg"})
        if (!testsupport::OnPath(program))
            GTEST_SKIP() << "no " << program;
    testsupport::TempDir folder;
    const std::string film = folder.file("tones.mpg");
    ASSERT_TRUE(MakeFilm(film));
    // The server of the test's own: a null sink, the only one.
    const std::string socket = folder.file("native");
    testsupport::ScopedEnv home("HOME", folder.path());
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path());
    testsupport::ScopedEnv server("PULSE_SERVER", "unix:" + socket);
    const pid_t pulse = testsupport::StartProgram(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=file:" +
                                                                                               folder.file("pulse.log"),
         "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
         "module-null-sink sink_name=step rate=48000"});
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        up = testsupport::ProgramOutput({"pactl", "list", "short", "sinks"}).find("step") != std::string::npos;
    }
    if (!up) {
        testsupport::EndProgram(pulse);
        GTEST_SKIP() << "the sound server did not start";
    }
    testsupport::ScopedEnv measuring("BREVAL_SOUND_STEP_FOLDER", folder.path());
    EXPECT_EXIT(Measure(folder.path(), film), ::testing::ExitedWithCode(0), "");
    testsupport::EndProgram(pulse);
}

} // namespace
