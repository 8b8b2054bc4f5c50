#include "images/Dib.h"
#include "images/PictureProblems.h"

#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CDib, CObject)

namespace {

void ShowFileMessage(const char* pszFormat, const char* pszPath, UINT nType)
{
    CString text;
    text.Format(pszFormat, pszPath);
    images::TellPictureProblem(text, nType);
}

// The most entries a colour table may have.
constexpr DWORD kMaxColourTable = 256;
// The largest header, its masks and the longest colour table.
constexpr size_t kHeadBytes = 1024 + 12 + 4 * kMaxColourTable;

// Bytes the bits of an uncompressed DIB need; 0 when its size is out of
// range (16-bit sizes only, and within the picture limits).
size_t ImageBytes(const BYTE* p)
{
    bool core = GetLEU32(p) == 12;
    int64_t width = core ? GetLE16(p + 4) : GetLE32(p + 4);
    int64_t height = core ? GetLE16(p + 6) : GetLE32(p + 8);
    int bits = core ? GetLE16(p + 10) : GetLE16(p + 14);
    if (height < 0)
        height = -height;
    if (width > 0xFFFF || height > 0xFFFF)
        return 0;
    size_t total = images::CheckedDibSize(width, height, bits, 0);
    return total ? total - 40 : 0;
}

// Turns a top-down DIB into the bottom-up form every reader gives, so that
// its height reads the same through every function.
void MakeBottomUp(BYTE* p, size_t bitsOffset)
{
    int32_t height = GetLE32(p + 8);
    if (height >= 0)
        return;
    size_t rows = static_cast<size_t>(-static_cast<int64_t>(height));
    size_t stride = DibRowBytes(GetLE32(p + 4), GetLE16(p + 14));
    BYTE* bits = p + bitsOffset;
    std::vector<BYTE> tmp(stride);
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::memcpy(tmp.data(), bits + top * stride, stride);
        std::memcpy(bits + top * stride, bits + bottom * stride, stride);
        std::memcpy(bits + bottom * stride, tmp.data(), stride);
    }
    PutLE32(p + 8, static_cast<uint32_t>(rows));
}

} // namespace

CDib::CDib(CPmtStore* pStore)
    : m_pStore(pStore)
{
    m_file.SetMode(APPFILE_SUBFILE_OR_DISK);
}

CDib::~CDib()
{
    FreeDib();
}

void CDib::FreeDib()
{
    if (m_bFromResource) {
        if (m_hResource)
            FreeResource(m_hResource);
        m_hResource = nullptr;
        m_bFromResource = FALSE;
    } else if (m_hDib) {
        GlobalUnlock(m_hDib);
        GlobalFree(m_hDib);
    }
    m_hDib = nullptr;
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nDibSize = 0;
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
}

