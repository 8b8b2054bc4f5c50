// Whether a film's sound stays in step with its pictures, heard through
// Qt's own audio output (not the silent one), on a PulseAudio server of the
// benchmark's own whose only sink is a null sink; its monitor is recorded.
//
// The film (made at start with ffmpeg: 60 s at 25 pictures a second, Motion
// JPEG and 16-bit PCM in AVI (/0), MPEG-1 with 12-picture groups,
// B-pictures and MP2 sound in a program stream (/1)) carries each picture's
// number as bars of black and white, a quiet 200 Hz hum throughout, and a
// 1 kHz tone of 40 ms starting at pictures 0, 10, 250, 750 and 1499. It
// plays in the program's film window (CMciWndBase) from its start to its
// end, then a stopped click at 28 s and a play from there. For each tone:
// when its first sample reached the sink (the monitor's samples stamped as
// they arrive), against when its picture was painted into a window by the
// film's own notice that a new picture is there.
//   BM_SoundInStep/0|1: counters (ms; positive: the sound comes after its
//     picture) start_ms (picture 10; picture 0's tone is told on the error
//     output, and missing when the play's first sound is lost),
//     at_10s_ms (picture 250), at_60s_ms (picture 1499), after_seek_ms
//     (picture 750 played from 28 s), and first_sound_ms,
//     first_sound_after_seek_ms: from the first picture of the play to its
//     first sound (the hum). Within 100 ms is in step; beyond it, or a tone
//     not heard, the benchmark ends in an error that says so. What was heard
//     and shown goes to the error output.
// Without pulseaudio and parec (the pulseaudio and pulseaudio-utils
// packages), or when the server does not start, it is skipped with the
// reason. It runs as root (the server in user mode with a private runtime
// folder and socket) and as anyone else; each film takes at most about
// 90 s.
#include "media/MciWndBase.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;      // the monitor's samples a second
constexpr double kFps = 25.0;
constexpr int kTonePictures[] = {0, 10, 250, 750, 1499};
constexpr int kSeekMs = 28000;
constexpr double kInStepMs = 100.0;

double Seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A program started with its standard output on a pipe (or the null
// device), ended with its owner.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { End(); }

    bool Start(const std::vector<std::string>& args, bool pipeOut, const std::vector<std::string>& env = {})
    {
        int fds[2] = {-1, -1};
        if (pipeOut && ::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            // It ends with the benchmark, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            for (const std::string& e : env)
                ::putenv(const_cast<char*>(e.c_str()));
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(pipeOut ? fds[1] : null, 1);
            ::dup2(null, 2);
            if (pipeOut) {
                ::close(fds[0]);
                ::close(fds[1]);
            }
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (pipeOut) {
            ::close(fds[1]);
            m_out = fds[0];
        }
        return m_pid > 0;
    }
    int Out() const { return m_out; }
    bool Running()
    {
        return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0;
    }
    void End()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            for (int i = 0; i < 200 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            m_pid = -1;
        }
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

// The sound server: a null sink in a folder of its own. The program's audio
// output finds it by PULSE_SERVER, set before Qt looks for devices.
struct SoundServer {
    std::string folder, socket, why;
    Child daemon;

    bool Start()
    {
        if (!OnPath("pulseaudio") || !OnPath("parec") || !OnPath("pactl")) {
            why = "pulseaudio, parec or pactl is not installed (packages pulseaudio, pulseaudio-utils)";
            return false;
        }
        char pattern[] = "/tmp/breval-bench-sound-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why = "no temporary folder";
            return false;
        }
        folder = pattern;
        socket = folder + "/native";
        // As root the server only warns (its system mode is not wanted: it
        // would share one server with the machine); -n: none of the
        // machine's own configuration, so no real card is opened.
        const std::vector<std::string> env = {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder,
                                              "PULSE_RUNTIME_PATH=" + folder, "PULSE_STATE_PATH=" + folder,
                                              "XDG_CONFIG_HOME=" + folder};
        if (!daemon.Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                           "--system=no", "--log-target=stderr", "-L",
                           "module-null-sink sink_name=step rate=48000 channels=2", "-L",
                           "module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                          false, env)) {
            why = "pulseaudio could not be started";
            return false;
        }
        const std::string info = "pactl -s unix:" + socket + " info >/dev/null 2>&1";
        for (int i = 0; i < 100; ++i) {
            if (std::system(info.c_str()) == 0) {
                ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
                return true;
            }
            if (!daemon.Running())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        why = "the PulseAudio server did not start (its socket never answered)";
        return false;
    }
    ~SoundServer()
    {
        daemon.End();
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
    }
};

// The sink's monitor, recorded mono at kRate; each read is stamped as it
// arrives. The monitor may pause while nothing plays, so times are worked
// out near each sample from the reads around it.
class Recorder {
public:
    bool Start(const std::string& socket)
    {
        if (!m_parec.Start({"parec", "-s", "unix:" + socket, "-d", "step.monitor", "--raw", "--format=s16le",
                            "--rate=48000", "--channels=1", "--latency-msec=5"},
                           true))
            return false;
        m_thread = std::thread([this] { Read(); });
        return true;
    }
    void Stop()
    {
        m_parec.End();
        if (m_thread.joinable())
            m_thread.join();
    }
    ~Recorder() { Stop(); }

    // Where each sound louder than level starts (sample index), after quiet
    // of at least 0.3 s.
    std::vector<size_t> Onsets(int level)
    {
        std::lock_guard lock(m_mutex);
        std::vector<size_t> onsets;
        size_t lastLoud = 0;
        bool any = false;
        for (size_t i = 0; i < m_samples.size(); ++i) {
            if (std::abs(int(m_samples[i])) < level)
                continue;
            if (!any || i - lastLoud > size_t(kRate * 3 / 10))
                onsets.push_back(i);
            lastLoud = i;
            any = true;
        }
        return onsets;
    }
    // When sample index reached the sink: the earliest any read that holds
    // it, or follows it closely, allows (a read arrives after its samples
    // were made, never before).
    double TimeOf(size_t index)
    {
        std::lock_guard lock(m_mutex);
        double best = 1e300;
        for (const Read_& r : m_reads) {
            if (r.end < index || r.end > index + size_t(kRate / 2))
                continue;
            best = std::min(best, r.arrived - double(r.end - index) / kRate);
        }
        return best;
    }

private:
    struct Read_ {
        size_t end; // samples recorded up to and with this read
        double arrived;
    };
    void Read()
    {
        std::vector<int16_t> buffer(4096);
        size_t carry = 0; // an odd byte left from the last read
        uint8_t odd = 0;
        for (;;) {
            uint8_t* bytes = reinterpret_cast<uint8_t*>(buffer.data());
            if (carry)
                bytes[0] = odd;
            const ssize_t got = ::read(m_parec.Out(), bytes + carry, buffer.size() * 2 - carry);
            if (got <= 0)
                return;
            const double now = Seconds(Clock::now());
            const size_t total = carry + size_t(got);
            const size_t count = total / 2;
            carry = total % 2;
            if (carry)
                odd = bytes[total - 1];
            std::lock_guard lock(m_mutex);
            m_samples.insert(m_samples.end(), buffer.begin(), buffer.begin() + ptrdiff_t(count));
            m_reads.push_back({m_samples.size(), now});
        }
    }

    Child m_parec;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<int16_t> m_samples;
    std::vector<Read_> m_reads;
};

// The film's pictures as painted: each paint the film's notice of a new
// picture asks for, with the number the picture carries.
class PictureWatch : public CWnd {
public:
    platform::MediaDevice* device = nullptr;
    struct Shown {
        int number;
        double at;
    };
    std::vector<Shown> shown;

    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        if (!device || !device->DrawFrame(dc.GetSafeHdc(), rc))
            return;
        shown.push_back({Number(), Seconds(Clock::now())});
    }
    // The bars: bit i is the i-th 8-pixel column, white for 1.
    int Number() const
    {
        int number = 0;
        for (int bit = 0; bit < 16; ++bit) {
            COLORREF c = 0;
            if (!device->FramePixel(bit * 8 + 4, 16, c))
                return -1;
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 128)
                number |= 1 << bit;
        }
        return number;
    }
    // The first time the picture was painted at or after since.
    std::optional<double> FirstShown(int number, double since) const
    {
        for (const Shown& s : shown)
            if (s.number == number && s.at >= since)
                return s.at;
        return std::nullopt;
    }
};

