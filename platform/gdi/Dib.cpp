/*
 * Turns device-independent bitmaps into 32-bit images and back, and builds the GDI bitmap calls on
 * that. A header is first parsed into a DibFormat, whose sizes, masks and offsets drive the
 * decoding that follows; decoded images use alpha 0 to mark pixels the source did not supply. The
 * way back maps each pixel to a table index or packs it through channel masks, row by row. A
 * section bitmap holds its pixels twice, as raw memory the caller can write to and as an image, so
 * code here refreshes the image before using it and copies it back after drawing into it.
 */
#include "platform/gdi/Dib.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

using namespace platform;

namespace platform {

namespace {

constexpr int kMaxSide = 32768;
// Two sides of 32768 each pass the side limit but give 2^30 pixels, so the product needs its own
// cap. 16384 x 16384 is exactly 2^28 and passes; at four bytes a pixel that is 1 GiB, which still
// fits a DWORD byte count.
constexpr qint64 kMaxPixels = 1ll << 28;

// Copies the bytes out because header fields and table entries may sit at unaligned addresses.
// There is no bounds check: the caller must know that sizeof(T) bytes are readable at the offset.
template <class T>
T Read(const void* p, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + offset, sizeof v);
    return v;
}

// Position and length of one colour channel inside a pixel. Zero bits means the channel is absent,
// and Extract and Insert then yield 0.
struct MaskInfo {
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;
};

// Finds the lowest set bit, then counts the unbroken run of ones from there: 0x07E0 gives shift 5
// and bits 6. Ones above a gap are not counted.
MaskInfo Analyse(DWORD mask)
{
    MaskInfo m;
    m.mask = mask;
    // Without this return the search for a set bit would never end on an empty mask.
    if (!mask) return m;
    while (!((mask >> m.shift) & 1)) ++m.shift;
    DWORD v = mask >> m.shift;
    while (v & 1) {
        ++m.bits;
        v >>= 1;
    }
    return m;
}

// Scales a channel to 0..255. Narrow channels are multiplied rather than shifted so that full
// intensity reaches 255: with 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131. Channels of 8
// bits or more keep their top eight bits.
inline int Extract(DWORD v, const MaskInfo& m)
{
    if (!m.bits) return 0;
    DWORD c = (v & m.mask) >> m.shift;
    if (m.bits >= 8) return static_cast<int>(c >> (m.bits - 8)) & 0xFF;
    return static_cast<int>(c * 255u / ((1u << m.bits) - 1u));
}

// Scales 0..255 down to the channel width and moves it into place, rounding down: 128 in a 5-bit
// channel becomes 128 * 31 / 255 = 15. The final mask keeps the value from spilling into
// neighbouring channels.
inline DWORD Insert(int value, const MaskInfo& m)
{
    if (!m.bits) return 0;
    DWORD c = m.bits >= 8 ? static_cast<DWORD>(value) << (m.bits - 8)
                          : static_cast<DWORD>(value) * ((1u << m.bits) - 1u) / 255u;
    return (c << m.shift) & m.mask;
}

} // namespace

// Reads the header without knowing how much memory lies behind it, so the caller must guarantee
// that the header, and any masks after it, are readable. On failure fmt may be partly filled and
// must not be used.
bool ParseDibHeader(const void* info, DibFormat& fmt, UINT usage)
{
    fmt = DibFormat();
    if (!info) return false;
    DWORD size = Read<DWORD>(info, 0);
    DWORD clrUsed = 0;
    // The core header has unsigned 16-bit sides and no compression or colours-used field, hence
    // BI_RGB and a full-size colour table.
    if (size == sizeof(BITMAPCOREHEADER)) {
        fmt.core = true;
        fmt.width = Read<WORD>(info, 4);
        fmt.height = Read<WORD>(info, 6);
        fmt.bitCount = Read<WORD>(info, 10);
        fmt.compression = BI_RGB;
        fmt.headerSize = size;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, info, sizeof h);
        // The most negative height has no positive counterpart in 32 bits, so negating it below
        // would overflow.
        if (h.biHeight == INT32_MIN) return false;
        fmt.width = h.biWidth;
        fmt.topDown = h.biHeight < 0;
        fmt.height = fmt.topDown ? -h.biHeight : h.biHeight;
        fmt.bitCount = h.biBitCount;
        fmt.compression = h.biCompression;
        fmt.headerSize = size;
        clrUsed = h.biClrUsed;
        // Compressed rows vary in length, so the stored size is the only measure of the data. For
        // the other formats the size is computed from the sides further down and the header's
        // value is ignored.
        if (fmt.compression == BI_RLE8 || fmt.compression == BI_RLE4) fmt.imageBytes = h.biSizeImage;
    } else {
        return false;
    }
    if (fmt.width <= 0 || fmt.height <= 0 || fmt.width > kMaxSide || fmt.height > kMaxSide ||
        static_cast<qint64>(fmt.width) * fmt.height > kMaxPixels)
        return false;
    switch (fmt.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    switch (fmt.compression) {
    case BI_RGB: break;
    case BI_RLE8:
        // RLE data is accepted only bottom-up, and a zero size is refused because the decoder uses
        // it as its reading limit.
        if (fmt.bitCount != 8 || fmt.topDown || fmt.imageBytes == 0) return false;
        break;
    case BI_RLE4:
        if (fmt.bitCount != 4 || fmt.topDown || fmt.imageBytes == 0) return false;
        break;
    case BI_BITFIELDS:
        if (fmt.bitCount != 16 && fmt.bitCount != 32) return false;
        break;
    default: return false;
    }
    if (fmt.compression == BI_BITFIELDS) {
        // Masks follow a plain header; the headers of 52 bytes and more
        // carry them inside. A header between the two has no place for
        // them that every reader agrees on: refused.
        if (size > sizeof(BITMAPINFOHEADER) && size < 52) return false;
        // One offset serves both layouts: after a 40-byte header the masks start at byte 40, and
        // in headers of 52 bytes and more they are fields at that same place.
        for (int i = 0; i < 3; ++i) fmt.masks[i] = Read<DWORD>(info, 40 + 4 * i);
        // Moves the start of the colour table past the three masks; larger headers already include
        // them in their size.
        if (size == sizeof(BITMAPINFOHEADER)) fmt.headerSize += 12;
        if (!fmt.masks[0] && !fmt.masks[1] && !fmt.masks[2]) return false;
    } else if (fmt.bitCount == 16) {
        fmt.masks[0] = 0x7C00;
        fmt.masks[1] = 0x03E0;
        fmt.masks[2] = 0x001F;
    } else if (fmt.bitCount == 32 || fmt.bitCount == 24) {
        fmt.masks[0] = 0xFF0000;
        fmt.masks[1] = 0x00FF00;
        fmt.masks[2] = 0x0000FF;
    }
    if (clrUsed > 256) return false;
    // Zero means a full table, for example 16 entries at 4 bits. A count above the depth's maximum
    // is kept here, because it decides where the pixels begin; DibColors then uses only the
    // entries that an index can reach.
    if (fmt.bitCount <= 8) fmt.colorCount = clrUsed ? static_cast<int>(clrUsed) : (1 << fmt.bitCount);
    else fmt.colorCount = static_cast<int>(clrUsed);
    // Table entries take 3 bytes in a core header, 2 as palette indices and 4 as RGBQUAD. A
    // 256-colour RGBQUAD table therefore occupies 1024 bytes.
    size_t entry = fmt.core ? 3 : (usage == DIB_PAL_COLORS ? 2 : 4);
    fmt.colorTableBytes = entry * static_cast<size_t>(fmt.colorCount);
    fmt.rowBytes = DibRowBytes(fmt.width, static_cast<WORD>(fmt.bitCount));
    if (fmt.compression == BI_RGB || fmt.compression == BI_BITFIELDS)
        fmt.imageBytes = static_cast<size_t>(fmt.rowBytes) * static_cast<size_t>(fmt.height);
    return true;
}

