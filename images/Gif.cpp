#include "images/Gif.h"
#include "images/PictureProblems.h"

#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CGif, CObject)

namespace {

constexpr int kReadBufferSize = 32768;
constexpr int kStackSize = 4097;
constexpr int kTerminatorSeen = -1000; // internal: the image's data ended with its 0 sub-block
// The most colours the output palette is chosen from; colours shown
// besides take the nearest of those chosen.
constexpr size_t kMaxCollectedColours = 65536;
// The decoder's own buffers at most: the read buffer, the code tables and
// stack, a line of the widest image, and the colours collected for the
// output palette with their index.
constexpr uint64_t kDecoderBytes =
    kReadBufferSize + 4096 * (2 + 1 + 2) + kStackSize + 65536 + kMaxCollectedColours * 64;

// The most areas kept apart in a list of changed areas; past it they are
// taken together as the rectangle around them.
constexpr size_t kMaxAreas = 32;

// Adds an area to a list of areas: frames drawn at a few places of a large
// screen keep their places apart, and an area drawn again adds nothing.
void AddArea(std::vector<CRect>& areas, const CRect& area)
{
    if (area.IsRectEmpty())
        return;
    for (const CRect& a : areas) {
        CRect both;
        both.UnionRect(&a, &area);
        if (both.EqualRect(&a))
            return;
    }
    areas.push_back(area);
    if (areas.size() > kMaxAreas) {
        CRect all;
        for (const CRect& a : areas)
            all.UnionRect(&all, &a);
        areas.assign(1, all);
    }
}

// The entry of the palette nearest to a colour (0x00RRGGBB).
int NearestColour(uint32_t rgb, const std::vector<uint32_t>& palette)
{
    int best = 0;
    long bestDistance = -1;
    for (size_t k = 0; k < palette.size(); ++k) {
        const long dr = long {static_cast<BYTE>(rgb >> 16)} - static_cast<BYTE>(palette[k] >> 16);
        const long dg = long {static_cast<BYTE>(rgb >> 8)} - static_cast<BYTE>(palette[k] >> 8);
        const long db = long {static_cast<BYTE>(rgb)} - static_cast<BYTE>(palette[k]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(k);
        }
    }
    return best;
}

} // namespace

CGif::CGif(CPmtStore* pStore)
    : m_pStore(pStore)
{
    m_file.SetMode(APPFILE_SUBFILE_OR_DISK);
}

CGif::~CGif()
{
    Free();
    if (m_bFileOpen) {
        m_file.Close();
        m_bFileOpen = FALSE;
    }
}

void CGif::Free()
{
    if (m_hFrameDib) {
        if (m_pDib && m_hDib == m_hFrameDib)
            GlobalUnlock(m_hFrameDib);
        GlobalFree(m_hFrameDib);
    }
    m_hFrameDib = nullptr;
    m_nFrameDibBytes = 0;
    m_hDib = nullptr;
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nColours = 0;
    m_bOutputValid = false;
    m_outPalette.clear();
    m_outIndex.clear();
    m_nearIndex.clear();
    m_outCounts.clear();
    ReleaseCanvas();
    m_line.clear();
    m_line.shrink_to_fit();
    m_readBuffer.clear();
    m_readBuffer.shrink_to_fit();
    m_nReadPos = m_nReadLeft = 0;
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
}

CRect CGif::GetRect()
{
    return images::PictureRect(m_pDib, m_pBits);
}

int CGif::GetDibSize() const
{
    if (!m_hDib || !m_nColours)
        return 0;
    return static_cast<int>(BitsOffset() + RowBytes(m_nColours) * m_nScreenHeight);
}

size_t CGif::RowBytes(int nColours) const
{
    int bits = nColours == 256 ? 8 : nColours == 16 ? 4 : 1;
    return DibRowBytes(m_nScreenWidth, static_cast<WORD>(bits));
}

BOOL CGif::Load(const char* pszPath)
{
    if (!pszPath || !*pszPath)
        return FALSE;
    if (m_bFirstLoad)
        m_nWantedFrame = 0;
    if (m_pDib && m_hDib) {
        GlobalUnlock(m_hDib);
        m_pDib = nullptr;
    }
    HGLOBAL hDib = Decode(pszPath);
    if (!hDib)
        return FALSE;
    // A file that ends inside an image's data shows what it holds, told
    // once by this reader, whichever frame found it.
    if (m_bCutShort && !m_bCutShortTold) {
        m_bCutShortTold = true;
        images::TellPictureShownInPart(pszPath);
    }
    m_hDib = hDib;
    m_pDib = static_cast<BYTE*>(GlobalLock(hDib));
    m_nBitCount = DibBitCount(m_pDib);
    if (pszPath != m_szPath) {
        std::strncpy(m_szPath, pszPath, sizeof m_szPath - 1);
        m_szPath[sizeof m_szPath - 1] = '\0';
    }
    if (m_bFirstLoad) {
        if (m_nLoopCount != 0 && m_nLoopCount != 0xFFFF)
            ++m_nLoopCount; // one play more than the repeats asked for
        else if (m_nLoopCount == 0 && m_nDelay > 0)
            m_nLoopCount = 1;
        m_nLoopCounter = m_nLoopCount;
        m_bFirstLoad = FALSE;
    }
    return TRUE;
}

