// GIF files written byte by byte for the tests: a screen with its global
// table (entry i is (80 i, 40 i, 20 i)), images with a local table (entry i
// is (255 - i, i, i / 2)) in literal codes, graphic controls and looping.
#pragma once

#include "platform/core/Types.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace imagetest {

// Image data of literal codes only (a clear code before the table grows),
// the way a simple encoder writes it.
inline std::vector<BYTE> LzwLiteral(const std::vector<BYTE>& pixels, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int codeSize = minCodeSize + 1;
    std::vector<BYTE> bytes;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            bytes.push_back(static_cast<BYTE>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    const int room = (1 << codeSize) - clear - 3;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % static_cast<size_t>(room) == 0)
            put(clear);
        put(pixels[i]);
    }
    put(clear + 1);
    if (bits)
        bytes.push_back(static_cast<BYTE>(acc));
    std::vector<BYTE> out {static_cast<BYTE>(minCodeSize)};
    for (size_t at = 0; at < bytes.size(); at += 255) {
        size_t n = std::min<size_t>(255, bytes.size() - at);
        out.push_back(static_cast<BYTE>(n));
        out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

inline void Put16(std::vector<BYTE>& v, int x)
{
    v.push_back(static_cast<BYTE>(x));
    v.push_back(static_cast<BYTE>(x >> 8));
}

inline std::vector<BYTE> Header(int width, int height, int globalBits, bool global = true)
{
    std::vector<BYTE> g {'G', 'I', 'F', '8', '9', 'a'};
    Put16(g, width);
    Put16(g, height);
    g.push_back(static_cast<BYTE>((global ? 0x80 : 0) | (globalBits - 1)));
    g.push_back(0);
    g.push_back(0);
    if (global)
        for (int i = 0; i < (1 << globalBits); ++i) {
            g.push_back(static_cast<BYTE>(i * 80));
            g.push_back(static_cast<BYTE>(i * 40));
            g.push_back(static_cast<BYTE>(i * 20));
        }
    return g;
}

inline void Image(std::vector<BYTE>& g, int left, int top, int width, int height, int localBits,
           const std::vector<BYTE>& pixels, int minCode)
{
    g.push_back(0x2C);
    Put16(g, left);
    Put16(g, top);
    Put16(g, width);
    Put16(g, height);
    g.push_back(static_cast<BYTE>(localBits ? 0x80 | (localBits - 1) : 0));
    for (int i = 0; i < (localBits ? 1 << localBits : 0); ++i) {
        g.push_back(static_cast<BYTE>(255 - i));
        g.push_back(static_cast<BYTE>(i));
        g.push_back(static_cast<BYTE>(i / 2));
    }
    auto data = LzwLiteral(pixels, minCode);
    g.insert(g.end(), data.begin(), data.end());
}

// An image of a table of its own given whole (3 bytes an entry, 2 to 256
// entries), its pixels in literal codes.
inline void ImageWithTable(std::vector<BYTE>& g, int left, int top, int width, int height,
                           const std::vector<BYTE>& table, const std::vector<BYTE>& pixels)
{
    int bits = 1;
    while ((3u << bits) < table.size())
        ++bits;
    g.push_back(0x2C);
    Put16(g, left);
    Put16(g, top);
    Put16(g, width);
    Put16(g, height);
    g.push_back(static_cast<BYTE>(0x80 | (bits - 1)));
    g.insert(g.end(), table.begin(), table.end());
    g.resize(g.size() + (3u << bits) - table.size(), 0);
    auto data = LzwLiteral(pixels, std::max(2, bits));
    g.insert(g.end(), data.begin(), data.end());
}

// A graphic control extension: delay in hundredths, disposal, transparent
// index (-1 none).
inline void Control(std::vector<BYTE>& g, int delay, int disposal, int transparent)
{
    g.insert(g.end(), {0x21, 0xF9, 4, static_cast<BYTE>((disposal << 2) | (transparent >= 0 ? 1 : 0))});
    Put16(g, delay);
    g.push_back(static_cast<BYTE>(transparent >= 0 ? transparent : 0));
    g.push_back(0);
}

// The application extension that plays the frames for ever.
inline void Loop(std::vector<BYTE>& g)
{
    const char app[] = "NETSCAPE2.0";
    g.insert(g.end(), {0x21, 0xFF, 11});
    g.insert(g.end(), app, app + 11);
    g.insert(g.end(), {3, 1, 0, 0, 0}); // for ever
}

// A 40 x 30 screen of entry 1 playing for ever, a tenth of a second a
// frame; then a 4 x 3 patch of entry 2 at (10, 5), the same patch again (a
// frame that changes nothing) and a 2 x 2 patch of entry 3 at (30, 20).
inline std::vector<BYTE> PatchesGif()
{
    auto g = Header(40, 30, 2);
    Loop(g);
    Control(g, 10, 1, -1);
    Image(g, 0, 0, 40, 30, 0, std::vector<BYTE>(1200, 1), 2);
    Control(g, 10, 1, -1);
    Image(g, 10, 5, 4, 3, 0, std::vector<BYTE>(12, 2), 2);
    Control(g, 10, 1, -1);
    Image(g, 10, 5, 4, 3, 0, std::vector<BYTE>(12, 2), 2);
    Control(g, 10, 1, -1);
    Image(g, 30, 20, 2, 2, 0, std::vector<BYTE>(4, 3), 2);
    g.push_back(0x3B);
    return g;
}

} // namespace imagetest
