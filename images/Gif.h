// CGif: the reader of GIF pictures (87a and 89a) with its own LZW decoder.
// The result is a packed DIB of the GIF's logical screen, 1, 4 or 8 bits
// deep. Animated GIFs are played frame by frame: each Load decodes up to the
// frame the image element asks for and draws it over the frames before it
// on one canvas, as the GIF format defines it: each image in its own colour
// table (global or local), its transparent pixels keeping what lies below,
// and each image disposed of (left, restored to the background, restored to
// what was there before it) only when the next one is drawn. Delays and the
// loop count of the "NETSCAPE2.0" extension drive the animation.
//
// The canvas holds the colour of every pixel; the output is a palette
// picture of the colours the canvas shows. A frame writes only the pixels
// it changed, whichever table its image brought: a new colour takes a free
// entry of the output's palette or one no pixel shows any more, and past
// 256 colours shown at once the nearest entry. Where nothing opaque was
// drawn the background shows: the global table's background colour, or a
// light grey when the background entry is the first image's transparent
// index or the file has no global table.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "store/AppFile.h"

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CPmtStore;

class CGif {
    DECLARE_DYNAMIC(CGif)
    explicit CGif(CPmtStore* pStore = nullptr);
    virtual ~CGif();
    CGif(const CGif&) = delete;
    CGif& operator=(const CGif&) = delete;

    // Decodes the wanted frame of the file; FALSE (after the message, if
    // any) when nothing could be decoded.
    BOOL Load(const char* pszPath);
    CRect GetRect();
    void Free();
    // Bytes of the current DIB (header, colour table and rows).
    int GetDibSize() const;
    // Bytes the reader keeps while its picture is shown: the output DIB,
    // and while an animation plays the canvas its frames are drawn on.
    uint64_t GetHeldBytes() const;
    // The part of the picture (rows from the top) the last Load changed:
    // empty when the frame it drew looks as the one before did.
    CRect GetChangedRect() const { return m_rcChanged; }
    // Changes whenever the picture's pixels or colours do, and is never the
    // same for two readers: a drawing made of the picture while it stays is
    // still right.
    uint64_t GetOutputVersion() const { return m_nOutputVersion; }

    // File access.
    CPmtStore* m_pStore = nullptr;
    CAppFile m_file;
    BOOL m_bFileOpen = FALSE;
    char m_szPath[256] = {};

    // Logical screen.
    BYTE m_header[13] = {};
    WORD m_nScreenWidth = 0;
    WORD m_nScreenHeight = 0;
    int m_nBackground = 0xFFFF;
    BOOL m_bGlobalTable = FALSE;
    int m_nGlobalBits = 0;
    int m_nGlobalColours = 0;
    BYTE m_colourTable[768] = {};

    // Current image.
    int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    BOOL m_bLocalTable = FALSE, m_bInterlace = FALSE;
    int m_nLocalTableSize = 0;
    int m_nOutputRow = 0;
    int m_nInterlaceRow = 0, m_nInterlacePass = 0;

    // Graphic control and animation.
    int m_nTransparent = 0xFFFF;
    unsigned m_nDelay = 0;
    BOOL m_bRestoreBackground = FALSE;
    BOOL m_bRestorePrevious = FALSE;
    short m_nWantedFrame = 0;
    short m_nFrameCounter = 0;
    BOOL m_bStepForward = FALSE, m_bStepBack = FALSE;
    int m_nLoopCount = 0;
    BOOL m_bInfinite = FALSE;
    int m_nLoopCounter = 0;
    BOOL m_bFirstLoad = TRUE;

    // Output.
    HGLOBAL m_hFrameDib = nullptr;
    size_t m_nFrameDibBytes = 0;
    HGLOBAL m_hDib = nullptr;
    BYTE* m_pDib = nullptr;
    BYTE* m_pBits = nullptr;
    int m_nBitCount = 0;
    HPALETTE m_hPalette = nullptr;
    int m_nPaletteMode = 0;