// Returns one opaque colour for each index the depth can express, or nothing above 8 bits. Entries
// that the table does not supply stay black, so a 4-bit image with 10 stored colours still gets
// 16.
std::vector<QRgb> DibColors(const void* info, const DibFormat& fmt, UINT usage, const PaletteRecord* palette)
{
    std::vector<QRgb> colors;
    if (fmt.bitCount > 8) return colors;
    int n = std::min(fmt.colorCount, 1 << fmt.bitCount);
    colors.assign(static_cast<size_t>(1) << fmt.bitCount, qRgb(0, 0, 0));
    const auto* table = static_cast<const uint8_t*>(info) + fmt.headerSize;
    // Matters for DIB_PAL_COLORS only: without a palette, the indices refer to the default one.
    const auto& pal = palette ? palette->entries : DefaultPaletteEntries();
    for (int i = 0; i < n; ++i) {
        if (fmt.core) {
            // Stored colours run blue, green, red, so the bytes are swapped into qRgb order.
            colors[i] = qRgb(table[3 * i + 2], table[3 * i + 1], table[3 * i]);
        } else if (usage == DIB_PAL_COLORS) {
            WORD idx = Read<WORD>(table, 2 * static_cast<size_t>(i));
            // An index past the end of the palette leaves the entry black.
            if (idx < pal.size()) colors[i] = qRgb(pal[idx].peRed, pal[idx].peGreen, pal[idx].peBlue);
        } else {
            colors[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        }
    }
    return colors;
}

// Decodes RLE4 or RLE8 and passes each row that received at least one pixel to rowDone, numbered
// from the bottom. The row buffer is reused, so the callback must copy it. Pixels the stream jumps
// over stay 0, which differs from opaque black and so marks them as skipped.
void ForEachRleRow(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* bits, size_t bitsSize,
                   const std::function<void(int, const QRgb*)>& rowDone)
{
    const int w = fmt.width, h = fmt.height;
    if (!bits || w <= 0 || h <= 0) return;
    auto color = [&](unsigned idx) -> QRgb { return idx < colors.size() ? colors[idx] : qRgb(0, 0, 0); };
    const bool four = fmt.compression == BI_RLE4;
    // Reads no further than the smaller of the buffer and the size given in the header.
    const size_t size = std::min(bitsSize, fmt.imageBytes);
    std::vector<QRgb> row(static_cast<size_t>(w), 0);
    bool written = false;
    long x = 0, r = 0;
    // Writes outside the row are dropped.
    auto put = [&](long px, unsigned idx) {
        if (px < 0 || px >= w) return;
        row[static_cast<size_t>(px)] = color(idx);
        written = true;
    };
    // Rows only ever move up: the row left is complete.
    auto moveTo = [&](long next) {
        // A delta can jump above the top row, so the row number is tested again before it is
        // handed over.
        if (written && r < h) rowDone(static_cast<int>(r), row.data());
        // Clears the buffer so that pixels of the finished row do not show up in the skipped
        // places of the next.
        if (written) std::fill(row.begin(), row.end(), 0);
        written = false;
        r = next;
    };
    size_t pos = 0;
    // Each code is two bytes long, so a lone trailing byte ends the decoding. It also means pos
    // never passes size when a code is consumed, so size - pos below cannot wrap.
    while (pos + 1 < size && r < h) {
        unsigned n = bits[pos], c = bits[pos + 1];
        pos += 2;
        if (n > 0) {
            // In RLE4 the two nibbles alternate: a count of 3 with byte 0x5A gives 5, 10, 5.
            for (unsigned i = 0; i < n; ++i, ++x) {
                if (x >= w) break;
                put(x, four ? ((i & 1) ? (c & 0x0F) : (c >> 4)) : c);
            }
            continue;
        }
        if (c == 0) { // end of line
            x = 0;
            moveTo(r + 1);
        } else if (c == 1) { // end of bitmap
            break;
        } else if (c == 2) { // delta
            if (pos + 1 >= size) break;
            x += bits[pos];
            // With a vertical step of 0 the row is still being built, so it is neither handed over
            // nor cleared. The horizontal position carries over to the new row, unlike at end of
            // line.
            if (bits[pos + 1]) moveTo(r + bits[pos + 1]);
            pos += 2;
        } else { // absolute run of c pixels
            // RLE4 packs two pixels in a byte and runs are padded to an even length: 5 pixels need
            // 3 bytes plus 1 of padding, so pos advances by 4.
            size_t bytes = four ? (c + 1u) / 2u : c;
            size_t avail = size - pos;
            for (unsigned i = 0; i < c; ++i) {
                size_t byte = four ? i / 2 : i;
                // A run cut off by the end of the data keeps the pixels that are present.
                if (byte >= avail) break;
                unsigned v = bits[pos + byte];
                put(x + static_cast<long>(i), four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v);
            }
            x += c;
            pos += bytes + (bytes & 1);
        }
    }
    // Hands over the row in progress when the stream stops without an end of line.
    moveTo(r);
}

// Decodes into an image of the DIB's full size in which alpha 0 means "not supplied", and hasSkips
// reports whether such pixels may exist. For uncompressed data bits points at row firstRow, not at
// row 0; for RLE firstRow and rowCount have no effect. Short data still returns true with the
// missing rows left at alpha 0.
bool DecodeDibBits(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* bits, size_t bitsSize,
                   int firstRow, int rowCount, QImage& out, bool& hasSkips)
{
    const int w = fmt.width, h = fmt.height;
    out = QImage(w, h, QImage::Format_ARGB32);
    if (out.isNull() || !bits) return false;
    out.fill(0);
    hasSkips = false;

    if (fmt.compression == BI_RLE8 || fmt.compression == BI_RLE4) {
        // Stored row 0 is the bottom one, so it lands on image line h - 1.
        ForEachRleRow(fmt, colors, bits, bitsSize, [&](int r, const QRgb* row) {
            std::memcpy(out.scanLine(h - 1 - r), row, static_cast<size_t>(w) * sizeof(QRgb));
        });
        // Colours from DibColors are opaque, so an alpha of 0 can only be a pixel the stream never
        // wrote.
        for (int y = 0; y < h && !hasSkips; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(out.constScanLine(y));
            for (int i = 0; i < w; ++i)
                if (qAlpha(line[i]) == 0) {
                    hasSkips = true;
                    break;
                }
        }
        return true;
    }

    const int last = std::min(h, firstRow + rowCount);
    if (firstRow > 0 || last < h) hasSkips = true;
    for (int r = std::max(0, firstRow); r < last; ++r) {
        // Offsets count from the first supplied row: with firstRow 10, row 12 starts two rows into
        // the buffer.
        size_t offset = static_cast<size_t>(r - firstRow) * fmt.rowBytes;
        if (offset + fmt.rowBytes > bitsSize) {
            hasSkips = true;
            break;
        }
        int y = fmt.topDown ? r : h - 1 - r;
        DecodeDibRow(fmt, colors, bits + offset, reinterpret_cast<QRgb*>(out.scanLine(y)));
    }
    return true;
}

// Expands one stored row into fmt.width opaque pixels. The caller must provide a whole row of
// source bytes and room for the full width in dst.
void DecodeDibRow(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* src, QRgb* dst)
{
    const int w = fmt.width;
    auto color = [&](unsigned idx) -> QRgb { return idx < colors.size() ? colors[idx] : qRgb(0, 0, 0); };
    switch (fmt.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 7 - 2 =
        // 5.
        for (int x = 0; x < w; ++x) dst[x] = color((src[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        // Even pixels are in the high nibble, odd ones in the low nibble.
        for (int x = 0; x < w; ++x) dst[x] = color((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
        break;
    case 8:
        for (int x = 0; x < w; ++x) dst[x] = color(src[x]);
        break;
    case 16: {
        MaskInfo mr = Analyse(fmt.masks[0]), mg = Analyse(fmt.masks[1]), mb = Analyse(fmt.masks[2]);
        for (int x = 0; x < w; ++x) {
            DWORD v = src[2 * x] | (src[2 * x + 1] << 8);
            dst[x] = qRgb(Extract(v, mr), Extract(v, mg), Extract(v, mb));
        }
        break;
    }
    case 24:
        for (int x = 0; x < w; ++x) dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        break;
    case 32:
        // Plain 32-bit pixels have fixed byte positions and their fourth byte is ignored; with
        // BI_BITFIELDS the channels may be anywhere, so they go through the masks.
        if (fmt.compression == BI_RGB) {
            for (int x = 0; x < w; ++x) dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
        } else {
            MaskInfo mr = Analyse(fmt.masks[0]), mg = Analyse(fmt.masks[1]), mb = Analyse(fmt.masks[2]);
            for (int x = 0; x < w; ++x) {
                DWORD v = Read<DWORD>(src, 4 * static_cast<size_t>(x));
                dst[x] = qRgb(Extract(v, mr), Extract(v, mg), Extract(v, mb));
            }
        }
        break;
    }
}

// Gives the distance from the header to the pixels, or 0 if the header is refused. The table is
// measured as RGB entries, and with BI_BITFIELDS the masks behind a 40-byte header must be
// readable too.
size_t DibHeaderAndColorsSize(const BITMAPINFOHEADER* header)
{
    DibFormat fmt;
    if (!header || !ParseDibHeader(header, fmt, DIB_RGB_COLORS)) return 0;
    return fmt.headerSize + fmt.colorTableBytes;
}

// Checks that header, masks, colour table and pixels all lie within size bytes. Each length is
// tested before the bytes it covers are read, so these tests must stay ahead of ParseDibHeader,
// which takes no size.
bool CheckPackedDib(const void* packed, size_t size, size_t* bitsOffset)
{
    if (!packed || size < sizeof(DWORD)) return false;
    DWORD hsize = Read<DWORD>(packed, 0);
    if (hsize != sizeof(BITMAPCOREHEADER) && (hsize < sizeof(BITMAPINFOHEADER) || hsize > 1024)) return false;
    if (size < hsize) return false;
    // Byte 16 holds the compression. The masks occupy bytes 40 to 51, so 52 bytes must be present
    // before they are read.
    if (hsize >= sizeof(BITMAPINFOHEADER) && Read<DWORD>(packed, 16) == BI_BITFIELDS && size < 52) return false;
    DibFormat fmt;
    if (!ParseDibHeader(packed, fmt, DIB_RGB_COLORS)) return false;
    size_t off = fmt.headerSize + fmt.colorTableBytes;
    // Comparing with size - off avoids a sum that could overflow, and the first test keeps that
    // subtraction from wrapping.
    if (off > size || fmt.imageBytes > size - off) return false;
    if (bitsOffset) *bitsOffset = off;
    return true;
}

// Colour table for reading a bitmap back at a palette depth.
static std::vector<RGBQUAD> TableFor(const BitmapRecord* bmp, int bpp, const DCState* dc)
{
    std::vector<RGBQUAD> t;
    const size_t n = static_cast<size_t>(1) << bpp;
    // The bitmap's own table is used only at its own depth, since its indices mean nothing at
    // another. Otherwise 1 bit gets black and white, and deeper formats take a non-stock palette
    // selected in the DC before falling back to a built-in one.
    if (bmp->colorTableBits == bpp && !bmp->colorTable.empty()) {
        t = bmp->colorTable;
    } else if (bpp == 1) {
        t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else {
        std::vector<PALETTEENTRY> pal;
        if (dc && dc->a.palette && !dc->a.palette->stock) pal = dc->a.palette->entries;
        else if (bpp == 8) pal = HalftonePaletteEntries();
        else {
            const auto& d = DefaultPaletteEntries();
            const int vga[16] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
            // Takes entries 0 to 7 and 12 to 19 of the default palette, skipping 8 to 11, which
            // makes sixteen.
            for (int i : vga) pal.push_back(d[static_cast<size_t>(i)]);
        }
        for (const auto& e : pal) t.push_back({e.peBlue, e.peGreen, e.peRed, 0});
    }
    // Forces exactly 2^bpp entries: a 256-entry palette is cut to 16 for 4 bits, and a short one
    // is padded with black.
    t.resize(n, RGBQUAD {0, 0, 0, 0});
    return t;
}

namespace {

// Finds the nearest table entry for a colour and remembers the answer, because images repeat
// colours and a search for every pixel would be slow. The table is copied on construction, so a
// changed table needs a new mapper.
class IndexMapper {
public:
    explicit IndexMapper(const std::vector<RGBQUAD>& table)
    {
        for (const auto& q : table) m_entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    }
    int Map(QRgb c)
    {
        // Drops alpha so that the same colour gives the same cache key whatever its alpha.
        c &= 0xFFFFFF;
        auto it = m_cache.find(c);
        if (it != m_cache.end()) return it->second;
        int i = NearestIndex(m_entries, RGB(qRed(c), qGreen(c), qBlue(c)));
        m_cache.emplace(c, i);
        return i;
    }

private:
    std::vector<PALETTEENTRY> m_entries;
    std::unordered_map<QRgb, int> m_cache;
};

// Writes one image row in a DIB format.
void EncodeRow(const QRgb* src, int w, int bpp, DWORD compression, const DWORD* masks, IndexMapper* mapper,
               uint8_t* dst, DWORD rowBytes, bool keepReserved)
{
    // The 1-bit and 4-bit cases only OR bits in, so the row must start at zero, which also clears
    // the padding. With keepReserved, a 32-bit row is left uncleared so that plain pixels retain
    // their fourth byte. The mapper is needed only up to 8 bits and may be null above that.
    if (!keepReserved || bpp != 32) std::memset(dst, 0, rowBytes);
    MaskInfo mr = Analyse(masks[0]), mg = Analyse(masks[1]), mb = Analyse(masks[2]);
    for (int x = 0; x < w; ++x) {
        QRgb c = src[x];
        switch (bpp) {
        // Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
        case 1: if (mapper->Map(c)) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); break;
        case 4: dst[x >> 1] |= static_cast<uint8_t>((x & 1) ? mapper->Map(c) : (mapper->Map(c) << 4)); break;
        case 8: dst[x] = static_cast<uint8_t>(mapper->Map(c)); break;
        case 16: {
            DWORD v = Insert(qRed(c), mr) | Insert(qGreen(c), mg) | Insert(qBlue(c), mb);
            dst[2 * x] = static_cast<uint8_t>(v);
            dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case 24:
            dst[3 * x] = static_cast<uint8_t>(qBlue(c));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(c));
            break;
        case 32:
            if (compression == BI_BITFIELDS) {
                DWORD v = Insert(qRed(c), mr) | Insert(qGreen(c), mg) | Insert(qBlue(c), mb);
                std::memcpy(dst + 4 * x, &v, 4);
            } else {
                dst[4 * x] = static_cast<uint8_t>(qBlue(c));
                dst[4 * x + 1] = static_cast<uint8_t>(qGreen(c));
                dst[4 * x + 2] = static_cast<uint8_t>(qRed(c));
            }
            break;
        }
    }
}

// RLE8 of 8-bit rows (bottom row first): repeated runs, absolute runs of
// three or more distinct bytes, end of line after each row, end of bitmap.
std::vector<uint8_t> EncodeRle8(const std::vector<std::vector<uint8_t>>& rows)
{
    // The bytes 1 2 3 3 3 become 01 01, 01 02, 03 03: the literal stretch stops where the repeat
    // begins, and being only two long it is written as single-pixel runs.
    std::vector<uint8_t> out;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& p = rows[r];
        const size_t w = p.size();
        size_t i = 0;
        while (i < w) {
            size_t run = 1;
            while (i + run < w && run < 255 && p[i + run] == p[i]) ++run;
            if (run >= 2) {
                out.push_back(static_cast<uint8_t>(run));
                out.push_back(p[i]);
                i += run;
                continue;
            }
            // No repeat starts at i, or the branch above would have taken it, so this stretch
            // holds at least one byte and the outer loop moves on.
            size_t j = i;
            while (j < w && j - i < 255 && !(j + 1 < w && p[j] == p[j + 1])) ++j;
            size_t len = j - i;
            // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and delta,
            // so an absolute run cannot be shorter than three.
            if (len < 3) {
                for (size_t k = i; k < j; ++k) {
                    out.push_back(1);
                    out.push_back(p[k]);
                }
            } else {
                out.push_back(0);
                out.push_back(static_cast<uint8_t>(len));
                out.insert(out.end(), p.begin() + static_cast<long>(i), p.begin() + static_cast<long>(j));
                // Keeps absolute runs at an even length; ForEachRleRow skips this byte.
                if (len & 1) out.push_back(0);
            }
            i = j;
        }
        out.push_back(0);
        // The last row closes with end of bitmap in place of end of line.
        out.push_back(r + 1 == rows.size() ? 1 : 0);
    }
    if (rows.empty()) {
        out.push_back(0);
        out.push_back(1);
    }
    return out;
}

} // namespace

// Rebuilds the image from the section's memory, which the caller may have changed through its
// pointer without any call being made. Image changes not yet copied back with SyncImageToSection
// are lost. Other bitmaps are left alone.
void SyncSectionToImage(BitmapRecord* bmp)
{
    if (!bmp || !bmp->IsSection()) return;
    DibFormat fmt;
    if (!ParseDibHeader(&bmp->sectionHeader, fmt, DIB_RGB_COLORS)) return;
    for (int i = 0; i < 3; ++i)
        if (bmp->sectionHeader.biCompression == BI_BITFIELDS) fmt.masks[i] = bmp->sectionMasks[i];
    std::vector<QRgb> colors;
    // Uses the bitmap's current colour table, so a changed table recolours the image here without
    // the stored indices being touched.
    if (fmt.bitCount <= 8) {
        colors.assign(static_cast<size_t>(1) << fmt.bitCount, qRgb(0, 0, 0));
        for (size_t i = 0; i < bmp->colorTable.size() && i < colors.size(); ++i)
            colors[i] = qRgb(bmp->colorTable[i].rgbRed, bmp->colorTable[i].rgbGreen, bmp->colorTable[i].rgbBlue);
    }
    QImage img;
    bool skips = false;
    if (DecodeDibBits(fmt, colors, bmp->sectionBits.get(), bmp->sectionSize, 0, fmt.height, img, skips))
        bmp->image = img.convertToFormat(QImage::Format_RGB32);
}

// Writes the image back into the section's memory after drawing. At 8 bits and below each pixel
// takes the index of the nearest table colour.
void SyncImageToSection(BitmapRecord* bmp)
{
    if (!bmp || !bmp->IsSection()) return;
    const BITMAPINFOHEADER& h = bmp->sectionHeader;
    const int w = bmp->image.width(), ht = bmp->image.height();
    const bool topDown = h.biHeight < 0;
    const DWORD rowBytes = DibRowBytes(w, h.biBitCount);
    DWORD masks[3] = {bmp->sectionMasks[0], bmp->sectionMasks[1], bmp->sectionMasks[2]};
    if (h.biCompression != BI_BITFIELDS) {
        if (h.biBitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x3E0;
            masks[2] = 0x1F;
        }
    }
    std::unique_ptr<IndexMapper> mapper;
    if (h.biBitCount <= 8) mapper = std::make_unique<IndexMapper>(bmp->colorTable);
    for (int y = 0; y < ht; ++y) {
        int r = topDown ? y : ht - 1 - y;
        size_t off = static_cast<size_t>(r) * rowBytes;
        // Skips rows that would end outside the section's memory. It must go on rather than stop,
        // because a bottom-up section starts with the highest offset.
        if (off + rowBytes > bmp->sectionSize) continue;
        // The final argument keeps the fourth byte of plain 32-bit pixels, where the caller may
        // have stored data of its own.
        EncodeRow(reinterpret_cast<const QRgb*>(bmp->image.constScanLine(y)), w, h.biBitCount, h.biCompression, masks,
                  mapper.get(), bmp->sectionBits.get() + off, rowBytes, true);
    }
}

HBITMAP LoadBitmapResource(LPCTSTR name, UINT id)
{
    std::vector<unsigned char> bytes;
    if (!LoadResourceBytes(name, id, bytes)) return nullptr;
    const uint8_t* data = bytes.data();
    size_t size = bytes.size();
    // A ".bmp" file: skip the file header.
    if (size >= sizeof(BITMAPFILEHEADER) && data[0] == 'B' && data[1] == 'M') {
        data += sizeof(BITMAPFILEHEADER);
        size -= sizeof(BITMAPFILEHEADER);
    }
    size_t bitsOffset = 0;
    // CreateDIBitmap receives bare pointers without sizes, so the bounds are verified here first.
    // The pointers lead into the local byte vector, which lives until the call has returned.
    if (!CheckPackedDib(data, size, &bitsOffset)) return nullptr;
    return CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(data), CBM_INIT, data + bitsOffset,
                          reinterpret_cast<const BITMAPINFO*>(data), DIB_RGB_COLORS);
}

namespace {
// A function-local static is built on first use, so a loader can be installed even during static
// initialisation of other units.
ResourceBytesLoader& Loader()
{
    static ResourceBytesLoader loader;
    return loader;
}
} // namespace

void SetResourceBytesLoader(ResourceBytesLoader loader)
{
    Loader() = std::move(loader);
}

// An installed loader has the last word: if it fails, the built-in lookup is not tried. A name
// takes precedence over the id in that lookup, and the bytes are copied so that the caller owns
// them.
bool LoadResourceBytes(LPCTSTR name, UINT id, std::vector<unsigned char>& bytes)
{
    if (Loader()) return Loader()(name, id, bytes);
    const unsigned char* data = nullptr;
    size_t size = 0;
    ResourceId rid = name ? ResourceId::FromPointer(name) : ResourceId(id);
    if (!FindResourceBytes(rid, ResourceId(2u), data, size) || !data) return false;
    bytes.assign(data, data + size);
    return true;
}

// Goes straight to the built-in lookup, so a loader set with SetResourceBytesLoader has no
// influence on icons and cursors.
HICON LoadIconResource(LPCTSTR name, bool cursor)
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (!FindResourceBytes(ResourceId::FromPointer(name), ResourceId(cursor ? 12u : 14u), data, size) || !data)
        return nullptr;
    return IconFromIcoData(data, size, 32, 32, !cursor);
}

} // namespace platform

// Handle-level DIB calls.

int GetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, LPVOID lpvBits, LPBITMAPINFO lpbi, UINT uUsage)
{
    // Works in three ways. No buffer and a bit count of 0 fills in the header only; no buffer with
    // a bit count also fills in the table or masks and the image size; with a buffer, pixels are
    // written in the requested format.
    BitmapRecord* bmp = LookupBitmap(hbmp);
    if (!bmp || !lpbi) return 0;
    BITMAPINFOHEADER& h = lpbi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    DCState* dc = DCState::Lookup(hdc);
    // The caller may have written to section memory directly, so the image is refreshed before it
    // is read.
    SyncSectionToImage(bmp);
    const QImage& img = bmp->image;

    if (!lpvBits && h.biBitCount == 0) {
        h.biWidth = img.width();
        h.biHeight = img.height();
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bmp->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = DibRowBytes(img.width(), h.biBitCount) * static_cast<DWORD>(img.height());
        return img.height();
    }
    if (h.biWidth == 0 || h.biHeight == 0) {
        h.biWidth = img.width();
        h.biHeight = img.height();
    }
    if (h.biPlanes == 0) h.biPlanes = 1;
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS && h.biCompression != BI_RLE8) return 0;
    if (h.biCompression == BI_RLE8 && (bpp != 8 || h.biHeight < 0)) return 0;
    if (h.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32) return 0;
    const int w = h.biWidth;
    const bool topDown = h.biHeight < 0;
    const int H = topDown ? -h.biHeight : h.biHeight;
    if (w <= 0 || H <= 0 || w > kMaxSide || H > kMaxSide || static_cast<qint64>(w) * H > kMaxPixels) return 0;
    const DWORD rowBytes = DibRowBytes(w, static_cast<WORD>(bpp));

    // Colour table / masks.
    std::vector<RGBQUAD> table;
    DWORD masks[3] = {0, 0, 0};
    if (bpp <= 8) {
        table = TableFor(bmp, bpp, dc);
        size_t n = table.size();
        // A smaller non-zero biClrUsed limits how many entries are written to the caller's
        // structure.
        if (h.biClrUsed && h.biClrUsed < n) n = h.biClrUsed;
        if (uUsage == DIB_PAL_COLORS) {
            auto* idx = reinterpret_cast<WORD*>(lpbi->bmiColors);
            // Palette usage gets the plain sequence 0, 1, 2 and so on instead of colours.
            for (size_t i = 0; i < n; ++i) idx[i] = static_cast<WORD>(i);
        } else {
            std::memcpy(lpbi->bmiColors, table.data(), n * sizeof(RGBQUAD));
        }
    } else if (h.biCompression == BI_BITFIELDS) {
        // The masks are chosen here and written to the caller's structure, replacing what was
        // there: 5-6-5 at 16 bits, one byte per channel at 32.
        if (bpp == 16) {
            masks[0] = 0xF800;
            masks[1] = 0x07E0;
            masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
        std::memcpy(lpbi->bmiColors, masks, sizeof masks);
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    std::unique_ptr<IndexMapper> mapper;
    if (bpp <= 8) mapper = std::make_unique<IndexMapper>(table);
    auto sourceRow = [&](int r, std::vector<QRgb>& row) {
        // Storage row r -> bitmap row, bottoms aligned for bottom-up DIBs.
        int y = topDown ? r : img.height() - 1 - r;
        // Starting from black covers a DIB larger than the bitmap: with 12 rows requested from a
        // bitmap 10 high, bottom-up row 11 gives y = -2 and stays black.
        row.assign(static_cast<size_t>(w), qRgb(0, 0, 0));
        if (y < 0 || y >= img.height()) return;
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w && x < img.width(); ++x) row[static_cast<size_t>(x)] = line[x];
    };

    if (h.biCompression == BI_RLE8) {
        // RLE output covers the whole image; uStartScan and cScanLines are not used. Even a size
        // query has to encode everything, because the length depends on the pixels.
        std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(H));
        std::vector<QRgb> row;
        for (int r = 0; r < H; ++r) {
            sourceRow(r, row);
            rows[static_cast<size_t>(r)].resize(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x)
                rows[static_cast<size_t>(r)][static_cast<size_t>(x)] =
                    static_cast<uint8_t>(mapper->Map(row[static_cast<size_t>(x)]));
        }
        std::vector<uint8_t> rle = EncodeRle8(rows);
        if (!lpvBits) {
            h.biSizeImage = static_cast<DWORD>(rle.size());
            return H;
        }
        // The buffer was sized by a previous call that set biSizeImage.
        if (h.biSizeImage && rle.size() > h.biSizeImage) return 0;
        std::memcpy(lpvBits, rle.data(), rle.size());
        h.biSizeImage = static_cast<DWORD>(rle.size());
        return H;
    }

    // Reports the size of the whole image even when only a band of rows is requested.
    h.biSizeImage = rowBytes * static_cast<DWORD>(H);
    if (!lpvBits) return H;
    if (uStartScan >= static_cast<UINT>(H)) return 0;
    UINT lines = std::min<UINT>(cScanLines, static_cast<UINT>(H) - uStartScan);
    std::vector<QRgb> row;
    auto* out = static_cast<uint8_t*>(lpvBits);
    for (UINT i = 0; i < lines; ++i) {
        sourceRow(static_cast<int>(uStartScan + i), row);
        // The first requested row goes to the start of the buffer, whatever uStartScan is.
        EncodeRow(row.data(), w, bpp, h.biCompression, masks, mapper.get(), out + static_cast<size_t>(i) * rowBytes,
                  rowBytes, false);
    }
    return static_cast<int>(lines);
}

