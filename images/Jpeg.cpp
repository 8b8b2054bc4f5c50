#include "images/Jpeg.h"

#include "images/DecodedPictures.h"
#include "images/DibPalette.h"
#include "images/PackedDib.h"
#include "images/PictureBudget.h"
#include "images/PictureProblems.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "platform/core/String.h"
#include "platform/gdi/Gdi.h"
#include "store/AppFile.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

IMPLEMENT_DYNAMIC(CJpeg, CObject)

namespace {

JpegReadCallback g_pfnRead = nullptr;

constexpr size_t kInputBufferSize = 4096;

struct SourceManager {
    jpeg_source_mgr pub;
    JOCTET* buffer;
    void* handle;
    boolean startOfFile;
    bool ended; // the file ended before the picture's data did
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SourceManager*>(cinfo->src)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    size_t n = 0;
    if (g_pfnRead)
        n = g_pfnRead(src->handle, src->buffer, kInputBufferSize);
    else if (src->handle)
        n = std::fread(src->buffer, 1, kInputBufferSize, static_cast<FILE*>(src->handle));
    if (n == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->ended = true;
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void SetupSource(j_decompress_ptr cinfo, void* handle)
{
    if (!cinfo->src) {
        SourceManager* src = static_cast<SourceManager*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SourceManager)));
        src->buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
        cinfo->src = &src->pub;
    }
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->handle = handle;
    src->ended = false;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

struct ErrorRecord {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* pText; // the library's message, told with the file's name
};

void JpegErrorExit(j_common_ptr cinfo)
{
    ErrorRecord* record = reinterpret_cast<ErrorRecord*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, record->pText);
    std::longjmp(record->jump, 1);
}

// Warnings (a file that ends early) are not shown.
void JpegOutputMessage(j_common_ptr) {}

enum class DecodeResult { Ok, LibraryError, TooLarge, DataShort };

