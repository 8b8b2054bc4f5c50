// The animated GIF of a large screen whose small frames each bring a colour
// table of their own: 2068 x 12334, a global table of 256 colours, eight
// 2 x 2 frames at places spread over the screen, each with its own table
// of 256 colours (none of them in the global table), 20 ms apart, left in
// place, played for ever.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace benchgif {

constexpr int kLocalScreenWidth = 2068;
constexpr int kLocalScreenHeight = 12334;
constexpr int kLocalFrames = 8;

inline void Put16(std::vector<unsigned char>& v, int x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

// Pixels in literal codes of 9 bits, a clear code before the table grows.
inline void PutLiteralData(std::vector<unsigned char>& g, const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> bytes;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += 9;
        while (bits >= 8) {
            bytes.push_back(static_cast<unsigned char>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(256);
    for (unsigned char p : pixels)
        put(p);
    put(257);
    if (bits)
        bytes.push_back(static_cast<unsigned char>(acc));
    g.push_back(8);
    g.push_back(static_cast<unsigned char>(bytes.size()));
    g.insert(g.end(), bytes.begin(), bytes.end());
    g.push_back(0);
}

inline std::vector<unsigned char> LocalTableGif()
{
    std::vector<unsigned char> g {'G', 'I', 'F', '8', '9', 'a'};
    Put16(g, kLocalScreenWidth);
    Put16(g, kLocalScreenHeight);
    g.insert(g.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        g.insert(g.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i), static_cast<unsigned char>(i)});
    const char app[] = "NETSCAPE2.0";
    g.insert(g.end(), {0x21, 0xFF, 11});
    g.insert(g.end(), app, app + 11);
    g.insert(g.end(), {3, 1, 0, 0, 0});
    for (int f = 0; f < kLocalFrames; ++f) {
        g.insert(g.end(), {0x21, 0xF9, 4, 1 << 2, 2, 0, 0, 0});
        g.push_back(0x2C);
        Put16(g, 100 + f * 250);
        Put16(g, 200 + f * 1500);
        Put16(g, 2);
        Put16(g, 2);
        g.push_back(0x87); // a table of 256 colours of its own
        for (int i = 0; i < 256; ++i)
            g.insert(g.end(), {static_cast<unsigned char>((i * 5 + f * 31 + 1) % 256),
                               static_cast<unsigned char>((255 - i + f * 17) % 256),
                               static_cast<unsigned char>(3 + f * 7)});
        PutLiteralData(g, {static_cast<unsigned char>(f), static_cast<unsigned char>(f + 40),
                           static_cast<unsigned char>(f + 80), static_cast<unsigned char>(f + 120)});
    }
    g.push_back(0x3B);
    return g;
}

inline std::string WriteLocalTableGif(const std::string& path)
{
    const std::vector<unsigned char> g = LocalTableGif();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(g.data()),
                                                static_cast<std::streamsize>(g.size()));
    return path;
}

} // namespace benchgif
