#include "images/Tiff.h"
#include "images/PictureProblems.h"

#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <tiffio.h>

IMPLEMENT_DYNAMIC(CTiff, CObject)

namespace {

struct MemorySource {
    const BYTE* data;
    uint32_t size;
    uint32_t position;
    bool* pBlockRefused;
};

tmsize_t MemRead(thandle_t h, void* buffer, tmsize_t count)
{
    MemorySource* src = static_cast<MemorySource*>(h);
    if (count <= 0 || src->position >= src->size)
        return 0;
    uint64_t left = src->size - src->position;
    if (static_cast<uint64_t>(count) > left)
        count = static_cast<tmsize_t>(left);
    std::memcpy(buffer, src->data + src->position, static_cast<size_t>(count));
    src->position += static_cast<uint32_t>(count);
    return count;
}

tmsize_t MemWrite(thandle_t, void*, tmsize_t)
{
    TIFFErrorExt(nullptr, "TIFFOpen", "Function disabled.");
    return 0;
}

// Positions outside 0..4 GB are refused (the library then sees a failed
// seek); from the end the offset is added, as for any file.
toff_t MemSeek(thandle_t h, toff_t offset, int whence)
{
    MemorySource* src = static_cast<MemorySource*>(h);
    int64_t base = whence == SEEK_CUR ? src->position : whence == SEEK_END ? src->size : 0;
    int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0 || target > static_cast<int64_t>(UINT32_MAX))
        return static_cast<toff_t>(-1);
    src->position = static_cast<uint32_t>(target);
    return src->position;
}

int MemClose(thandle_t h)
{
    delete static_cast<MemorySource*>(h);
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return static_cast<MemorySource*>(h)->size;
}

// The bytes are in memory already: the library reads its strips from them
// where they are instead of copying each into a buffer of its own.
int MemMap(thandle_t h, void** base, toff_t* size)
{
    MemorySource* src = static_cast<MemorySource*>(h);
    *base = const_cast<BYTE*>(src->data);
    *size = src->size;
    return 1;
}

void MemUnmap(thandle_t, void*, toff_t) {}

// The library's messages are formatted and dropped.
void TiffErrorHandler(const char*, const char* pszFormat, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof text, pszFormat, args);
}

void TiffWarningHandler(const char*, const char* pszFormat, va_list args)
{
    char message[256];
    std::vsnprintf(message, sizeof message, pszFormat, args);
    char text[sizeof message + 32];
    std::snprintf(text, sizeof text, "Warning in LIBTIFF: %s\n", message);
}

// The messages of one picture: a block refused for the limit it was given
// is noted; everything else goes where the library's other messages go.
int TiffOpenErrorHandler(TIFF*, void* pUser, const char*, const char* pszFormat, va_list args)
{
    bool* pBlockRefused = static_cast<bool*>(pUser);
    if (pBlockRefused && pszFormat && std::strstr(pszFormat, "byte limit defined in open options"))
        *pBlockRefused = true;
    char text[256];
    std::vsnprintf(text, sizeof text, pszFormat, args);
    return 1;
}

// The library's codec state besides the blocks it decodes into: LZW's code
// table (some 80 KB), zlib's window and state, with room to spare.
constexpr uint64_t kCodecBytes = 256 * 1024;

// The bytes the library takes to decode the picture into 32-bit pixels
// besides the picture itself: the decoded strip or tile it works in, one
// per plane of a picture stored plane by plane (colours and alpha), and
// its codec's state. 0 when the file's sizes overflow.
uint64_t DecodingBytes(TIFF* t)
{
    const uint64_t block = TIFFIsTiled(t) ? TIFFTileSize64(t) : TIFFStripSize64(t);
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? std::clamp<uint64_t>(samples, 3, 4) : 1;
    if (block == 0 || block > UINT64_MAX / planes)
        return 0;
    return block * planes + kCodecBytes;
}

} // namespace