// One row of CMYK samples as red, green, blue. Files with Adobe's marker
// store the inks inverted (0 is full ink), as Adobe's programs write them.
void CmykRowToRgb(const JSAMPLE* pCmyk, BYTE* pRgb, JDIMENSION width, bool bInverted)
{
    for (JDIMENSION x = 0; x < width; ++x, pCmyk += 4, pRgb += 3) {
        unsigned c = pCmyk[0], m = pCmyk[1], y = pCmyk[2], k = pCmyk[3];
        if (!bInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pRgb[0] = static_cast<BYTE>((c * k + 127) / 255);
        pRgb[1] = static_cast<BYTE>((m * k + 127) / 255);
        pRgb[2] = static_cast<BYTE>((y * k + 127) / 255);
    }
}

// The 256-colour step for pictures the library cannot quantise itself
// (inks converted to colour here): the picture's own colours when it has
// no more than 256, else an octree palette of its colours counted in
// cells, each pixel given its cell's nearest entry. Two passes over the
// pixels, whatever its colours.
void QuantizeRgb(BYTE* dib, const BYTE* rgb, int width, int height)
{
    BYTE* bits = dib + 40 + 1024;
    const size_t stride = DibRowBytes(static_cast<LONG>(width), 8);
    const std::vector<BYTE> colours = ReduceRgbRows(
        rgb, width, height, 256, [&](int y) { return bits + static_cast<size_t>(height - 1 - y) * stride; });
    const int nColours = static_cast<int>(colours.size() / 3);
    BYTE* table = dib + 40;
    for (int i = 0; i < nColours; ++i) {
        table[4 * i] = colours[3 * static_cast<size_t>(i) + 2];
        table[4 * i + 1] = colours[3 * static_cast<size_t>(i) + 1];
        table[4 * i + 2] = colours[3 * static_cast<size_t>(i)];
    }
    std::memcpy(dib + 36, &nColours, 4); // biClrImportant; the table keeps its 256 entries
}

// What a decoding takes besides the picture, from the header: the
// library's rows, its coefficients of the whole picture when the file has
// more than one scan (a progressive file), the whole picture in 24-bit
// colour for the two-pass 256-colour step, and for ink pictures the colour
// picture made here before its own 256-colour step.
struct DecodingCost {
    uint64_t rows = 0;
    uint64_t coefficients = 0;
    uint64_t twoPass = 0;
    uint64_t inks = 0;
};

DecodingCost CostOf(j_decompress_ptr cinfo, bool bInks)
{
    DecodingCost cost;
    const uint64_t width = cinfo->output_width;
    const uint64_t height = cinfo->output_height;
    // Rows of every stage (samples, upsampling, colour conversion, the
    // quantiser's error rows), generously, and the library's small tables.
    cost.rows = width * 4 * 64 + (uint64_t {1} << 20);
    if (jpeg_has_multiple_scans(cinfo)) {
        for (int i = 0; i < cinfo->num_components; ++i) {
            const jpeg_component_info& c = cinfo->comp_info[i];
            const uint64_t h = c.h_samp_factor > 0 ? c.h_samp_factor : 1;
            const uint64_t v = c.v_samp_factor > 0 ? c.v_samp_factor : 1;
            const uint64_t wide = (uint64_t {c.width_in_blocks} + h - 1) / h * h;
            const uint64_t high = (uint64_t {c.height_in_blocks} + v - 1) / v * v;
            cost.coefficients += wide * high * DCTSIZE2 * sizeof(JCOEF);
        }
    }
    // The quantiser's histogram (also its cache when it maps to a table).
    const uint64_t histogram = uint64_t {32} * 64 * 32 * 2;
    if (bInks)
        cost.inks = width * height * 3 + (uint64_t {1} << 21);
    else if (cinfo->out_color_components == 3)
        cost.twoPass = width * height * 3 + histogram;
    return cost;
}

// How much of its picture a file's coded data can hold at the most. The
// header names the blocks of 8 x 8 samples of each component; the scans
// code them, and however a coder's tables are made, it spends at least
// one bit on a block's first coefficient and (in one pass over the
// picture) one more on its end of block. So a sequential scan of n bytes
// codes no more than 4n blocks and a progressive scan of the first
// coefficients no more than 8n; the other progressive scans refine blocks
// such a scan has placed, and may skip thousands of them in a few bits.
// A component holds the part of its blocks the scan that codes most of it
// can reach. Arithmetic coding spends a small fraction of a bit on a block
// that repeats its neighbour, so its bytes bound nothing.
struct HeldBlocks {
    uint64_t claimed = 0; // the blocks the header names
    uint64_t held = 0;    // as many of them as the file can code at the most
};

uint16_t BigEndian16(const BYTE* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

HeldBlocks BlocksHeld(j_decompress_ptr cinfo, const BYTE* pBytes, size_t nBytes)
{
    HeldBlocks blocks;
    const int nComponents = std::clamp(cinfo->num_components, 0, MAX_COMPONENTS);
    uint64_t claimed[MAX_COMPONENTS] = {};
    double part[MAX_COMPONENTS] = {}; // the share of each component's blocks held
    for (int c = 0; c < nComponents; ++c) {
        claimed[c] = uint64_t {cinfo->comp_info[c].width_in_blocks} * cinfo->comp_info[c].height_in_blocks;
        blocks.claimed += claimed[c];
    }
    if (cinfo->arith_code) {
        blocks.held = blocks.claimed;
        return blocks;
    }
    auto indexOf = [&](int id) {
        for (int c = 0; c < nComponents; ++c)
            if (cinfo->comp_info[c].component_id == id)
                return c;
        return -1;
    };
    // The markers, as the library walks them: bytes between segments are
    // passed over, a scan's data runs to the first marker that is not a
    // restart, and the picture ends at its end marker or the file's end.
    size_t i = 2;
    while (i < nBytes) {
        if (pBytes[i] != 0xFF) {
            ++i;
            continue;
        }
        while (i < nBytes && pBytes[i] == 0xFF)
            ++i;
        if (i >= nBytes)
            break;
        const BYTE marker = pBytes[i++];
        if (marker == JPEG_EOI)
            break;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7))
            continue;
        if (i + 2 > nBytes)
            break;
        const size_t length = BigEndian16(pBytes + i);
        const BYTE* segment = pBytes + i + 2;
        const size_t nSegment = std::min(length >= 2 ? length - 2 : 0, nBytes - i - 2);
        i += std::max<size_t>(length, 2);
        if (marker != 0xDA)
            continue;
        // A scan: its components and whether it codes first coefficients.
        const size_t nIn = nSegment > 0 ? segment[0] : 0;
        if (nIn == 0 || nSegment < 1 + 2 * nIn + 3)
            continue;
        const bool bFirstCoefficients = segment[1 + 2 * nIn] == 0;
        uint64_t coded = 0;
        while (i < nBytes) {
            if (pBytes[i] == 0xFF && i + 1 < nBytes) {
                const BYTE next = pBytes[i + 1];
                if (next == 0x00) {
                    ++coded;
                    i += 2;
                    continue;
                }
                if (next >= JPEG_RST0 && next <= JPEG_RST0 + 7) {
                    i += 2;
                    continue;
                }
                if (next == 0xFF) {
                    ++i;
                    continue;
                }
                break;
            }
            ++coded;
            ++i;
        }
        if (cinfo->progressive_mode && !bFirstCoefficients)
            continue;
        const uint64_t reach = cinfo->progressive_mode ? 8 * coded + 8 : 4 * coded + 4;
        uint64_t inScan = 0;
        for (size_t k = 0; k < nIn; ++k) {
            const int c = indexOf(segment[1 + 2 * k]);
            if (c >= 0)
                inScan += claimed[c];
        }
        const double share = inScan == 0 || reach >= inScan ? 1.0 : static_cast<double>(reach) / inScan;
        for (size_t k = 0; k < nIn; ++k) {
            const int c = indexOf(segment[1 + 2 * k]);
            if (c >= 0)
                part[c] = std::max(part[c], share);
        }
    }
    for (int c = 0; c < nComponents; ++c)
        blocks.held += static_cast<uint64_t>(part[c] * static_cast<double>(claimed[c]));
    return blocks;
}