template <typename Done>
void RunUntil(Done done, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The server lives as long as the process: Qt finds its audio devices once.
SoundServer& TheServer()
{
    static SoundServer* server = [] {
        auto* made = new SoundServer;
        made->Start();
        // Ended at exit, before the statics of the libraries go.
        std::atexit([] { delete server; });
        return made;
    }();
    return *server;
}

// The film: the pictures' numbers as bars, a quiet 200 Hz hum throughout
// (where the sound begins after a play starts), and the tones.
bool MakeFilm(const std::string& path, int kind)
{
    std::string beeps;
    for (int picture : kTonePictures) {
        const double at = picture / kFps;
        beeps += (beeps.empty() ? "" : "+") + std::string("between(t\\,") + std::to_string(at) + "\\," +
                 std::to_string(at + 0.04) + ")";
    }
    // The bars in the top 32 rows; below them, in the busy film, noise that
    // changes with every picture (a film's usual share of pictures in the
    // file, against the few bytes of the still bars).
    const std::string bars = "255*mod(floor(N/pow(2\\,floor(X/8)))\\,2)";
    const std::string pictures =
        kind == 2 ? "color=c=black:s=352x96:r=25:d=60,format=gray,geq=lum='if(lt(Y\\,32)\\," + bars +
                        "\\,255*random(1))'"
                  : "color=c=black:s=128x32:r=25:d=60,format=gray,geq=lum='" + bars + "'";
    const std::string codecs = kind != 0 ? " -c:v mpeg1video -q:v 4 -g 12 -bf 2 -c:a mp2 -b:a 192k -f mpeg "
                                         : " -c:v mjpeg -q:v 3 -pix_fmt yuvj420p -c:a pcm_s16le ";
    const std::string make = "ffmpeg -v error -y -f lavfi -i \"" + pictures +
                             "\" -f lavfi -i \"aevalsrc='0.05*sin(2*PI*200*t)+0.8*sin(2*PI*1000*t)*(" + beeps +
                             ")':s=44100:d=60:c=stereo\"" + codecs + path;
    return std::system(make.c_str()) == 0;
}

struct Figures {
    // The sound's lag (positive) or lead on the picture its tone starts
    // at; NaN when the tone was not heard near its picture.
    double at0 = NAN, at10 = NAN, at250 = NAN, at1499 = NAN, afterSeek = NAN;
    // From the first picture of a play to the first sound heard.
    double soundBegins = NAN, soundBeginsAfterSeek = NAN;
    size_t tones = 0;
    std::string fault;
};

Figures Measure(const std::string& film)
{
    Figures f;
    Recorder recorder;
    if (!recorder.Start(TheServer().socket)) {
        f.fault = "parec could not record the sink";
        return f;
    }
    CWnd owner;
    owner.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
    CMciWndBase wnd;
    wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_NOPLAYBAR | MCIWNDF_NOERRORDLG, CRect(0, 0, 128, 32), &owner);
    PictureWatch watch;
    watch.CreateEx(0, nullptr, "pictures", WS_CHILD | WS_VISIBLE, 0, 40, 128, 32, owner.m_hWnd, nullptr);
    if (wnd.Open(film.c_str()) != 0 || !wnd.GetDevice()) {
        f.fault = "the film did not open";
        owner.DestroyWindow();
        return f;
    }
    watch.device = wnd.GetDevice();
    // The film's notices of new pictures go to the watching window.
    watch.device->SetFrameWindow(watch.m_hWnd);
    wnd.SetTimeFormat(FALSE);
    RunUntil([] { return false; }, 300);

    const double played = Seconds(Clock::now());
    wnd.Play();
    RunUntil([&] { return wnd.GetMode() != int(MCI_MODE_PLAY); }, 75000);
    if (wnd.GetMode() == int(MCI_MODE_PLAY))
        f.fault += "the 60 s play had not ended after 75 s; ";
    wnd.Stop();
    RunUntil([] { return false; }, 1000);
    wnd.Seek(kSeekMs); // a stopped click on the bar
    RunUntil([] { return false; }, 500);
    const double seekPlayed = Seconds(Clock::now());
    wnd.Play();
    RunUntil([&] { return watch.FirstShown(kTonePictures[3] + 25, seekPlayed).has_value(); }, 10000);
    RunUntil([] { return false; }, 300);
    wnd.Stop();
    recorder.Stop();
    owner.DestroyWindow();

    std::vector<double> heard;
    for (size_t i : recorder.Onsets(3000))
        heard.push_back(recorder.TimeOf(i));
    f.tones = heard.size();
    // What was heard and shown, for a reader who finds the figures odd.
    std::string told = "tones heard at (s from the play):";
    for (double h : heard)
        told += " " + std::to_string(h - played);
    told += "; pictures shown at:";
    for (int picture : kTonePictures)
        if (const std::optional<double> at = watch.FirstShown(picture, played))
            told += " " + std::to_string(picture) + "@" + std::to_string(*at - played);
    if (const std::optional<double> at = watch.FirstShown(kTonePictures[3], seekPlayed))
        told += " " + std::to_string(kTonePictures[3]) + "@" + std::to_string(*at - played) + " (after the seek)";
    if (!watch.shown.empty())
        told += "; last picture shown " + std::to_string(watch.shown.back().number);
    std::fprintf(stderr, "%s\n", told.c_str());
    auto offset = [&](int picture, double since, double& out) {
        const std::optional<double> shown = watch.FirstShown(picture, since);
        if (!shown) {
            f.fault += "picture " + std::to_string(picture) + " was never shown; ";
            return;
        }
        // The tone nearest the picture, a second either way at most (a
        // fifth of one for the first two, 0.4 s apart).
        double best = 1e300;
        for (double h : heard)
            if (std::abs(h - *shown) < std::abs(best - *shown))
                best = h;
        if (std::abs(best - *shown) <= (picture <= kTonePictures[1] ? 0.2 : 1.0))
            out = (best - *shown) * 1000.0;
    };
    offset(kTonePictures[0], played, f.at0);
    offset(kTonePictures[1], played, f.at10);
    offset(kTonePictures[2], played, f.at250);
    offset(kTonePictures[4], played, f.at1499);
    offset(kTonePictures[3], seekPlayed, f.afterSeek);
    // The hum: the first sound of each play.
    const std::vector<size_t> sounds = recorder.Onsets(800);
    auto begins = [&](int picture, double since, double& out) {
        const std::optional<double> shown = watch.FirstShown(picture, since);
        if (!shown)
            return;
        for (size_t i : sounds) {
            const double at = recorder.TimeOf(i);
            if (at >= since) {
                out = (at - *shown) * 1000.0;
                return;
            }
        }
    };
    begins(kTonePictures[0], played, f.soundBegins);
    begins(kSeekMs * 25 / 1000, seekPlayed, f.soundBeginsAfterSeek);
    return f;
}