int CGif::Refill()
{
    if (!m_bFileOpen)
        return -1;
    if (m_readBuffer.empty())
        m_readBuffer.resize(kReadBufferSize);
    UINT got = m_file.Read(m_readBuffer.data(), kReadBufferSize);
    m_nReadPos = 0;
    m_nReadLeft = static_cast<int>(got);
    if (got == 0)
        return -1;
    return m_readBuffer[m_nReadPos++];
}

int CGif::PeekByte()
{
    int c = ReadByte();
    if (c >= 0)
        --m_nReadPos;
    return c;
}

UINT CGif::ReadBytes(void* pBuffer, UINT nCount)
{
    BYTE* out = static_cast<BYTE*>(pBuffer);
    UINT done = 0;
    while (done < nCount) {
        if (m_nReadPos >= m_nReadLeft) {
            if (Refill() < 0)
                break;
            --m_nReadPos; // Refill took the first byte: give it back
        }
        UINT take = std::min<UINT>(nCount - done, static_cast<UINT>(m_nReadLeft - m_nReadPos));
        std::memcpy(out + done, m_readBuffer.data() + m_nReadPos, take);
        m_nReadPos += static_cast<int>(take);
        done += take;
    }
    return done;
}

void CGif::SkipSubBlocks()
{
    for (;;) {
        int size = ReadByte();
        if (size <= 0)
            return;
        for (int i = 0; i < size; ++i)
            if (ReadByte() < 0)
                return;
    }
}

bool CGif::Restart(const char* pszPath)
{
    if (m_line.empty())
        m_line.assign(2049, 0);
    std::fill(m_line.begin(), m_line.end(), 0);
    m_nLoopCount = 0;
    m_nFrameCounter = 0;
    m_nOutputRow = 0;
    m_nDelay = 0;
    m_nTransparent = 0xFFFF;
    m_bRestorePrevious = FALSE;
    m_bRestoreBackground = FALSE;
    m_nNextTransparent = 0xFFFF;
    m_nNextDelay = 0;
    m_nNextDisposal = 0;
    m_nPendingDisposal = 0;
    m_nNextShown = 0;
    m_bAnyImage = false;

    if (!m_bFileOpen) {
        if (!m_file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
            return false;
        m_bFileOpen = TRUE;
    }
    m_file.Seek(0, CFile::begin);
    m_readBuffer.resize(kReadBufferSize);
    m_nReadPos = m_nReadLeft = 0;

    auto fail = [this](const char* pszMessage) {
        m_file.Close();
        m_bFileOpen = FALSE;
        Free();
        if (pszMessage)
            images::TellPictureProblem(pszMessage, MB_ICONSTOP);
        return false;
    };
    if (ReadBytes(m_header, 13) < 13 || std::memcmp(m_header, "GIF", 3) != 0) {
        CString text;
        text.Format("[%s] is not a valid GIF file.", pszPath);
        return fail(text);
    }
    if (m_header[3] < '0' || m_header[3] > '9' || m_header[4] < '0' || m_header[4] > '9' || m_header[5] < 'A' ||
        m_header[5] > 'z')
        return fail(nullptr);
    m_nScreenWidth = GetLE16(m_header + 6);
    m_nScreenHeight = GetLE16(m_header + 8);
    m_nBackground = m_header[11];
    m_bGlobalTable = (m_header[10] & 0x80) != 0;
    m_nGlobalBits = (m_header[10] & 7) + 1;
    m_nGlobalColours = m_bGlobalTable ? 1 << m_nGlobalBits : 0;
    // Without a global table every image brings its own.
    std::memset(m_colourTable, 0, sizeof m_colourTable);
    if (ReadBytes(m_colourTable, static_cast<UINT>(3 * m_nGlobalColours)) < static_cast<UINT>(3 * m_nGlobalColours))
        return fail(nullptr);
    // The output DIB has room for 8 bits a pixel, the largest depth.
    const size_t bufferSize = images::CheckedDibSize(m_nScreenWidth, m_nScreenHeight, 8, 256);
    if (!bufferSize)
        return fail(nullptr);
    // The screen's canvas (four bytes a pixel) counts with the output DIB,
    // and so do the decoder's own buffers: a few bytes of header can ask
    // for a screen of 65535 x 65535. What is held already (a GIF read on
    // from its frames before) is counted for its holder and asked for no
    // more.
    const size_t nPixels = static_cast<size_t>(m_nScreenWidth) * m_nScreenHeight;
    uint64_t nNeeded = 0;
    if (!m_hFrameDib)
        nNeeded += bufferSize + kDecoderBytes;
    if (m_canvas.capacity() < nPixels)
        nNeeded += uint64_t {nPixels} * sizeof(uint32_t);
    if (!images::DecodingFitsBudget(nNeeded))
        return fail(nullptr);
    // A probe has what it asked: the screen passed the limits and the
    // budget. Nothing of it is asked for, no frame is decoded.
    if (images::ProbingPictureSize())
        return fail(nullptr);
    if (!m_hFrameDib) {
        m_hFrameDib = GlobalAlloc(GHND, bufferSize);
        if (!m_hFrameDib)
            return fail(nullptr);
        m_nFrameDibBytes = bufferSize;
        m_nColours = 0;
        m_bOutputValid = false;
    }
    StartCanvas();
    return true;
}

uint64_t CGif::GetHeldBytes() const
{
    if (!m_hFrameDib)
        return 0;
    return m_nFrameDibBytes + uint64_t {m_canvas.capacity()} * sizeof(uint32_t) +
           uint64_t {m_saved.capacity()} * sizeof(uint32_t);
}

void CGif::ReleaseCanvas()
{
    m_bCanvasFilled = false;
    m_canvas.clear();
    m_canvas.shrink_to_fit();
    m_saved.clear();
    m_saved.shrink_to_fit();
}

void CGif::StartCanvas()
{
    // A canvas kept from the last time round (an animation that loops)
    // keeps its pixels: the first image clears what the images drew.
    const size_t nPixels = static_cast<size_t>(m_nScreenWidth) * m_nScreenHeight;
    if (m_canvas.size() != nPixels) {
        m_canvas.assign(nPixels, 0u);
        m_bCanvasFilled = false;
    }
    m_saved.clear();
    std::fill(std::begin(m_outColours), std::end(m_outColours), 0u);
    for (int i = 0; i < m_nGlobalColours; ++i)
        m_outColours[i] = (uint32_t {m_colourTable[3 * i]} << 16) | (uint32_t {m_colourTable[3 * i + 1]} << 8) |
                          m_colourTable[3 * i + 2];
}

// Applies the disposal of the image drawn last, now that the next is due.
void CGif::DisposePrevious()
{
    const int w = m_nScreenWidth;
    const int left = std::max(0, m_nPendLeft), right = std::min<int>(w, m_nPendRight);
    const int top = std::max(0, m_nPendTop), bottom = std::min<int>(m_nScreenHeight, m_nPendBottom);
    if (m_nPendingDisposal == 2 && left < right) {
        for (int y = top; y < bottom; ++y)
            std::fill_n(m_canvas.data() + static_cast<size_t>(y) * w + left, right - left, m_crBackground);
        MarkDrawn(left, top, right, bottom);
    } else if (m_nPendingDisposal == 3 && left < right &&
               m_saved.size() == static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top)) {
        for (int y = top; y < bottom; ++y)
            std::copy_n(m_saved.data() + static_cast<size_t>(y - top) * (right - left), right - left,
                        m_canvas.data() + static_cast<size_t>(y) * w + left);
        MarkDrawn(left, top, right, bottom);
    }
    m_nPendingDisposal = 0;
    m_saved.clear();
}

