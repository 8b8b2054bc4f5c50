// Picture readers against the libraries they use, on the same files:
// photographs (smooth colour with noise) and line art (thin coloured lines
// on white) at 640 x 480 and 1920 x 1080.
//   GIF:  our decoder against giflib decoding the whole file. The frames
//         of bench/support/LocalTableGif.h (a 2068 x 12334 screen, 2 x 2
//         frames with tables of their own): each step of our reader to
//         the next frame, against giflib decoding all of the file's images
//         (the time per frame of each; giflib composes no screen).
//   JPEG: our reader (decoding plus the two-pass 256-colour reduction)
//         against the library doing the same reduction (the like-for-like
//         peer), and against the library decoding to 24-bit colour alone.
//   PNG, TIFF: our reader against the library decoding alone (TIFF both
//         LZW-compressed and uncompressed).
// The JPEG and PNG readers keep what they decoded by the file's bytes (a
// page shown again decodes nothing); each read here starts with nothing
// kept, so that the decoding is what is measured. BM_JpegOursKept shows a
// read of a picture already kept.
//   Ink JPEGs (CMYK), reduced to 256 colours by our own step: true
//         pictures of 2000 and 4000 pixels a side (a photograph, one
//         colour), against a file of a few hundred bytes claiming the same
//         size; and that step alone on 24-bit pixels.
// The pictures are written once as PPM by this program and converted with
// ImageMagick (/usr/bin/convert) into a folder under /tmp.
#include "bench/support/LocalTableGif.h"
#include "bench/support/PlainDecoders.h"
#include "images/DecodedPictures.h"
#include "images/DibPalette.h"
#include "images/Gif.h"
#include "images/Jpeg.h"
#include "images/Png.h"
#include "images/Tiff.h"
#include "platform/core/Modal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

const std::string kDir = "/tmp/breval_bench_images";

std::string Picture(bool photo, int width, int height, const char* ext)
{
    std::string base = kDir + "/" + (photo ? "photo_" : "line_") + std::to_string(width) + "x" + std::to_string(height);
    std::string target = base + ext;
    if (FILE* f = std::fopen(target.c_str(), "rb")) {
        std::fclose(f);
        return target;
    }
    std::system(("mkdir -p " + kDir).c_str());
    std::string ppm = base + ".ppm";
    if (FILE* f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", width, height);
        std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
        unsigned seed = 12345;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &row[static_cast<size_t>(x) * 3];
                if (photo) {
                    seed = seed * 1103515245u + 12345u;
                    int noise = static_cast<int>((seed >> 16) % 17) - 8;
                    p[0] = static_cast<unsigned char>(std::clamp(x * 255 / width + noise, 0, 255));
                    p[1] = static_cast<unsigned char>(std::clamp(y * 255 / height + noise, 0, 255));
                    p[2] = static_cast<unsigned char>(std::clamp(128 + ((x + y) % 64) - 32 + noise, 0, 255));
                } else {
                    bool line = (x % 40 == 0) || (y % 30 == 0) || ((x + y) % 97 == 0);
                    p[0] = line ? static_cast<unsigned char>((x / 40) * 37) : 255;
                    p[1] = line ? static_cast<unsigned char>((y / 30) * 53) : 255;
                    p[2] = line ? 0 : 255;
                }
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fclose(f);
    }
    // TIFF: LZW-compressed, and uncompressed under a name of its own.
    const std::string tiff = target.size() > 4 && target.compare(target.size() - 4, 4, ".tif") == 0
                                 ? (target.find("-none") != std::string::npos ? "-compress none " : "-compress lzw ")
                                 : "";
    std::system(("/usr/bin/convert " + ppm + " " + tiff + target).c_str());
    return target;
}

void Args(benchmark::internal::Benchmark* b)
{
    for (int photo : {1, 0}) {
        b->Args({photo, 640, 480});
        b->Args({photo, 1920, 1080});
    }
}

void Label(benchmark::State& state)
{
    state.SetLabel(std::string(state.range(0) ? "photo " : "line art ") + std::to_string(state.range(1)) + "x" +
                   std::to_string(state.range(2)));
}

#define PICTURE(ext) Picture(state.range(0) != 0, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)), ext)

void BM_GifOurs(benchmark::State& state)
{
    std::string path = PICTURE(".gif");
    for (auto _ : state) {
        CGif gif;
        if (!gif.Load(path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(gif.m_pDib);
    }
    Label(state);
}
BENCHMARK(BM_GifOurs)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_GifGiflib(benchmark::State& state)
{
    std::string path = PICTURE(".gif");
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
    }
    Label(state);
}
BENCHMARK(BM_GifGiflib)->Apply(Args)->Unit(benchmark::kMillisecond);

std::string LocalTableGifPath()
{
    std::system(("mkdir -p " + kDir).c_str());
    return benchgif::WriteLocalTableGif(kDir + "/localtables.gif");
}

void BM_GifLocalFramesOurs(benchmark::State& state)
{
    static const std::string path = LocalTableGifPath();
    CGif gif;
    if (!gif.Load(path.c_str())) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        gif.m_bStepForward = TRUE;
        if (gif.m_nFrameCounter == 0)
            gif.m_nFrameCounter = 1;
        if (!gif.Load(gif.m_szPath))
            state.SkipWithError("step failed");
        benchmark::DoNotOptimize(gif.m_pDib);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("2068x12334, 2x2 frames of their own tables, per frame");
}
BENCHMARK(BM_GifLocalFramesOurs)->Unit(benchmark::kMicrosecond);

void BM_GifLocalFramesGiflib(benchmark::State& state)
{
    static const std::string path = LocalTableGifPath();
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK)
            state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * benchgif::kLocalFrames);
    state.SetLabel("the same file, all its images");
}
BENCHMARK(BM_GifLocalFramesGiflib)->Unit(benchmark::kMicrosecond);