void BM_SoundInStep(benchmark::State& state)
{
    SoundServer& server = TheServer();
    if (!server.why.empty()) {
        state.SkipWithError(("skipped: " + server.why).c_str());
        for (auto _ : state) {
        }
        return;
    }
    const int kind = int(state.range(0));
    const char* const names[] = {"AVI", "MPEG-1 program stream, still bars", "MPEG-1 program stream, busy pictures"};
    const std::string film = server.folder + (kind != 0 ? "/film" + std::to_string(kind) + ".mpg" : "/film.avi");
    if (!MakeFilm(film, kind)) {
        state.SkipWithError("skipped: ffmpeg could not make the film");
        for (auto _ : state) {
        }
        return;
    }
    platform::EnsureGuiApplication();
    Figures f;
    for (auto _ : state)
        f = Measure(film);
    std::fprintf(stderr,
                 "%s: %zu tones heard; sound after its picture (ms): picture 0 %.1f, picture 10 %.1f, "
                 "picture 250 %.1f, picture 1499 %.1f, picture 750 after the seek %.1f; the sound begins %.1f ms "
                 "after the play's first picture, %.1f ms after the seek's\n",
                 names[kind], f.tones, f.at0, f.at10, f.at250, f.at1499, f.afterSeek,
                 f.soundBegins, f.soundBeginsAfterSeek);
    if (!f.fault.empty()) {
        state.SkipWithError(f.fault.c_str());
        return;
    }
    state.counters["start_ms"] = f.at10;
    state.counters["at_10s_ms"] = f.at250;
    state.counters["at_60s_ms"] = f.at1499;
    state.counters["after_seek_ms"] = f.afterSeek;
    state.counters["first_sound_ms"] = f.soundBegins;
    state.counters["first_sound_after_seek_ms"] = f.soundBeginsAfterSeek;
    std::string out;
    if (std::isnan(f.at0))
        out += "the tone at the first picture was not heard; ";
    for (double ms : {f.at0, f.at10, f.at250, f.at1499, f.afterSeek})
        if (!std::isnan(ms) && std::abs(ms) > kInStepMs) {
            out += "the sound is out of step with the pictures by more than 100 ms; ";
            break;
        }
    for (double ms : {f.at10, f.at250, f.at1499, f.afterSeek})
        if (std::isnan(ms)) {
            out += "a tone was not heard near its picture; ";
            break;
        }
    if (!out.empty())
        state.SkipWithError(out.c_str());
}
BENCHMARK(BM_SoundInStep)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