void CGif::MarkDrawn(int left, int top, int right, int bottom)
{
    CRect area(std::max(0, left), std::max(0, top), std::min<int>(right, m_nScreenWidth),
               std::min<int>(bottom, m_nScreenHeight));
    AddArea(m_dirty, area);
    AddArea(m_touched, area);
}

void CGif::NoteNewOutputVersion()
{
    // One count for all readers: two pictures never share a version.
    static std::atomic<uint64_t> s_nVersions {0};
    m_nOutputVersion = ++s_nVersions;
}

// A frame of an animation mostly changes a small part of the screen: only
// that part of the output is written again, and nothing when the frame
// leaves every pixel as it was, whatever table its image brought. The
// output is built whole only for the first frame drawn on a fresh canvas
// and when a colour no longer fits the depth chosen (at most twice a
// canvas: 1 to 4, 4 to 8 bits).
void CGif::BuildOutput()
{
    std::vector<CRect> dirty;
    dirty.swap(m_dirty);
    if (m_bOutputValid) {
        // Areas that overlap are written as one: each pixel is counted once.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < dirty.size() && !merged; ++i)
                for (size_t j = i + 1; j < dirty.size() && !merged; ++j) {
                    CRect both;
                    if (both.IntersectRect(&dirty[i], &dirty[j])) {
                        dirty[i].UnionRect(&dirty[i], &dirty[j]);
                        dirty.erase(dirty.begin() + static_cast<long>(j));
                        merged = true;
                    }
                }
        }
        // The pixels about to change give up their entries first, so that
        // a frame replacing colours finds their entries free.
        m_reassigned.reset();
        for (const CRect& area : dirty)
            ReleaseOutput(area);
        bool updated = true;
        for (const CRect& area : dirty)
            updated = updated && UpdateOutput(area);
        if (updated)
            return;
    }
    BuildWholeOutput();
}

int CGif::OutputPixel(const BYTE* row, int x) const
{
    if (m_nColours == 256)
        return row[x];
    const int bitCount = 8 / m_nPixelsPerByte;
    const int shift = 8 - bitCount - (x % m_nPixelsPerByte) * bitCount;
    return (row[x / m_nPixelsPerByte] >> shift) & (m_nColours - 1);
}

void CGif::ReleaseOutput(const CRect& area)
{
    const BYTE* dib = static_cast<const BYTE*>(GlobalLock(m_hFrameDib));
    if (!dib)
        return;
    const size_t stride = RowBytes(m_nColours);
    const BYTE* bits = dib + BitsOffset();
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* src = m_canvas.data() + static_cast<size_t>(y) * w;
        const BYTE* row = bits + static_cast<size_t>(h - 1 - y) * stride;
        for (int x = area.left; x < area.right; ++x) {
            const int index = OutputPixel(row, x);
            if (m_outPalette[static_cast<size_t>(index)] != src[x])
                --m_outCounts[static_cast<size_t>(index)];
        }
    }
    GlobalUnlock(m_hFrameDib);
}

