#include "images/Gif.h"

#include "images/PackedDib.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CGif, CObject)

namespace {

constexpr int kReadBufferSize = 32768;
constexpr int kStackSize = 4097;
constexpr int kTerminatorSeen = -1000; // internal: the image's data ended with its 0 sub-block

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
    m_hDib = nullptr;
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_pFrame = nullptr;
    m_nColours = 0;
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
            AfxMessageBox(pszMessage, MB_ICONSTOP);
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
    m_nGlobalColours = 1 << m_nGlobalBits;
    if (!m_bGlobalTable)
        return fail("No Global Color Table");
    if (ReadBytes(m_colourTable, static_cast<UINT>(3 * m_nGlobalColours)) < static_cast<UINT>(3 * m_nGlobalColours))
        return fail(nullptr);
    return true;
}

HGLOBAL CGif::Decode(const char* pszPath)
{
    if (m_bStepForward)
        ++m_nWantedFrame;
    if (m_bStepBack && m_nWantedFrame > 0)
        --m_nWantedFrame;

    bool carryOn = !m_line.empty() && m_hFrameDib && m_nWantedFrame != 0 && m_bFileOpen && !m_bRestorePrevious;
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
            if (!ExtensionBlock())
                done = true;
        } else if (c == 0x2C) {
            result = DecodeImage();
            if (result == 1) {
                result = 0;
                done = true; // the wanted frame is complete
            } else if (result < 0 && !m_hFrameDib) {
                done = true;
            }
        } else if (c == 0x3B) {
            result = 0;
            if (m_nFrameCounter != 0) {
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
            BYTE flags = data[0];
            m_nDelay = GetLE16(data + 1);
            m_nTransparent = (flags & 1) ? data[3] : 0xFFFF;
            if ((flags & 0x3C) == 8)
                m_bRestoreBackground = TRUE;
            else if ((flags & 0x3C) == 0x0C)
                m_bRestorePrevious = TRUE;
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

// Moves the frame buffer's pixels to another depth (a later frame with more
// or fewer colours rewrote the header), so the picture keeps its content.
void CGif::Repack(int nOldColours, int nNewColours)
{
    const size_t w = m_nScreenWidth, h = m_nScreenHeight;
    auto bitsOf = [](int colours) { return colours == 256 ? 8 : colours == 16 ? 4 : 1; };
    const int oldBits = bitsOf(nOldColours), newBits = bitsOf(nNewColours);
    const size_t oldStride = DibRowBytes(static_cast<LONG>(w), static_cast<WORD>(oldBits));
    const size_t newStride = DibRowBytes(static_cast<LONG>(w), static_cast<WORD>(newBits));
    const BYTE* oldPixels = m_pFrame + 40 + 4 * size_t(nOldColours);
    std::vector<BYTE> pixels(w * h);
    for (size_t y = 0; y < h; ++y) {
        const BYTE* row = oldPixels + y * oldStride;
        for (size_t x = 0; x < w; ++x) {
            size_t bit = x * oldBits;
            pixels[y * w + x] = static_cast<BYTE>((row[bit / 8] >> (8 - oldBits - bit % 8)) & ((1 << oldBits) - 1));
        }
    }
    BYTE* newPixels = m_pFrame + 40 + 4 * size_t(nNewColours);
    std::memset(newPixels, 0, newStride * h);
    for (size_t y = 0; y < h; ++y) {
        BYTE* row = newPixels + y * newStride;
        for (size_t x = 0; x < w; ++x) {
            size_t bit = x * newBits;
            BYTE v = static_cast<BYTE>(pixels[y * w + x] % nNewColours);
            row[bit / 8] |= static_cast<BYTE>(v << (8 - newBits - bit % 8));
        }
    }
}

void CGif::FillBackground()
{
    int bg = m_nBackground % m_nColours;
    BYTE value;
    if (m_nColours == 256)
        value = static_cast<BYTE>(bg);
    else if (m_nColours == 16)
        value = static_cast<BYTE>((bg << 4) | bg);
    else
        value = bg ? 0xFF : 0x00;
    std::memset(m_pFrame + BitsOffset(), value, RowBytes(m_nColours) * m_nScreenHeight);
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
    int colours = m_nGlobalColours;
    if (m_bLocalTable) {
        m_nLocalTableSize = 3 * (1 << ((desc[8] & 7) + 1));
        if (m_nFrameCounter == m_nWantedFrame) {
            if (ReadBytes(m_colourTable, static_cast<UINT>(m_nLocalTableSize)) < static_cast<UINT>(m_nLocalTableSize))
                return -1;
        } else {
            BYTE skip[768];
            if (ReadBytes(skip, static_cast<UINT>(m_nLocalTableSize)) < static_cast<UINT>(m_nLocalTableSize))
                return -1;
        }
        colours = m_nLocalTableSize / 3;
    }
    if (colours > 16)
        colours = 256;
    else if (colours > 2)
        colours = 16;

    // The frame buffer has the screen's size, room for 8 bits a pixel.
    size_t bufferSize = images::CheckedDibSize(m_nScreenWidth, m_nScreenHeight, 8, 256);
    if (!bufferSize)
        return -1;

    bool writePalette = m_nFrameCounter == 0 || (m_bLocalTable && m_nFrameCounter == m_nWantedFrame);
    if (!m_hFrameDib) {
        m_hFrameDib = GlobalAlloc(GHND, bufferSize);
        if (!m_hFrameDib)
            return -1;
        m_nColours = 0;
        writePalette = true;
    }
    m_pFrame = static_cast<BYTE*>(GlobalLock(m_hFrameDib));
    if (writePalette) {
        if (m_nColours && m_nColours != colours)
            Repack(m_nColours, colours);
        SetDepth(colours);
        int bitCount = 8 / m_nPixelsPerByte;
        images::PutInfoHeader(m_pFrame, m_nScreenWidth, m_nScreenHeight, bitCount, 0,
                              static_cast<DWORD>(RowBytes(colours) * m_nScreenHeight), static_cast<DWORD>(colours),
                              static_cast<DWORD>(colours));
        BYTE* table = m_pFrame + 40;
        for (int i = 0; i < colours; ++i) {
            table[4 * i] = m_colourTable[3 * i + 2];
            table[4 * i + 1] = m_colourTable[3 * i + 1];
            table[4 * i + 2] = m_colourTable[3 * i];
            table[4 * i + 3] = 0;
        }
        if (m_nTransparent < colours) {
            table[4 * m_nTransparent] = 164;
            table[4 * m_nTransparent + 1] = 160;
            table[4 * m_nTransparent + 2] = 160;
        }
    }
    if ((m_nFrameCounter == 0 && m_nWantedFrame == 0) || m_bRestoreBackground)
        FillBackground();

    m_nInterlaceRow = 0;
    m_nInterlacePass = 0;
    m_nOutputRow = m_nTop;
    int lzw = DecodeLzw(m_nWidth);
    GlobalUnlock(m_hFrameDib);
    m_pFrame = nullptr;
    if (lzw == kTerminatorSeen)
        lzw = 0;
    else if (lzw == 0)
        SkipSubBlocks(); // the rest of the image data after its end code
    if (lzw != 0) {
        if (m_hDib == m_hFrameDib) {
            if (m_pDib)
                GlobalUnlock(m_hDib);
            m_hDib = nullptr;
            m_pDib = nullptr;
        }
        GlobalFree(m_hFrameDib);
        m_hFrameDib = nullptr;
        m_nColours = 0;
        return lzw;
    }

    int status = 0;
    if (m_nDelay > 0) {
        if (m_nFrameCounter == m_nWantedFrame)
            status = 1;
        if (m_bStepForward || m_bStepBack) {
            if (PeekByte() == 0x3B) {
                m_nFrameCounter = 0;
                m_nWantedFrame = -1;
            } else {
                ++m_nFrameCounter;
            }
        }
    }
    m_bRestorePrevious = FALSE;
    return status;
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
            AfxMessageBox(pszMessage, MB_OK);
        }
        return -20;
    };

    int c;
    while ((c = GetCode()) != ending) {
        if (c < 0)
            return c == kTerminatorSeen ? kTerminatorSeen : 0; // a truncated image keeps what was decoded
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
            if (c < 0)
                return c == kTerminatorSeen ? kTerminatorSeen : 0;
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
    if (m_nFrameCounter < m_nWantedFrame) {
        // A frame passed over on the way to the wanted one.
        if (m_bRestorePrevious) {
            ++m_nOutputRow;
            return;
        }
        if (m_bRestoreBackground)
            std::memset(m_line.data(), m_bGlobalTable ? m_nBackground : 0, static_cast<size_t>(m_nLineWidth));
    }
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
    if (!m_pFrame || row < 0 || row >= height || left < 0 || left >= width)
        return;
    int pixels = right - left;
    if (pixels > width - left)
        pixels = width - left; // every line stays inside its row
    if (pixels <= 0)
        return;
    BYTE* rowStart = m_pFrame + BitsOffset() + static_cast<size_t>(height - 1 - row) * RowBytes(m_nColours);
    const int transparent = m_nTransparent;
    if (m_nColours == 256) {
        BYTE* dst = rowStart + left;
        if (transparent > 255) {
            std::memcpy(dst, pLine, static_cast<size_t>(pixels));
        } else {
            for (int i = 0; i < pixels; ++i)
                if (pLine[i] != transparent)
                    dst[i] = pLine[i];
        }
        return;
    }
    const int bits = 8 / m_nPixelsPerByte;
    const int mask = (1 << bits) - 1;
    for (int i = 0; i < pixels; ++i) {
        int v = pLine[i];
        if (v == transparent)
            continue;
        int x = left + i;
        int shift = 8 - bits - (x % m_nPixelsPerByte) * bits;
        BYTE& b = rowStart[x / m_nPixelsPerByte];
        b = static_cast<BYTE>((b & ~(mask << shift)) | (((v % m_nColours) & mask) << shift));
    }
}