BOOL CDib::ReadDib(const char* pszPath)
{
    FreeDib();
    if (!m_file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    if (m_file.Read(&m_fileHeader, 14) < 14) {
        m_file.Close();
        return FALSE;
    }
    if (m_fileHeader.bfType != 0x4D42) {
        m_file.Close();
        ShowFileMessage("[%s] is not a valid BMP, DIB or RLE file.", pszPath, MB_ICONSTOP);
        return FALSE;
    }
    const DWORD fileLength = m_file.GetLength();
    const size_t avail = fileLength > 14 ? fileLength - 14 : 0;

    std::memset(&m_infoHeader, 0, sizeof m_infoHeader);
    m_file.Read(&m_infoHeader, 40);
    m_file.Seek(14, CFile::begin);
    if (m_infoHeader.biSize != 40) {
        std::memset(&m_coreHeader, 0, sizeof m_coreHeader);
        m_file.Read(&m_coreHeader, 12);
        m_file.Seek(14, CFile::begin);
        if (m_infoHeader.biSize == 12) {
            m_infoHeader = BITMAPINFOHEADER {};
            m_infoHeader.biSize = 40;
            m_infoHeader.biWidth = m_coreHeader.bcWidth;
            m_infoHeader.biHeight = m_coreHeader.bcHeight;
            m_infoHeader.biPlanes = 1;
            m_infoHeader.biBitCount = m_coreHeader.bcBitCount;
        }
    }

    // The declared size is a hint only: never read more than the file holds.
    size_t dataSize = m_fileHeader.bfSize >= 14 ? m_fileHeader.bfSize - 14 : 0;
    if (m_infoHeader.biSize > 16 && m_infoHeader.biSizeImage != 0 &&
        uint64_t(m_infoHeader.biSizeImage) + m_fileHeader.bfOffBits != m_fileHeader.bfSize &&
        uint64_t(m_infoHeader.biSizeImage) + m_fileHeader.bfOffBits >= 14)
        dataSize = size_t(m_infoHeader.biSizeImage) + m_fileHeader.bfOffBits - 14;
    if (dataSize == 0 || dataSize > avail)
        dataSize = avail;
    if (dataSize > images::kMaxDibBytes) {
        m_file.Close();
        ShowFileMessage("[%s] is not a valid BMP, DIB or RLE file.", pszPath, MB_ICONSTOP);
        return FALSE;
    }

    // The header and the colour table are read first: the picture's size
    // comes from them, and its block is counted against the picture budget
    // and asked for once, before the rest of the file is read into it.
    std::vector<BYTE> head(std::min<size_t>(dataSize, kHeadBytes));
    if (!head.empty())
        head.resize(m_file.Read(head.data(), static_cast<UINT>(head.size())));

    const DWORD headerSize = head.size() >= 4 ? GetLEU32(head.data()) : 0;
    if (headerSize < 12 || (headerSize > 12 && headerSize < 16)) {
        m_file.Close();
        images::TellPictureProblem("BMP has obsolete BITMAPCOREHEADER", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Headers between the core and the information header (old 16-byte
    // forms) are refused by the check below: their fields cannot be told
    // from the colour table that follows.
    bool bad = head.size() < headerSize || headerSize > 1024 || (headerSize > 12 && headerSize < 40);
    size_t needed = 0;
    bool runLength = false;
    size_t bitsOffset = 0;
    if (!bad) {
        bitsOffset = DibBitsOffset(head.data());
        DWORD compression = headerSize > 12 ? GetLEU32(head.data() + 16) : 0;
        size_t image = ImageBytes(head.data());
        // No picture has a colour table of more entries than the drawing
        // layer takes: a longer one is a damaged header, refused before the
        // part of it the file lacks is made up (a few bytes can claim
        // hundreds of megabytes of table).
        const DWORD colours = headerSize >= 40 ? GetLEU32(head.data() + 32) : 0;
        bad = image == 0 || bitsOffset > images::kMaxDibBytes || colours > kMaxColourTable;
        // Bit-field masks follow a header of 40 bytes and are part of one
        // of 52 and more: a header between has no place for them that the
        // drawing layer and this reader agree on.
        bad = bad || (compression == 3 && headerSize > 40 && headerSize < 52);
        // A picture past the largest the program builds is refused as too
        // large, its size told, before any of it is read.
        const int64_t width = headerSize > 12 ? GetLE32(head.data() + 4) : GetLE16(head.data() + 4);
        const int64_t height = headerSize > 12 ? GetLE32(head.data() + 8) : GetLE16(head.data() + 6);
        if (!bad && width > 0 && height != 0 && !images::PictureWithinLimits(width, height < 0 ? -height : height)) {
            m_file.Close();
            return FALSE;
        }
        runLength = compression == 1 || compression == 2;
        if (!bad && runLength) {
            // Run-length data: as long as the file has it, at least one byte.
            needed = std::max(bitsOffset + 1, dataSize);
            if (GetLE32(head.data() + 8) < 0)
                bad = true; // compressed pictures are bottom-up only
        } else if (!bad) {
            needed = bitsOffset + image;
        }
    }
    if (bad) {
        m_file.Close();
        ShowFileMessage("[%s] is not a valid BMP, DIB or RLE file.", pszPath, MB_ICONSTOP);
        return FALSE;
    }
    const size_t total = std::max(needed, dataSize);
    if (!images::DecodingFitsBudget(total)) {
        m_file.Close();
        return FALSE;
    }
    // The rows are read as far as the file has them, whatever size its
    // header declares for it.
    if (!runLength)
        dataSize = std::max(dataSize, std::min(needed, avail));
    // Rows are stored as they are shown: a file that holds less than half
    // of the rows its header claims is a header that does not match its
    // data, refused before the picture's memory is asked for. One cut
    // shorter than that shows its missing rows empty (the block starts
    // zeroed), and says so.
    bool bCutShort = false;
    if (!runLength && needed > dataSize) {
        const size_t image = needed - bitsOffset;
        const size_t held = dataSize > bitsOffset ? dataSize - bitsOffset : 0;
        if (held < image / 2) {
            m_file.Close();
            const int64_t width = headerSize > 12 ? GetLE32(head.data() + 4) : GetLE16(head.data() + 4);
            const int64_t height = headerSize > 12 ? GetLE32(head.data() + 8) : GetLE16(head.data() + 6);
            CString text;
            text.Format("[%s] cannot be shown: its header claims a picture of %lld x %lld pixels (%llu bytes), "
                        "but the file holds only %llu bytes of it.",
                        pszPath, static_cast<long long>(width), static_cast<long long>(height < 0 ? -height : height),
                        static_cast<unsigned long long>(image), static_cast<unsigned long long>(held));
            images::TellPictureProblem(text, MB_ICONSTOP);
            images::NotePictureDataShort(width, height < 0 ? -height : height, fileLength);
            return FALSE;
        }
        bCutShort = true;
    }
    if (images::ProbingPictureSize()) {
        m_file.Close();
        return TRUE;
    }
    m_hDib = GlobalAlloc(GHND, total);
    if (!m_hDib) {
        m_file.Close();
        return FALSE;
    }
    m_pDib = static_cast<BYTE*>(GlobalLock(m_hDib));
    std::memcpy(m_pDib, head.data(), head.size());
    if (dataSize > head.size())
        m_file.Read(m_pDib + head.size(), static_cast<UINT>(dataSize - head.size()));
    m_file.Close();
    if (!platform::CheckPackedDib(m_pDib, total, &bitsOffset)) {
        FreeDib();
        ShowFileMessage("[%s] is not a valid BMP, DIB or RLE file.", pszPath, MB_ICONSTOP);
        return FALSE;
    }
    if (headerSize >= 40)
        MakeBottomUp(m_pDib, bitsOffset);
    m_nDibSize = static_cast<int>(total);
    m_nDataSize = static_cast<int>(total);
    if (bCutShort)
        images::TellPictureShownInPart(pszPath);
    return TRUE;
}

BOOL CDib::LoadFromResource(const char* pszName)
{
    FreeDib();
    HRSRC hInfo = FindResource(nullptr, pszName, "MYBITMAP");
    if (!hInfo)
        return FALSE;
    HGLOBAL hRes = LoadResource(nullptr, hInfo);
    if (!hRes)
        return FALSE;
    BYTE* p = static_cast<BYTE*>(LockResource(hRes));
    DWORD size = SizeofResource(nullptr, hInfo);
    if (!p || size <= 14 || !platform::CheckPackedDib(p + 14, size - 14)) {
        FreeResource(hRes);
        return FALSE;
    }
    m_hResource = hRes;
    m_bFromResource = TRUE;
    m_pDib = p + 14;
    m_nDibSize = static_cast<int>(size - 14);
    return TRUE;
}

CRect CDib::GetRect()
{
    return images::PictureRect(m_pDib, m_pBits);
}
