#include "images/Png.h"

#include "images/DecodedPictures.h"
#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/MemFile.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

IMPLEMENT_DYNAMIC(CPng, CObject)

namespace {

// The library's own messages go nowhere visible.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The memory of one decoding: every block the library asks for, the
// picture and its row table, counted together against the room the
// picture budget had left when the decoding began. A block past it (a
// damaged chunk length: a text chunk "of" 2 GB in a 300-byte file) is
// refused before it is allocated; the library then reports running out of
// memory, and the read fails.
struct DecodingMemory {
    uint64_t room = 0;
    uint64_t used = 0;
    bool refused = false;

    bool Take(uint64_t nBytes)
    {
        if (nBytes > room || used > room - nBytes) {
            refused = true;
            return false;
        }
        used += nBytes;
        return true;
    }
};

// Each block keeps its size in front of it, so that its release is counted.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp PngAllocate(png_structp png, png_alloc_size_t nBytes)
{
    DecodingMemory* memory = static_cast<DecodingMemory*>(png_get_mem_ptr(png));
    if (nBytes == 0 || !memory || nBytes > SIZE_MAX - kBlockHeader || !memory->Take(nBytes + kBlockHeader))
        return nullptr;
    BYTE* block = static_cast<BYTE*>(std::malloc(nBytes + kBlockHeader));
    if (!block) {
        memory->used -= nBytes + kBlockHeader;
        return nullptr;
    }
    std::memcpy(block, &nBytes, sizeof nBytes);
    return block + kBlockHeader;
}

void PngRelease(png_structp png, png_voidp p)
{
    if (!p)
        return;
    BYTE* block = static_cast<BYTE*>(p) - kBlockHeader;
    png_alloc_size_t nBytes = 0;
    std::memcpy(&nBytes, block, sizeof nBytes);
    if (DecodingMemory* memory = static_cast<DecodingMemory*>(png_get_mem_ptr(png)))
        memory->used -= std::min<uint64_t>(memory->used, nBytes + kBlockHeader);
    std::free(block);
}

// Reads through the file object registered as the library's I/O pointer. A
// short read is an error: the library would otherwise decode whatever the
// buffer held.
void PngReadFromFile(png_structp png, png_bytep pBuffer, size_t nLength)
{
    CFile* file = static_cast<CFile*>(png_get_io_ptr(png));
    if (!file || file->Read(pBuffer, static_cast<UINT>(nLength)) != nLength)
        png_error(png, "read error");
}

// Kept apart from Read so that the jump back from a library error crosses
// no object with a destructor.
bool Decode(CFile* file, BYTE** ppDib, int* pnSize, DecodingMemory* memory)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, memory,
                                               PngAllocate, PngRelease);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    BYTE* volatile dib = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] dib;
        delete[] rows;
        return false;
    }
    png_set_read_fn(png, file, PngReadFromFile);
    png_set_user_limits(png, 65535, 65535);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Sides and pixels past any picture's are refused before the library
    // allocates for them; the memory itself is counted as it is asked for.
    if (!images::PictureWithinLimits(width, height))
        png_error(png, "too large");
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);

    png_color_16p fileBackground = nullptr;
    if (png_get_bKGD(png, info, &fileBackground)) {
        png_set_background(png, fileBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    } else {
        png_color_16 fixed {};
        fixed.index = 0;
        fixed.red = 31;
        fixed.green = 127;
        fixed.blue = 255;
        fixed.gray = 0;
        png_set_background(png, &fixed, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Grey pictures become 8-bit indexes into a grey ramp, and 2-bit palette
    // pictures one index a byte: a DIB has neither form.
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    if (grey && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth == 2)
        png_set_packing(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int outType = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    const int outDepth = png_get_bit_depth(png, info) * channels;
    int dibDepth = outDepth >= 24 ? 24 : outDepth;
    int colours = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (outType == PNG_COLOR_TYPE_PALETTE) {
        png_get_PLTE(png, info, &palette, &paletteCount);
        colours = paletteCount;
        if (dibDepth != 1 && dibDepth != 4 && dibDepth != 8)
            png_error(png, "depth");
    } else if (outType == PNG_COLOR_TYPE_GRAY || outType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        dibDepth = 8;
        colours = 256;
        if (channels != 1)
            png_error(png, "channels");
    } else if (channels != 3) {
        png_error(png, "channels");
    }
    const size_t stride = DibRowBytes(static_cast<LONG>(width), static_cast<WORD>(dibDepth));
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes > stride)
        png_error(png, "row size");
    size_t size = images::CheckedDibSize(width, height, dibDepth, colours);
    if (!size)
        png_error(png, "too large");
    // The picture and its row table count with the library's blocks.
    if (!memory->Take(size + uint64_t {height} * sizeof(png_bytep)))
        png_error(png, "too large");
    if (images::ProbingPictureSize()) {
        png_destroy_read_struct(&png, &info, nullptr);
        *ppDib = nullptr;
        *pnSize = 0;
        return true;
    }
    dib = new (std::nothrow) BYTE[size]();
    rows = new (std::nothrow) png_bytep[height];
    if (!dib || !rows)
        png_error(png, "memory");
    images::PutInfoHeader(dib, static_cast<int>(width), static_cast<int>(height), dibDepth, 0, 0,
                          static_cast<DWORD>(colours), static_cast<DWORD>(colours));
    BYTE* table = dib + 40;
    for (int i = 0; i < colours; ++i) {
        if (palette) {
            table[4 * i] = palette[i].blue;
            table[4 * i + 1] = palette[i].green;
            table[4 * i + 2] = palette[i].red;
        } else {
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i);
        }
    }
    BYTE* bits = table + 4 * colours;
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = bits + (height - 1 - y) * stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    *ppDib = dib;
    *pnSize = static_cast<int>(size);
    return true;
}

} // namespace

CPng::CPng(CPmtStore* pStore)
    : CDibReader(pStore)
{
}

CPng::~CPng()
{
    Free();
}

void CPng::Free()
{
    delete[] m_pDib;
    m_pDib = nullptr;
    m_pBits = nullptr;
    if (m_hDib) {
        GlobalFree(m_hDib);
        m_hDib = nullptr;
    }
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
    m_nDibSize = 0;
}

BOOL CPng::Read(const char* pszPath)
{
    if (m_pDib)
        Free();
    m_file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!m_file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // The picture is decoded from the file's bytes in memory; the same
    // bytes decoded before give their picture again without decoding. The
    // bytes count with the rest of the decoding.
    DecodingMemory memory;
    memory.room = images::PictureBudgetRoom();
    if (!memory.Take(m_file.GetLength())) {
        m_file.Close();
        images::NotePictureRefused();
        return FALSE;
    }
    std::vector<BYTE> bytes(m_file.GetLength());
    bytes.resize(bytes.empty() ? 0 : m_file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    m_file.Close();
    const images::DecodedPictureKey key = images::KeyOfBytes(images::PictureReader::Png, bytes);
    BYTE* pDib = nullptr;
    int nSize = 0;
    if (!images::FindDecodedPicture(key, &pDib, &nSize, bytes.size())) {
        CMemFile source(bytes.data(), static_cast<UINT>(bytes.size()));
        const bool bDecoded = Decode(&source, &pDib, &nSize, &memory);
        if (memory.refused)
            images::NotePictureRefused();
        if (!bDecoded)
            return FALSE;
        images::KeepDecodedPicture(key, pDib, nSize);
    }
    m_pDib = pDib;
    m_nDibSize = nSize;
    return TRUE;
}