// Forgets every kept picture, outside the timing.
void ForgetKept(benchmark::State& state)
{
    state.PauseTiming();
    images::ForgetDecodedPictures();
    state.ResumeTiming();
}

void BM_JpegOurs(benchmark::State& state)
{
    std::string path = PICTURE(".jpg");
    for (auto _ : state) {
        ForgetKept(state);
        CJpeg jpeg;
        if (!jpeg.Read(path.c_str()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(jpeg.m_pDib);
    }
    Label(state);
}
BENCHMARK(BM_JpegOurs)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_JpegOursKept(benchmark::State& state)
{
    std::string path = PICTURE(".jpg");
    for (auto _ : state) {
        CJpeg jpeg;
        if (!jpeg.Read(path.c_str()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(jpeg.m_pDib);
    }
    Label(state);
}
BENCHMARK(BM_JpegOursKept)->Apply(Args)->Unit(benchmark::kMillisecond);

// The library alone decoding the file, to 24-bit colour or with the
// reduction our reader asks of it (256 colours chosen in two passes,
// Floyd-Steinberg dithering).
void JpegLibrary(benchmark::State& state, bool bReduce)
{
    std::string path = PICTURE(".jpg");
    for (auto _ : state) {
        const std::vector<unsigned char> pixels = benchdecode::Jpeg(path, bReduce);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state);
}

void BM_JpegLibraryOnly(benchmark::State& state) { JpegLibrary(state, false); }
BENCHMARK(BM_JpegLibraryOnly)->Apply(Args)->Unit(benchmark::kMillisecond);
void BM_JpegLibrary256Colours(benchmark::State& state) { JpegLibrary(state, true); }
BENCHMARK(BM_JpegLibrary256Colours)->Apply(Args)->Unit(benchmark::kMillisecond);

// Ink (CMYK) pictures, which our reader makes colour and reduces to 256
// colours itself: true pictures of side x side made by ImageMagick (the
// photograph, and one colour all over), against a file of a few hundred
// bytes whose header claims the same size (ImageMagick's CMYK picture of
// 16 x 8 with its frame's size changed), which costs its header only.
std::string InkPicture(const char* kind, int side)
{
    const std::string target = kDir + "/ink_" + kind + "_" + std::to_string(side) + ".jpg";
    if (FILE* f = std::fopen(target.c_str(), "rb")) {
        std::fclose(f);
        return target;
    }
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    if (std::string(kind) == "photo") {
        const std::string photo = Picture(true, side, side, ".ppm");
        std::system(("/usr/bin/convert " + photo + " -colorspace CMYK -quality 90 " + target).c_str());
    } else if (std::string(kind) == "plain") {
        std::system(("/usr/bin/convert -size " + size + " xc:'#3366aa' -colorspace CMYK -quality 90 " + target).c_str());
    } else {
        const std::string small = kDir + "/ink_16x8.jpg";
        std::system(("/usr/bin/convert -size 16x8 xc:'#3366aa' -colorspace CMYK -quality 90 " + small).c_str());
        std::vector<unsigned char> bytes;
        if (FILE* f = std::fopen(small.c_str(), "rb")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                bytes.push_back(static_cast<unsigned char>(c));
            std::fclose(f);
        }
        for (size_t i = 2; i + 9 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                for (size_t k = 0; k < 4; k += 2) {
                    bytes[i + 5 + k] = static_cast<unsigned char>(side >> 8);
                    bytes[i + 6 + k] = static_cast<unsigned char>(side & 0xFF);
                }
                break;
            }
        if (FILE* f = std::fopen(target.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    return target;
}

void InkArgs(benchmark::internal::Benchmark* b)
{
    for (int side : {2000, 4000})
        b->Arg(side);
}

void InkOurs(benchmark::State& state, const char* kind)
{
    const std::string path = InkPicture(kind, static_cast<int>(state.range(0)));
    // A refused picture tells why: the program's message boxes answer at once.
    platform::ModalHook previous = platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    for (auto _ : state) {
        ForgetKept(state);
        CJpeg jpeg;
        const BOOL bRead = jpeg.Read(path.c_str());
        if (bRead == (std::string(kind) == "claiming"))
            state.SkipWithError("read did not end as it should");
        benchmark::DoNotOptimize(jpeg.m_pDib);
    }
    platform::SetModalHook(previous);
    state.SetLabel(std::string(kind) + " " + std::to_string(state.range(0)) + "x" + std::to_string(state.range(0)));
}
void BM_JpegInksOursPhoto(benchmark::State& state) { InkOurs(state, "photo"); }
BENCHMARK(BM_JpegInksOursPhoto)->Apply(InkArgs)->Unit(benchmark::kMillisecond);
void BM_JpegInksOursOneColour(benchmark::State& state) { InkOurs(state, "plain"); }
BENCHMARK(BM_JpegInksOursOneColour)->Apply(InkArgs)->Unit(benchmark::kMillisecond);
void BM_JpegInksOursClaiming(benchmark::State& state) { InkOurs(state, "claiming"); }
BENCHMARK(BM_JpegInksOursClaiming)->Apply(InkArgs)->Unit(benchmark::kMicrosecond);

// The 256-colour step alone on 24-bit pixels of side x side: the
// photograph, and one colour all over.
void Reduce(benchmark::State& state, bool bPhoto)
{
    const size_t side = static_cast<size_t>(state.range(0));
    std::vector<unsigned char> rgb(side * side * 3);
    unsigned seed = 12345;
    for (size_t y = 0; y < side; ++y)
        for (size_t x = 0; x < side; ++x) {
            unsigned char* p = &rgb[(y * side + x) * 3];
            if (bPhoto) {
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>((seed >> 16) % 17) - 8;
                p[0] = static_cast<unsigned char>(std::clamp(static_cast<int>(x * 255 / side) + noise, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(static_cast<int>(y * 255 / side) + noise, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp(128 + static_cast<int>((x + y) % 64) - 32 + noise, 0, 255));
            } else {
                p[0] = 0x33;
                p[1] = 0x66;
                p[2] = 0xAA;
            }
        }
    std::vector<unsigned char> indexes(side * side);
    for (auto _ : state) {
        const std::vector<BYTE> colours = ReduceRgbRows(rgb.data(), static_cast<int>(side), static_cast<int>(side), 256,
                                                        [&](int y) { return indexes.data() + static_cast<size_t>(y) * side; });
        benchmark::DoNotOptimize(colours.data());
    }
    state.SetLabel(std::string(bPhoto ? "photo " : "one colour ") + std::to_string(side) + "x" + std::to_string(side));
}
void BM_ReduceRgbPhoto(benchmark::State& state) { Reduce(state, true); }
BENCHMARK(BM_ReduceRgbPhoto)->Apply(InkArgs)->Unit(benchmark::kMillisecond);
void BM_ReduceRgbOneColour(benchmark::State& state) { Reduce(state, false); }
BENCHMARK(BM_ReduceRgbOneColour)->Apply(InkArgs)->Unit(benchmark::kMillisecond);

void BM_PngOurs(benchmark::State& state)
{
    std::string path = PICTURE(".png");
    for (auto _ : state) {
        ForgetKept(state);
        CPng png;
        if (!png.Read(path.c_str()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(png.m_pDib);
    }
    Label(state);
}
BENCHMARK(BM_PngOurs)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_PngLibraryOnly(benchmark::State& state)
{
    std::string path = PICTURE(".png");
    for (auto _ : state) {
        const std::vector<unsigned char> pixels = benchdecode::Png(path, PNG_FORMAT_BGR);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state);
}
BENCHMARK(BM_PngLibraryOnly)->Apply(Args)->Unit(benchmark::kMillisecond);

void TiffOurs(benchmark::State& state, const char* ext)
{
    std::string path = PICTURE(ext);
    for (auto _ : state) {
        CTiff tiff;
        if (!tiff.Read(path.c_str()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(tiff.m_pDib);
    }
    Label(state);
}
void BM_TiffOurs(benchmark::State& state) { TiffOurs(state, ".tif"); }
BENCHMARK(BM_TiffOurs)->Apply(Args)->Unit(benchmark::kMillisecond);
void BM_TiffOursUncompressed(benchmark::State& state) { TiffOurs(state, "-none.tif"); }
BENCHMARK(BM_TiffOursUncompressed)->Apply(Args)->Unit(benchmark::kMillisecond);

void TiffLibraryOnly(benchmark::State& state, const char* ext)
{
    std::string path = PICTURE(ext);
    for (auto _ : state) {
        const std::vector<uint32_t> pixels = benchdecode::Tiff(path);
        benchmark::DoNotOptimize(pixels.data());
    }
    Label(state);
}
void BM_TiffLibraryOnly(benchmark::State& state) { TiffLibraryOnly(state, ".tif"); }
BENCHMARK(BM_TiffLibraryOnly)->Apply(Args)->Unit(benchmark::kMillisecond);
void BM_TiffLibraryOnlyUncompressed(benchmark::State& state) { TiffLibraryOnly(state, "-none.tif"); }
BENCHMARK(BM_TiffLibraryOnlyUncompressed)->Apply(Args)->Unit(benchmark::kMillisecond);

} // namespace
