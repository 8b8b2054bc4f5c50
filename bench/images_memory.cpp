// The memory a picture costs the program, and the processor an animation
// takes while its page shows.
//
// ShowPicture: the largest picture of each kind a page accepts (what the
// page's picture budget lets through: a 7000 x 7000 PNG and BMP in 24-bit
// colour, an 8192 x 8192 JPEG, a 6000 x 6000 TIFF, a 5500 x 5500 GIF), each
// alone on a page of a course, stretched over the 800 x 600 page as a
// picture larger than the page is placed. The program runs as it does for a
// reader (every element kind registered, its main frame and view, the page
// change made inside the event loop, offscreen); each iteration goes from
// an empty page to the picture's page and paints it. The last shows the
// PNG in an element of its own size, as an author may make it. Counters, in
// megabytes over the empty page: peak_mb (the highest resident memory
// while the page changed and painted), resident_mb (after it),
// counted_mb (what the picture budget counts for the page).
//
// PlainDecode, the peer: the same file decoded by its library alone into
// one buffer (libpng's and libjpeg's 24-bit colour, libtiff's RGBA, giflib's
// pixels in one index buffer, a BMP file's bytes read into one buffer),
// measured the same way while the buffer is held.
//
// AskWhetherItFits: the same files, asked whether the page can show them
// as Insert Image asks before it copies one into the course: the memory
// the asking takes.
//
// AnimationProcessor: a 320-byte animated GIF of a 2068 x 12334 screen
// (three small frames, ten a second, for ever) on its page, shown for two
// seconds of the event loop: cpu_percent is the processor time the program
// took over that time (100 is one core). Its second form shows the GIF of
// bench/support/LocalTableGif.h: the same screen with a global table of
// 256 colours, eight 2 x 2 frames each with a table of 256 colours of its
// own, fifty a second. The yardstick is the empty page shown for as long
// (the first form's argument 0).
//
// The pictures are made once with ImageMagick (/usr/bin/convert) into a
// folder under /tmp; the course names them by their paths on the disk.
#include "bench/support/LocalTableGif.h"
#include "bench/support/PlainDecoders.h"
#include "bench/support/ReaderProgram.h"
#include "images/Image.h"
#include "images/PictureBudget.h"
#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "tools/samplecourse/SampleCourse.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

const std::string kDir = "/tmp/breval_bench_picmem";

struct Kind {
    const char* name;
    const char* file;
    const char* made;   // ImageMagick's arguments before the file's name
    const char* format; // ImageMagick's name of the format written
};

const Kind kKinds[] = {
    {"PNG 7000x7000", "big.png", "-size 7000x7000 gradient:navy-gold -depth 8 -type TrueColor", "PNG24"},
    {"JPEG 8192x8192", "big.jpg", "-size 8192x8192 gradient:navy-gold -quality 90", "JPEG"},
    {"TIFF 6000x6000", "big.tif", "-size 6000x6000 gradient:navy-gold -depth 8 -type TrueColor -compress lzw", "TIFF"},
    {"GIF 5500x5500", "big.gif", "-size 5500x5500 gradient:navy-gold -colors 64", "GIF"},
    {"BMP 7000x7000", "big.bmp", "-size 7000x7000 gradient:navy-gold -depth 8 -type TrueColor", "BMP3"},
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));
// The pages: an empty one, one for each kind, the animation's, and the PNG
// at its own size (as an author may enlarge it).
constexpr int kEmptyPage = 0;
constexpr int kAnimationPage = kKindCount + 1;
constexpr int kOwnSizePage = kKindCount + 2;
constexpr int kLocalAnimationPage = kKindCount + 3;

std::string PathOf(const char* file)
{
    return kDir + "/" + file;
}

void MakePictures()
{
    std::filesystem::create_directories(kDir);
    for (const Kind& kind : kKinds) {
        const std::string path = PathOf(kind.file);
        if (std::filesystem::exists(path))
            continue;
        const std::string command =
            std::string("/usr/bin/convert ") + kind.made + " " + kind.format + ":" + path + ".part";
        if (std::system(command.c_str()) == 0)
            std::filesystem::rename(path + ".part", path);
    }
}