int CGif::OutputIndexFor(uint32_t colour, BYTE* table, bool& bTableWritten)
{
    auto it = m_outIndex.find(colour);
    if (it != m_outIndex.end())
        return it->second;
    auto near = m_nearIndex.find(colour);
    if (near != m_nearIndex.end())
        return near->second;
    const int colours = m_nColours;
    int entry = -1;
    if (m_outPalette.size() < static_cast<size_t>(colours)) {
        entry = static_cast<int>(m_outPalette.size());
        m_outPalette.push_back(colour);
    } else {
        // An entry no pixel shows any more takes the new colour: the
        // palette holds the colours the output shows, not all it showed.
        for (int i = 0; i < colours && entry < 0; ++i)
            if (m_outCounts[static_cast<size_t>(i)] == 0)
                entry = i;
        if (entry < 0 && colours < 256)
            return -1; // a deeper output is built
        if (entry < 0) {
            // More colours shown at once than a palette holds: the nearest
            // of those it holds, as for a whole picture of more colours.
            const int nearest = NearestColour(colour, m_outPalette);
            if (m_nearIndex.size() < kMaxCollectedColours)
                m_nearIndex.emplace(colour, nearest);
            return nearest;
        }
        auto old = m_outIndex.find(m_outPalette[static_cast<size_t>(entry)]);
        if (old != m_outIndex.end() && old->second == entry)
            m_outIndex.erase(old);
        m_outPalette[static_cast<size_t>(entry)] = colour;
        m_reassigned.set(static_cast<size_t>(entry));
        // Colours shown as their nearest may have had this entry.
        m_nearIndex.clear();
    }
    m_outIndex.emplace(colour, entry);
    bTableWritten = true;
    table[4 * entry] = static_cast<BYTE>(colour);
    table[4 * entry + 1] = static_cast<BYTE>(colour >> 8);
    table[4 * entry + 2] = static_cast<BYTE>(colour >> 16);
    table[4 * entry + 3] = 0;
    return entry;
}

bool CGif::UpdateOutput(const CRect& area)
{
    BYTE* dib = static_cast<BYTE*>(GlobalLock(m_hFrameDib));
    if (!dib)
        return false;
    const int colours = m_nColours;
    const int bitCount = 8 / m_nPixelsPerByte;
    const size_t stride = RowBytes(colours);
    BYTE* table = dib + 40;
    BYTE* bits = dib + BitsOffset();
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    CRect changed;
    bool paletteChanged = false;
    uint32_t last = 0;
    bool haveLast = false;
    int lastIndex = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* src = m_canvas.data() + static_cast<size_t>(y) * w;
        BYTE* dst = bits + static_cast<size_t>(h - 1 - y) * stride;
        int first = -1, end = -1;
        for (int x = area.left; x < area.right; ++x) {
            if (!haveLast || src[x] != last) {
                last = src[x];
                haveLast = true;
                lastIndex = OutputIndexFor(last, table, paletteChanged);
                if (lastIndex < 0) {
                    GlobalUnlock(m_hFrameDib);
                    return false;
                }
            }
            // A pixel that showed its colour kept its count (and so its
            // entry, which no new colour took); one released counts again
            // for the entry it takes now.
            const int oldIndex = OutputPixel(dst, x);
            if (!m_reassigned[static_cast<size_t>(oldIndex)] &&
                m_outPalette[static_cast<size_t>(oldIndex)] == last)
                continue;
            ++m_outCounts[static_cast<size_t>(lastIndex)];
            if (oldIndex == lastIndex)
                continue;
            if (colours == 256) {
                dst[x] = static_cast<BYTE>(lastIndex);
            } else {
                const int shift = 8 - bitCount - (x % m_nPixelsPerByte) * bitCount;
                const BYTE mask = static_cast<BYTE>((colours - 1) << shift);
                const BYTE value = static_cast<BYTE>((lastIndex & (colours - 1)) << shift);
                BYTE& byte = dst[x / m_nPixelsPerByte];
                byte = static_cast<BYTE>((byte & ~mask) | value);
            }
            if (first < 0)
                first = x;
            end = x + 1;
        }
        if (first >= 0) {
            const CRect row(first, y, end, y + 1);
            changed.UnionRect(&changed, &row);
        }
    }
    GlobalUnlock(m_hFrameDib);
    if (!changed.IsRectEmpty()) {
        m_rcChanged.UnionRect(&m_rcChanged, &changed);
        NoteNewOutputVersion();
    } else if (paletteChanged) {
        // Only entries no pixel shows changed: the picture looks the same,
        // but a copy of its palette is out of date.
        NoteNewOutputVersion();
    }
    return true;
}

