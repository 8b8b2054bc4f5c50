// The media players on the silent output (QT_QPA_PLATFORM=offscreen).
//   BM_FirstSamples/0|1:  from Play to the first samples the output takes,
//                         for a wave file on disk (0) and the same file in
//                         the course store (1): the store is no slower.
//   BM_FirstFrame/0|1|2:  from Open to the first picture of a 640x480 film:
//                         Motion JPEG in AVI on disk (0) and in the course
//                         store (1), MPEG-1 in a program stream on disk (2).
//   BM_Film640x480/0|1:   a 640x480, 25 frames a second, 4 s film (Motion
//                         JPEG in AVI, MPEG-1 in 50-picture groups with
//                         B-pictures and MP2 sound in a program stream)
//                         played to its end: frames shown a second and
//                         processor time a second of film...
//   BM_GstreamerAlone/0|1 and BM_FfmpegAlone/0|1: ...against gst-launch-1.0
//                         playing the same film to a synchronised null sink
//                         and ffmpeg decoding it at its own pace (-re) to a
//                         null output, in the same run.
// The films are made at start with ffmpeg (Debian's) in a temporary folder.
#include "media/MciWndBase.h"
#include "media/Wave.h"
#include "platform/gdi/GuiInit.h"
#include "platform/media/AudioOut.h"
#include "platform/ui/MessageLoop.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

// The comma expression runs both calls while the program's globals are initialised, before a
// benchmark can open a window or a sound.
const bool g_bGui = (platform::EnsureGuiApplication(), platform::UseSilentAudioForTesting(true), true);

// The material the benchmarks share: one temporary folder with the sound, both films and a course
// store. The constructor makes it all and the destructor deletes the folder.
struct Files {
    std::string folder;
    std::string wave, film, mpeg, course;
    CPmtStore store;
    Files()
    {
        // A writable array, because mkdtemp puts the chosen name in place of the X's.
        char pattern[] = "/tmp/breval-bench-media-XXXXXX";
        folder = ::mkdtemp(pattern);
        wave = folder + "/tone.wav";
        film = folder + "/film.avi";
        mpeg = folder + "/film.mpg";
        course = folder + "/bench.qxc";
        std::system(("sox -n -r 22050 -c 2 -b 16 " + wave + " synth 2 sine 440 2>/dev/null").c_str());
        // 4 seconds at 25 a second make 100 pictures, the figure the two peer benchmarks divide by
        // their time. A change of length or rate here must be carried over to them.
        std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=4 -c:v mjpeg -q:v 5 " +
                     film)
                        .c_str());
        std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=4 -f lavfi -i "
                     "sine=duration=4 -c:v mpeg1video -q:v 4 -g 50 -bf 3 -c:a mp2 -f mpeg " +
                     mpeg)
                        .c_str());
        store.CreateFile(course.c_str(), 512, 4096, 4096);
        store.Open(course.c_str(), TRUE);
        store.LoadTables();
        // The names given here are the ones the benchmarks pass to Open together with the store.
        // The MPEG film is not imported, so BM_FirstFrame has just a disk form of it.
        CAppFile a, b;
        a.ImportFile(&store, wave.c_str(), "TONE.WAV");
        b.ImportFile(&store, film.c_str(), "FILM.AVI");
    }
    ~Files() { std::system(("rm -rf " + folder).c_str()); }
};

Files& TheFiles()
{
    // Made at the first call and kept until the program exits. The benchmarks call this before
    // their loops, so making the films falls outside the measured times.
    static Files files;
    return files;
}