namespace {

// Decodes a DIB into an image; untouched pixels (RLE skips) become colour 0.
bool DecodeWholeDib(const void* bits, const BITMAPINFO* bmi, UINT usage, const PaletteRecord* pal, QImage& img,
                    DibFormat& fmt, std::vector<QRgb>& colors)
{
    // No buffer length is passed in, so bits must hold the number of bytes worked out from the
    // header.
    if (!bits || !bmi || !ParseDibHeader(bmi, fmt, usage)) return false;
    colors = DibColors(bmi, fmt, usage, pal);
    bool skips = false;
    if (!DecodeDibBits(fmt, colors, static_cast<const uint8_t*>(bits), fmt.imageBytes, 0, fmt.height, img, skips))
        return false;
    if (skips) {
        QRgb bg = colors.empty() ? qRgb(0, 0, 0) : colors[0];
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(line[x]) == 0) line[x] = bg;
        }
    }
    // Must come after the fill, since the conversion drops the alpha that marks skipped pixels.
    img = img.convertToFormat(QImage::Format_RGB32);
    return true;
}

// Remembers the source colours so that TableFor can return them when the bitmap is read back at
// the same depth. Above 8 bits the emptied table alone makes TableFor ignore the stored depth.
void KeepTable(BitmapRecord* bmp, const DibFormat& fmt, const std::vector<QRgb>& colors)
{
    bmp->colorTable.clear();
    if (fmt.bitCount > 8) return;
    for (QRgb c : colors)
        bmp->colorTable.push_back({static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)),
                                   static_cast<BYTE>(qRed(c)), 0});
    bmp->colorTableBits = fmt.bitCount;
}

} // namespace