void Put16(std::vector<unsigned char>& v, int x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

// 2068 x 12334, two colours, looping for ever: three 8 x 8 frames a tenth
// of a second each, at three places of the screen.
std::string MakeAnimation()
{
    std::vector<unsigned char> g {'G', 'I', 'F', '8', '9', 'a'};
    Put16(g, 2068);
    Put16(g, 12334);
    g.insert(g.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    const char app[] = "NETSCAPE2.0";
    g.insert(g.end(), {0x21, 0xFF, 11});
    g.insert(g.end(), app, app + 11);
    g.insert(g.end(), {3, 1, 0, 0, 0});
    const int places[][2] = {{100, 100}, {1000, 6000}, {2000, 12000}};
    for (const auto& place : places) {
        g.insert(g.end(), {0x21, 0xF9, 4, 1 << 2, 10, 0, 0, 0});
        g.push_back(0x2C);
        Put16(g, place[0]);
        Put16(g, place[1]);
        Put16(g, 8);
        Put16(g, 8);
        g.push_back(0);
        // 64 pixels of colour 1 in literal codes of 3 bits, a clear code
        // every few so that the table never grows past them.
        std::vector<unsigned char> bytes;
        uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= static_cast<uint32_t>(code) << bits;
            bits += 3;
            while (bits >= 8) {
                bytes.push_back(static_cast<unsigned char>(acc));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < 64; ++i) {
            if (i % 2 == 0)
                put(4);
            put(1);
        }
        put(5);
        if (bits)
            bytes.push_back(static_cast<unsigned char>(acc));
        g.push_back(2);
        g.push_back(static_cast<unsigned char>(bytes.size()));
        g.insert(g.end(), bytes.begin(), bytes.end());
        g.push_back(0);
    }
    g.push_back(0x3B);
    const std::string path = PathOf("screen.gif");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(g.data()),
                                                static_cast<std::streamsize>(g.size()));
    return path;
}

// One picture stretched over a cx x cy element at the page's corner, its
// aspect kept and centred.
std::vector<unsigned char> PictureRecords(const std::string& path, int cx = 800, int cy = 600)
{
    CDataChunk r;
    r.SetName("IMAGE");
    r.SetInt(10004, 1);
    r.SetInt(10005, 1);
    r.SetInt(10006, 1);
    r.SetString(25, path.c_str());
    r.SetInt(0, 0);
    r.SetInt(1, 0);
    r.SetInt(2, cx);
    r.SetInt(3, cy);
    r.UpdateCRC(TRUE);
    CMemFile bytes;
    r.WriteToFile(bytes);
    const BYTE* p = bytes.GetBufferPtr();
    return std::vector<unsigned char>(p, p + bytes.GetLength());
}

std::string MakeBenchCourse()
{
    MakePictures();
    samplecourse::CourseSpec spec;
    spec.title = "Picture memory";
    samplecourse::BookSpec book;
    book.name = "Bench";
    samplecourse::PageSpec empty;
    empty.name = "Empty";
    book.pages.push_back(empty);
    for (const Kind& kind : kKinds) {
        samplecourse::PageSpec page;
        page.name = kind.name;
        page.records = PictureRecords(PathOf(kind.file));
        book.pages.push_back(page);
    }
    samplecourse::PageSpec animation;
    animation.name = "Animation";
    animation.records = PictureRecords(MakeAnimation());
    book.pages.push_back(animation);
    samplecourse::PageSpec ownSize;
    ownSize.name = "PNG at its own size";
    ownSize.records = PictureRecords(PathOf(kKinds[0].file), 7000, 7000);
    book.pages.push_back(ownSize);
    samplecourse::PageSpec localAnimation;
    localAnimation.name = "Animation of local tables";
    localAnimation.records = PictureRecords(benchgif::WriteLocalTableGif(PathOf("localtables.gif")));
    book.pages.push_back(localAnimation);
    spec.books.push_back(book);
    return benchrun::WriteCourse(kDir, spec);
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// Resident memory from here on, and its peak from here on.
struct MemoryWatch {
    long base = 0;
    MemoryWatch()
    {
        ::malloc_trim(0);
        // The peak starts again at what is resident now.
        std::ofstream("/proc/self/clear_refs") << "5";
        base = StatusKilobytes("VmRSS");
    }
    double PeakMegabytes() const { return (StatusKilobytes("VmHWM") - base) / 1024.0; }
    double ResidentMegabytes() const { return (StatusKilobytes("VmRSS") - base) / 1024.0; }
};

struct Program : benchrun::ReaderProgram {
    Program() : ReaderProgram(kDir, MakeBenchCourse) {}

    void Show(int nPage)
    {
        benchrun::InLoop([&] {
            View()->GoToPage(nPage);
            View()->UpdateWindow();
        });
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void ShowPicture(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.View()) {
        state.SkipWithError("the program showed no page");
        return;
    }
    const int nKind = static_cast<int>(state.range(0));
    const bool bOwnSize = nKind == kKindCount;
    double peak = 0, resident = 0, counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.Show(kEmptyPage);
        const MemoryWatch watch;
        state.ResumeTiming();
        program.Show(bOwnSize ? kOwnSizePage : nKind + 1);
        peak = std::max(peak, watch.PeakMegabytes());
        resident = std::max(resident, watch.ResidentMegabytes());
        counted = std::max(counted, images::ChargedPictureBytes() / (1024.0 * 1024.0));
    }
    program.Show(kEmptyPage);
    state.counters["peak_mb"] = peak;
    state.counters["resident_mb"] = resident;
    state.counters["counted_mb"] = counted;
    state.SetLabel(bOwnSize ? std::string(kKinds[0].name) + " at its own size" : kKinds[nKind].name);
}

BENCHMARK(ShowPicture)->DenseRange(0, kKindCount)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The question Insert Image asks of the chosen file before anything of it
// goes into the course: whether the page can show it. Counters as above.
void AskWhetherItFits(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.View()) {
        state.SkipWithError("the program showed no page");
        return;
    }
    const Kind& kind = kKinds[state.range(0)];
    const CString path(PathOf(kind.file).c_str());
    program.Show(kEmptyPage);
    double peak = 0, resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const MemoryWatch watch;
        state.ResumeTiming();
        if (CImage::IsTooLargeForPage(path, nullptr, program.View(), nullptr))
            state.SkipWithError("the page refused the picture");
        peak = std::max(peak, watch.PeakMegabytes());
        resident = std::max(resident, watch.ResidentMegabytes());
    }
    state.counters["peak_mb"] = peak;
    state.counters["resident_mb"] = resident;
    state.SetLabel(kind.name);
}