tiff* CTiffMemorySource(const BYTE* pData, uint32_t nSize, uint64_t nMaxBlock, bool* pBlockRefused)
{
    MemorySource* src = new MemorySource {pData, nSize, 0, pBlockRefused};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        delete src;
        return nullptr;
    }
    if (nMaxBlock)
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min<uint64_t>(nMaxBlock, INT64_MAX)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffOpenErrorHandler, pBlockRefused);
    TIFF* t = TIFFClientOpenExt("MemSource", "r", static_cast<thandle_t>(src), MemRead, MemWrite, MemSeek, MemClose,
                                MemSize, MemMap, MemUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!t)
        delete src; // a failed open does not call the close procedure
    return t;
}

CTiff::CTiff(CPmtStore* pStore)
    : CDibReader(pStore)
{
}

CTiff::~CTiff()
{
    Free();
}

void CTiff::Free()
{
    if (m_hDib) {
        GlobalUnlock(m_hDib);
        GlobalFree(m_hDib);
        m_hDib = nullptr;
    }
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nDibSize = 0;
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
}

BOOL CTiff::Read(const char* pszPath)
{
    Free();
    TIFFSetErrorHandler(TiffErrorHandler);
    TIFFSetWarningHandler(TiffWarningHandler);
    m_file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!m_file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite)) {
        CString text;
        text.Format("Can't Open %s", pszPath);
        images::TellPictureProblem(text, MB_ICONSTOP);
        return FALSE;
    }
    const DWORD length = m_file.GetLength();
    if (length > images::kMaxDibBytes) {
        m_file.Close();
        return FALSE;
    }
    // The file's bytes count with the rest of the decoding.
    if (!images::DecodingFitsBudget(length)) {
        m_file.Close();
        return FALSE;
    }
    // Read over at once: not cleared first.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[length ? length : 1]);
    if (!data) {
        m_file.Close();
        return FALSE;
    }
    const UINT nRead = length ? m_file.Read(data.get(), length) : 0;
    m_file.Close();

    // Every block the library asks for passes the room the picture budget
    // has left; one past it refuses the picture as too large to show.
    bool bBlockRefused = false;
    const uint64_t total = images::PictureBudgetRoom();
    const uint64_t room = total > nRead ? total - nRead : 0;
    TIFF* t = CTiffMemorySource(data.get(), static_cast<uint32_t>(nRead), room, &bBlockRefused);
    auto refused = [&]() {
        if (bBlockRefused)
            images::NotePictureRefused();
        return FALSE;
    };
    if (!t)
        return refused();
    uint32_t width = 0, height = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    // The sizes come from the file: checked before any memory is asked for.
    size_t size = images::CheckedDibSize(width, height, 32, 0);
    if (!size || width > 0xFFFF || height > 0xFFFF) {
        TIFFClose(t);
        return FALSE;
    }
    // The whole decoding counts, not one block of it: the picture and the
    // strip or tile (one of each plane) the library decodes into on its
    // way. What would pass the budget is refused before any of it is
    // asked for, and the library gets no block past the room the picture
    // leaves.
    const uint64_t working = DecodingBytes(t);
    if (working == 0) {
        TIFFClose(t);
        return FALSE;
    }
    if (size + working > room || !images::PictureFitsBudget(nRead + size + working)) {
        TIFFClose(t);
        bBlockRefused = true;
        return refused();
    }
    TIFFClose(t);
    if (images::ProbingPictureSize())
        return TRUE;
    t = CTiffMemorySource(data.get(), static_cast<uint32_t>(nRead), room - size, &bBlockRefused);
    if (!t)
        return refused();
    m_hDib = GlobalAlloc(GHND, size);
    if (!m_hDib) {
        TIFFClose(t);
        return FALSE;
    }
    m_pDib = static_cast<BYTE*>(GlobalLock(m_hDib));
    images::PutInfoHeader(m_pDib, static_cast<int>(width), static_cast<int>(height), 32, 0, 0, 0, 0);
    BYTE* bits = m_pDib + 40;
    const int nDecoded = TIFFReadRGBAImage(t, width, height, reinterpret_cast<uint32_t*>(bits), 0);
    TIFFClose(t);
    if (!nDecoded) {
        Free();
        return refused();
    }
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
        std::swap(bits[4 * i], bits[4 * i + 2]);
    m_nDibSize = static_cast<int>(size);
    return TRUE;
}