// Merges a band of DIB rows into an existing bitmap and returns the number of rows taken. Stock
// bitmaps are refused. Pixels outside the band or skipped by RLE keep their previous colour.
int SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void* lpvBits, const BITMAPINFO* lpbmi,
              UINT fuColorUse)
{
    BitmapRecord* bmp = LookupBitmap(hbmp);
    if (!bmp || bmp->stock || !lpvBits || !lpbmi) return 0;
    DibFormat fmt;
    if (!ParseDibHeader(lpbmi, fmt, fuColorUse)) return 0;
    DCState* dc = DCState::Lookup(hdc);
    std::vector<QRgb> colors = DibColors(lpbmi, fmt, fuColorUse, dc ? dc->a.palette : nullptr);
    if (uStartScan >= static_cast<UINT>(fmt.height)) return 0;
    // With a height of 100, a start of 90 and a count of 20, only 10 rows are used. For
    // uncompressed data the buffer is expected to hold just those rows, so its size is derived
    // from them.
    UINT lines = std::min<UINT>(cScanLines, static_cast<UINT>(fmt.height) - uStartScan);
    size_t bitsSize = fmt.compression == BI_RGB || fmt.compression == BI_BITFIELDS
                          ? static_cast<size_t>(lines) * fmt.rowBytes
                          : fmt.imageBytes;
    QImage img;
    bool skips = false;
    if (!DecodeDibBits(fmt, colors, static_cast<const uint8_t*>(lpvBits), bitsSize, static_cast<int>(uStartScan),
                       static_cast<int>(lines), img, skips))
        return 0;
    // Only part of the image may be replaced, so it must first pick up direct writes to the
    // section; otherwise the copy back at the end would overwrite them with old pixels.
    SyncSectionToImage(bmp);
    for (int y = 0; y < img.height() && y < bmp->image.height(); ++y) {
        // Bottoms aligned for bottom-up DIBs.
        int ty = fmt.topDown ? y : bmp->image.height() - img.height() + y;
        if (ty < 0 || ty >= bmp->image.height()) continue;
        const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(bmp->image.scanLine(ty));
        for (int x = 0; x < img.width() && x < bmp->image.width(); ++x)
            if (qAlpha(s[x])) d[x] = bmp->mono ? ToMono(s[x]) : (s[x] | 0xFF000000u);
    }
    if (!bmp->mono) KeepTable(bmp, fmt, colors);
    SyncImageToSection(bmp);
    return static_cast<int>(lines);
}

