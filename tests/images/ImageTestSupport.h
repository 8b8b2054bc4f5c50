// Helpers of the image reader tests: fixture paths, pixel probes of packed
// DIBs, and a recorder of message boxes.
#pragma once

#include "images/PackedDib.h"
#include "platform/core/Modal.h"
#include "store/LittleEndian.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace imagetest {

inline std::string Fixture(const char* name)
{
    return std::string(IMAGES_TEST_DATA) + "/" + name;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The colour of pixel (x, y), y counted from the top, of an uncompressed
// bottom-up packed DIB of 1, 4, 8, 16, 24 or 32 bits.
inline Rgb Probe(const void* dib, int x, int y)
{
    const BYTE* p = static_cast<const BYTE*>(dib);
    const bool core = GetLEU32(p) == 12;
    const int w = DibWidth(p), h = DibHeight(p), bits = DibBitCount(p);
    const BYTE* row = FindDibBits(p) + static_cast<size_t>(h - 1 - y) * DibRowBytes(w, static_cast<WORD>(bits));
    const BYTE* table = p + GetLEU32(p);
    const int entry = core ? 3 : 4;
    auto fromTable = [&](int i) { return Rgb {table[i * entry + 2], table[i * entry + 1], table[i * entry]}; };
    switch (bits) {
    case 1: return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromTable((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return fromTable(row[x]);
    case 16: {
        WORD v = GetLE16(row + 2 * x);
        bool fields = !core && GetLEU32(p + 16) == 3;
        if (fields && GetLEU32(p + 40) == 0xF800)
            return Rgb {((v >> 11) & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v & 31) * 255 / 31};
        return Rgb {((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31};
    }
    case 24: return Rgb {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case 32: return Rgb {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    default: return Rgb {-1, -1, -1};
    }
}

// Colour channels within a tolerance (lossy formats).
inline bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A picture as another program decoded it, read from a binary PPM (P6) or
// an RGB_ALPHA PAM (P7) file: pixel (x, y) from the top; alpha 0 marks a
// pixel the picture leaves transparent.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<int> alpha;
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Transparent(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x] == 0; }
};

inline Decoded ReadNetpbm(const std::string& path)
{
    Decoded d;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    int depth = 3, maxval = 255;
    if (magic == "P6") {
        in >> d.width >> d.height >> maxval;
        in.get();
    } else if (magic == "P7") {
        std::string key;
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH")
                in >> d.width;
            else if (key == "HEIGHT")
                in >> d.height;
            else if (key == "DEPTH")
                in >> depth;
            else if (key == "MAXVAL")
                in >> maxval;
            else
                std::getline(in, key);
        }
        in.get();
    } else {
        return d;
    }
    const size_t n = static_cast<size_t>(d.width) * static_cast<size_t>(d.height);
    for (size_t i = 0; i < n; ++i) {
        unsigned char px[4] = {0, 0, 0, 255};
        in.read(reinterpret_cast<char*>(px), depth);
        if (depth < 3)
            px[1] = px[2] = px[0];
        d.pixels.push_back(Rgb {px[0], px[1], px[2]});
        d.alpha.push_back(depth == 4 || depth == 2 ? px[depth - 1] : 255);
    }
    if (!in)
        d.width = d.height = 0;
    return d;
}

const Rgb kRed {255, 0, 0}, kGreen {0, 255, 0}, kBlue {0, 0, 255}, kWhite {255, 255, 255}, kBlack {0, 0, 0};

// The four quadrants of the 16 x 8 fixture "quad".
inline void ExpectQuad(const void* dib, int tolerance, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibWidth(dib), 16);
    EXPECT_EQ(DibHeight(dib), 8);
    for (int y : {0, 3})
        for (int x : {0, 7}) {
            EXPECT_TRUE(Near(Probe(dib, x, y), kRed, tolerance)) << x << "," << y << " " << Probe(dib, x, y);
            EXPECT_TRUE(Near(Probe(dib, x + 8, y), kGreen, tolerance)) << Probe(dib, x + 8, y);
            EXPECT_TRUE(Near(Probe(dib, x, y + 4), kBlue, tolerance)) << Probe(dib, x, y + 4);
            EXPECT_TRUE(Near(Probe(dib, x + 8, y + 4), kWhite, tolerance)) << Probe(dib, x + 8, y + 4);
        }
}

class MessageRecorder {
public:
    MessageRecorder()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::MessageBox)
                return std::nullopt;
            texts.push_back(step.text.GetString());
            captions.push_back(step.caption.GetString());
            return platform::DefaultMessageBoxAnswer(step.type);
        });
    }
    ~MessageRecorder() { platform::SetModalHook(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    platform::ModalHook m_previous;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A path in a temporary folder of the test program's own (tests run in
// parallel processes: each keeps its own files), removed with what is in
// it when the program has ended.
inline std::string TempPath(const char* name)
{
    static const testsupport::TempDir folder(testsupport::TempDir::Lifetime::Process);
    return folder.file(name);
}

} // namespace imagetest
