// Asking whether a picture fits its page (its header read under a size
// probe) against decoding the same picture for real. The first input byte
// picks the reader (its value modulo 5: PNG, JPEG, TIFF, GIF, BMP) and how
// much room other pictures leave of the program's picture memory (the value
// divided by 5, see RoomLeft); the rest is the file.
//
// What must hold, whatever the file:
// - a probe decodes and keeps nothing, and charges nothing to any holder;
// - a picture the fit check refuses is refused by its decoding as well,
//   for the same limit and with the same size;
// - a decoding refused for the picture's size or the memory it takes was
//   refused by the fit check first.
// A file that passes the check and then fails to decode as damaged is no
// disagreement.
#include "ImageFuzz.h"
#include "images/DecodedPictures.h"
#include "images/Dib.h"
#include "images/Gif.h"
#include "images/Image.h"
#include "images/Jpeg.h"
#include "images/PictureBudget.h"
#include "images/Png.h"
#include "images/Tiff.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Kind {
    const char* extension;
    const char* fixturePrefix;
};

constexpr std::array<Kind, 5> kKinds = {{
    {".png", "png_"},
    {".jpg", "jpeg_"},
    {".tif", "tiff_"},
    {".gif", "gif_"},
    {".bmp", "bmp_"},
}};

// The room other pictures leave of the program's budget before the file is
// read: 24 MB, or a multiple of 64 KB up to 3.2 MB, where the checks of
// small pictures meet it. Some is always held: a picture of the largest
// size the budget allows takes its decoding's seconds whatever the file,
// and the limits are the same at any room.
uint64_t RoomLeft(uint8_t kindByte)
{
    const unsigned level = kindByte / kKinds.size();
    return level == 0 ? uint64_t {24} << 20 : uint64_t {level} << 16;
}

// A reader's answer: whether it gave a picture, and whether its scope
// refused one and why.
struct Outcome {
    bool bPicture = false;
    bool bRefused = false;
    images::PictureRefusal why;
};

// Reads the file with a reader of the kind, whose picture (if it gives one)
// lies within the block it says.
template <class Reader>
BOOL ReadBy(BOOL (Reader::*read)(const char*), const std::string& path, bool& bPicture)
{
    Reader reader;
    const BOOL bLoaded = (reader.*read)(path.c_str());
    if (reader.m_pDib)
        imagefuzz::CheckDib(reader.m_pDib, static_cast<size_t>(reader.GetDibSize()));
    bPicture = bLoaded && reader.m_pDib != nullptr;
    return bLoaded;
}

// Reads the file with the reader of kind nKind inside a budget scope of
// the program's pictures; under a size probe when bProbe.
Outcome ReadWith(size_t nKind, const std::string& path, bool bProbe)
{
    images::CPictureBudgetScope budget(nullptr);
    std::optional<images::CPictureSizeProbe> probe;
    if (bProbe)
        probe.emplace();
    bool bPicture = false;
    BOOL bLoaded = FALSE;
    switch (nKind) {
    case 0:
        bLoaded = ReadBy<CPng>(&CPng::Read, path, bPicture);
        break;
    case 1:
        bLoaded = ReadBy<CJpeg>(&CJpeg::Read, path, bPicture);
        break;
    case 2:
        bLoaded = ReadBy<CTiff>(&CTiff::Read, path, bPicture);
        break;
    case 3:
        bLoaded = ReadBy<CGif>(&CGif::Load, path, bPicture);
        break;
    default:
        bLoaded = ReadBy<CDib>(&CDib::ReadDib, path, bPicture);
        break;
    }
    Outcome outcome;
    outcome.bPicture = bPicture;
    outcome.bRefused = !bLoaded && budget.Refused();
    outcome.why = outcome.bRefused ? budget.Refusal() : images::PictureRefusal();
    return outcome;
}

[[noreturn]] void Disagree(const char* what, const Outcome& probe, const Outcome& decoded)
{
    auto show = [](const char* name, const Outcome& o) {
        std::fprintf(stderr, "  %s: picture %d, refused %d (limit %d, %lld x %lld)\n", name, o.bPicture ? 1 : 0,
                     o.bRefused ? 1 : 0, static_cast<int>(o.why.limit), static_cast<long long>(o.why.nWidth),
                     static_cast<long long>(o.why.nHeight));
    };
    std::fprintf(stderr, "size probe and decoding disagree: %s\n", what);
    show("probe", probe);
    show("decoding", decoded);
    std::abort();
}