BENCHMARK(AskWhetherItFits)->DenseRange(0, kKindCount - 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the peer: each library decoding the file into one buffer ----

std::vector<unsigned char> DecodeGif(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return {};
    std::vector<unsigned char> pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        pixels.assign(size_t(gif->SWidth) * gif->SHeight, static_cast<unsigned char>(gif->SBackGroundColor));
        const SavedImage& first = gif->SavedImages[0];
        const GifImageDesc& d = first.ImageDesc;
        for (int y = 0; y < d.Height && d.Top + y < gif->SHeight; ++y)
            for (int x = 0; x < d.Width && d.Left + x < gif->SWidth; ++x)
                pixels[size_t(d.Top + y) * gif->SWidth + d.Left + x] = first.RasterBits[size_t(y) * d.Width + x];
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

std::vector<unsigned char> ReadBmp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Decodes the kind's file again in each iteration, and holds the buffer
// until its memory is read.
template <typename Decode>
void MeasureDecoding(benchmark::State& state, const Kind& kind, Decode decode)
{
    const std::string path = PathOf(kind.file);
    double peak = 0, resident = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const MemoryWatch watch;
        state.ResumeTiming();
        const auto pixels = decode(path);
        peak = std::max(peak, watch.PeakMegabytes());
        resident = std::max(resident, watch.ResidentMegabytes());
        bytes = pixels.size() * sizeof(pixels[0]);
        benchmark::DoNotOptimize(pixels.data());
    }
    if (bytes == 0)
        state.SkipWithError("the library decoded nothing");
    state.counters["peak_mb"] = peak;
    state.counters["resident_mb"] = resident;
    state.counters["buffer_mb"] = bytes / (1024.0 * 1024.0);
    state.SetLabel(kind.name);
}

void PlainDecode(benchmark::State& state)
{
    MakePictures();
    TIFFSetWarningHandler(nullptr);
    const int nKind = static_cast<int>(state.range(0));
    const Kind& kind = kKinds[nKind];
    switch (nKind) {
    case 0: MeasureDecoding(state, kind, [](const std::string& p) { return benchdecode::Png(p, PNG_FORMAT_RGB); }); break;
    case 1: MeasureDecoding(state, kind, [](const std::string& p) { return benchdecode::Jpeg(p); }); break;
    case 2: MeasureDecoding(state, kind, benchdecode::Tiff); break;
    case 3: MeasureDecoding(state, kind, DecodeGif); break;
    default: MeasureDecoding(state, kind, ReadBmp); break;
    }
}

BENCHMARK(PlainDecode)->DenseRange(0, kKindCount - 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum AnimationForm { NoAnimation, GlobalTable, LocalTables };

void AnimationProcessor(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.View()) {
        state.SkipWithError("the program showed no page");
        return;
    }
    const auto form = static_cast<AnimationForm>(state.range(0));
    const int nPage = form == GlobalTable ? kAnimationPage : form == LocalTables ? kLocalAnimationPage : kEmptyPage;
    double cpu = 0, wall = 0, resident = 0;
    for (auto _ : state) {
        program.Show(kEmptyPage);
        const MemoryWatch watch;
        program.Show(nPage);
        // The page's first second is its loading; the next two are
        // measured as the animation plays.
        auto run = [](double seconds) {
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
            loop.exec();
        };
        run(1.0);
        const double cpu0 = ProcessSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        run(2.0);
        cpu += ProcessSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        resident = std::max(resident, watch.ResidentMegabytes());
    }
    program.Show(kEmptyPage);
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["resident_mb"] = resident;
    state.SetLabel(form == GlobalTable   ? "GIF 2068x12334, 3 frames of 8x8, 10 a second"
                   : form == LocalTables ? "GIF 2068x12334, 8 frames of 2x2 with tables of their own, 50 a second"
                                         : "the empty page (yardstick)");
}

BENCHMARK(AnimationProcessor)
    ->Arg(NoAnimation)
    ->Arg(GlobalTable)
    ->Arg(LocalTables)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
