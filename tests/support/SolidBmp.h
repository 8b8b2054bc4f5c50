// A 24-bit BMP file of one colour, written by the tests that need a picture
// on disk.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline void WriteSolidBmp(const std::string& path, int width, int height, unsigned char red, unsigned char green,
                          unsigned char blue)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 and takes (9 + 3) / 4
    // * 4 = 12.
    const int row = ((width * 3 + 3) / 4) * 4;
    // The zero fill also supplies the row padding and the header fields not set below.
    std::vector<unsigned char> bytes(14 + 40 + static_cast<size_t>(row) * height, 0);
    // Writes the low byte first, as BMP requires, whatever the host's byte order.
    auto put32 = [&bytes](size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<unsigned>(bytes.size()));
    // Pixels start after the two headers, 14 + 40 bytes.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<unsigned>(width));
    put32(22, static_cast<unsigned>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, static_cast<unsigned>(row * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bytes[54 + static_cast<size_t>(y) * row + x * 3];
            // BMP stores a pixel as blue, green, red.
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testsupport
