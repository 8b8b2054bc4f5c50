/*
 * Turns a PCX file into a packed DIB: a 40-byte header, a colour table and bottom-up rows in one
 * locked global block. Read first checks the header, picks the DIB depth and builds the colour
 * table, then tests size and budget, and only after that allocates and decodes. The block belongs
 * to the object until Free, which each Read also calls first, so pointers into an earlier picture
 * end there. The course store must be set before Read if the picture may come from it.
 */
#include "images/Pcx.h"
#include "images/PictureProblems.h"

#include "store/AppFile.h"

#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "platform/core/File.h"
#include "platform/core/FileStatus.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "store/LittleEndian.h"

#include <cstring>
#include <new>
#include <vector>

IMPLEMENT_DYNAMIC(CPcx, CObject)

namespace {

// Each row is red, green, blue; Read turns it round into the DIB's blue, green, red order.
const BYTE kDefaultPalette[16][3] = {
    {0, 0, 0},       {255, 0, 0},     {0, 255, 0},    {255, 255, 0},   {0, 0, 255},    {255, 0, 255},
    {0, 255, 255},   {255, 255, 255}, {255, 85, 85},  {85, 85, 85},    {0, 170, 0},    {0, 0, 170},
    {255, 255, 85},  {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

} // namespace

CPcx::CPcx() = default;

CPcx::~CPcx()
{
    Free();
}

// Handles and pointers are cleared as they are released, so a second call, or the destructor after
// a failed Read, finds nothing left to free. m_pDib points into the block of m_hDib and must go
// with it.
void CPcx::Free()
{
    if (m_hDib) {
        GlobalUnlock(m_hDib);
        GlobalFree(m_hDib);
        m_hDib = nullptr;
    }
    m_pDib = nullptr;
    m_pBits = nullptr;
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
    m_nDibSize = 0;
}

BOOL CPcx::Read(const char* pszPath)
{
    Free();
    // From the course when the picture was imported into it, else the disk.
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    BYTE header[128];
    if (file.Read(header, 128) < 128) {
        file.Close();
        return FALSE;
    }
    if (header[0] != 10) {
        file.Close();
        CString text;
        text.Format("[%s] is not a valid PCX file.", pszPath);
        images::TellPictureProblem(text, MB_ICONSTOP);
        return FALSE;
    }
    const int version = header[1];
    const int bitsPerPixel = header[3];
    // The header gives the first and last column and row, both included: 0 and 639 make a width of
    // 640. Corners in the wrong order give zero or less and are refused below.
    const int width = static_cast<int16_t>(GetLE16(header + 8)) - static_cast<int16_t>(GetLE16(header + 4)) + 1;
    const int height = static_cast<int16_t>(GetLE16(header + 10)) - static_cast<int16_t>(GetLE16(header + 6)) + 1;
    const int planes = header[65];
    const int bytesPerLine = static_cast<int16_t>(GetLE16(header + 66));
    if (width <= 0 || height <= 0 || bytesPerLine <= 0 || planes <= 0) {
        file.Close();
        return FALSE;
    }
    // The layouts a DIB can hold: one plane of 1, 4 or 8 bits, three or four
    // planes of 1 bit (16 colours), three planes of 8 bits (true colour).
    int bitCount;
    if (planes == 1 && (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8))
        bitCount = bitsPerPixel;
    else if ((planes == 3 || planes == 4) && bitsPerPixel == 1)
        bitCount = 4;
    else if (planes == 3 && bitsPerPixel == 8)
        bitCount = 24;
    else {
        file.Close();
        return FALSE;
    }

    const DWORD fileLength = file.GetLength();
    int colours = bitCount == 1 ? 2 : 16;
    const BYTE* paletteSource = header + 16;
    BYTE tail[769];
    if (bitCount == 24) {
        colours = 0;
    } else if (version == 5 && fileLength >= 128 + 769) {
        file.Seek(-769, CFile::end);
        if (file.Read(tail, 769) == 769 && tail[0] == 12 && bitCount == 8) {
            colours = 256;
            paletteSource = tail + 1;
        }
    }
    BYTE table[256 * 4] = {};
    for (int i = 0; i < colours; ++i) {
        table[4 * i] = paletteSource[3 * i + 2];
        table[4 * i + 1] = paletteSource[3 * i + 1];
        table[4 * i + 2] = paletteSource[3 * i];
    }
    // These versions carry no palette of their own. For the others, a table of nothing but zeros
    // counts as missing too, since it would show the picture all black.
    bool missing = version < 2 || version == 3;
    if (!missing && colours) {
        missing = true;
        for (int i = 0; i < colours * 4; ++i)
            if (table[i]) {
                missing = false;
                break;
            }
    }
    if (missing && colours > 16) {
        // A 256-colour picture without a usable palette: a grey ramp keeps
        // the table the DIB's depth needs.
        for (int i = 0; i < 256; ++i)
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i);
    } else if (missing && colours) {
        for (int i = 0; i < colours; ++i) {
            table[4 * i] = kDefaultPalette[i][2];
            table[4 * i + 1] = kDefaultPalette[i][1];
            table[4 * i + 2] = kDefaultPalette[i][0];
        }
    }

    const size_t stride = DibRowBytes(width, static_cast<WORD>(bitCount));
    const size_t size = images::CheckedDibSize(width, height, bitCount, colours);
    // One line holds all its planes one after another. The product needs 64 bits: 32767 bytes, 4
    // planes and 65536 lines come to over 8 thousand million.
    const uint64_t lineBytes = static_cast<uint64_t>(bytesPerLine) * planes;
    const uint64_t total = lineBytes * static_cast<uint64_t>(height);
    if (!size || total > images::kMaxDibBytes || fileLength > images::kMaxDibBytes) {
        file.Close();
        return FALSE;
    }
    // The file's run-length data is read whole beside the picture: both
    // count against the picture budget.
    if (!images::DecodingFitsBudget(uint64_t {size} + fileLength)) {
        file.Close();
        return FALSE;
    }
    // A run gives at most 63 bytes for the two bytes it takes: a file whose
    // data cannot give half of the picture its header claims is a header
    // that does not match its data, refused before the picture's memory is
    // asked for.
    const uint64_t dataBytes = fileLength > 128 ? fileLength - 128 : 0;
    // For 320 x 200 at 8 bits, total is 64000 and half is 32000. 1016 data bytes could give 508 *
    // 63 = 32004 and pass; 1014 could give 31941 and are refused.
    const uint64_t mostGiven = dataBytes / 2 * 63 + dataBytes % 2;
    if (mostGiven < total / 2) {
        file.Close();
        CString text;
        text.Format("[%s] cannot be shown: its header claims a picture of %d x %d pixels, more than the %llu bytes "
                    "of the file can hold.",
                    pszPath, width, height, static_cast<unsigned long long>(dataBytes));
        images::TellPictureProblem(text, MB_ICONSTOP);
        // Marks the current budget scope, so that its Refusal names short data as the reason.
        images::NotePictureDataShort(width, height, fileLength);
        return FALSE;
    }
    // GHND zeroes the block. The 16-colour decoding below only sets bits, and pixels the data
    // never reaches must stay 0.
    m_hDib = GlobalAlloc(GHND, size);
    if (!m_hDib) {
        file.Close();
        return FALSE;
    }
    // The block stays locked until Free, which keeps m_pDib valid between calls.
    m_pDib = static_cast<BYTE*>(GlobalLock(m_hDib));
    images::PutInfoHeader(m_pDib, width, height, bitCount, 0, static_cast<DWORD>(stride * height),
                          static_cast<DWORD>(colours), static_cast<DWORD>(colours));
    std::memcpy(m_pDib + 40, table, 4 * size_t(colours));
    m_nDibSize = static_cast<int>(size);

    std::vector<BYTE> data;
    try {
        data.resize(fileLength > 128 ? fileLength - 128 : 0);
    } catch (const std::bad_alloc&) {
        file.Close();
        Free();
        return FALSE;
    }
    file.Seek(128, CFile::begin);
    // Cut to what was really read, so that the decoder does not take unread bytes for picture
    // data.
    if (!data.empty())
        data.resize(file.Read(data.data(), static_cast<UINT>(data.size())));
    file.Close();

    BYTE* bits = m_pDib + 40 + 4 * size_t(colours);
    uint64_t position = 0;
    size_t in = 0;
    // Data that ends before the last line leaves the rest of the picture empty.
    while (position < total && in < data.size()) {
        // A byte of 0xC0 or more is a run: its low six bits count the repeats of the next byte. C5
        // 07 gives five bytes of 07. A single byte of F0 has to be written as C1 F0.
        BYTE v = data[in++];
        unsigned count = 1;
        if (v >= 0xC0) {
            count = v & 0x3F;
            if (in >= data.size())
                break;
            v = data[in++];
        }
        for (unsigned i = 0; i < count; ++i) {
            // The place is worked out for each byte, because a run may cross from one plane or
            // line into the next.
            uint64_t at = position + i;
            uint64_t line = at / lineBytes;
            uint64_t column = at % lineBytes;
            // Only a run that starts inside the picture and goes past its last line gets here; the
            // whole picture is then dropped.
            if (line >= static_cast<uint64_t>(height)) {
                Free();
                return FALSE;
            }
            BYTE* row = bits + (static_cast<size_t>(height) - 1 - line) * stride;
            if (planes == 1) {
                // Padding bytes past the DIB's row are dropped.
                if (column < stride)
                    row[column] = v;
            } else if (bitCount == 24) {
                // Planes come as red, green, blue, and the DIB wants blue first: plane 0 at x = 5
                // goes to byte 17.
                uint64_t plane = column / bytesPerLine;
                uint64_t x = column % bytesPerLine;
                if (x < static_cast<uint64_t>(width))
                    row[x * 3 + (2 - plane)] = v;
            } else {
                // One plane byte covers eight pixels, which take four DIB bytes of two pixels
                // each, the left one in the high half. The plane number is the bit it sets in the
                // colour index. For example, 0x80 in plane 2 at x = 0 sets 0x40 in row[0].
                int plane = static_cast<int>(column / bytesPerLine);
                size_t x = static_cast<size_t>(column % bytesPerLine);
                for (int k = 0; k < 4; ++k) {
                    size_t at4 = x * 4 + static_cast<size_t>(k);
                    if (at4 >= stride)
                        break;
                    if (v & (0x80 >> (2 * k)))
                        row[at4] |= static_cast<BYTE>(0x10 << plane);
                    if (v & (0x40 >> (2 * k)))
                        row[at4] |= static_cast<BYTE>(1 << plane);
                }
            }
        }
        position += count;
    }
    // Data that ends before the last line: the rest stays empty, and that
    // is told.
    if (position < total)
        images::TellPictureShownInPart(pszPath);
    return TRUE;
}

CRect CPcx::GetRect()
{
    return images::PictureRect(m_pDib, m_pBits);
}
