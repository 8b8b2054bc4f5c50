#include "images/PictureCache.h"

#include "images/PackedDib.h"
#include "store/LittleEndian.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The most pixels a converted picture keeps: more than any screen shows.
constexpr uint64_t kMaxCachedPixels = uint64_t {4096} * 2160;
// The rows of a picture drawn at its own size in one call, past that.
constexpr int kBandRows = 256;

// A fast 64-bit digest of the DIB's header, colour table and rows. The GIF
// reader draws each animation frame into the same buffer, so the address
// alone does not tell whether the picture changed; reading the block once
// per paint is cheap next to converting it.
uint64_t Digest(const BYTE* p, size_t size)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lanes[4] = {size, 0x2545F4914F6CDD1Dull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t v;
            std::memcpy(&v, p + i + 8 * k, 8);
            lanes[k] = (lanes[k] ^ v) * kMul;
            lanes[k] ^= lanes[k] >> 29;
        }
    }
    uint64_t h = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
    for (; i < size; ++i)
        h = (h ^ p[i]) * kMul;
    return h ^ (h >> 31);
}

// Bytes of a packed DIB with uncompressed rows; 0 for any other.
size_t UncompressedDibBytes(const BYTE* pDib)
{
    const DWORD headerSize = DibHeaderSize(pDib);
    if (headerSize != 12 && headerSize < 40)
        return 0;
    if (headerSize >= 40) {
        DWORD compression;
        std::memcpy(&compression, pDib + 16, 4);
        // Compressed rows may leave pixels out, which a drawing shows
        // through: those are drawn directly every time.
        if (compression != BI_RGB && compression != BI_BITFIELDS)
            return 0;
    }
    const size_t rows = DibHeight(pDib);
    return DibBitsOffset(pDib) + static_cast<size_t>(DibRowBytes(DibWidth(pDib), DibBitCount(pDib))) * rows;
}

} // namespace

CPictureCache::~CPictureCache()
{
    Clear();
}

void CPictureCache::Clear()
{
    if (m_pOldBitmap) {
        m_dc.SelectObject(m_pOldBitmap);
        m_pOldBitmap = nullptr;
    }
    m_bitmap.DeleteObject();
    m_dc.DeleteDC();
    m_bValid = false;
    m_key = Key();
    m_nReachable = 0;
    m_rcStale.SetRectEmpty();
}