// Writes the canvas into the output DIB: a palette of the global table
// followed by the other colours the canvas shows, the smallest depth that
// holds it, and the pixels. The palette is made from what the frame shows,
// so every picture of up to 256 colours keeps each of them, whatever
// tables the images that made it brought.
void CGif::BuildWholeOutput()
{
    std::vector<uint32_t> palette(m_outColours, m_outColours + m_nGlobalColours);
    std::unordered_map<uint32_t, int> index;
    index.reserve(512);
    for (int i = 0; i < m_nGlobalColours; ++i)
        index.emplace(palette[static_cast<size_t>(i)], i);
    bool overflow = false;
    uint32_t last = 0;
    bool haveLast = false;
    for (uint32_t c : m_canvas) {
        if (haveLast && c == last)
            continue;
        last = c;
        haveLast = true;
        // Looked up before it is added: an emplace makes a node each time.
        if (index.find(c) == index.end()) {
            overflow = overflow || palette.size() >= 256;
            if (palette.size() >= kMaxCollectedColours)
                continue; // shown as the nearest of the colours chosen
            index.emplace(c, static_cast<int>(palette.size()));
            palette.push_back(c);
        }
    }
    if (overflow) {
        // More than 256 with the unused table entries: only the colours
        // shown, and beyond 256 of them the nearest of those.
        std::vector<bool> shown(palette.size(), false);
        for (uint32_t c : m_canvas) {
            auto it = index.find(c);
            if (it != index.end())
                shown[static_cast<size_t>(it->second)] = true;
        }
        std::vector<uint32_t> kept;
        for (size_t i = 0; i < palette.size() && kept.size() < 256; ++i)
            if (shown[i])
                kept.push_back(palette[i]);
        index.clear();
        for (size_t i = 0; i < kept.size(); ++i)
            index.emplace(kept[i], static_cast<int>(i));
        for (size_t i = 0; i < palette.size(); ++i) {
            if (!shown[i] || index.count(palette[i]))
                continue;
            index.emplace(palette[i], NearestColour(palette[i], kept));
        }
        palette = std::move(kept);
    }
    const int nNeeded = std::max(static_cast<int>(palette.size()), m_nGlobalColours);
    const int colours = nNeeded > 16 ? 256 : nNeeded > 2 ? 16 : 2;
    BYTE* dib = static_cast<BYTE*>(GlobalLock(m_hFrameDib));
    if (!dib)
        return;
    SetDepth(colours);
    const int bitCount = 8 / m_nPixelsPerByte;
    const size_t stride = RowBytes(colours);
    images::PutInfoHeader(dib, m_nScreenWidth, m_nScreenHeight, bitCount, 0,
                          static_cast<DWORD>(stride * m_nScreenHeight), static_cast<DWORD>(colours),
                          static_cast<DWORD>(colours));
    BYTE* table = dib + 40;
    for (int i = 0; i < colours; ++i) {
        const uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
        table[4 * i] = static_cast<BYTE>(c);
        table[4 * i + 1] = static_cast<BYTE>(c >> 8);
        table[4 * i + 2] = static_cast<BYTE>(c >> 16);
        table[4 * i + 3] = 0;
    }
    BYTE* bits = dib + BitsOffset();
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    haveLast = false;
    int lastIndex = 0;
    m_outCounts.assign(static_cast<size_t>(colours), 0);
    uint64_t* counts = m_outCounts.data();
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = m_canvas.data() + static_cast<size_t>(y) * w;
        BYTE* dst = bits + static_cast<size_t>(h - 1 - y) * stride;
        std::memset(dst, 0, stride);
        for (int x = 0; x < w; ++x) {
            if (!haveLast || src[x] != last) {
                last = src[x];
                haveLast = true;
                auto it = index.find(last);
                lastIndex = it != index.end() ? it->second : NearestColour(last, palette);
            }
            ++counts[lastIndex];
            if (colours == 256)
                dst[x] = static_cast<BYTE>(lastIndex);
            else
                dst[x / m_nPixelsPerByte] |= static_cast<BYTE>((lastIndex & (colours - 1))
                                                               << (8 - bitCount - (x % m_nPixelsPerByte) * bitCount));
        }
    }
    GlobalUnlock(m_hFrameDib);
    // Colours of their own entry, and those shown as the nearest of another.
    m_outIndex.clear();
    m_nearIndex.clear();
    for (const auto& [colour, entry] : index) {
        if (palette[static_cast<size_t>(entry)] == colour)
            m_outIndex.emplace(colour, entry);
        else
            m_nearIndex.emplace(colour, entry);
    }
    m_outPalette = std::move(palette);
    m_bOutputValid = true;
    m_rcChanged.SetRect(0, 0, w, h);
    NoteNewOutputVersion();
}

HGLOBAL CGif::Decode(const char* pszPath)
{
    m_rcChanged.SetRectEmpty();
    if (m_bStepForward)
        ++m_nWantedFrame;
    if (m_bStepBack && m_nWantedFrame > 0)
        --m_nWantedFrame;

    // Reading on from the current position works only forwards; any other
    // frame is composed again from the start of the file.
    bool carryOn = !m_line.empty() && m_hFrameDib && !m_canvas.empty() && m_bFileOpen && m_nWantedFrame > 0 &&
                   m_nWantedFrame >= m_nNextShown;
    if (!carryOn && !Restart(pszPath)) {
        m_bStepForward = m_bStepBack = FALSE;
        return nullptr;
    }

    int result = 0;
    int restarts = 0;
    bool done = false;
    while (!done) {
        int c = ReadByte();
        if (c == 0x00)
            continue;
        if (c == 0x21) {
            if (!ExtensionBlock()) {
                // A damaged extension ends the file: what was drawn shows,
                // and with nothing drawn there is no picture.
                if (m_bAnyImage && result == 0)
                    BuildOutput();
                else
                    result = -1;
                done = true;
            }
        } else if (c == 0x2C) {
            result = DecodeImage();
            if (result == 1) {
                result = 0;
                done = true; // the wanted frame is complete
            } else if (result < 0) {
                done = true;
            }
        } else if (c == 0x3B) {
            result = m_bAnyImage ? 0 : -1;
            if (m_nNextShown != 0 && m_bAnyImage) {
                m_nWantedFrame = 0;
                m_file.Close();
                m_bFileOpen = FALSE;
                if (m_nLoopCounter > 0 && !m_bInfinite)
                    --m_nLoopCounter;
                // A file that never delivers a frame must not loop for ever.
                if (m_nLoopCounter != 0 && restarts++ < 2) {
                    if (!Restart(pszPath)) {
                        m_bStepForward = m_bStepBack = FALSE;
                        return nullptr;
                    }
                    continue;
                }
            }
            if (result == 0)
                BuildOutput(); // a still picture, or the last frames without a delay
            // The picture is complete: nothing is drawn on it any more
            // until the file is read again from its start.
            ReleaseCanvas();
            m_nFrameCounter = 0;
            m_nWantedFrame = -1;
            m_nOutputRow = 0;
            m_nTransparent = 0xFFFF;
            m_bRestorePrevious = FALSE;
            m_bRestoreBackground = FALSE;
            done = true;
        } else {
            if (c >= 0)
                SkipSubBlocks();
            // The end of the file without a trailer: what was drawn shows.
            if (m_bAnyImage && result == 0)
                BuildOutput();
            else
                result = -1;
            done = true;
        }
    }
    m_bStepForward = m_bStepBack = FALSE;
    return result == 0 ? m_hFrameDib : nullptr;
}