    // The colour shown where no image has drawn an opaque pixel, when the
    // file names no usable background colour.
    static constexpr uint32_t kTransparentGrey = 0xA0A0A4; // red 160, green 160, blue 164

private:
    HGLOBAL Decode(const char* pszPath);
    bool Restart(const char* pszPath);
    int DecodeImage();
    int DecodeLzw(int nLineWidth);
    int GetCode();
    void FlushLine();
    void PutLine(int row, int left, int right, const BYTE* pLine);
    bool ExtensionBlock();
    void SkipSubBlocks();
    void SetDepth(int nColours);
    // Gives back the canvas once the picture is complete.
    void ReleaseCanvas();
    // Canvas steps around one image.
    void StartCanvas();
    void DisposePrevious();
    // Brings the output DIB up to the canvas: only the part changed since
    // the last frame where it can, else all of it.
    void BuildOutput();
    void BuildWholeOutput();
    // Writes the canvas's area into the output with the palette as it
    // stands, a new colour taking a free entry or one no pixel shows any
    // more; false when a colour needs a deeper output (the whole output is
    // then built again).
    bool UpdateOutput(const CRect& area);
    // The output entry of a colour, given an entry of its own when one is
    // free (table: the output's colour table, bTableWritten set when an
    // entry of it changed); -1 when the depth is full.
    int OutputIndexFor(uint32_t colour, BYTE* table, bool& bTableWritten);
    // The output entry of a pixel of an output row (rows from the bottom).
    int OutputPixel(const BYTE* row, int x) const;
    // Takes the count of the area's pixels whose colour changes from their
    // entries, before any of them is written.
    void ReleaseOutput(const CRect& area);
    // Adds an area of the canvas (rows from the top) to what changed since
    // the output was last built, and to what the images drew over the
    // background.
    void MarkDrawn(int left, int top, int right, int bottom);
    void NoteNewOutputVersion();
    size_t BitsOffset() const { return 40 + 4 * size_t(m_nColours); }
    size_t RowBytes(int nColours) const;

    int ReadByte()
    {
        if (m_nReadPos < m_nReadLeft)
            return m_readBuffer[m_nReadPos++];
        return Refill();
    }
    int Refill();
    int PeekByte();
    UINT ReadBytes(void* pBuffer, UINT nCount);

    // Read buffer.
    std::vector<BYTE> m_readBuffer;
    int m_nReadPos = 0;
    int m_nReadLeft = 0;

    // The canvas: the colour (0x00RRGGBB) of every pixel of the screen, rows
    // from the top, as the images drawn so far leave it; the output palette
    // starts with the global table (m_outColours), the colours the canvas
    // shows besides follow it when the frame is written out. The current
    // image's table.
    std::vector<uint32_t> m_canvas;
    uint32_t m_outColours[256] = {};
    uint32_t m_crBackground = 0;
    BYTE m_frameTable[768] = {};
    int m_nFrameColours = 0;
    // Graphic control of the next image, and disposal of the last one.
    int m_nNextTransparent = 0xFFFF;
    unsigned m_nNextDelay = 0;
    int m_nNextDisposal = 0;
    int m_nPendingDisposal = 0;
    int m_nPendLeft = 0, m_nPendTop = 0, m_nPendRight = 0, m_nPendBottom = 0;
    std::vector<uint32_t> m_saved; // the area under an image to be restored to what was there
    // The canvas's areas changed since the output was last built; the
    // areas drawn over since the canvas was last filled with the background
    // (filled with crFilled when bCanvasFilled), so that a loop starting
    // again clears only those; the output's area changed by the last Load.
    std::vector<CRect> m_dirty;
    std::vector<CRect> m_touched;
    bool m_bCanvasFilled = false;
    uint32_t m_crFilled = 0;
    CRect m_rcChanged;
    uint64_t m_nOutputVersion = 0;
    // The output's palette, the colours that have an entry of their own,
    // those shown as the nearest entry (beyond 256 colours at once), and
    // how many pixels of the output show each entry (an entry none shows
    // takes the next new colour); whether the output holds the canvas as
    // of the last build.
    std::vector<uint32_t> m_outPalette;
    std::unordered_map<uint32_t, int> m_outIndex;
    std::unordered_map<uint32_t, int> m_nearIndex;
    std::vector<uint64_t> m_outCounts;
    std::bitset<256> m_reassigned; // entries given another colour by the update running
    bool m_bOutputValid = false;
    // Shown frames (images with a delay) read since the start of the file.
    int m_nNextShown = 0;
    bool m_bAnyImage = false;

    // Output DIB layout (the buffer has room for 8 bits a pixel, the
    // largest depth).
    int m_nColours = 0;
    int m_nPixelsPerByte = 1;
    int m_nShift = 0;
    std::vector<BYTE> m_line;
    int m_nLinePos = 0;
    int m_nLineWidth = 0;

    // LZW decoder tables and bit reader.
    std::vector<WORD> m_prefix;
    std::vector<BYTE> m_suffix;
    std::vector<WORD> m_lengths; // bytes in each code's string
    std::vector<BYTE> m_stack;
    BYTE m_block[256] = {};
    int m_nBlockLeft = 0;
    int m_nBlockPos = 0;
    uint32_t m_bitBuffer = 0;
    int m_nBitsLeft = 0;
    int m_nCodeSize = 0;
    bool m_bStackFaultShown = false;
    // The file ended inside an image's data; that was told.
    bool m_bCutShort = false;
    bool m_bCutShortTold = false;
};