// Keeps the message queue running until done() holds or ms milliseconds have passed. It returns
// the same way in both cases, so after a timeout the caller's measured time is about the limit
// itself.
template <typename Done>
void RunUntil(Done done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        // Yields the processor between polls, so that waiting adds little to the processor time
        // measured. It also means an event may be noticed some 0.2 ms late.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// User and system time together. With RUSAGE_CHILDREN the kernel counts children that have ended
// and been waited for, which std::system has done when it returns.
double CpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_FirstSamples(benchmark::State& state)
{
    Files& files = TheFiles();
    const bool fromStore = state.range(0) == 1;
    for (auto _ : state) {
        CWave wave;
        wave.m_pStore = fromStore ? &files.store : nullptr;
        // The clock starts before Open, so opening the sound is part of the figure as well as
        // Play.
        const auto start = std::chrono::steady_clock::now();
        if (wave.Open(fromStore ? "TONE.WAV" : files.wave.c_str()) != 0 || wave.Play() != 0) {
            state.SkipWithError("the sound did not play");
            return;
        }
        // A position above zero is taken as the sign that the output has accepted samples.
        RunUntil([&] { return wave.GetPosition() > 0; }, 2000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        wave.Stop();
    }
}
BENCHMARK(BM_FirstSamples)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FirstFrame(benchmark::State& state)
{
    Files& files = TheFiles();
    const bool fromStore = state.range(0) == 1;
    const std::string& film = state.range(0) == 2 ? files.mpeg : files.film;
    CWnd owner;
    owner.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 700, 560, nullptr, nullptr);
    for (auto _ : state) {
        // A new player in each iteration, so that each measurement opens the film from the
        // beginning. The clock starts after Create, which leaves out the cost of the window.
        CMciWndBase wnd;
        wnd.Create(WS_CHILD, CRect(0, 0, 640, 506), &owner);
        const auto start = std::chrono::steady_clock::now();
        if (wnd.Open(fromStore ? "FILM.AVI" : film.c_str(), fromStore ? &files.store : nullptr) != 0) {
            state.SkipWithError("the film did not open");
            return;
        }
        COLORREF c = 0;
        // Play is not called: the wait is for the picture that opening alone brings. The pixel's
        // colour is not used, just whether there is one to read.
        RunUntil([&] { return wnd.GetDevice()->FramePixel(1, 1, c); }, 3000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    owner.DestroyWindow();
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Film640x480(benchmark::State& state)
{
    Files& files = TheFiles();
    CWnd owner;
    // Owner and player are both visible here, unlike in BM_FirstFrame, because a hidden window is
    // not painted and the cost of drawing would be missing.
    owner.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 700, 560, nullptr, nullptr);
    double frames = 0, seconds = 0, cpu = 0;
    for (auto _ : state) {
        CMciWndBase wnd;
        wnd.Create(WS_CHILD | WS_VISIBLE | MCIWNDF_NOPLAYBAR, CRect(0, 0, 640, 480), &owner);
        wnd.Open(state.range(0) == 1 ? files.mpeg.c_str() : files.film.c_str());
        // Taken after Open, so the processor time covers playing and drawing but not the opening
        // of the film.
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        wnd.Play();
        // No real position is expected to be -1, so the first poll counts as a picture even at
        // position 0.
        LONG last = -1;
        RunUntil(
            [&] {
                const LONG position = wnd.GetPosition();
                // Each change of position counts as one picture shown. If the position moves twice
                // between two polls, that adds one, so pictures passed over lower the rate.
                if (position != last) {
                    ++frames;
                    last = position;
                    wnd.UpdateWindow(); // shown: drawn into the window
                }
                return wnd.GetMode() == int(MCI_MODE_STOP);
            },
            10000);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds(RUSAGE_SELF) - cpu0;
    }
    state.counters["frames_per_s"] = frames / seconds;
    // Divided by the time that passed, which stands for the film's own length as long as it plays
    // at its normal speed.
    state.counters["cpu_s_per_film_s"] = cpu / seconds;
    owner.DestroyWindow();
}
BENCHMARK(BM_Film640x480)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

// Here the film plays in a child process, so both clocks also take in the start of the shell and
// of the player.
void BM_GstreamerAlone(benchmark::State& state)
{
    Files& files = TheFiles();
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        // With sync=true the sink holds each picture until its time; without it the film would run
        // through as fast as it decodes.
        const std::string command = "gst-launch-1.0 -q filesrc location=" +
                                    (state.range(0) == 1 ? files.mpeg : files.film) +
                                    " ! decodebin ! videoconvert ! fakesink sync=true >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("gst-launch-1.0 failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    }
    // The pictures are not counted but taken as 100 for each run: two runs of 4.2 s each give 200
    // / 8.4, about 23.8 a second.
    state.counters["frames_per_s"] = 100.0 * state.iterations() / seconds;
    state.counters["cpu_s_per_film_s"] = cpu / seconds;
}
BENCHMARK(BM_GstreamerAlone)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

void BM_FfmpegAlone(benchmark::State& state)
{
    Files& files = TheFiles();
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        // Reading at the film's own pace makes the elapsed time comparable with real playing, and
        // -nostdin keeps ffmpeg from reading the terminal.
        const std::string command = "ffmpeg -v error -nostdin -re -i " +
                                    (state.range(0) == 1 ? files.mpeg : files.film) + " -f null - >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    }
    // Worked out as in BM_GstreamerAlone, from 100 pictures a run, so time spent starting up
    // lowers the rate.
    state.counters["frames_per_s"] = 100.0 * state.iterations() / seconds;
    state.counters["cpu_s_per_film_s"] = cpu / seconds;
}
BENCHMARK(BM_FfmpegAlone)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