bool CGif::ExtensionBlock()
{
    int label = ReadByte();
    if (label < 0)
        return false;
    if (label == 0x01) {
        int size = ReadByte();
        if (size < 0)
            return false;
        BYTE skip[256];
        ReadBytes(skip, static_cast<UINT>(size));
        if (size == 12)
            SkipSubBlocks();
    } else if (label == 0xF9) {
        int size = ReadByte();
        if (size < 0)
            return false;
        BYTE data[256];
        if (ReadBytes(data, static_cast<UINT>(size)) < static_cast<UINT>(size))
            return false;
        if (size == 4) {
            // Applies to the next image only.
            BYTE flags = data[0];
            m_nNextDelay = GetLE16(data + 1);
            m_nNextTransparent = (flags & 1) ? data[3] : 0xFFFF;
            m_nNextDisposal = (flags >> 2) & 7;
        }
    } else if (label == 0xFF) {
        BYTE app[12];
        if (ReadBytes(app, 12) < 12)
            return false;
        if (app[0] == 11 && std::memcmp(app + 1, "NETSCAPE2.0", 11) == 0 && PeekByte() == 3) {
            BYTE loop[4];
            if (ReadBytes(loop, 4) < 4)
                return false;
            WORD count = GetLE16(loop + 2);
            if (count == 0) {
                m_bInfinite = TRUE;
                m_nLoopCount = 0xFFFE;
            } else {
                m_nLoopCount = count;
                m_bInfinite = FALSE;
            }
        }
        SkipSubBlocks();
    } else {
        SkipSubBlocks();
    }
    return true;
}

void CGif::SetDepth(int nColours)
{
    m_nColours = nColours;
    if (nColours == 256) {
        m_nPixelsPerByte = 1;
        m_nShift = 0;
    } else if (nColours == 16) {
        m_nPixelsPerByte = 2;
        m_nShift = 1;
    } else {
        m_nPixelsPerByte = 8;
        m_nShift = 3;
    }
}

// Returns 1 when the wanted frame is complete, 0 to go on reading, a
// negative code when the image could not be decoded.
int CGif::DecodeImage()
{
    BYTE desc[9];
    if (ReadBytes(desc, 9) < 9)
        return -1;
    m_nLeft = GetLE16(desc);
    m_nTop = GetLE16(desc + 2);
    m_nWidth = GetLE16(desc + 4);
    m_nHeight = GetLE16(desc + 6);
    m_bInterlace = (desc[8] & 0x40) != 0;
    m_bLocalTable = (desc[8] & 0x80) != 0;
    // The image's own table, else the global one.
    if (m_bLocalTable) {
        m_nLocalTableSize = 3 * (1 << ((desc[8] & 7) + 1));
        if (ReadBytes(m_frameTable, static_cast<UINT>(m_nLocalTableSize)) < static_cast<UINT>(m_nLocalTableSize))
            return -1;
        m_nFrameColours = m_nLocalTableSize / 3;
    } else {
        std::memcpy(m_frameTable, m_colourTable, sizeof m_frameTable);
        m_nFrameColours = m_bGlobalTable ? m_nGlobalColours : 256;
    }

    // This image's graphic control.
    m_nTransparent = m_nNextTransparent;
    m_nDelay = m_nNextDelay;
    const int nDisposal = m_nNextDisposal;
    m_nNextTransparent = 0xFFFF;
    m_nNextDelay = 0;
    m_nNextDisposal = 0;
    m_bRestoreBackground = nDisposal == 2;
    m_bRestorePrevious = nDisposal == 3;

    if (!m_bAnyImage) {
        // The background: the global table's entry, or grey where that entry
        // is the first image's transparent colour or there is none.
        m_bAnyImage = true;
        if (m_bGlobalTable && m_nBackground < m_nGlobalColours && m_nBackground != m_nTransparent) {
            m_crBackground = m_outColours[m_nBackground];
        } else if (m_bGlobalTable && m_nBackground < m_nGlobalColours) {
            m_outColours[m_nBackground] = kTransparentGrey;
            m_crBackground = kTransparentGrey;
        } else {
            m_crBackground = kTransparentGrey;
        }
        if (m_bCanvasFilled && m_crFilled == m_crBackground) {
            // The canvas of the time before: only what the images drew
            // there is cleared, and only that is written out again.
            for (const CRect& touched : m_touched) {
                for (int y = touched.top; y < touched.bottom; ++y)
                    std::fill_n(m_canvas.data() + static_cast<size_t>(y) * m_nScreenWidth + touched.left,
                                touched.Width(), m_crBackground);
                AddArea(m_dirty, touched);
            }
        } else {
            std::fill(m_canvas.begin(), m_canvas.end(), m_crBackground);
            m_bCanvasFilled = true;
            m_crFilled = m_crBackground;
            m_bOutputValid = false;
        }
        m_touched.clear();
    } else {
        DisposePrevious();
    }
    // The area under an image disposed of "to previous" is kept.
    m_nPendLeft = m_nLeft;
    m_nPendTop = m_nTop;
    m_nPendRight = m_nLeft + m_nWidth;
    m_nPendBottom = m_nTop + m_nHeight;
    if (nDisposal == 3) {
        const int left = std::min<int>(m_nLeft, m_nScreenWidth), right = std::min<int>(m_nPendRight, m_nScreenWidth);
        const int top = std::min<int>(m_nTop, m_nScreenHeight), bottom = std::min<int>(m_nPendBottom, m_nScreenHeight);
        // The area kept counts like the canvas it is copied from.
        const uint64_t nKept = uint64_t(std::max(0, right - left)) * uint64_t(std::max(0, bottom - top));
        if (nKept > m_saved.capacity() && !images::DecodingFitsBudget((nKept - m_saved.capacity()) * sizeof(uint32_t)))
            return -1;
        m_saved.reserve(nKept);
        for (int y = top; y < bottom; ++y)
            m_saved.insert(m_saved.end(), m_canvas.begin() + static_cast<long>(y) * m_nScreenWidth + left,
                           m_canvas.begin() + static_cast<long>(y) * m_nScreenWidth + right);
    }

    m_nInterlaceRow = 0;
    m_nInterlacePass = 0;
    m_nOutputRow = m_nTop;
    MarkDrawn(m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight);
    int lzw = DecodeLzw(m_nWidth);
    m_nPendingDisposal = nDisposal;
    if (lzw == kTerminatorSeen)
        lzw = 0;
    else if (lzw == 0)
        SkipSubBlocks(); // the rest of the image data after its end code
    if (lzw != 0)
        return lzw;

    // An image with a delay is a frame of its own; images without one are
    // drawn together with the next.
    if (m_nDelay > 0) {
        const int nShown = m_nNextShown++;
        if (nShown >= m_nWantedFrame) {
            m_nWantedFrame = static_cast<short>(nShown);
            m_nFrameCounter = static_cast<short>(nShown);
            // The frame counter tells the element whether more frames
            // follow; the wanted frame stays, so that a step back from the
            // last frame finds the one before it and a step on reads the
            // trailer (which counts the play).
            if (m_bStepForward || m_bStepBack) {
                if (PeekByte() == 0x3B)
                    m_nFrameCounter = 0;
                else
                    ++m_nFrameCounter;
            }
            BuildOutput();
            return 1;
        }
    }
    return 0;
}