// The first header sets the size of a blank bitmap; lpbmi describes the initial pixels and is used
// only with CBM_INIT and a data pointer.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* lpbmih, DWORD fdwInit, const void* lpbInit,
                       const BITMAPINFO* lpbmi, UINT fuUsage)
{
    if (!lpbmih) return nullptr;
    DibFormat fmt;
    if (!ParseDibHeader(lpbmih, fmt, DIB_RGB_COLORS)) return nullptr;
    DCState* dc = DCState::Lookup(hdc);
    BitmapRecord* bmp = NewBitmapRecord(fmt.width, fmt.height, false);
    if (bmp->image.isNull()) {
        // The record is not registered yet, so deleting it is enough. Registration comes last, and
        // no handle exists for a bitmap that failed.
        delete bmp;
        return nullptr;
    }
    if ((fdwInit & CBM_INIT) && lpbInit && lpbmi) {
        QImage img;
        DibFormat f2;
        std::vector<QRgb> colors;
        if (!DecodeWholeDib(lpbInit, lpbmi, fuUsage, dc ? dc->a.palette : nullptr, img, f2, colors)) {
            delete bmp;
            return nullptr;
        }
        bmp->image = img;
        KeepTable(bmp, f2, colors);
    }
    RegisterGdiRecord(bmp);
    return reinterpret_cast<HBITMAP>(bmp->Handle());
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT iUsage, void** ppvBits, HANDLE hSection, DWORD)
{
    // Cleared first so that the caller sees null on every failure below.
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || hSection) return nullptr;
    DibFormat fmt;
    if (!ParseDibHeader(pbmi, fmt, iUsage)) return nullptr;
    // Callers address pixels directly in section memory, which needs rows of fixed length, so RLE
    // is refused.
    if (fmt.compression != BI_RGB && fmt.compression != BI_BITFIELDS) return nullptr;
    // A core header is shorter than the BITMAPINFOHEADER copied below, so it must be turned away
    // before that copy.
    if (fmt.core) return nullptr;
    DCState* dc = DCState::Lookup(hdc);
    std::vector<QRgb> colors = DibColors(pbmi, fmt, iUsage, dc ? dc->a.palette : nullptr);
    auto* bmp = new BitmapRecord;
    bmp->sectionSize = fmt.imageBytes;
    bmp->sectionBits.reset(new (std::nothrow) uint8_t[fmt.imageBytes]);
    if (!bmp->sectionBits) {
        delete bmp;
        return nullptr;
    }
    // Zeroed memory means table colour 0 at 8 bits and below, and black at higher depths.
    std::memset(bmp->sectionBits.get(), 0, fmt.imageBytes);
    std::memcpy(&bmp->sectionHeader, pbmi, sizeof(BITMAPINFOHEADER));
    // Only the first 40 bytes are kept even if the caller passed a longer header, so the size
    // field has to match. The masks are saved separately below.
    bmp->sectionHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmp->sectionHeader.biSizeImage = static_cast<DWORD>(fmt.imageBytes);
    bmp->sectionHeader.biPlanes = 1;
    for (int i = 0; i < 3; ++i) bmp->sectionMasks[i] = fmt.masks[i];
    bmp->bitsPixel = fmt.bitCount;
    // Must precede SyncSectionToImage, which takes its colours from this table.
    KeepTable(bmp, fmt, colors);
    bmp->image = QImage(fmt.width, fmt.height, QImage::Format_RGB32);
    SyncSectionToImage(bmp);
    RegisterGdiRecord(bmp);
    // The record owns this memory; the caller receives only a pointer into it and must not free
    // it.
    if (ppvBits) *ppvBits = bmp->sectionBits.get();
    return reinterpret_cast<HBITMAP>(bmp->Handle());
}

