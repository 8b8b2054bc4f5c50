// Internal records of the drawing layer: what a GDI handle points at, and
// the state of a device context. Only platform/ includes this header.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rgn.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

class Surface;

// One drawing object. The handle is the record's address; the registry
// below tells live handles from stale ones.
struct GdiRecord {
    explicit GdiRecord(DWORD type) : objType(type) {}
    virtual ~GdiRecord();
    GdiRecord(const GdiRecord&) = delete;
    GdiRecord& operator=(const GdiRecord&) = delete;

    DWORD objType;
    bool stock = false;
    // References from contexts (selected now or in a saved state). A record
    // deleted while referenced is freed when the last reference goes.
    int refs = 0;
    bool deletePending = false;
    CGdiObject* owner = nullptr; // the program's object holding the handle
    std::unique_ptr<CGdiObject> wrapper; // made by FromHandle when no owner

    HGDIOBJ Handle() { return reinterpret_cast<HGDIOBJ>(this); }
};

struct PenRecord : GdiRecord {
    PenRecord() : GdiRecord(OBJ_PEN) {}
    int style = PS_SOLID; // full style word
    int width = 1;
    COLORREF color = 0;
    int Kind() const { return style & PS_STYLE_MASK; }
};

struct BrushRecord : GdiRecord {
    BrushRecord() : GdiRecord(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;        // BS_PATTERN: RGB32 tile
    bool monoPattern = false; // black/white tile drawn in text/background colours
    HBITMAP patternSource = nullptr; // for GetLogBrush
};

struct FontRecord : GdiRecord {
    FontRecord() : GdiRecord(OBJ_FONT) {}
    LOGFONT lf {};
    QFont font; // made once from lf
};

struct BitmapRecord : GdiRecord {
    BitmapRecord() : GdiRecord(OBJ_BITMAP) {}
    QImage image; // RGB32; black and white only when mono
    bool mono = false;
    int bitsPixel = 32; // what BITMAP.bmBitsPixel reports
    // The colour table of the DIB the bitmap was made from, and its depth.
    std::vector<RGBQUAD> colorTable;
    int colorTableBits = 0;
    QSize dimension; // SetBitmapDimension, 0.1 mm
    class DCState* selectedInto = nullptr;
    // DIB section: the bits in the DIB's own format, authoritative.
    std::unique_ptr<uint8_t[]> sectionBits;
    size_t sectionSize = 0;
    BITMAPINFOHEADER sectionHeader {};
    DWORD sectionMasks[3] = {0, 0, 0};
    bool IsSection() const { return sectionBits != nullptr; }
};

struct PaletteRecord : GdiRecord {
    PaletteRecord() : GdiRecord(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct RgnRecord : GdiRecord {
    RgnRecord() : GdiRecord(OBJ_REGION) {}
    QRegion region;
};

// Registry of live handles.
void RegisterGdiRecord(GdiRecord* rec);
GdiRecord* LookupGdiRecord(HGDIOBJ h);
template <class T>
T* LookupGdi(HGDIOBJ h, DWORD type)
{
    GdiRecord* r = LookupGdiRecord(h);
    return r && r->objType == type ? static_cast<T*>(r) : nullptr;
}
inline PenRecord* LookupPen(HGDIOBJ h) { return LookupGdi<PenRecord>(h, OBJ_PEN); }
inline BrushRecord* LookupBrush(HGDIOBJ h) { return LookupGdi<BrushRecord>(h, OBJ_BRUSH); }
inline FontRecord* LookupFont(HGDIOBJ h) { return LookupGdi<FontRecord>(h, OBJ_FONT); }
inline BitmapRecord* LookupBitmap(HGDIOBJ h) { return LookupGdi<BitmapRecord>(h, OBJ_BITMAP); }
inline PaletteRecord* LookupPalette(HGDIOBJ h) { return LookupGdi<PaletteRecord>(h, OBJ_PAL); }
inline RgnRecord* LookupRgn(HGDIOBJ h) { return LookupGdi<RgnRecord>(h, OBJ_REGION); }
// Deletes (or, while referenced, marks for deletion) a record. Stock
// objects are never deleted.
bool DeleteGdiRecord(GdiRecord* rec);
void AddGdiRef(GdiRecord* rec);
void ReleaseGdiRef(GdiRecord* rec);
// The record becomes the one behind obj's handle (obj must hold none).
void AttachRecord(CGdiObject& obj, GdiRecord* rec);
GdiRecord* StockRecord(int index);

// Font helpers.
QFont FontFromLogFont(const LOGFONT& lf);
QString MapFaceName(const char* face, BYTE pitchAndFamily);
LOGFONT DefaultLogFont(int stockIndex);

// Colours.
inline QRgb RgbFromColorRef(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF ColorRefFromRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
const std::vector<PALETTEENTRY>& DefaultPaletteEntries();
std::vector<PALETTEENTRY> HalftonePaletteEntries();
int NearestIndex(const std::vector<PALETTEENTRY>& entries, COLORREF c);

// Bitmaps.
BitmapRecord* NewBitmapRecord(int width, int height, bool mono);
// DIB sections: the section's bits -> image before reading, image -> bits
// after writing.
void SyncSectionToImage(BitmapRecord* bmp);
void SyncImageToSection(BitmapRecord* bmp);
// A BITMAP resource by name (or, with name null, by id) as a new bitmap.
HBITMAP LoadBitmapResource(LPCTSTR name, UINT id);
// The bytes of a resource file by name or id (set by the resource layer).
using ResourceBytesLoader = std::function<bool(LPCTSTR name, UINT id, std::vector<unsigned char>& bytes)>;
void SetResourceBytesLoader(ResourceBytesLoader loader);
bool LoadResourceBytes(LPCTSTR name, UINT id, std::vector<unsigned char>& bytes);

// DIB decoding. Checks the header; with bitsSize != 0 also that the bits fit.
struct DecodedDib {
    QImage image;        // RGB32, top row first; ARGB32 with 0 alpha where RLE skipped pixels
    bool hasSkips = false;
    std::vector<RGBQUAD> colorTable;
    int bitCount = 0;
    int width = 0;
    int height = 0;      // absolute
    bool topDown = false;
};
struct DibFormat {
    int width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};
    int colorCount = 0;       // entries of the colour table
    size_t headerSize = 0;    // header + masks
    size_t colorTableBytes = 0;
    DWORD rowBytes = 0;
    size_t imageBytes = 0;    // bytes of bits (biSizeImage for RLE)
    bool core = false;
};
bool ParseDibHeader(const void* info, DibFormat& fmt, UINT usage);
// Colours of the table (with DIB_PAL_COLORS through palette, if any).
std::vector<QRgb> DibColors(const void* info, const DibFormat& fmt, UINT usage, const PaletteRecord* palette);
// Decodes rows [firstRow, firstRow + rowCount) (rows in storage order) of
// the bits into an image of the full DIB size; rows outside stay skipped.
bool DecodeDibBits(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* bits, size_t bitsSize,
                   int firstRow, int rowCount, QImage& out, bool& hasSkips);
// Decodes one uncompressed row (fmt.width pixels) of the bits at src.
void DecodeDibRow(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* src, QRgb* dst);
// Runs through run-length bits (BI_RLE8, BI_RLE4) once, from the bottom
// row up, giving each row the data reaches to rowDone (its index from the
// bottom, fmt.width pixels; those the data leaves out transparent). Rows
// the data passes over are not given.
void ForEachRleRow(const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* bits, size_t bitsSize,
                   const std::function<void(int, const QRgb*)>& rowDone);

// How far from the origin a device coordinate may lie. No surface comes
// near it, and the difference or sum of two such coordinates stays in int,
// so a rectangle made of them has a width Qt can hold.
constexpr int kDeviceCoordLimit = 1 << 29;

// A device coordinate computed in a wide type, brought within the limit
// (NaN counts as 0).
int DeviceCoord(double v);
// A logical coordinate computed in a wide type, brought within int.
int LogicalCoord(double v);

// The state of one device context. HDC is the record's address.
class DCState {
public:
    enum class Kind { Memory, Surface, Screen, Device, Info };

    struct Attributes {
        PenRecord* pen = nullptr;
        BrushRecord* brush = nullptr;
        FontRecord* font = nullptr;
        BitmapRecord* bitmap = nullptr;
        PaletteRecord* palette = nullptr;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        int polyFillMode = ALTERNATE;
        UINT textAlign = 0;
        int charExtra = 0;
        int mapMode = MM_TEXT;
        QPoint winOrg, vpOrg;
        QSize winExt {1, 1}, vpExt {1, 1};
        QPoint brushOrg;
        QPoint curPos;
        std::optional<QRegion> clip; // device coordinates
    };

    explicit DCState(Kind k);
    ~DCState();
    DCState(const DCState&) = delete;
    DCState& operator=(const DCState&) = delete;

    HDC Handle() { return reinterpret_cast<HDC>(this); }
    static DCState* Lookup(HDC h);

    Kind kind;
    CDC* owner = nullptr;
    std::unique_ptr<CDC> wrapper; // for contexts made by handle-level calls
    Attributes a;
    std::vector<Attributes> saved;

    // Where the drawing goes.
    Surface* surface = nullptr;
    QPoint surfaceOrigin;
    std::optional<QRegion> baseClip; // device coordinates, fixed (paint DC)
    QPaintDevice* device = nullptr;
    std::unique_ptr<QPainter> devicePainter;
    std::unique_ptr<QPaintDevice> ownedDevice; // printers made by CreateDC
    QImage screenImage; // the screen context's picture of the screen
    bool printing = false;
    int penStyleStep = 0; // position in a dotted/dashed pen's pattern
    int pagesEnded = 0;
    bool pageOpen = false;

    // Printer contexts: the printer (owned as ownedDevice), the paper and
    // where the printable area lies on it, the font the context made for
    // itself, and the PDF file of the document in progress.
    QPrinter* printer = nullptr;
    bool pdfPrinter = false;
    QString fixedOutput; // the file the printer was set up with, or empty
    QString documentFile;
    QString printedFile; // the PDF file of the last document ended
    QSize physicalSize;
    QPoint physicalOffset;
    HGDIOBJ ownedFont = nullptr;

    // Puts rec into one of the attribute slots, holding a reference to it
    // and releasing the one the slot held.
    template <class Record>
    void Select(Record*& slot, Record* rec)
    {
        AddGdiRef(rec);
        Record* old = slot;
        slot = rec;
        ReleaseGdiRef(old);
    }
    void ReleaseAll();

    // Mapping.
    QPointF ToDeviceF(double x, double y) const;
    // Device points and rectangles lie within kDeviceCoordLimit of the
    // origin, whatever the logical coordinates and the mapping.
    QPoint ToDevice(long long x, long long y) const;
    QPoint ToLogical(int x, int y) const;
    // Normalised. Takes the corners in a wide type, so that a caller's
    // sums of logical coordinates (a position and a width) need not wrap.
    QRect ToDeviceRect(long long l, long long t, long long r, long long b) const;
    bool IsIdentityScale() const;
    double ScaleX() const;
    double ScaleY() const;

    // Size of the device in pixels.
    QSize DeviceSize() const;
    int Caps(int index) const;

    // The image drawing goes to (nullptr for a printer or information
    // context), the offset of device (0,0) in it, and the clip in image
    // coordinates.
    QImage* TargetImage();
    QPoint TargetOrigin() const;
    QRegion TargetClip();
    bool TargetIsMono() const { return kind == Kind::Memory && a.bitmap && a.bitmap->mono; }
    // After drawing: tells the surface, writes a DIB section back.
    void Touched(const QRect& imageRect);
    // Before reading pixels (as a source or GetPixel).
    void PrepareRead();

    QPainter* DevicePainter(); // for printers and paint devices
    COLORREF ResolveColor(COLORREF c) const; // PALETTEINDEX through the palette
};

// Printer documents and pages (Printer.cpp). StartDeviceDoc returns the
// job number (> 0) or -1.
int StartDeviceDoc(DCState& dc, const DOCINFO* info);
bool EndDeviceDoc(DCState& dc);
bool StartDevicePage(DCState& dc);
bool EndDevicePage(DCState& dc);
void AbortDevice(DCState& dc);
// A printer context for the default printer or the named one.
DCState* CreatePrinterState(const char* deviceName);

// Raster engine (Raster.cpp).
DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d);
DWORD Rop2(int rop2, DWORD pen, DWORD d);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// Brush colour at a device pixel; false where a hatched brush is
// transparent or the brush is null.
struct BrushSampler {
    BrushSampler(const DCState& dc, const BrushRecord* brush);
    bool null = true;
    bool solid = false;
    QRgb solidColor = 0;
    QImage tile;              // ARGB32: alpha 0 = transparent
    QPoint origin;
    bool At(int x, int y, QRgb& out) const; // device coordinates
};
// Fills a device rectangle with the brush under a ROP3 (pattern only or
// pattern and destination). rect is device coordinates.
void FillDeviceRect(DCState& dc, const QRect& rect, const BrushRecord* brush, DWORD rop3);
// Applies a colour per pixel of a coverage mask (alpha > 127 = covered,
// positioned at maskPos in device coordinates) with the ROP2.
void ApplyMask(DCState& dc, const QImage& mask, QPoint maskPos, const BrushSampler* brush, QRgb solid, int rop2);
// Sets one device pixel with the ROP2 (clip checked).
void PlotPixel(DCState& dc, int x, int y, QRgb color, int rop2);
QRgb ToMono(QRgb c);

// The pixels an operation may write: the target image, where device (0,0)
// lies in it, and the clip as rectangles in image coordinates.
struct PixelTarget {
    QImage* image = nullptr;
    QPoint origin;
    std::vector<QRect> clip;
    QRect bounds; // of clip
    bool mono = false;
    bool Contains(int ix, int iy) const
    {
        for (const QRect& r : clip)
            if (r.contains(ix, iy)) return true;
        return false;
    }
};
bool MakeTarget(DCState& dc, PixelTarget& t);

// Copies src (already cut to the source rectangle and mirrored as asked)
// onto the device rectangle dest (normalised) with a ternary raster
// operation, stretching as the context's stretch mode says. A monochrome
// source takes the destination's text (0) and background (1) colours; a
// colour source onto a monochrome destination becomes white where it equals
// srcBkColor. With skipTransparent, pixels of zero alpha are left alone.
struct BlitSource {
    QImage image;
    bool mono = false;
    COLORREF bkColor = RGB(255, 255, 255);
    bool skipTransparent = false;
    bool transparentColor = false; // TransparentBlt: skip pixels of this colour
    QRgb transparent = 0;
};
bool BlitToDC(DCState& dst, const QRect& dest, const BlitSource& src, DWORD rop);
// destImage: the image the pixels go to, when there is one (the source is
// then copied only where the two share pixels).
// An image of this size and format (uninitialised pixels, as QImage's own
// constructor gives), with its pixels in a buffer from the pixel pool
// (PixelPool.h) when one of the right size is free; small images and
// formats of other than 32 bits a pixel are plain QImages. The buffer goes
// back to the pool when the last image sharing its pixels is gone. Null
// when memory is out.
QImage PooledImage(QSize size, QImage::Format format);

bool SourceFromDC(DCState& src, QRect rect, BlitSource& out, const QImage* destImage = nullptr);
QRect SpanRect(QPoint p1, QPoint p2);

} // namespace platform