int CGif::GetCode()
{
    while (m_nBitsLeft < m_nCodeSize) {
        if (m_nBlockPos >= m_nBlockLeft) {
            int size = ReadByte();
            if (size < 0)
                return -1;
            if (size == 0)
                return kTerminatorSeen;
            UINT got = ReadBytes(m_block, static_cast<UINT>(size));
            if (got == 0)
                return -1;
            m_nBlockLeft = static_cast<int>(got);
            m_nBlockPos = 0;
        }
        m_bitBuffer |= static_cast<uint32_t>(m_block[m_nBlockPos++]) << m_nBitsLeft;
        m_nBitsLeft += 8;
    }
    int code = static_cast<int>(m_bitBuffer & ((1u << m_nCodeSize) - 1));
    m_bitBuffer >>= m_nCodeSize;
    m_nBitsLeft -= m_nCodeSize;
    return code;
}

int CGif::DecodeLzw(int nLineWidth)
{
    int size = ReadByte();
    if (size < 0)
        return size;
    if (size < 2 || size > 8)
        return -20;
    if (m_prefix.empty()) {
        m_prefix.assign(4096, 0);
        m_suffix.assign(4096, 0);
        m_lengths.assign(4096, 1);
        m_stack.assign(kStackSize, 0);
    }
    for (int i = 0; i < 256; ++i) {
        m_suffix[static_cast<size_t>(i)] = static_cast<BYTE>(i);
        m_lengths[static_cast<size_t>(i)] = 1;
    }
    if (static_cast<int>(m_line.size()) < std::max(nLineWidth, 2049))
        m_line.assign(static_cast<size_t>(std::max(nLineWidth, 2049)), 0);
    m_nLineWidth = nLineWidth;
    m_nLinePos = 0;

    const int clear = 1 << size;
    const int ending = clear + 1;
    const int firstFree = clear + 2;
    m_nCodeSize = size + 1;
    int limit = 1 << m_nCodeSize;
    int slot = firstFree;
    m_nBlockLeft = m_nBlockPos = 0;
    m_nBitsLeft = 0;
    m_bitBuffer = 0;

    BYTE* const stack = m_stack.data();
    BYTE* const stackEnd = stack + 4096;
    WORD* const prefix = m_prefix.data();
    BYTE* const suffix = m_suffix.data();
    WORD* const lengths = m_lengths.data();
    BYTE* const line = m_line.data();
    bool consistent = true;
    int oldCode = 0;
    int firstChar = 0;

    auto output = [&](BYTE value) {
        line[m_nLinePos++] = value;
        if (m_nLinePos >= m_nLineWidth) {
            FlushLine();
            m_nLinePos = 0;
        }
    };
    auto stackFault = [&](const char* pszMessage) {
        if (!m_bStackFaultShown) {
            m_bStackFaultShown = true;
            images::TellPictureProblem(pszMessage, MB_OK);
        }
        return -20;
    };

    int c;
    while ((c = GetCode()) != ending) {
        if (c < 0) {
            // A truncated image keeps what was decoded, and says so.
            m_bCutShort = m_bCutShort || c != kTerminatorSeen;
            return c == kTerminatorSeen ? kTerminatorSeen : 0;
        }
        if (nLineWidth <= 0)
            continue;
        if (c == clear) {
            m_nCodeSize = size + 1;
            slot = firstFree;
            limit = 1 << m_nCodeSize;
            while ((c = GetCode()) == clear) {
            }
            if (c == ending)
                break;
            if (c < 0) {
                m_bCutShort = m_bCutShort || c != kTerminatorSeen;
                return c == kTerminatorSeen ? kTerminatorSeen : 0;
            }
            if (c >= slot)
                c = 0;
            oldCode = firstChar = c;
            output(static_cast<BYTE>(c));
            continue;
        }
        // The string's length is known from the table: when it fits in the
        // line it is written there directly, back to front.
        const bool known = c < slot;
        if (c > slot)
            consistent = false; // a damaged code: only the checked path from here on
        const int length = known ? lengths[c] : lengths[oldCode] + 1;
        if (consistent && length <= m_nLineWidth - m_nLinePos) {
            BYTE* p = line + m_nLinePos + length;
            int code = c;
            if (!known) {
                *--p = static_cast<BYTE>(firstChar);
                code = oldCode;
            }
            while (code >= firstFree) {
                *--p = suffix[code];
                code = prefix[code];
            }
            *--p = static_cast<BYTE>(code);
            if (slot < limit) {
                suffix[slot] = static_cast<BYTE>(code);
                prefix[slot] = static_cast<WORD>(oldCode);
                lengths[slot++] = static_cast<WORD>(lengths[oldCode] + 1);
                oldCode = c;
            }
            if (slot >= limit && m_nCodeSize < 12) {
                limit <<= 1;
                ++m_nCodeSize;
            }
            firstChar = code;
            m_nLinePos += length;
            if (m_nLinePos >= m_nLineWidth) {
                FlushLine();
                m_nLinePos = 0;
            }
            continue;
        }
        BYTE* sp = stack;
        int code = c;
        if (code >= slot) {
            code = oldCode;
            *sp++ = static_cast<BYTE>(firstChar);
        }
        while (code >= firstFree) {
            if (code > 4095)
                return -20;
            if (sp >= stackEnd)
                return stackFault("Image Stack Fault #2");
            *sp++ = suffix[code];
            code = prefix[code];
        }
        *sp++ = static_cast<BYTE>(code);
        if (slot < limit) {
            suffix[slot] = static_cast<BYTE>(code);
            prefix[slot] = static_cast<WORD>(oldCode);
            lengths[slot++] = static_cast<WORD>(std::min(lengths[oldCode] + 1, 0xFFFF));
            oldCode = c;
        }
        if (slot >= limit && m_nCodeSize < 12) {
            limit <<= 1;
            ++m_nCodeSize;
        }
        firstChar = code;
        // The stack holds the string backwards; lines take it forwards.
        while (sp > stack) {
            int n = static_cast<int>(sp - stack);
            int room = m_nLineWidth - m_nLinePos;
            int take = n < room ? n : room;
            BYTE* dst = line + m_nLinePos;
            for (int i = 0; i < take; ++i)
                dst[i] = *--sp;
            m_nLinePos += take;
            if (m_nLinePos >= m_nLineWidth) {
                FlushLine();
                m_nLinePos = 0;
            }
        }
    }
    return 0;
}