CDC* CPictureCache::Prepare(CDC* pDC, const BYTE* pDib, int w, int h, int sw, int sh)
{
    const size_t size = UncompressedDibBytes(pDib);
    if (!size || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return nullptr;
    // A picture drawn larger than a screen (a big picture at its own size,
    // of which the element shows a part) is not converted whole: it is
    // drawn directly, and only what the element shows of it is decoded.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxCachedPixels)
        return nullptr;
    Key key;
    key.pDib = pDib;
    // A reader that counts its changes spares reading the whole picture at
    // every paint.
    key.versioned = m_nContentVersion != 0;
    key.contentHash = key.versioned ? m_nContentVersion : Digest(pDib, size);
    key.width = w;
    key.height = h;
    key.sourceWidth = sw;
    key.sourceHeight = sh;
    key.stretchMode = pDC->GetStretchBltMode();
    key.bitsPixel = pDC->GetDeviceCaps(BITSPIXEL);
    if (m_bValid && key == m_key)
        return &m_dc;
    // Only the part that changed since the conversion, when the reader told
    // every change on the way and the whole picture is drawn: converted
    // again under a clip, with the whole picture's own scaling, so that the
    // pixels are those a whole conversion gives.
    Key same = key;
    same.contentHash = m_key.contentHash;
    if (m_bValid && key.versioned && same == m_key && m_nReachable == key.contentHash &&
        sw == DibWidth(pDib) && sh == static_cast<int>(DibHeight(pDib))) {
        if (!m_rcStale.IsRectEmpty()) {
            // Each picture column and row lands within these, whichever way
            // the scaling rounds.
            const int left = static_cast<int>(static_cast<int64_t>(m_rcStale.left) * w / sw) - 1;
            const int right = static_cast<int>((static_cast<int64_t>(m_rcStale.right) * w + sw - 1) / sw) + 1;
            const int top = static_cast<int>(static_cast<int64_t>(m_rcStale.top) * h / sh) - 1;
            const int bottom = static_cast<int>((static_cast<int64_t>(m_rcStale.bottom) * h + sh - 1) / sh) + 1;
            const int nSaved = m_dc.SaveDC();
            m_dc.IntersectClipRect(std::max(0, left), std::max(0, top), std::min(w, right), std::min(h, bottom));
            const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pDib);
            const bool bDrawn = StretchDIBits(m_dc.GetSafeHdc(), 0, 0, w, h, 0, 0, sw, sh, FindDibBits(pDib), pInfo,
                                              DIB_RGB_COLORS, SRCCOPY) != 0;
            m_dc.RestoreDC(nSaved);
            if (!bDrawn) {
                Clear();
                return nullptr;
            }
            ++m_nPartConversions;
        }
        m_key = key;
        m_rcStale.SetRectEmpty();
        return &m_dc;
    }
    Clear();
    if (!m_dc.CreateCompatibleDC(pDC) || !m_bitmap.CreateCompatibleBitmap(pDC, w, h)) {
        Clear();
        return nullptr;
    }
    m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
    m_dc.SetStretchBltMode(key.stretchMode);
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pDib);
    if (!StretchDIBits(m_dc.GetSafeHdc(), 0, 0, w, h, 0, 0, sw, sh, FindDibBits(pDib), pInfo,
                       DIB_RGB_COLORS, SRCCOPY)) {
        Clear();
        return nullptr;
    }
    ++m_nConversions;
    m_key = key;
    m_bValid = true;
    m_nReachable = key.versioned ? key.contentHash : 0;
    m_rcStale.SetRectEmpty();
    return &m_dc;
}

void CPictureCache::NoteContentChange(uint64_t nFrom, uint64_t nTo, const CRect& rcChanged)
{
    // A change from a version the conversion cannot reach leaves it to be
    // converted whole.
    if (!m_bValid || !m_key.versioned || m_nReachable == 0 || m_nReachable != nFrom)
        return;
    m_nReachable = nTo;
    m_rcStale.UnionRect(&m_rcStale, &rcChanged);
}

BOOL CPictureCache::Draw(CDC* pDC, const BYTE* pDib, int x, int y, int w, int h, int sw, int sh)
{
    if (!pDC || !pDib)
        return FALSE;
    if (CDC* pSource = Prepare(pDC, pDib, w, h, sw, sh))
        return pDC->BitBlt(x, y, w, h, pSource, 0, 0, SRCCOPY);
    const auto* pInfo = reinterpret_cast<const BITMAPINFO*>(pDib);
    if (w == sw && h == sh && UncompressedDibBytes(pDib) && DibHeaderSize(pDib) >= 40 && GetLE32(pDib + 8) > 0) {
        // A large picture at its own size is drawn a band of rows at a
        // time: the drawing layer converts what one call draws into a copy
        // of its own, and a band's copy is small where the whole picture's
        // would be as large as the picture again. Rows count from the
        // picture's bottom.
        BOOL bDrawn = TRUE;
        for (int top = 0; top < h; top += kBandRows) {
            const int n = std::min(kBandRows, h - top);
            bDrawn = StretchDIBits(pDC->GetSafeHdc(), x, y + top, w, n, 0, sh - top - n, sw, n, FindDibBits(pDib),
                                   pInfo, DIB_RGB_COLORS, SRCCOPY) != 0 && bDrawn;
        }
        return bDrawn;
    }
    return StretchDIBits(pDC->GetSafeHdc(), x, y, w, h, 0, 0, sw, sh, FindDibBits(pDib), pInfo, DIB_RGB_COLORS,
                         SRCCOPY) != 0;
}