UINT GetDIBColorTable(HDC hdc, UINT uStartIndex, UINT cEntries, RGBQUAD* pColors)
{
    DCState* dc = DCState::Lookup(hdc);
    if (!dc || !dc->a.bitmap || !pColors) return 0;
    const auto& t = dc->a.bitmap->colorTable;
    if (uStartIndex >= t.size()) return 0;
    // Clamps to the end of the table: from index 250 of 256 entries, a request for 10 returns 6. A
    // bitmap without a table has already returned 0.
    UINT n = std::min<UINT>(cEntries, static_cast<UINT>(t.size()) - uStartIndex);
    std::memcpy(pColors, t.data() + uStartIndex, n * sizeof(RGBQUAD));
    return n;
}

// Changes colours of the section selected in the DC; other bitmaps return 0. The table never
// grows, and entries past its end are ignored.
UINT SetDIBColorTable(HDC hdc, UINT uStartIndex, UINT cEntries, const RGBQUAD* pColors)
{
    DCState* dc = DCState::Lookup(hdc);
    if (!dc || !dc->a.bitmap || !pColors || !dc->a.bitmap->IsSection()) return 0;
    BitmapRecord* bmp = dc->a.bitmap;
    auto& t = bmp->colorTable;
    if (uStartIndex >= t.size()) return 0;
    UINT n = std::min<UINT>(cEntries, static_cast<UINT>(t.size()) - uStartIndex);
    std::memcpy(t.data() + uStartIndex, pColors, n * sizeof(RGBQUAD));
    // The stored indices are unchanged but now mean other colours, so the image has to be decoded
    // again.
    SyncSectionToImage(bmp);
    return n;
}