void SetUpErrors(jpeg_decompress_struct& cinfo, ErrorRecord& err, char* pText)
{
    pText[0] = '\0';
    err.pText = pText;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegOutputMessage;
}

// A library error that says it was refused memory past the limit it was
// given.
bool RefusedMemory(const ErrorRecord& err)
{
    return err.pub.msg_code == JERR_NO_BACKING_STORE || err.pub.msg_code == JERR_OUT_OF_MEMORY;
}

// The 256 colours of a picture too large to be held whole in 24-bit colour:
// the library's two-pass choice made on the picture decoded at an eighth of
// its size, which shows the same colours in nearly the same amounts.
DecodeResult ReducedPalette(CFile* file, JSAMPLE (&colours)[3][256], int* pnColours, uint64_t nLibraryRoom,
                            char (&libraryText)[JMSG_LENGTH_MAX])
{
    jpeg_decompress_struct cinfo;
    ErrorRecord err;
    SetUpErrors(cinfo, err, libraryText);
    if (setjmp(err.jump)) {
        const bool bRefused = RefusedMemory(err);
        jpeg_destroy_decompress(&cinfo);
        return bRefused ? DecodeResult::TooLarge : DecodeResult::LibraryError;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(nLibraryRoom, LONG_MAX));
    file->SeekToBegin();
    SetupSource(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = 256;
    cinfo.two_pass_quantize = TRUE;
    cinfo.dither_mode = JDITHER_FS;
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, row, 1);
    int n = 0;
    if (cinfo.colormap && cinfo.out_color_components == 3) {
        n = std::min(cinfo.actual_number_of_colors, 256);
        for (int c = 0; c < 3; ++c)
            std::memcpy(colours[c], cinfo.colormap[c], static_cast<size_t>(n));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *pnColours = n;
    return n > 0 ? DecodeResult::Ok : DecodeResult::LibraryError;
}

// Kept apart from Read so that the jump back from a library error crosses
// no object with a destructor. nHeld: bytes the decoding holds already (the
// file's); everything the decoding takes besides is counted against the
// picture budget before it is asked for.
DecodeResult Decode(const std::vector<BYTE>& bytes, BYTE** ppDib, int* pnSize, char (&libraryText)[JMSG_LENGTH_MAX],
                    bool* pbReduced, bool* pbCutShort, JDIMENSION* pnClaimedWidth, JDIMENSION* pnClaimedHeight)
{
    CMemFile memory(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CFile* const file = &memory;
    const uint64_t nHeld = bytes.size();
    jpeg_decompress_struct cinfo;
    ErrorRecord err;
    SetUpErrors(cinfo, err, libraryText);
    BYTE* volatile dib = nullptr;
    BYTE* volatile rgb = nullptr;
    if (setjmp(err.jump)) {
        const bool bRefused = RefusedMemory(err);
        jpeg_destroy_decompress(&cinfo);
        delete[] dib;
        delete[] rgb;
        if (bRefused)
            images::NotePictureRefused();
        return bRefused ? DecodeResult::TooLarge : DecodeResult::LibraryError;
    }
    jpeg_create_decompress(&cinfo);
    SetupSource(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // The header's size is checked before the library allocates for it.
    if (!images::CheckedDibSize(cinfo.image_width, cinfo.image_height, 8, 256)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::TooLarge;
    }
    // Inks (CMYK, or YCCK which the library turns into CMYK) are made
    // colour here before the 256-colour step; the library quantises the rest.
    const bool bInks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool bInverted = cinfo.saw_Adobe_marker != FALSE;
    if (bInks) {
        cinfo.out_color_space = JCS_CMYK;
        cinfo.quantize_colors = FALSE;
    } else {
        cinfo.quantize_colors = TRUE;
        cinfo.desired_number_of_colors = 256;
        cinfo.two_pass_quantize = TRUE;
        cinfo.dither_mode = JDITHER_FS;
    }
    jpeg_calc_output_dimensions(&cinfo);

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    size_t size = images::CheckedDibSize(width, height, 8, 256);
    if (!size) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::TooLarge;
    }
    // The whole decoding is counted before any of it is asked for. A colour
    // picture whose 24-bit copy does not fit besides takes its 256 colours
    // from the picture decoded at an eighth of its size, and is then
    // decoded row by row straight into the picture.
    const DecodingCost cost = CostOf(&cinfo, bInks);
    const uint64_t room = images::PictureBudgetRoom();
    const uint64_t base = nHeld + size + cost.rows + cost.coefficients + cost.inks;
    const bool bReduced = cost.twoPass && base + cost.twoPass > room;
    *pbReduced = bReduced;
    if (!images::DecodingFitsBudget(bReduced ? base : base + cost.twoPass)) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::TooLarge;
    }
    // A file whose data cannot code half of the picture its header claims
    // is a header that does not match its data: refused before any of the
    // picture is asked for, as the library would show it grey.
    const HeldBlocks blocks = BlocksHeld(&cinfo, bytes.data(), bytes.size());
    if (blocks.held < blocks.claimed / 2) {
        *pnClaimedWidth = cinfo.image_width;
        *pnClaimedHeight = cinfo.image_height;
        images::NotePictureDataShort(cinfo.image_width, cinfo.image_height, bytes.size());
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::DataShort;
    }
    if (images::ProbingPictureSize()) {
        jpeg_destroy_decompress(&cinfo);
        *ppDib = nullptr;
        *pnSize = 0;
        return DecodeResult::Ok;
    }
    // The library's own whole-picture buffers get no more than the room
    // left: it refuses one past it.
    const uint64_t libraryRoom = room - nHeld - size - cost.inks;
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(libraryRoom, LONG_MAX));
    JSAMPLE reduced[3][256] = {};
    int nReduced = 0;
    if (bReduced) {
        const DecodeResult palette = ReducedPalette(file, reduced, &nReduced, libraryRoom, libraryText);
        if (palette != DecodeResult::Ok) {
            jpeg_destroy_decompress(&cinfo);
            if (palette == DecodeResult::TooLarge)
                images::NotePictureRefused();
            return palette;
        }
        // This decoding reads on from where the palette's began.
        jpeg_destroy_decompress(&cinfo);
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(libraryRoom, LONG_MAX));
        file->SeekToBegin();
        SetupSource(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.quantize_colors = TRUE;
        cinfo.two_pass_quantize = FALSE;
        cinfo.dither_mode = JDITHER_FS;
        cinfo.colormap = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, 256, 3);
        for (int c = 0; c < 3; ++c)
            std::memcpy(cinfo.colormap[c], reduced[c], 256);
        cinfo.actual_number_of_colors = nReduced;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != width || cinfo.output_height != height) {
        jpeg_destroy_decompress(&cinfo);
        return DecodeResult::LibraryError;
    }

    dib = new (std::nothrow) BYTE[size]();
    if (bInks && dib)
        rgb = new (std::nothrow) BYTE[size_t {width} * height * 3];
    if (!dib || (bInks && !rgb)) {
        jpeg_destroy_decompress(&cinfo);
        delete[] dib;
        return DecodeResult::TooLarge;
    }
    images::PutInfoHeader(dib, static_cast<int>(width), static_cast<int>(height), 8, 0, 0, 256,
                          static_cast<DWORD>(cinfo.actual_number_of_colors), cinfo.X_density * 100,
                          cinfo.Y_density * 100);
    BYTE* bits = dib + 40 + 1024;
    const size_t stride = DibRowBytes(static_cast<LONG>(width), 8);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                width * static_cast<JDIMENSION>(cinfo.output_components), 1);
    while (cinfo.output_scanline < height) {
        const size_t y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, row, 1);
        if (bInks && cinfo.output_components == 4)
            CmykRowToRgb(row[0], rgb + y * width * 3, width, bInverted);
        else
            std::memcpy(bits + (height - 1 - y) * stride, row[0], width);
    }
    BYTE* table = dib + 40;
    if (cinfo.colormap) {
        for (int i = 0; i < cinfo.actual_number_of_colors && i < 256; ++i) {
            if (cinfo.out_color_components == 3) {
                table[4 * i] = cinfo.colormap[2][i];
                table[4 * i + 1] = cinfo.colormap[1][i];
                table[4 * i + 2] = cinfo.colormap[0][i];
            } else {
                table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = cinfo.colormap[0][i];
            }
        }
    } else {
        for (int i = 0; i < 256; ++i)
            table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i);
    }
    jpeg_finish_decompress(&cinfo);
    *pbCutShort = reinterpret_cast<SourceManager*>(cinfo.src)->ended;
    jpeg_destroy_decompress(&cinfo);
    if (bInks) {
        QuantizeRgb(dib, rgb, static_cast<int>(width), static_cast<int>(height));
        delete[] rgb;
    }
    *ppDib = dib;
    *pnSize = static_cast<int>(size);
    return DecodeResult::Ok;
}

} // namespace