// Big-endian and little-endian stores for the hand-made headers.
void PutBE(std::string& s, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s[at + i] = static_cast<char>(v >> (8 * (n - 1 - i)));
}
void PutLE(std::string& s, size_t at, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t Crc32(const char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= static_cast<unsigned char>(p[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(IMAGES_FIXTURES) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Seed(const std::string& name, char kindByte, const std::string& file)
{
    if (file.empty())
        return;
    fuzzseeds::WriteSeed(name, (std::string(1, kindByte) + file).data(), file.size() + 1);
}

// A PNG of the fixture's kind whose header claims cx x cy pixels.
std::string PngClaiming(uint32_t cx, uint32_t cy)
{
    std::string png = ReadFixture("png_rgb8.png");
    if (png.size() < 33)
        return std::string();
    PutBE(png, 16, cx, 4);
    PutBE(png, 20, cy, 4);
    PutBE(png, 29, Crc32(png.data() + 12, 17), 4);
    return png;
}

// The fixture JPEG with its frame header claiming cx x cy pixels.
std::string JpegClaiming(const char* fixture, uint16_t cx, uint16_t cy)
{
    std::string jpg = ReadFixture(fixture);
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        const unsigned char m = static_cast<unsigned char>(jpg[i + 1]);
        if (static_cast<unsigned char>(jpg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            PutBE(jpg, i + 5, cy, 2);
            PutBE(jpg, i + 7, cx, 2);
            return jpg;
        }
    }
    return std::string();
}

// An uncompressed 8-bit grey TIFF whose tags claim cx x cy pixels in one
// strip of a few bytes.
std::string TiffClaiming(uint32_t cx, uint32_t cy)
{
    const uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {278, 4},
                                {279, 4}};
    const uint32_t values[] = {cx, cy, 8, 1, 1, 0, 1, cy, 16};
    const size_t n = std::size(tags);
    const size_t ifd = 8;
    const size_t data = ifd + 2 + 12 * n + 4;
    std::string tif(data + 16, '\0');
    tif[0] = tif[1] = 'I';
    PutLE(tif, 2, 42, 2);
    PutLE(tif, 4, static_cast<uint32_t>(ifd), 4);
    PutLE(tif, ifd, static_cast<uint32_t>(n), 2);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        PutLE(tif, at, tags[i][0], 2);
        PutLE(tif, at + 2, tags[i][1], 2);
        PutLE(tif, at + 4, 1, 4);
        PutLE(tif, at + 8, tags[i][0] == 273 ? static_cast<uint32_t>(data) : values[i], tags[i][1] == 3 ? 2 : 4);
    }
    return tif;
}

// A GIF screen of cx x cy with one 1 x 1 image.
std::string GifClaiming(uint16_t cx, uint16_t cy)
{
    std::string gif("GIF89a", 6);
    gif.append(7, '\0');
    PutLE(gif, 6, cx, 2);
    PutLE(gif, 8, cy, 2);
    gif[10] = static_cast<char>(0x80); // a global table of two colours
    gif.append("\0\0\0\xff\xff\xff", 6);
    gif.append("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b", 16);
    return gif;
}

// A 24-bit BMP whose header claims cx x cy pixels, with one row of them.
std::string BmpClaiming(int32_t cx, int32_t cy)
{
    std::string bmp(54 + 16, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLE(bmp, 2, static_cast<uint32_t>(bmp.size()), 4);
    PutLE(bmp, 10, 54, 4);
    PutLE(bmp, 14, 40, 4);
    PutLE(bmp, 18, static_cast<uint32_t>(cx), 4);
    PutLE(bmp, 22, static_cast<uint32_t>(cy), 4);
    PutLE(bmp, 26, 1, 2);
    PutLE(bmp, 28, 24, 2);
    return bmp;
}

void WriteSeeds()
{
    if (!std::getenv("BREVAL_SEED_OUT"))
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The reader tests' files, each for its own reader with 24 MB left,
    // the large ones also with 3.2 MB left.
    for (const char* folder : {"", "big/"}) {
        for (const auto& entry : fs::directory_iterator(std::string(IMAGES_FIXTURES) + "/" + folder, ec)) {
            const std::string name = entry.path().filename().string();
            for (size_t k = 0; k < kKinds.size(); ++k) {
                if (name.rfind(kKinds[k].fixturePrefix, 0) != 0)
                    continue;
                const std::string file = ReadFixture(folder + name);
                Seed(name, static_cast<char>(k), file);
                if (*folder)
                    Seed("held-" + name, static_cast<char>(k + 5 * 50), file);
            }
        }
    }
    // Headers that claim pictures past the pixel limit, past a side's limit,
    // and within the limits but past the budget.
    Seed("png-20000x20000", 0, PngClaiming(20000, 20000));
    Seed("png-40000x8", 0, PngClaiming(40000, 8));
    Seed("png-8000x8000", 0, PngClaiming(8000, 8000));
    Seed("jpeg-20000x20000", 1, JpegClaiming("jpeg_colour.jpg", 20000, 20000));
    Seed("jpeg-8000x8000", 1 + 5, JpegClaiming("jpeg_colour.jpg", 8000, 8000));
    Seed("jpeg-cmyk-2000x2000", 1, JpegClaiming("jpeg_cmyk_pil.jpg", 2000, 2000));
    Seed("jpeg-progressive-5000x5000", 1 + 5, JpegClaiming("jpeg_progressive.jpg", 5000, 5000));
    Seed("tiff-20000x20000", 2, TiffClaiming(20000, 20000));
    Seed("tiff-8000x8000", 2, TiffClaiming(8000, 8000));
    Seed("tiff-3000x3000", 2 + 5, TiffClaiming(3000, 3000));
    Seed("gif-65535x65535", 3, GifClaiming(65535, 65535));
    Seed("gif-9000x9000", 3, GifClaiming(9000, 9000));
    Seed("gif-3000x3000", 3 + 5 * 40, GifClaiming(3000, 3000));
    Seed("bmp-20000x20000", 4, BmpClaiming(20000, 20000));
    Seed("bmp-8000x-8000", 4, BmpClaiming(8000, -8000));
    Seed("bmp-3000x3000", 4 + 5, BmpClaiming(3000, 3000));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    imagefuzz::StartOffscreenApplication();
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (8u << 20))
        return 0;
    const size_t nKind = data[0] % kKinds.size();
    const uint64_t nHeld = images::kProgramPictureBytes - RoomLeft(data[0]);
    const std::string path = imagefuzz::WriteInput(data + 1, size - 1, kKinds[nKind].extension);

    static const char s_others = 0;
    images::ChargePicture(&s_others, nHeld);
    const uint64_t nCharged = images::ChargedPictureBytes();
    // Each reading starts from no decoded picture kept, as a first showing.
    images::ForgetDecodedPictures();

    // The fit check as the author's placing asks it, and the reader itself
    // under a probe: the same answer, and nothing decoded, kept or charged.
    images::PictureRefusal why;
    Outcome fit;
    fit.bRefused = CImage::IsTooLargeForPage(CString(path.c_str()), nullptr, nullptr, &why) != FALSE;
    fit.why = why;
    const Outcome probe = ReadWith(nKind, path, true);
    if (probe.bPicture)
        Disagree("the probe decoded a picture", probe, Outcome());
    if (images::ChargedPictureBytes() != nCharged)
        Disagree("the probe charged the budget", probe, Outcome());
    if (probe.bRefused != fit.bRefused || probe.why.limit != fit.why.limit || probe.why.nWidth != fit.why.nWidth ||
        probe.why.nHeight != fit.why.nHeight)
        Disagree("the fit check and the reader's probe", fit, probe);

    images::ForgetDecodedPictures();
    const Outcome decoded = ReadWith(nKind, path, false);
    images::ForgetDecodedPictures();
    images::RefundPicture(&s_others, nHeld);

    if (fit.bRefused && decoded.bPicture)
        Disagree("refused by the fit check, decoded for real", fit, decoded);
    if (fit.bRefused && !decoded.bRefused)
        Disagree("refused by the fit check, not by the decoding", fit, decoded);
    if (decoded.bRefused && !fit.bRefused)
        Disagree("the decoding was refused for memory, the fit check let it pass", fit, decoded);
    if (fit.bRefused &&
        (fit.why.limit != decoded.why.limit || fit.why.nWidth != decoded.why.nWidth ||
         fit.why.nHeight != decoded.why.nHeight))
        Disagree("the refusals differ", fit, decoded);
    return 0;
}