void CGif::FlushLine()
{
    PutLine(m_nOutputRow, m_nLeft, m_nLeft + m_nLineWidth, m_line.data());
    ++m_nOutputRow;
}

void CGif::PutLine(int row, int left, int right, const BYTE* pLine)
{
    if (m_bInterlace) {
        static const int kStep[4] = {8, 8, 4, 2};
        static const int kStart[4] = {0, 4, 2, 1};
        row = m_nInterlaceRow + m_nTop;
        bool inside = m_nInterlacePass < 4 && m_nInterlaceRow < m_nHeight;
        if (m_nInterlacePass < 4) {
            m_nInterlaceRow += kStep[m_nInterlacePass];
            while (m_nInterlaceRow >= m_nHeight && m_nInterlacePass < 4) {
                ++m_nInterlacePass;
                m_nInterlaceRow = m_nInterlacePass < 4 ? kStart[m_nInterlacePass] : m_nHeight;
            }
        }
        if (!inside)
            return;
    } else if (row >= m_nTop + m_nHeight) {
        return; // data beyond the image's own rows
    }
    const int width = m_nScreenWidth;
    const int height = m_nScreenHeight;
    if (m_canvas.empty() || row < 0 || row >= height || left < 0 || left >= width)
        return;
    int pixels = right - left;
    if (pixels > width - left)
        pixels = width - left; // every line stays inside its row
    if (pixels <= 0)
        return;
    uint32_t* dst = m_canvas.data() + static_cast<size_t>(row) * width + left;
    const int transparent = m_nTransparent;
    for (int i = 0; i < pixels; ++i) {
        const int v = pLine[i];
        if (v == transparent)
            continue;
        const BYTE* c = m_frameTable + 3 * v;
        dst[i] = (uint32_t {c[0]} << 16) | (uint32_t {c[1]} << 8) | c[2];
    }
}
