/*
 * Keeps the state behind a device context and lets CDC objects work on it through a handle. An HDC
 * is the address of a DCState, checked against a locked registry, so CDC methods look the state up
 * anew and return a failure value when it is gone. Logical coordinates pass through the mapping to
 * device units; for drawing these are then moved to the target image and cut to the clip. Selected
 * objects are held by reference count, also in the saved levels. A CDC that owns a state deletes
 * it, while a wrapper made for a bare handle belongs to the state.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_set>

using namespace platform;

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace platform {

namespace {

std::mutex& DcMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_set<DCState*>& DcRegistry()
{
    static std::unordered_set<DCState*> set;
    return set;
}

QSize ScreenSize()
{
    // Without a Qt application or a usable primary screen a fixed size is returned, so callers can
    // rely on a size above zero.
    if (qGuiApp) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            QSize sz = s->size();
            if (sz.width() > 0 && sz.height() > 0) return sz;
        }
    }
    return QSize(1024, 768);
}

} // namespace

// Starts with stock objects selected and takes a reference on each, which ReleaseAttributes gives
// back later. Registration comes last, so that Lookup cannot find the state before its attributes
// are filled in.
DCState::DCState(Kind k) : kind(k)
{
    a.pen = static_cast<PenRecord*>(StockRecord(BLACK_PEN));
    a.brush = static_cast<BrushRecord*>(StockRecord(WHITE_BRUSH));
    a.font = static_cast<FontRecord*>(StockRecord(SYSTEM_FONT));
    a.palette = static_cast<PaletteRecord*>(StockRecord(DEFAULT_PALETTE));
    if (k == Kind::Memory) {
        // TargetImage gives no image for a stock bitmap, so a memory context has nothing to draw
        // on until the program selects a bitmap of its own.
        a.bitmap = static_cast<BitmapRecord*>(StockRecord(21));
        AddGdiRef(a.bitmap);
    }
    AddGdiRef(a.pen);
    AddGdiRef(a.brush);
    AddGdiRef(a.font);
    AddGdiRef(a.palette);
    std::lock_guard<std::mutex> lock(DcMutex());
    DcRegistry().insert(this);
}

// The state leaves the registry first, so that Lookup on its handle fails while the rest is taken
// down. The painter is ended before the attributes go, and ownedFont is deleted only after
// ReleaseAll has dropped this context's references, as it may still be selected.
DCState::~DCState()
{
    {
        std::lock_guard<std::mutex> lock(DcMutex());
        DcRegistry().erase(this);
    }
    if (devicePainter && devicePainter->isActive()) devicePainter->end();
    devicePainter.reset();
    ReleaseAll();
    if (ownedFont) ::DeleteObject(ownedFont);
    if (wrapper) {
        wrapper->m_hDC = nullptr;
        wrapper->m_hAttribDC = nullptr;
    }
}

// The handle is only compared with registered addresses and not read before it is found, so a
// stale value gives null. The lock covers the search alone: the caller must make sure that the
// context is not deleted while the returned pointer is in use.
DCState* DCState::Lookup(HDC h)
{
    if (!h) return nullptr;
    auto* st = reinterpret_cast<DCState*>(h);
    std::lock_guard<std::mutex> lock(DcMutex());
    return DcRegistry().count(st) ? st : nullptr;
}

static void ReleaseAttributes(DCState* self, DCState::Attributes& at)
{
    // The mark has to be cleared while the reference is still held, as the release below may free
    // the record. It is left alone when the bitmap is marked for another context.
    if (at.bitmap && at.bitmap->selectedInto == self) at.bitmap->selectedInto = nullptr;
    ReleaseGdiRef(at.pen);
    ReleaseGdiRef(at.brush);
    ReleaseGdiRef(at.font);
    ReleaseGdiRef(at.bitmap);
    ReleaseGdiRef(at.palette);
    at.pen = nullptr;
    at.brush = nullptr;
    at.font = nullptr;
    at.bitmap = nullptr;
    at.palette = nullptr;
}

void DCState::ReleaseAll()
{
    for (auto& s : saved) ReleaseAttributes(this, s);
    saved.clear();
    ReleaseAttributes(this, a);
}

// Scales the distance from the window origin by viewport over window extent and adds the viewport
// origin. With MM_TWIPS at 96 dpi the extents are 1440 by 1440 and 96 by -96, so with both origins
// 0 the point (720, 720) becomes (48, -48).
QPointF DCState::ToDeviceF(double x, double y) const
{
    double dx = (x - a.winOrg.x()) * a.vpExt.width() / a.winExt.width() + a.vpOrg.x();
    double dy = (y - a.winOrg.y()) * a.vpExt.height() / a.winExt.height() + a.vpOrg.y();
    return QPointF(dx, dy);
}

// The value is limited before rounding because lround has no defined result for one that is out of
// range. NaN would pass through clamp unchanged, hence its own test.
int DeviceCoord(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -double(kDeviceCoordLimit), double(kDeviceCoordLimit))));
}

int LogicalCoord(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, double(INT_MIN), double(INT_MAX))));
}

// Coordinates from a metafile or a page record may be anything: the mapping
// is computed in doubles (exact for sums of ints) and its result limited,
// never wrapped.
QPoint DCState::ToDevice(long long x, long long y) const
{
    if (IsIdentityScale())
        return QPoint(DeviceCoord(double(x) - a.winOrg.x() + a.vpOrg.x()),
                      DeviceCoord(double(y) - a.winOrg.y() + a.vpOrg.y()));
    QPointF p = ToDeviceF(double(x), double(y));
    return QPoint(DeviceCoord(p.x()), DeviceCoord(p.y()));
}

QPoint DCState::ToLogical(int x, int y) const
{
    if (IsIdentityScale())
        return QPoint(LogicalCoord(double(x) - a.vpOrg.x() + a.winOrg.x()),
                      LogicalCoord(double(y) - a.vpOrg.y() + a.winOrg.y()));
    // The inverse of ToDeviceF, dividing by the viewport extent this time, which is why neither
    // extent may be 0. Because of the rounding, a round trip need not give back the starting point
    // when the scales differ.
    double lx = (double(x) - a.vpOrg.x()) * a.winExt.width() / a.vpExt.width() + a.winOrg.x();
    double ly = (double(y) - a.vpOrg.y()) * a.winExt.height() / a.vpExt.height() + a.winOrg.y();
    return QPoint(LogicalCoord(lx), LogicalCoord(ly));
}

// Sorts the corners, since a negative extent turns them round. With MM_TWIPS at 96 dpi and origins
// 0, (0, 0, 1440, 1440) maps to (0, 0) and (96, -96), which gives a rectangle at (0, -96), 96 wide
// and 96 high.
QRect DCState::ToDeviceRect(long long l, long long t, long long r, long long b) const
{
    QPoint p1 = ToDevice(l, t), p2 = ToDevice(r, b);
    int x1 = std::min(p1.x(), p2.x()), x2 = std::max(p1.x(), p2.x());
    int y1 = std::min(p1.y(), p2.y()), y2 = std::max(p1.y(), p2.y());
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

bool DCState::IsIdentityScale() const
{
    // Equal extents cancel out in the mapping, so ToDevice and ToLogical then need only the
    // origins.
    return a.mapMode == MM_TEXT || (a.winExt == a.vpExt);
}

double DCState::ScaleX() const
{
    return static_cast<double>(a.vpExt.width()) / a.winExt.width();
}

double DCState::ScaleY() const
{
    return static_cast<double>(a.vpExt.height()) / a.winExt.height();
}

QSize DCState::DeviceSize() const
{
    switch (kind) {
    case Kind::Memory: return a.bitmap ? a.bitmap->image.size() : QSize(1, 1);
    case Kind::Surface: {
        if (!surface) return QSize(0, 0);
        // The whole window, of which the surface may hold only the part
        // that can be seen.
        QSize s = surface->Extent() - QSize(surfaceOrigin.x(), surfaceOrigin.y());
        // An origin beyond the extent gives an empty size instead of a negative one.
        return s.expandedTo(QSize(0, 0));
    }
    case Kind::Device:
        if (device) return QSize(device->width(), device->height());
        return QSize(0, 0);
    default: return ScreenSize();
    }
}

int DCState::Caps(int index) const
{
    const QSize size = DeviceSize();
    int dpiX = 96, dpiY = 96;
    if (kind == Kind::Device && device) {
        dpiX = device->logicalDpiX();
        dpiY = device->logicalDpiY();
    }
    switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return printing || kind == Kind::Device ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres from pixels: 1920 pixels at 96 dpi give 1920 * 25.4 / 96 = 508.
    case HORZSIZE: return static_cast<int>(std::lround(size.width() * 25.4 / dpiX));
    case VERTSIZE: return static_cast<int>(std::lround(size.height() * 25.4 / dpiY));
    case PHYSICALWIDTH:
        if (physicalSize.isValid()) return physicalSize.width();
        [[fallthrough]];
    case HORZRES:
    // Memory and surface contexts report the screen's width, not that of their own bitmap or
    // window.
    case DESKTOPHORZRES: return kind == Kind::Memory || kind == Kind::Surface ? ScreenSize().width() : size.width();
    case PHYSICALHEIGHT:
        if (physicalSize.isValid()) return physicalSize.height();
        [[fallthrough]];
    case VERTRES:
    case DESKTOPVERTRES: return kind == Kind::Memory || kind == Kind::Surface ? ScreenSize().height() : size.height();
    case BITSPIXEL: return TargetIsMono() ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
               RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALOFFSETX: return physicalOffset.x();
    case PHYSICALOFFSETY: return physicalOffset.y();
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 0;
    default: return 0;
    }
}

// Gives the pixels that drawing goes to, or null when there are none: a stock bitmap, a missing
// surface, or a paint device, which is drawn through DevicePainter instead.
QImage* DCState::TargetImage()
{
    switch (kind) {
    case Kind::Memory: return a.bitmap && !a.bitmap->stock ? &a.bitmap->image : nullptr;
    case Kind::Surface: return surface ? &surface->Image() : nullptr;
    case Kind::Screen:
        // The snapshot is made on first use and kept, so later drawing and reading work on the
        // same image. The background colour is filled in first and stays if the grab fails or
        // differs in size from the screen.
        if (screenImage.isNull()) {
            QSize s = ScreenSize();
            screenImage = QImage(s, QImage::Format_RGB32);
            screenImage.fill(0xFF000000u | RgbFromColorRef(GetSysColor(COLOR_BACKGROUND)));
            if (qGuiApp)
                if (QScreen* scr = QGuiApplication::primaryScreen()) {
                    QImage grab = scr->grabWindow(0).toImage();
                    if (!grab.isNull() && grab.size() == s) screenImage = grab.convertToFormat(QImage::Format_RGB32);
                }
        }
        return &screenImage;
    default: return nullptr;
    }
}

// The shift from device units to image pixels. With surfaceOrigin (30, 40) and a surface offset of
// (10, 0), device point (0, 0) lies at image pixel (20, 40).
QPoint DCState::TargetOrigin() const
{
    return kind == Kind::Surface && surface ? surfaceOrigin - surface->Offset() : QPoint();
}

// Both clips are in device units, so they are combined before the translation to image pixels. The
// last cut keeps the result inside the pixel buffer, as a surface may hold less than the whole
// window.
QRegion DCState::TargetClip()
{
    QImage* img = TargetImage();
    if (!img) return QRegion();
    QRegion r(QRect(QPoint(0, 0), DeviceSize()));
    if (a.clip) r &= *a.clip;
    if (baseClip) r &= *baseClip;
    r.translate(TargetOrigin());
    return r & QRect(QPoint(0, 0), img->size());
}

// Belongs after drawing into the target image: it tells a surface which part changed, and brings a
// memory bitmap's pixels back to its DIB section, so that a program reading the section's bits
// sees the result. PrepareRead goes the other way, before the image is read.
void DCState::Touched(const QRect& rect)
{
    if (rect.isEmpty()) return;
    if (kind == Kind::Surface && surface) surface->NotifyDrawn(rect);
    if (kind == Kind::Memory && a.bitmap) SyncImageToSection(a.bitmap);
}

void DCState::PrepareRead()
{
    if (kind == Kind::Memory && a.bitmap) SyncSectionToImage(a.bitmap);
}

QPainter* DCState::DevicePainter()
{
    if (kind != Kind::Device || !device) return nullptr;
    // A printer takes drawing only inside a document.
    if (printer && !printing) return nullptr;
    // The painter is begun on first use and then stays active across calls. If begin fails the
    // caller gets null, and the next call tries again.
    if (!devicePainter) devicePainter = std::make_unique<QPainter>();
    if (!devicePainter->isActive()) {
        if (!devicePainter->begin(device)) return nullptr;
    }
    return devicePainter.get();
}

COLORREF DCState::ResolveColor(COLORREF c) const
{
    // A high byte of 1 marks a palette index in the low word: 0x01000003 picks entry 3, and an
    // index past the end gives black. Other values lose their high byte and are taken as plain
    // RGB.
    if ((c & 0xFF000000u) == 0x01000000u) {
        const auto& e = a.palette ? a.palette->entries : DefaultPaletteEntries();
        size_t i = c & 0xFFFF;
        if (i < e.size()) return RGB(e[i].peRed, e[i].peGreen, e[i].peBlue);
        return 0;
    }
    return c & 0xFFFFFF;
}

bool AttachDCToSurface(CDC& dc, Surface* surface, QPoint origin, const QRegion& clip)
{
    if (dc.m_hDC || !surface) return false;
    auto* st = new DCState(DCState::Kind::Surface);
    st->surface = surface;
    st->surfaceOrigin = origin;
    // An empty clip leaves baseClip unset, which means no limit rather than nothing visible.
    if (!clip.isEmpty()) st->baseClip = clip;
    st->owner = &dc;
    dc.m_hDC = dc.m_hAttribDC = st->Handle();
    return true;
}

bool AttachDCToPaintDevice(CDC& dc, QPaintDevice* device)
{
    if (dc.m_hDC || !device) return false;
    auto* st = new DCState(DCState::Kind::Device);
    st->device = device;
    st->owner = &dc;
    dc.m_hDC = dc.m_hAttribDC = st->Handle();
    return true;
}

// The state has no owner yet: it lives until a CDC attaches to the handle and releases it, or
// until it is deleted explicitly.
HDC CreateScreenDC()
{
    auto* st = new DCState(DCState::Kind::Screen);
    return st->Handle();
}

} // namespace platform

// CDC: creation and state.

CDC::CDC() = default;

CDC::~CDC()
{
    ReleaseState();
}

// A context is deleted by its owner, or by another attached CDC when no owner is left; if a
// different CDC owns it, this one just lets go of the handle.
void CDC::ReleaseState()
{
    DCState* st = DCState::Lookup(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    if (!st) return;
    if (st->wrapper.get() == this) {
        // A wrapper never owns its context.
        return;
    }
    if (st->owner == this || !st->owner) delete st;
}

HDC CDC::GetSafeHdc() const
{
    const CDC* self = this;
    // The empty asm hides the value of this from the compiler, which may otherwise assume that it
    // is not null and drop the test below. Calls through a null CDC pointer count on that test.
    asm("" : "+r"(self));
    return self ? self->m_hDC : nullptr;
}

// Returns the owner if there is one, otherwise a wrapper made once and reused, so repeated calls
// give the same pointer. The wrapper dies with the state, and the caller must not delete it.
CDC* CDC::FromHandle(HDC hDC)
{
    DCState* st = DCState::Lookup(hDC);
    if (!st) return nullptr;
    if (st->owner) return st->owner;
    if (!st->wrapper) {
        st->wrapper = std::make_unique<CDC>();
        st->wrapper->m_hDC = st->wrapper->m_hAttribDC = hDC;
    }
    return st->wrapper.get();
}

BOOL CDC::Attach(HDC hDC)
{
    DCState* st = DCState::Lookup(hDC);
    if (m_hDC || !st) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    // The first CDC to attach becomes the owner; a later one shares the handle without the duty to
    // delete it.
    if (!st->owner) st->owner = this;
    return TRUE;
}

// If this CDC was the owner, the state lives on without one, so whoever takes the handle must
// delete it or attach it to a CDC.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (DCState* st = DCState::Lookup(h))
        if (st->owner == this) st->owner = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

// The argument is ignored: memory contexts are alike whatever device they are to match.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (m_hDC) return FALSE;
    auto* st = new DCState(DCState::Kind::Memory);
    st->owner = this;
    m_hDC = m_hAttribDC = st->Handle();
    return TRUE;
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    if (m_hDC) return FALSE;
    HDC h = ::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData);
    if (!h) return FALSE;
    DCState* st = DCState::Lookup(h);
    st->owner = this;
    m_hDC = m_hAttribDC = h;
    m_bPrinting = st->printing;
    return TRUE;
}

BOOL CDC::CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData);
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    DCState* st = DCState::Lookup(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    // For its own wrapper the state must give up the pointer before the delete, or ~DCState would
    // destroy this object while its method is still running.
    if (st && st->wrapper.get() != this) {
        if (st->owner == this) st->owner = nullptr;
        delete st;
    } else if (st) {
        // A wrapper deleting its own context: detach it first.
        (void)st->wrapper.release();
        delete st;
    }
    return TRUE;
}

platform::DCState* CDC::GetState() const
{
    return DCState::Lookup(m_hDC);
}

// Copies the attributes and takes a further reference on each object, so selecting others later
// cannot free what the saved level needs. The return value is the new depth, which is also the
// level number that RestoreDC accepts: the first save gives 1.
int CDC::SaveDC()
{
    DCState* st = GetState();
    if (!st) return 0;
    DCState::Attributes copy = st->a;
    AddGdiRef(copy.pen);
    AddGdiRef(copy.brush);
    AddGdiRef(copy.font);
    AddGdiRef(copy.bitmap);
    AddGdiRef(copy.palette);
    st->saved.push_back(copy);
    return static_cast<int>(st->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    DCState* st = GetState();
    if (!st || st->saved.empty() || nSavedDC == 0) return FALSE;
    int n = static_cast<int>(st->saved.size());
    // Negative numbers count back from the newest level: with 3 levels, -1 gives 3 - 1 + 1 = 3 and
    // -3 gives 1. Zero and levels outside 1 to n are refused with nothing changed.
    int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;
    if (target < 1 || target > n) return FALSE;
    while (static_cast<int>(st->saved.size()) > target) {
        ReleaseAttributes(st, st->saved.back());
        st->saved.pop_back();
    }
    BitmapRecord* oldBitmap = st->a.bitmap;
    // The saved references move over to the current attributes, so none are added. Those of the
    // replaced attributes are released at the end, after the old bitmap's mark has been dealt
    // with.
    DCState::Attributes restored = st->saved.back();
    st->saved.pop_back();
    DCState::Attributes current = st->a;
    st->a = restored;
    if (oldBitmap && oldBitmap != restored.bitmap && oldBitmap->selectedInto == st) oldBitmap->selectedInto = nullptr;
    if (restored.bitmap) restored.bitmap->selectedInto = st;
    ReleaseGdiRef(current.pen);
    ReleaseGdiRef(current.brush);
    ReleaseGdiRef(current.font);
    ReleaseGdiRef(current.bitmap);
    ReleaseGdiRef(current.palette);
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    DCState* st = GetState();
    return st ? st->Caps(nIndex) : 0;
}

// Selection.

static HGDIOBJ HandleOf(GdiRecord* rec)
{
    return rec ? rec->Handle() : nullptr;
}

// Selects by record type and returns the previous handle, or null on failure. A region is special:
// the result is the region type from SelectClipRgn, carried as a handle value.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    DCState* st = GetState();
    GdiRecord* rec = LookupGdiRecord(hObject);
    if (!st || !rec) return nullptr;
    HGDIOBJ hOld = nullptr;
    switch (rec->objType) {
    case OBJ_PEN:
        hOld = HandleOf(st->a.pen);
        st->Select(st->a.pen, static_cast<PenRecord*>(rec));
        break;
    case OBJ_BRUSH:
        hOld = HandleOf(st->a.brush);
        st->Select(st->a.brush, static_cast<BrushRecord*>(rec));
        break;
    case OBJ_FONT:
        hOld = HandleOf(st->a.font);
        st->Select(st->a.font, static_cast<FontRecord*>(rec));
        break;
    case OBJ_BITMAP: {
        auto* bmp = static_cast<BitmapRecord*>(rec);
        if (st->kind != DCState::Kind::Memory) return nullptr;
        // A bitmap can be selected into one context at a time.
        if (bmp->selectedInto && bmp->selectedInto != st) return nullptr;
        hOld = HandleOf(st->a.bitmap);
        // The old bitmap is freed for other contexts before the new one is marked; selecting the
        // same bitmap again must not clear its mark.
        if (st->a.bitmap && st->a.bitmap != bmp && st->a.bitmap->selectedInto == st) st->a.bitmap->selectedInto = nullptr;
        if (!bmp->stock) bmp->selectedInto = st;
        // Direct writes to a section's bits are taken over now, so that drawing starts from the
        // current pixels.
        SyncSectionToImage(bmp);
        st->Select(st->a.bitmap, bmp);
        break;
    }
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(CRgn::FromHandle(reinterpret_cast<HRGN>(hObject)))));
    case OBJ_PAL: return nullptr; // palettes go through SelectPalette
    default: return nullptr;
    }
    if (!hOld) return nullptr;
    // The previous object may have gone with its last reference: only its
    // handle, taken before, may be looked at.
    return LookupGdiRecord(hOld) ? hOld : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject) return nullptr;
    return CGdiObject::FromHandle(SelectObject(pObject->m_hObject));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pPen)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(pBrush)));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(pFont)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(pBitmap)));
}

int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    GdiRecord* rec = StockRecord(nIndex);
    if (!rec) return nullptr;
    // SelectObject refuses palettes, so a stock palette takes the SelectPalette path.
    if (rec->objType == OBJ_PAL) return SelectPalette(static_cast<CPalette*>(CGdiObject::FromHandle(rec->Handle())), FALSE);
    return CGdiObject::FromHandle(SelectObject(rec->Handle()));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    if (!pPalette) return nullptr;
    return CPalette::FromHandle(::SelectPalette(m_hDC, *pPalette, bForceBackground));
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

CPen* CDC::GetCurrentPen() const
{
    DCState* st = GetState();
    return st && st->a.pen ? CPen::FromHandle(reinterpret_cast<HPEN>(st->a.pen->Handle())) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const
{
    DCState* st = GetState();
    return st && st->a.brush ? CBrush::FromHandle(reinterpret_cast<HBRUSH>(st->a.brush->Handle())) : nullptr;
}

CFont* CDC::GetCurrentFont() const
{
    DCState* st = GetState();
    return st && st->a.font ? CFont::FromHandle(reinterpret_cast<HFONT>(st->a.font->Handle())) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const
{
    DCState* st = GetState();
    return st && st->a.bitmap ? CBitmap::FromHandle(reinterpret_cast<HBITMAP>(st->a.bitmap->Handle())) : nullptr;
}

CPalette* CDC::GetCurrentPalette() const
{
    DCState* st = GetState();
    return st && st->a.palette ? CPalette::FromHandle(reinterpret_cast<HPALETTE>(st->a.palette->Handle())) : nullptr;
}

// Attributes.

#define BREVAL_DC_ATTR(Get, Set, Type, field, fallback)  \
    Type CDC::Get() const                                 \
    {                                                     \
        DCState* st = GetState();                         \
        return st ? st->a.field : fallback;               \
    }                                                     \
    Type CDC::Set(Type value)                             \
    {                                                     \
        DCState* st = GetState();                         \
        if (!st) return fallback;                         \
        Type old = st->a.field;                           \
        st->a.field = value;                              \
        return old;                                       \
    }

// These setters store any value unchecked, unlike the mode setters below. For the colours and the
// alignment the fallback is an error value, as 0 is a valid setting; for the character extra, 0
// can mean either.
BREVAL_DC_ATTR(GetTextColor, SetTextColor, COLORREF, textColor, CLR_INVALID)
BREVAL_DC_ATTR(GetBkColor, SetBkColor, COLORREF, bkColor, CLR_INVALID)
BREVAL_DC_ATTR(GetTextAlign, SetTextAlign, UINT, textAlign, GDI_ERROR)
BREVAL_DC_ATTR(GetTextCharacterExtra, SetTextCharacterExtra, int, charExtra, 0)
#undef BREVAL_DC_ATTR

int CDC::GetBkMode() const
{
    DCState* st = GetState();
    return st ? st->a.bkMode : 0;
}

int CDC::SetBkMode(int nBkMode)
{
    DCState* st = GetState();
    // An unknown mode is refused and the old one kept; 0 is free to mean failure because neither
    // mode has that value. The ROP, stretch and fill mode setters below work the same way.
    if (!st || (nBkMode != OPAQUE && nBkMode != TRANSPARENT)) return 0;
    int old = st->a.bkMode;
    st->a.bkMode = nBkMode;
    return old;
}

int CDC::GetROP2() const
{
    DCState* st = GetState();
    return st ? st->a.rop2 : 0;
}

int CDC::SetROP2(int nDrawMode)
{
    DCState* st = GetState();
    if (!st || nDrawMode < R2_BLACK || nDrawMode > R2_WHITE) return 0;
    int old = st->a.rop2;
    st->a.rop2 = nDrawMode;
    return old;
}

int CDC::GetStretchBltMode() const
{
    DCState* st = GetState();
    return st ? st->a.stretchMode : 0;
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    DCState* st = GetState();
    if (!st || nStretchMode < BLACKONWHITE || nStretchMode > HALFTONE) return 0;
    int old = st->a.stretchMode;
    st->a.stretchMode = nStretchMode;
    return old;
}

int CDC::GetPolyFillMode() const
{
    DCState* st = GetState();
    return st ? st->a.polyFillMode : 0;
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    DCState* st = GetState();
    if (!st || (nPolyFillMode != ALTERNATE && nPolyFillMode != WINDING)) return 0;
    int old = st->a.polyFillMode;
    st->a.polyFillMode = nPolyFillMode;
    return old;
}

CPoint CDC::GetBrushOrg() const
{
    DCState* st = GetState();
    return st ? CPoint(st->a.brushOrg.x(), st->a.brushOrg.y()) : CPoint();
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    DCState* st = GetState();
    if (!st) return CPoint();
    CPoint old(st->a.brushOrg.x(), st->a.brushOrg.y());
    st->a.brushOrg = QPoint(x, y);
    return old;
}

CPoint CDC::SetBrushOrg(POINT point)
{
    return SetBrushOrg(point.x, point.y);
}

COLORREF CDC::GetNearestColor(COLORREF crColor) const
{
    DCState* st = GetState();
    if (!st) return CLR_INVALID;
    COLORREF c = st->ResolveColor(crColor);
    // On a monochrome target only black and white exist, so the resolved colour becomes whichever
    // of them ToMono picks.
    if (st->TargetIsMono()) return ToMono(RgbFromColorRef(c)) == 0xFFFFFFFFu ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

// Mapping.

namespace {

// Gives both axes the same scale by shrinking the viewport extent on the axis with the larger one,
// keeping its sign. With window 100 by 100 and viewport 200 by 100 the scales are 2 and 1, so the
// viewport width becomes 100 * 1 = 100.
void FixIsotropic(DCState& st)
{
    if (st.a.mapMode != MM_ISOTROPIC) return;
    QSize& we = st.a.winExt;
    QSize& ve = st.a.vpExt;
    double xs = std::fabs(static_cast<double>(ve.width()) / we.width());
    double ys = std::fabs(static_cast<double>(ve.height()) / we.height());
    if (xs < ys) {
        int h = static_cast<int>(std::lround(std::fabs(static_cast<double>(we.height()) * xs)));
        ve.setHeight(ve.height() < 0 ? -h : h);
    } else if (ys < xs) {
        int w = static_cast<int>(std::lround(std::fabs(static_cast<double>(we.width()) * ys)));
        ve.setWidth(ve.width() < 0 ? -w : w);
    }
    // Rounding can bring an extent to 0, which ToLogical would divide by.
    if (ve.width() == 0) ve.setWidth(1);
    if (ve.height() == 0) ve.setHeight(1);
}

// Fixed metric modes: window units per inch and the y axis upwards.
void SetFixedExtents(DCState& st, int unitsPerInch)
{
    int dpiX = st.Caps(LOGPIXELSX), dpiY = st.Caps(LOGPIXELSY);
    // Both extents describe one inch, in logical units and in pixels: in MM_LOMETRIC at 96 dpi,
    // 254 units cover 96 pixels.
    st.a.winExt = QSize(unitsPerInch, unitsPerInch);
    st.a.vpExt = QSize(dpiX, -dpiY);
}

} // namespace

int CDC::GetMapMode() const
{
    DCState* st = GetState();
    return st ? st->a.mapMode : 0;
}

int CDC::SetMapMode(int nMapMode)
{
    DCState* st = GetState();
    if (!st || nMapMode < MM_TEXT || nMapMode > MM_ANISOTROPIC) return 0;
    int old = st->a.mapMode;
    st->a.mapMode = nMapMode;
    switch (nMapMode) {
    case MM_TEXT:
        st->a.winExt = st->a.vpExt = QSize(1, 1);
        break;
    case MM_LOMETRIC: SetFixedExtents(*st, 254); break;
    case MM_HIMETRIC: SetFixedExtents(*st, 2540); break;
    case MM_LOENGLISH: SetFixedExtents(*st, 100); break;
    case MM_HIENGLISH: SetFixedExtents(*st, 1000); break;
    case MM_TWIPS: SetFixedExtents(*st, 1440); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // From MM_TEXT the scale starts at 1 to 1; from a metric mode that mode's extents are kept
        // as the starting point.
        if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC && old == MM_TEXT) st->a.winExt = st->a.vpExt = QSize(1, 1);
        FixIsotropic(*st);
        break;
    }
    return old;
}

CPoint CDC::GetViewportOrg() const
{
    DCState* st = GetState();
    return st ? CPoint(st->a.vpOrg.x(), st->a.vpOrg.y()) : CPoint();
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    DCState* st = GetState();
    if (!st) return CPoint();
    CPoint old(st->a.vpOrg.x(), st->a.vpOrg.y());
    st->a.vpOrg = QPoint(x, y);
    return old;
}

CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    CPoint o = GetViewportOrg();
    return SetViewportOrg(o.x + nWidth, o.y + nHeight);
}

CSize CDC::GetViewportExt() const
{
    DCState* st = GetState();
    return st ? CSize(st->a.vpExt.width(), st->a.vpExt.height()) : CSize();
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    DCState* st = GetState();
    if (!st) return CSize();
    CSize old(st->a.vpExt.width(), st->a.vpExt.height());
    // In the fixed modes the extents belong to the mode, so the call changes nothing and returns
    // the current size.
    if (st->a.mapMode != MM_ISOTROPIC && st->a.mapMode != MM_ANISOTROPIC) return old;
    // A zero extent is refused because the mapping divides by the window extent one way and by the
    // viewport extent the other.
    if (cx == 0 || cy == 0) return CSize();
    st->a.vpExt = QSize(cx, cy);
    FixIsotropic(*st);
    return old;
}

CSize CDC::SetViewportExt(SIZE size)
{
    return SetViewportExt(size.cx, size.cy);
}

CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize e = GetViewportExt();
    if (!xDenom || !yDenom) return e;
    // Multiplies before dividing: 96 * 3 / 4 gives 72, while 3 / 4 alone would be 0 in whole
    // numbers. If the result itself is 0, SetViewportExt refuses it and the old extent stays.
    SetViewportExt(e.cx * xNum / xDenom, e.cy * yNum / yDenom);
    return e;
}

CPoint CDC::GetWindowOrg() const
{
    DCState* st = GetState();
    return st ? CPoint(st->a.winOrg.x(), st->a.winOrg.y()) : CPoint();
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    DCState* st = GetState();
    if (!st) return CPoint();
    CPoint old(st->a.winOrg.x(), st->a.winOrg.y());
    st->a.winOrg = QPoint(x, y);
    return old;
}

CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    CPoint o = GetWindowOrg();
    return SetWindowOrg(o.x + nWidth, o.y + nHeight);
}

CSize CDC::GetWindowExt() const
{
    DCState* st = GetState();
    return st ? CSize(st->a.winExt.width(), st->a.winExt.height()) : CSize();
}

// In MM_ISOTROPIC the window extent should be set before the viewport, because FixIsotropic cuts
// the viewport to fit. Starting from 1 by 1, window 2 by 1 and then viewport 200 by 100 keeps 200
// by 100; in the other order the viewport is cut to 100 by 100 and then to 100 by 50.
CSize CDC::SetWindowExt(int cx, int cy)
{
    DCState* st = GetState();
    if (!st) return CSize();
    CSize old(st->a.winExt.width(), st->a.winExt.height());
    if (st->a.mapMode != MM_ISOTROPIC && st->a.mapMode != MM_ANISOTROPIC) return old;
    if (cx == 0 || cy == 0) return CSize();
    st->a.winExt = QSize(cx, cy);
    FixIsotropic(*st);
    return old;
}

CSize CDC::SetWindowExt(SIZE size)
{
    return SetWindowExt(size.cx, size.cy);
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize e = GetWindowExt();
    if (!xDenom || !yDenom) return e;
    SetWindowExt(e.cx * xNum / xDenom, e.cy * yNum / yDenom);
    return e;
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    DCState* st = GetState();
    if (!st || !lpPoints) return;
    for (int i = 0; i < nCount; ++i) {
        QPoint p = st->ToLogical(lpPoints[i].x, lpPoints[i].y);
        lpPoints[i].x = p.x();
        lpPoints[i].y = p.y();
    }
}

void CDC::DPtoLP(LPRECT lpRect) const
{
    // The rectangle is read as its two corners, which are not sorted afterwards, so an upward y
    // axis leaves top greater than bottom.
    DPtoLP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const
{
    DCState* st = GetState();
    if (!st || !lpSize) return;
    // A size has no position, so only the scale counts and the origins play no part: with MM_TWIPS
    // at 96 dpi a cx of 48 becomes 720.
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx / st->ScaleX()));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy / st->ScaleY()));
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    DCState* st = GetState();
    if (!st || !lpPoints) return;
    for (int i = 0; i < nCount; ++i) {
        QPoint p = st->ToDevice(lpPoints[i].x, lpPoints[i].y);
        lpPoints[i].x = p.x();
        lpPoints[i].y = p.y();
    }
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    LPtoDP(reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPSIZE lpSize) const
{
    DCState* st = GetState();
    if (!st || !lpSize) return;
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx * st->ScaleX()));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy * st->ScaleY()));
}

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    if (!lpSize) return;
    int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
    // Without a context both values are 0; the size is then left as it was instead of being
    // divided by 0.
    if (dx <= 0 || dy <= 0) return;
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx * 2540.0 / dx));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy * 2540.0 / dy));
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    if (!lpSize) return;
    int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
    lpSize->cx = static_cast<LONG>(std::lround(lpSize->cx * dx / 2540.0));
    lpSize->cy = static_cast<LONG>(std::lround(lpSize->cy * dy / 2540.0));
}

// Goes by way of whole device pixels, so the result is only as fine as one pixel, about 26
// HIMETRIC units at 96 dpi.
void CDC::LPtoHIMETRIC(LPSIZE lpSize) const
{
    LPtoDP(lpSize);
    DPtoHIMETRIC(lpSize);
}

void CDC::HIMETRICtoLP(LPSIZE lpSize) const
{
    HIMETRICtoDP(lpSize);
    DPtoLP(lpSize);
}

// Clipping.

namespace {

int RegionType(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Gives a real region even when no clip is selected, namely the whole device, so that callers can
// cut from it or add to it.
QRegion CurrentClip(DCState& st)
{
    QRegion r = st.a.clip ? *st.a.clip : QRegion(QRect(QPoint(0, 0), st.DeviceSize()));
    return r;
}

// What of the device can be seen: a window's surface holds only that part.
QRegion VisibleClip(DCState& st)
{
    QRegion r = CurrentClip(st);
    if (st.baseClip) r &= *st.baseClip;
    // The frame is moved back by the surface origin, which brings it into the device units of the
    // clip.
    if (st.kind == DCState::Kind::Surface && st.surface) r &= st.surface->Frame().translated(-st.surfaceOrigin);
    return r;
}

} // namespace

int CDC::GetClipBox(LPRECT lpRect) const
{
    DCState* st = GetState();
    if (!st || !lpRect) return ERROR;
    QRegion r = VisibleClip(*st);
    QRect b = r.boundingRect();
    if (r.isEmpty()) b = QRect();
    QPoint p1 = st->ToLogical(b.left(), b.top());
    // Left plus width is used because Qt's right() is the last pixel inside, while a RECT ends one
    // past it. The corners are sorted below, as the mapping may turn them round.
    QPoint p2 = st->ToLogical(b.left() + b.width(), b.top() + b.height());
    lpRect->left = std::min(p1.x(), p2.x());
    lpRect->right = std::max(p1.x(), p2.x());
    lpRect->top = std::min(p1.y(), p2.y());
    lpRect->bottom = std::max(p1.y(), p2.y());
    return RegionType(r);
}

BOOL CDC::PtVisible(int x, int y) const
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QRegion r = VisibleClip(*st);
    return r.contains(st->ToDevice(x, y));
}

BOOL CDC::PtVisible(POINT point) const
{
    return PtVisible(point.x, point.y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    DCState* st = GetState();
    if (!st || !lpRect) return FALSE;
    QRegion r = VisibleClip(*st);
    return r.intersects(st->ToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom));
}

// The region is taken in device units, with no mapping, and copied into the attributes, so the
// caller may change or delete it afterwards. A null pointer removes the clip and opens the whole
// device again, apart from baseClip.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    DCState* st = GetState();
    if (!st) return ERROR;
    if (!pRgn) {
        st->a.clip.reset();
        return SIMPLEREGION;
    }
    RgnRecord* rec = LookupRgn(pRgn->m_hObject);
    if (!rec) return ERROR;
    st->a.clip = rec->region;
    return RegionType(rec->region);
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    DCState* st = GetState();
    if (!st) return ERROR;
    if (nMode == RGN_COPY) return SelectClipRgn(pRgn);
    RgnRecord* rec = pRgn ? LookupRgn(pRgn->m_hObject) : nullptr;
    // Only RGN_COPY, passed on above, accepts a null region; the combining modes need one.
    if (!rec) return ERROR;
    QRegion cur = CurrentClip(*st);
    switch (nMode) {
    case RGN_AND: cur &= rec->region; break;
    case RGN_OR: cur |= rec->region; break;
    case RGN_XOR: cur ^= rec->region; break;
    case RGN_DIFF: cur -= rec->region; break;
    default: return ERROR;
    }
    st->a.clip = cur;
    return RegionType(cur);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    DCState* st = GetState();
    if (!st) return ERROR;
    QRegion cur = CurrentClip(*st);
    // The rectangle is mapped from logical units before it is cut out. The clip itself is kept in
    // device units, so a later change of mapping does not move it.
    cur -= st->ToDeviceRect(x1, y1, x2, y2);
    st->a.clip = cur;
    return RegionType(cur);
}

int CDC::ExcludeClipRect(LPCRECT lpRect)
{
    return lpRect ? ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : ERROR;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    DCState* st = GetState();
    if (!st) return ERROR;
    QRegion cur = CurrentClip(*st);
    // This can only make the clip smaller; SelectClipRgn or RestoreDC can open it again.
    cur &= st->ToDeviceRect(x1, y1, x2, y2);
    st->a.clip = cur;
    return RegionType(cur);
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return lpRect ? IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : ERROR;
}

int CDC::OffsetClipRgn(int x, int y)
{
    DCState* st = GetState();
    if (!st) return ERROR;
    // With no clip selected the whole device stays open, as there is nothing to move.
    if (!st->a.clip) return SIMPLEREGION;
    st->a.clip->translate(x, y);
    return RegionType(*st->a.clip);
}

int CDC::OffsetClipRgn(SIZE size)
{
    return OffsetClipRgn(size.cx, size.cy);
}

// Printing.

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFO di {};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartDoc(LPDOCINFO lpDocInfo)
{
    DCState* st = GetState();
    // Only a paint device can print, so the other kinds fail with -1; the page, end and abort
    // calls make the same test.
    if (!st || st->kind != DCState::Kind::Device) return -1;
    int job = platform::StartDeviceDoc(*st, lpDocInfo);
    // Read back from the state rather than set to TRUE, since the start may fail. DevicePainter
    // goes by the state's own flag when it lets a printer draw.
    m_bPrinting = st->printing;
    return job;
}

int CDC::StartPage()
{
    DCState* st = GetState();
    if (!st || st->kind != DCState::Kind::Device) return -1;
    return platform::StartDevicePage(*st) ? 1 : -1;
}

int CDC::EndPage()
{
    DCState* st = GetState();
    if (!st || st->kind != DCState::Kind::Device) return -1;
    return platform::EndDevicePage(*st) ? 1 : -1;
}

int CDC::EndDoc()
{
    DCState* st = GetState();
    if (!st || st->kind != DCState::Kind::Device) return -1;
    bool ok = platform::EndDeviceDoc(*st);
    // Cleared even when ending fails, so this object no longer counts as printing; the return
    // value still reports the failure.
    m_bPrinting = FALSE;
    return ok ? 1 : -1;
}

int CDC::AbortDoc()
{
    DCState* st = GetState();
    if (!st || st->kind != DCState::Kind::Device) return -1;
    platform::AbortDevice(*st);
    m_bPrinting = FALSE;
    return 1;
}