CJpeg::CJpeg(CPmtStore* pStore)
    : m_pStore(pStore)
{
    SetJpegReadCallback(JpegReadFromFile);
}

CJpeg::~CJpeg()
{
    Free();
}

void CJpeg::SetJpegReadCallback(JpegReadCallback pfnCallback)
{
    g_pfnRead = pfnCallback;
}

UINT CJpeg::JpegReadFromFile(void* pHandle, void* pBuffer, UINT nCount)
{
    return pHandle ? static_cast<CFile*>(pHandle)->Read(pBuffer, nCount) : 0;
}

void CJpeg::Free()
{
    if (m_hDib) {
        GlobalFree(m_hDib);
        m_hDib = nullptr;
    }
    delete[] m_pDib;
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nDibSize = 0;
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
}

BOOL CJpeg::Read(const char* pszPath)
{
    Free();
    CAppFile file;
    if (!file.OpenFile(m_pStore, pszPath, CFile::modeRead)) {
        CString text;
        text.Format("JPEG :\nCan't open %s\n", pszPath);
        images::TellPictureProblem(text, MB_OK);
        return FALSE;
    }
    // The picture is decoded from the file's bytes in memory; the same
    // bytes decoded before give their picture again without decoding. The
    // bytes count against the picture budget with the rest of the decoding.
    if (!images::DecodingFitsBudget(file.GetLength())) {
        file.Close();
        return FALSE;
    }
    std::vector<BYTE> bytes(file.GetLength());
    bytes.resize(bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    file.Close();
    const images::DecodedPictureKey key = images::KeyOfBytes(images::PictureReader::Jpeg, bytes);
    BYTE* pDib = nullptr;
    int nSize = 0;
    BOOL bKeptInPart = FALSE;
    if (images::FindDecodedPicture(key, &pDib, &nSize, bytes.size(), &bKeptInPart)) {
        if (bKeptInPart)
            images::TellPictureShownInPart(pszPath);
    } else {
        char libraryText[JMSG_LENGTH_MAX];
        bool bReduced = false;
        bool bCutShort = false;
        JDIMENSION width = 0;
        JDIMENSION height = 0;
        const DecodeResult result =
            Decode(bytes, &pDib, &nSize, libraryText, &bReduced, &bCutShort, &width, &height);
        if (result == DecodeResult::DataShort) {
            CString text;
            text.Format("[%s] cannot be shown: its header claims a picture of %u x %u pixels, more than the %llu "
                        "bytes of the file can hold.",
                        pszPath, static_cast<unsigned>(width), static_cast<unsigned>(height),
                        static_cast<unsigned long long>(bytes.size()));
            images::TellPictureProblem(text, MB_ICONSTOP);
            return FALSE;
        }
        if (result == DecodeResult::TooLarge) {
            images::TellPictureProblem("JpegFile :\nOut of memory", MB_ICONSTOP);
            return FALSE;
        }
        if (result == DecodeResult::LibraryError) {
            // One message: the file is named, and the library's word on a
            // file that begins as a JPEG follows.
            CString text;
            if (bytes.size() < 10 || std::memcmp(bytes.data() + 6, "JFIF", 4) != 0)
                text.Format("[%s] is not a valid JPG file.", pszPath);
            else
                text.Format("[%s] is not a valid JPG file.\n%s", pszPath, libraryText);
            images::TellPictureProblem(text, MB_ICONSTOP);
            return FALSE;
        }
        // A probe decodes nothing.
        if (!pDib)
            return TRUE;
        // Colours chosen for want of room are not kept for the next time.
        // A picture its file holds only part of is kept as such, and told
        // so each time it is read.
        if (!bReduced)
            images::KeepDecodedPicture(key, pDib, nSize, bCutShort ? TRUE : FALSE);
        if (bCutShort)
            images::TellPictureShownInPart(pszPath);
    }
    m_pDib = pDib;
    m_nDibSize = nSize;
    m_nBitCount = DibBitCount(m_pDib);
    return TRUE;
}

CRect CJpeg::GetRect()
{
    return images::PictureRect(m_pDib, m_pBits);
}
