/*
 * Loads enhanced metafiles from memory or disk, keeps them behind handles, reports their parts and
 * plays them into a device context. Bytes enter through Register, which lets ValidateEmf check the
 * header and the chain of records up to the end record; a picture that fails gets no handle, so
 * the query and play calls rely on the offsets found there. PlayEnhMetaFile turns the target
 * rectangle into device units, saves the context and hands both to a Player. The Player walks the
 * records in file order and keeps its own mapping, object table and path between them. After each
 * mapping change it folds the picture's transforms into one scale and offset on the context, so
 * drawing records can pass their logical coordinates on unchanged.
 */
#include "platform/gdi/EnhMetaFile.h"

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/HandleRegistry.h"
#include "platform/gdi/MetaFileRecords.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Rgn.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Record types played here.
enum : DWORD {
    // These are the type numbers stored in the first four bytes of each record, so the values are
    // fixed by the file format. A type without a case in Player::Record is skipped by its size.
    R_POLYBEZIER = 2, R_POLYGON = 3, R_POLYLINE = 4, R_POLYBEZIERTO = 5, R_POLYLINETO = 6, R_POLYPOLYLINE = 7,
    R_POLYPOLYGON = 8, R_SETWINDOWEXTEX = 9, R_SETWINDOWORGEX = 10, R_SETVIEWPORTEXTEX = 11,
    R_SETVIEWPORTORGEX = 12, R_SETBRUSHORGEX = 13, R_SETMAPMODE = 17, R_SETBKMODE = 18, R_SETPOLYFILLMODE = 19,
    R_SETROP2 = 20, R_SETSTRETCHBLTMODE = 21, R_SETTEXTALIGN = 22, R_SETTEXTCOLOR = 24, R_SETBKCOLOR = 25,
    R_OFFSETCLIPRGN = 26, R_MOVETOEX = 27, R_EXCLUDECLIPRECT = 29, R_INTERSECTCLIPRECT = 30,
    R_SCALEVIEWPORTEXTEX = 31, R_SCALEWINDOWEXTEX = 32, R_SAVEDC = 33, R_RESTOREDC = 34, R_SETWORLDTRANSFORM = 35,
    R_MODIFYWORLDTRANSFORM = 36, R_SELECTOBJECT = 37, R_CREATEPEN = 38, R_CREATEBRUSHINDIRECT = 39,
    R_DELETEOBJECT = 40, R_ELLIPSE = 42, R_RECTANGLE = 43, R_ROUNDRECT = 44, R_ARC = 45, R_CHORD = 46, R_PIE = 47,
    R_SELECTPALETTE = 48, R_CREATEPALETTE = 49, R_REALIZEPALETTE = 52, R_LINETO = 54, R_BEGINPATH = 59,
    R_ENDPATH = 60, R_CLOSEFIGURE = 61, R_FILLPATH = 62, R_STROKEANDFILLPATH = 63, R_STROKEPATH = 64,
    R_SELECTCLIPPATH = 67, R_ABORTPATH = 68, R_EXTSELECTCLIPRGN = 75, R_BITBLT = 76, R_STRETCHBLT = 77,
    R_SETDIBITSTODEVICE = 80, R_STRETCHDIBITS = 81, R_EXTCREATEFONTINDIRECTW = 82, R_EXTTEXTOUTA = 83,
    R_EXTTEXTOUTW = 84, R_POLYBEZIER16 = 85, R_POLYGON16 = 86, R_POLYLINE16 = 87, R_POLYBEZIERTO16 = 88,
    R_POLYLINETO16 = 89, R_POLYPOLYLINE16 = 90, R_POLYPOLYGON16 = 91, R_CREATEDIBPATTERNBRUSHPT = 94,
    R_EXTCREATEPEN = 95,
};

constexpr DWORD MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3;

// One loaded picture. ValidateEmf fills everything after bytes, and the offsets count from the
// start of bytes, so bytes must not change once the picture is registered.
struct EmfData {
    std::vector<BYTE> bytes;
    ENHMETAHEADER header {};
    UINT headerSize = 0;
    // Start of the end record. Play stops here, so the end record itself is not played.
    size_t eofOffset = 0;
    UINT paletteCount = 0;
    // Meaningful only while paletteCount is not zero; with no entries the offset in the file goes
    // unchecked.
    size_t paletteOffset = 0; // in bytes
};

// The table is built on first use, so a call made during the start-up of another static object
// still finds it ready.
platform::HandleRegistry<EmfData>& Registry()
{
    static platform::HandleRegistry<EmfData> registry;
    return registry;
}

EmfData* Lookup(HENHMETAFILE h)
{
    return Registry().Find(h);
}

// Bounds-checked little-endian reads inside one record.
class Rec {
public:
    // Holds a pointer into the caller's bytes without copying them, so the bytes must outlive the
    // reader.
    Rec(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
    size_t Size() const { return m_n; }
    // Compares by subtraction because off + len could wrap round for huge values from the file.
    // With m_n = 20, off 16 and len 4 pass, while off 17 and len 4 fail.
    bool Has(size_t off, size_t len) const { return off <= m_n && len <= m_n - off; }
    // A read past the end gives 0 instead of failing. A case that must tell a missing field from a
    // zero one has to call Has first.
    DWORD U(size_t off) const
    {
        if (!Has(off, 4)) return 0;
        return DWORD(m_p[off]) | DWORD(m_p[off + 1]) << 8 | DWORD(m_p[off + 2]) << 16 | DWORD(m_p[off + 3]) << 24;
    }
    LONG L(size_t off) const { return LONG(U(off)); }
    WORD W(size_t off) const { return Has(off, 2) ? WORD(m_p[off] | m_p[off + 1] << 8) : 0; }
    // Infinities and NaN become 0, so they cannot spread into the mapping; the transform records
    // then refuse a zero scale.
    float F(size_t off) const
    {
        DWORD v = U(off);
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    // Unlike the other readers this one checks nothing: call Has for the whole range before using
    // the pointer.
    const BYTE* At(size_t off) const { return m_p + off; }
    RECT Rect(size_t off) const { return {L(off), L(off + 4), L(off + 8), L(off + 12)}; }

private:
    const BYTE* m_p;
    size_t m_n;
};

// Checks the header, then walks the records by their sizes until the end record, filling in the
// rest of the structure on the way. Returns false if a size is impossible or the bytes run out
// before an end record, and the caller then drops the picture.
bool ValidateEmf(EmfData& d)
{
    const std::vector<BYTE>& b = d.bytes;
    // 88 bytes is the shortest header accepted. The check also covers the fixed fields read next,
    // at offsets 0 to 51.
    if (b.size() < 88) return false;
    Rec head(b.data(), b.size());
    if (head.U(0) != EMR_HEADER || head.U(40) != ENHMETA_SIGNATURE) return false;
    const DWORD headerSize = head.U(4);
    const DWORD total = head.U(48);
    if (headerSize < 88 || headerSize > total || total > b.size()) return false;
    std::memset(&d.header, 0, sizeof d.header);
    // The file's header may be longer or shorter than the structure, so only the part common to
    // both is copied.
    std::memcpy(&d.header, b.data(), std::min<size_t>(headerSize, sizeof d.header));
    if (headerSize < sizeof d.header) {
        // Fields beyond an older header's end read as zero.
        std::memset(reinterpret_cast<BYTE*>(&d.header) + headerSize, 0, sizeof d.header - headerSize);
    }
    d.headerSize = headerSize;
    // Drops bytes that follow the length given in the header. The reference b still names the same
    // vector, and b.data() is fetched anew below, so the walk sees the shortened data.
    d.bytes.resize(total);
    // The length counts UTF-16 characters, hence the division by two. With total = 200 and an
    // offset of 108, 92 bytes remain, so up to 46 characters are accepted. Taking the minimum
    // first keeps the subtraction from going below zero when the offset lies beyond the end.
    if (d.header.nDescription &&
        (d.header.offDescription < 88 || d.header.nDescription > (total - std::min<DWORD>(total, d.header.offDescription)) / 2))
        return false;
    size_t pos = 0;
    while (pos + 8 <= total) {
        const DWORD type = Rec(b.data() + pos, 8).U(0), size = Rec(b.data() + pos, 8).U(4);
        // A size below 8 would not cover the record's own type and size, and 0 would keep the walk
        // in place forever. Play repeats this walk without checks and depends on this line.
        if (size < 8 || size % 4 || size > total - pos) return false;
        if (type == EMR_EOF) {
            d.eofOffset = pos;
            Rec eof(b.data() + pos, size);
            // In an end record shorter than 16 bytes the missing fields read as 0, which counts as
            // no palette.
            const DWORD n = eof.U(8), off = eof.U(12);
            // The entries take 4 bytes each and their offset counts from the start of the end
            // record, so the range is tested against that record alone.
            if (n && (n > 256 || !eof.Has(off, size_t(n) * 4))) return false;
            d.paletteCount = n;
            d.paletteOffset = pos + off;
            return true;
        }
        pos += size;
    }
    return false;
}

// Takes ownership. A picture that fails the checks is freed on return and the caller gets nullptr.
HENHMETAFILE Register(std::unique_ptr<EmfData> d)
{
    if (!ValidateEmf(*d)) return nullptr;
    return Registry().Add<HENHMETAFILE>(std::move(d));
}

// ---- Playing ----------------------------------------------------------

struct Mapping {
    // A logical x becomes the reference pixel ((x * m11 + dx) - wox) * vex / wex + vox, and y
    // likewise. wex and wey are divisors, so whoever sets them must keep them from being zero.
    int mode = MM_TEXT;
    double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    // World transform: scale and offset only.
    double m11 = 1, m22 = 1, dx = 0, dy = 0;
};

// Plays one picture once. It keeps references to the context and the picture, so both must outlive
// it, and it leaves the context changed; the caller saves and restores that.
class Player {
public:
    Player(CDC& dc, const EmfData& emf, const QRectF& destDevice) : m_dc(dc), m_emf(emf)
    {
        const ENHMETAHEADER& h = emf.header;
        // Pixels per millimetre of the device the picture was recorded on. A width of 1920 pixels
        // over 480 mm gives 4, so a frame edge at 5000 (50 mm) lies at pixel 200. Without a
        // physical size, 96 pixels per inch is assumed.
        m_refPerMmX = h.szlMillimeters.cx > 0 ? double(h.szlDevice.cx) / h.szlMillimeters.cx : 96 / 25.4;
        m_refPerMmY = h.szlMillimeters.cy > 0 ? double(h.szlDevice.cy) / h.szlMillimeters.cy : 96 / 25.4;
        // The frame (0.01 mm, inclusive) in reference pixels.
        const double fx0 = h.rclFrame.left * m_refPerMmX / 100.0, fy0 = h.rclFrame.top * m_refPerMmY / 100.0;
        const double fx1 = h.rclFrame.right * m_refPerMmX / 100.0, fy1 = h.rclFrame.bottom * m_refPerMmY / 100.0;
        double fw = fx1 - fx0, fh = fy1 - fy0;
        m_f0x = fx0;
        m_f0y = fy0;
        if (std::fabs(fw) < 1e-6 || std::fabs(fh) < 1e-6) {
            // No frame: the bounds stand for it.
            m_f0x = h.rclBounds.left;
            m_f0y = h.rclBounds.top;
            // Bounds include their last pixel, hence the 1: left 0 and right 99 make a width of
            // 100.
            fw = double(h.rclBounds.right) - h.rclBounds.left + 1;
            fh = double(h.rclBounds.bottom) - h.rclBounds.top + 1;
        }
        // Device pixels per reference pixel. The width of the destination is negative when its
        // right edge lies left of its left edge, and the negative scale then mirrors the picture.
        m_sx = std::fabs(fw) > 1e-6 ? destDevice.width() / fw : 1;
        m_sy = std::fabs(fh) > 1e-6 ? destDevice.height() / fh : 1;
        m_d0x = destDevice.left();
        m_d0y = destDevice.top();
        // Slot 0 stays empty because Keep refuses it, and at least one slot exists even when the
        // header declares no handles.
        m_objects.assign(std::max<size_t>(h.nHandles, 1), nullptr);
    }

    // Frees the objects the picture created but did not delete. Stock objects never enter the
    // table, so they are not touched.
    ~Player()
    {
        for (HGDIOBJ& h : m_objects)
            if (h) DeleteObject(h);
    }

    // Walks the records before the end record. Their sizes were checked by ValidateEmf, so each
    // step moves forward and stays inside the bytes.
    void Play()
    {
        // The context stays in this mode throughout, since it takes free extents on both axes. The
        // picture's own map mode is kept in m_map and never set on the context.
        m_dc.SetMapMode(MM_ANISOTROPIC);
        Apply();
        const std::vector<BYTE>& b = m_emf.bytes;
        size_t pos = 0;
        while (pos + 8 <= m_emf.eofOffset) {
            Rec head(b.data() + pos, 8);
            const DWORD type = head.U(0), size = head.U(4);
            Record(type, Rec(b.data() + pos, size));
            pos += size;
        }
    }

private:
    // Sets the context's mapping to: the record's logical units, through
    // the picture's world transform and window/viewport, to reference
    // pixels, then from the frame onto the destination rectangle.
    void Apply()
    {
        const Mapping& m = m_map;
        // Multiplying out the chain of transforms leaves device x = x * kx + cx: kx gathers the
        // factors of x, and cx below gathers everything that does not depend on it.
        const double kx = m.m11 * m.vex / m.wex * m_sx, ky = m.m22 * m.vey / m.wey * m_sy;
        const double cx = ((m.dx - m.wox) * m.vex / m.wex + m.vox - m_f0x) * m_sx + m_d0x;
        const double cy = ((m.dy - m.woy) * m.vey / m.wey + m.voy - m_f0y) * m_sy + m_d0y;
        // The context takes whole-number extents, so the scale is written as a fraction over 2^20.
        // A scale of 0.5 becomes a viewport extent of 524288 over a window extent of 1048576, and
        // fractions survive to about one millionth.
        constexpr double unit = 1 << 20;
        // Absurd transforms of a damaged file stay within the context's range.
        auto bounded = [](double v, double limit) { return std::isfinite(v) ? std::clamp(v, -limit, limit) : 0.0; };
        // An extent of 0 would collapse the axis, so a scale too small to show becomes 1. The
        // limit of 2.0e9 keeps the value within an int.
        auto ext = [&](double k) {
            const double v = bounded(std::round(k * unit), 2.0e9);
            return int(v == 0 ? 1 : v);
        };
        // The window origin stays at 0 because cx and cy already hold the whole offset.
        m_dc.SetWindowOrg(0, 0);
        m_dc.SetWindowExt(int(unit), int(unit));
        m_dc.SetViewportExt(ext(kx), ext(ky));
        m_dc.SetViewportOrg(int(std::lround(bounded(cx, 1.0e9))), int(std::lround(bounded(cy, 1.0e9))));
    }

    // Records the mode and, for the modes with fixed units, sets the extents. The context is not
    // changed until the caller runs Apply.
    void SetMode(int mode)
    {
        m_map.mode = mode;
        // Fixed modes count their units on the reference device.
        auto fixed = [&](double unitsPerMm, bool yUp) {
            // A window of unitsPerMm against a viewport of one millimetre in pixels. For MM_TWIPS
            // at 4 pixels per mm, 1440 units are 25.4 mm and come out as 101.6 pixels. The
            // negative y extent makes y grow upwards.
            m_map.wex = m_map.wey = unitsPerMm;
            m_map.vex = m_refPerMmX;
            m_map.vey = yUp ? -m_refPerMmY : m_refPerMmY;
        };
        switch (mode) {
        case MM_TEXT: m_map.wex = m_map.wey = m_map.vex = m_map.vey = 1; break;
        case MM_LOMETRIC: fixed(10, true); break;
        case MM_HIMETRIC: fixed(100, true); break;
        case MM_LOENGLISH: fixed(100 / 25.4, true); break;
        case MM_HIENGLISH: fixed(1000 / 25.4, true); break;
        case MM_TWIPS: fixed(1440 / 25.4, true); break;
        default: break; // isotropic and anisotropic keep their extents
        }
    }

    // In the other modes the extents belong to the mode, so records that set or scale them are
    // ignored.
    bool Scalable() const { return m_map.mode == MM_ISOTROPIC || m_map.mode == MM_ANISOTROPIC; }

    // Gives both axes the smaller of the two scales by shrinking the viewport; the signs stay, so
    // a flipped axis remains flipped. A window of 100 by 100 with a viewport of 200 by 50 has
    // scales 2 and 0.5, and the viewport becomes 50 by 50.
    void Isotropic()
    {
        if (m_map.mode != MM_ISOTROPIC) return;
        const double xs = std::fabs(m_map.vex / m_map.wex), ys = std::fabs(m_map.vey / m_map.wey);
        if (xs < ys) m_map.vey = std::copysign(std::fabs(m_map.wey) * xs, m_map.vey);
        else if (ys < xs) m_map.vex = std::copysign(std::fabs(m_map.wex) * ys, m_map.vex);
    }

    // Looks up a handle as the records write it: with the top bit set, the rest is a stock object
    // number, otherwise it is a slot in the table. Gives nullptr for an empty slot or one out of
    // range.
    HGDIOBJ Object(DWORD index) const
    {
        if (index & 0x80000000u) return GetStockObject(int(index & 0x7FFFFFFFu));
        return index < m_objects.size() ? m_objects[index] : nullptr;
    }

    // Takes ownership of obj. An index that cannot be used deletes the object at once, and an
    // occupied slot gives up its old object first, so nothing leaks when a picture reuses an
    // index. A null obj leaves the slot as it was.
    void Keep(DWORD index, HGDIOBJ obj)
    {
        if (!obj) return;
        if (index == 0 || index >= m_objects.size()) {
            DeleteObject(obj);
            return;
        }
        if (m_objects[index]) DeleteObject(m_objects[index]);
        m_objects[index] = obj;
    }

    // Points of a poly record: 32-bit (pairs of LONG) or 16-bit.
    static bool Points(const Rec& r, size_t off, size_t count, bool small, std::vector<POINT>& out)
    {
        const size_t each = small ? 4 : 8;
        // The limit on count comes first, so count * each cannot overflow and a false count cannot
        // ask for a huge allocation.
        if (count > 1000000 || !r.Has(off, count * each)) return false;
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // The cast to short restores the sign: 0xFFFF is -1, not 65535.
            if (small) out[i] = {LONG(short(r.W(off + 4 * i))), LONG(short(r.W(off + 4 * i + 2)))};
            else out[i] = {r.L(off + 8 * i), r.L(off + 8 * i + 4)};
        }
        return true;
    }

    // Appends 16 points along the curve, without the start point, which the caller already has. At
    // i = 16 the weights leave exactly c[2], so consecutive curves join without a gap. p0 is
    // passed by value because callers pass out.back(), which a push_back may move.
    static void Bezier(POINT p0, const POINT* c, std::vector<POINT>& out)
    {
        for (int i = 1; i <= 16; ++i) {
            const double t = i / 16.0, u = 1 - t;
            const double x = u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x;
            const double y = u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y;
            out.push_back({LONG(std::lround(x)), LONG(std::lround(y))});
        }
    }

    // Path building.
    void PathMove(POINT p)
    {
        // Starts an open figure with one point. If no line follows, DrawPath leaves it out.
        m_path.push_back({{p}, false});
    }
    void PathLine(const std::vector<POINT>& pts)
    {
        // A line needs a start. With no open figure it is taken from the context's current
        // position, so callers must move that position only after this call.
        if (m_path.empty() || m_path.back().closed) PathMove(CurrentPoint());
        m_path.back().points.insert(m_path.back().points.end(), pts.begin(), pts.end());
    }
    // Adds a complete figure of its own, for shapes that do not start at the current position.
    void PathFigure(const std::vector<POINT>& pts, bool closed)
    {
        if (pts.empty()) return;
        m_path.push_back({pts, closed});
    }
    POINT CurrentPoint() const
    {
        CPoint p = m_dc.GetCurrentPosition();
        return {p.x, p.y};
    }

    // Fills first and strokes second, so that the outline lies on top. The path is used up by the
    // call, whatever was drawn.
    void DrawPath(bool fill, bool stroke)
    {
        std::vector<POINT> pts;
        std::vector<int> counts;
        for (const Figure& f : m_path)
            if (f.points.size() >= 2) {
                pts.insert(pts.end(), f.points.begin(), f.points.end());
                counts.push_back(int(f.points.size()));
            }
        if (fill && !counts.empty()) {
            // PolyPolygon would also outline the figures with the selected pen. The null pen
            // leaves the outline to the stroking step.
            HGDIOBJ old = m_dc.SelectObject(GetStockObject(NULL_PEN));
            m_dc.PolyPolygon(pts.data(), counts.data(), int(counts.size()));
            m_dc.SelectObject(old);
        }
        if (stroke)
            for (const Figure& f : m_path) {
                std::vector<POINT> line = f.points;
                // Polyline does not close a figure by itself, so the first point is repeated at
                // the end.
                if (f.closed && !line.empty()) line.push_back(line.front());
                if (line.size() >= 2) m_dc.Polyline(line.data(), int(line.size()));
            }
        m_path.clear();
    }

    // A DIB given by offsets in the record; checked to lie inside it.
    using RecordDib = platform::RecordDib;
    // Offsets count from the start of the record. Returns false without a header or when either
    // block leaves the record; out may be used only after true.
    static bool Dib(const Rec& r, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage, RecordDib& out)
    {
        if (!cbBmi || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
        return out.ReadApart(r.At(offBmi), cbBmi, r.At(offBits), cbBits, usage);
    }

    // Reads count characters, not bytes. Text that is too long or leaves the record comes back
    // empty, so a caller that must notice the failure compares the result with count.
    static CString Text(const Rec& r, size_t off, size_t count, bool wide)
    {
        if (count > 65536 || !r.Has(off, count * (wide ? 2 : 1))) return CString();
        if (!wide) return CString(reinterpret_cast<const char*>(r.At(off)), int(count));
        QString s;
        // The whole string is gathered before conversion, so that the two halves of a surrogate
        // pair are converted together.
        for (size_t i = 0; i < count; ++i) s += QChar(r.W(off + 2 * i));
        return platform::FromUtf8Replacing(s.toStdString());
    }

    void Record(DWORD type, const Rec& r);

    struct Figure {
        std::vector<POINT> points;
        bool closed;
    };

    CDC& m_dc;
    const EmfData& m_emf;
    // The picture's mapping in full. The context holds only the combined result, from which the
    // parts could not be recovered.
    Mapping m_map;
    // One entry for each SaveDC the picture has made and not yet undone, in step with the
    // context's own stack.
    std::vector<Mapping> m_saved;
    // Owned objects by the picture's handle index; nullptr marks a free slot.
    std::vector<HGDIOBJ> m_objects;
    // Figures in logical units, kept after the path is ended until a record draws them, clips with
    // them or discards them.
    std::vector<Figure> m_path;
    bool m_inPath = false;
    double m_refPerMmX, m_refPerMmY;
    double m_f0x, m_f0y, m_sx, m_sy, m_d0x, m_d0y;
};

// Carries out one record. Offsets count from its start, with the type at 0 and the size at 4, so
// the fields begin at 8. A record that is too short or inconsistent is mostly dropped, and playing
// goes on with the next.
void Player::Record(DWORD type, const Rec& r)
{
    std::vector<POINT> pts;
    // Reads the point count at countAt and the points at pointsAt into pts; false means that pts
    // must not be used.
    auto poly = [&](bool small, size_t countAt, size_t pointsAt) {
        return Points(r, pointsAt, r.U(countAt), small, pts);
    };
    switch (type) {
    // Mapping.
    case R_SETMAPMODE:
        SetMode(int(r.U(8)));
        Apply();
        break;
    case R_SETWINDOWEXTEX:
        // Zero extents are refused because Apply and Isotropic divide by the window extent.
        if (Scalable() && r.L(8) && r.L(12)) {
            m_map.wex = r.L(8);
            m_map.wey = r.L(12);
            Isotropic();
            Apply();
        }
        break;
    case R_SETVIEWPORTEXTEX:
        if (Scalable() && r.L(8) && r.L(12)) {
            m_map.vex = r.L(8);
            m_map.vey = r.L(12);
            Isotropic();
            Apply();
        }
        break;
    case R_SETWINDOWORGEX:
        m_map.wox = r.L(8);
        m_map.woy = r.L(12);
        Apply();
        break;
    case R_SETVIEWPORTORGEX:
        m_map.vox = r.L(8);
        m_map.voy = r.L(12);
        Apply();
        break;
    case R_SCALEVIEWPORTEXTEX:
    case R_SCALEWINDOWEXTEX:
        if (Scalable() && r.L(12) && r.L(20)) {
            // Both record types share one layout, a multiplier and divisor for x and then for y,
            // and differ only in the pair of extents they change.
            double& ex = type == R_SCALEWINDOWEXTEX ? m_map.wex : m_map.vex;
            double& ey = type == R_SCALEWINDOWEXTEX ? m_map.wey : m_map.vey;
            // The extents are doubles, so repeated scaling does not lose fractions: 5 * 1 / 2
            // stays 2.5. A multiplier of 0 is caught below, where the extent becomes 1.
            ex = ex * r.L(8) / r.L(12);
            ey = ey * r.L(16) / r.L(20);
            if (ex == 0) ex = 1;
            if (ey == 0) ey = 1;
            Apply();
        }
        break;
    case R_SETWORLDTRANSFORM:
        // The six floats start at 8. The ones at 12 and 16, which would rotate or shear, are not
        // read. A zero scale on either axis leaves the old transform in force.
        if (r.Has(8, 24) && r.F(8) != 0 && r.F(20) != 0) {
            m_map.m11 = r.F(8), m_map.m22 = r.F(20), m_map.dx = r.F(24), m_map.dy = r.F(28);
            Apply();
        }
        break;
    case R_MODIFYWORLDTRANSFORM: {
        const DWORD mode = r.U(32);
        const double a = r.F(8), d = r.F(20), ex = r.F(24), ey = r.F(28);
        Mapping& m = m_map;
        if (mode == MWT_IDENTITY) {
            m.m11 = m.m22 = 1;
            m.dx = m.dy = 0;
        } else if (mode == MWT_LEFTMULTIPLY && a != 0 && d != 0) {
            // x' = (x a + ex) m11 + dx
            m.dx += ex * m.m11;
            m.dy += ey * m.m22;
            m.m11 *= a;
            m.m22 *= d;
        } else if (mode == MWT_RIGHTMULTIPLY && a != 0 && d != 0) {
            // x' = (x m11 + dx) a + ex
            m.m11 *= a;
            m.m22 *= d;
            // Here the new transform acts last, so the old offset is scaled too. With m11 = 2, dx
            // = 10, a = 3 and ex = 5, dx becomes 35, and x = 1 gives 6 + 35 = 41.
            m.dx = m.dx * a + ex;
            m.dy = m.dy * d + ey;
        }
        Apply();
        break;
    }
    case R_SAVEDC:
        m_dc.SaveDC();
        // The context saves only the combined mapping, so its parts are saved beside it.
        m_saved.push_back(m_map);
        break;
    case R_RESTOREDC: {
        const LONG n = r.L(8);
        // Only levels counted back from the top are accepted, and no more than the picture itself
        // has saved. Otherwise it could undo the SaveDC made by PlayEnhMetaFile.
        if (n >= 0 || size_t(-n) > m_saved.size()) break;
        m_dc.RestoreDC(n);
        // With three saved mappings and n = -2, entry 1 is restored and only entry 0 stays on the
        // stack.
        m_map = m_saved[m_saved.size() - size_t(-n)];
        m_saved.resize(m_saved.size() - size_t(-n));
        Apply();
        break;
    }

    // Attributes.
    case R_SETBKMODE: m_dc.SetBkMode(int(r.U(8))); break;
    case R_SETPOLYFILLMODE: m_dc.SetPolyFillMode(int(r.U(8))); break;
    case R_SETROP2: m_dc.SetROP2(int(r.U(8))); break;
    case R_SETSTRETCHBLTMODE: m_dc.SetStretchBltMode(int(r.U(8))); break;
    case R_SETTEXTALIGN: m_dc.SetTextAlign(r.U(8)); break;
    case R_SETTEXTCOLOR: m_dc.SetTextColor(r.U(8)); break;
    case R_SETBKCOLOR: m_dc.SetBkColor(r.U(8)); break;
    case R_SETBRUSHORGEX: m_dc.SetBrushOrg(r.L(8), r.L(12)); break;

    // Clipping (logical units).
    case R_EXCLUDECLIPRECT: {
        RECT c = r.Rect(8);
        m_dc.ExcludeClipRect(&c);
        break;
    }
    case R_INTERSECTCLIPRECT: {
        RECT c = r.Rect(8);
        m_dc.IntersectClipRect(&c);
        break;
    }
    case R_EXTSELECTCLIPRGN:
        // Only the reset (no region, RGN_COPY) is kept: the region data
        // are in the reference device's pixels.
        if (r.U(8) == 0 && r.U(12) == RGN_COPY) m_dc.SelectClipRgn(nullptr);
        break;
    case R_OFFSETCLIPRGN: {
        CSize off(r.L(8), r.L(12));
        // OffsetClipRgn works in device units, while the record gives logical ones.
        m_dc.LPtoDP(&off);
        m_dc.OffsetClipRgn(off);
        break;
    }

    // Objects.
    case R_CREATEPEN:
        // The pen's width is the x value at 16. The y value at 20 is not used, so the colour is
        // read from 24.
        if (r.Has(8, 24)) Keep(r.U(8), CreatePen(int(r.U(12)), r.L(16), r.U(24)));
        break;
    case R_EXTCREATEPEN:
        if (r.Has(8, 44)) {
            const DWORD style = r.U(28);
            const int width = r.L(32);
            const COLORREF color = r.U(40);
            // An extended pen is played as a plain one: the mask keeps the line style and drops
            // the bits for pen type, end caps and joins.
            Keep(r.U(8), CreatePen(int(style & PS_STYLE_MASK), width, color));
        }
        break;
    case R_CREATEBRUSHINDIRECT:
        if (r.Has(8, 16)) {
            LOGBRUSH lb {r.U(12), r.U(16), r.U(20)};
            Keep(r.U(8), CreateBrushIndirect(&lb));
        }
        break;
    case R_CREATEDIBPATTERNBRUSHPT:
        if (r.Has(8, 24)) {
            RecordDib dib;
            CBrush brush;
            const UINT usage = r.U(12);
            if (Dib(r, r.U(16), r.U(20), r.U(24), r.U(28), usage, dib)) {
                // The brush reads a packed DIB: header and bits together.
                DWORD cbBmi = r.U(20), cbBits = r.U(28);
                std::vector<BYTE> packed(cbBmi + cbBits);
                std::memcpy(packed.data(), dib.info, cbBmi);
                std::memcpy(packed.data() + cbBmi, dib.bits, cbBits);
                // Detach gives the handle up to the object table; without it the CBrush would
                // delete the brush at the end of this block.
                if (brush.CreateDIBPatternBrush(packed.data(), usage)) Keep(r.U(8), brush.Detach());
            }
        }
        break;
    case R_EXTCREATEFONTINDIRECTW:
        if (r.Has(12, 92)) {
            LOGFONT lf {};
            lf.lfHeight = r.L(12);
            lf.lfWidth = r.L(16);
            lf.lfEscapement = r.L(20);
            lf.lfOrientation = r.L(24);
            lf.lfWeight = r.L(28);
            // The style fields are single bytes at 32 to 39, between the weight and the face name
            // at 40.
            platform::ReadFontStyleBytes(r.At(32), lf);
            size_t n = 0;
            while (n < LF_FACESIZE - 1 && r.W(40 + 2 * n)) ++n;
            CString face = Text(r, 40, n, true);
            // The structure was zeroed, and at most LF_FACESIZE - 1 characters are copied, so the
            // name always ends in a terminator.
            std::strncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
            Keep(r.U(8), CreateFontIndirect(&lf));
        }
        break;
    case R_CREATEPALETTE:
        if (r.Has(8, 8)) {
            // At most 256 entries are used, however many the record declares, and those must all
            // lie inside the record.
            const size_t count = std::min<size_t>(r.W(14), 256);
            if (!r.Has(16, count * 4)) break;
            Keep(r.U(8), platform::CreatePaletteFromEntries(r.At(16), count));
        }
        break;
    case R_SELECTOBJECT:
        // An unknown or already deleted handle leaves the current selection in place.
        if (HGDIOBJ obj = Object(r.U(8))) m_dc.SelectObject(obj);
        break;
    case R_SELECTPALETTE:
        if (HGDIOBJ obj = Object(r.U(8)))
            if (GetObjectType(obj) == OBJ_PAL) SelectPalette(m_dc.GetSafeHdc(), static_cast<HPALETTE>(obj), TRUE);
        break;
    case R_REALIZEPALETTE: RealizePalette(m_dc.GetSafeHdc()); break;
    case R_DELETEOBJECT: {
        const DWORD index = r.U(8);
        // Stock handles have the top bit set and therefore fail the range test. Clearing the slot
        // keeps the destructor from deleting the object a second time.
        if (index && index < m_objects.size() && m_objects[index]) {
            DeleteObject(m_objects[index]);
            m_objects[index] = nullptr;
        }
        break;
    }

    // Lines and shapes.
    case R_MOVETOEX:
        // The context's position is kept up to date inside a path as well, since PathLine and
        // CurrentPoint read it.
        m_dc.MoveTo(r.L(8), r.L(12));
        if (m_inPath) PathMove({r.L(8), r.L(12)});
        break;
    case R_LINETO:
        if (m_inPath) {
            // The line comes before the move, because a new figure takes its start from the old
            // position.
            PathLine({{r.L(8), r.L(12)}});
            m_dc.MoveTo(r.L(8), r.L(12));
        } else {
            m_dc.LineTo(r.L(8), r.L(12));
        }
        break;
    case R_POLYLINE:
    case R_POLYLINE16:
    case R_POLYGON:
    case R_POLYGON16:
        // The bounding rectangle at 8 to 23 is skipped; the count is at 24 and the points follow
        // at 28. These records do not move the current position.
        if (!poly(type == R_POLYLINE16 || type == R_POLYGON16, 24, 28) || pts.empty()) break;
        if (m_inPath) PathFigure(pts, type == R_POLYGON || type == R_POLYGON16);
        else if (type == R_POLYLINE || type == R_POLYLINE16) m_dc.Polyline(pts.data(), int(pts.size()));
        else m_dc.Polygon(pts.data(), int(pts.size()));
        break;
    case R_POLYLINETO:
    case R_POLYLINETO16:
        if (!poly(type == R_POLYLINETO16, 24, 28) || pts.empty()) break;
        if (m_inPath) PathLine(pts);
        else {
            // The record holds only the points after the start, so the current position is put in
            // front. In a path, PathLine sees to that.
            pts.insert(pts.begin(), CurrentPoint());
            m_dc.Polyline(pts.data(), int(pts.size()));
        }
        m_dc.MoveTo(pts.back().x, pts.back().y);
        break;
    case R_POLYBEZIER:
    case R_POLYBEZIER16:
    case R_POLYBEZIERTO:
    case R_POLYBEZIERTO16: {
        const bool small = type == R_POLYBEZIER16 || type == R_POLYBEZIERTO16;
        const bool to = type == R_POLYBEZIERTO || type == R_POLYBEZIERTO16;
        if (!poly(small, 24, 28) || pts.empty()) break;
        std::vector<POINT> line;
        size_t i = 0;
        POINT start = CurrentPoint();
        // The plain form carries its own start as the first point, while the "to" form goes on
        // from the current position.
        if (!to) start = pts[i++];
        line.push_back(start);
        // Each curve takes three points, and a remainder of one or two is ignored. A plain record
        // of 7 points gives a start and two curves, so line ends with 1 + 2 * 16 = 33 points.
        for (; i + 3 <= pts.size(); i += 3) Bezier(line.back(), &pts[i], line);
        if (m_inPath) {
            // The start is left out because PathLine continues from the figure's last point or
            // adds the current position itself.
            if (to) PathLine(std::vector<POINT>(line.begin() + 1, line.end()));
            else PathFigure(line, false);
        } else {
            m_dc.Polyline(line.data(), int(line.size()));
        }
        if (to) m_dc.MoveTo(line.back().x, line.back().y);
        break;
    }
    case R_POLYPOLYLINE:
    case R_POLYPOLYLINE16:
    case R_POLYPOLYGON:
    case R_POLYPOLYGON16: {
        const bool small = type == R_POLYPOLYLINE16 || type == R_POLYPOLYGON16;
        const bool polygon = type == R_POLYPOLYGON || type == R_POLYPOLYGON16;
        const DWORD polys = r.U(24), total = r.U(28);
        // Bounds the number of counts before the vector is allocated.
        if (polys > 100000 || !r.Has(32, size_t(polys) * 4)) break;
        std::vector<int> counts(polys);
        size_t sum = 0;
        for (DWORD k = 0; k < polys; ++k) sum += counts[k] = int(std::min<DWORD>(r.U(32 + 4 * k), total));
        // The counts must add up to the total, or the slices taken below could run past pts. The
        // points follow the counts: two figures of 3 and 4 points need a total of 7, and their
        // points begin at 32 + 8 = 40.
        if (sum != total || !Points(r, 32 + size_t(polys) * 4, total, small, pts)) break;
        size_t at = 0;
        for (DWORD k = 0; k < polys; ++k) {
            std::vector<POINT> one(pts.begin() + std::ptrdiff_t(at), pts.begin() + std::ptrdiff_t(at + counts[k]));
            at += size_t(counts[k]);
            if (m_inPath) PathFigure(one, polygon);
            else if (!polygon && one.size() >= 2) m_dc.Polyline(one.data(), int(one.size()));
        }
        // Polygons are drawn together in one call so that the fill mode applies across them; drawn
        // one by one, a hole would be painted over.
        if (!m_inPath && polygon) m_dc.PolyPolygon(pts.data(), counts.data(), int(polys));
        break;
    }
    case R_RECTANGLE:
    case R_ELLIPSE: {
        if (!r.Has(8, 16)) break;
        RECT b = r.Rect(8);
        if (m_inPath) {
            std::vector<POINT> f;
            if (type == R_RECTANGLE) f = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
            else
                for (int i = 0; i < 32; ++i) {
                    // An ellipse enters the path as a closed polygon of 32 points, a sixteenth of
                    // pi apart: i = 0 is the right-hand end and i = 8 the one on the bottom edge.
                    const double a = i * M_PI / 16;
                    f.push_back({LONG(std::lround((b.left + b.right) / 2.0 + (b.right - b.left) / 2.0 * std::cos(a))),
                                 LONG(std::lround((b.top + b.bottom) / 2.0 + (b.bottom - b.top) / 2.0 * std::sin(a)))});
                }
            PathFigure(f, true);
        } else if (type == R_RECTANGLE) {
            m_dc.Rectangle(&b);
        } else {
            m_dc.Ellipse(&b);
        }
        break;
    }
    case R_ROUNDRECT:
        if (r.Has(8, 24) && !m_inPath) {
            RECT b = r.Rect(8);
            m_dc.RoundRect(&b, CPoint(r.L(24), r.L(28)));
        }
        break;
    case R_ARC:
    case R_CHORD:
    case R_PIE:
        if (r.Has(8, 32) && !m_inPath) {
            RECT b = r.Rect(8);
            // The box at 8 is followed by two points, the start at 24 and the end at 32.
            CPoint s(r.L(24), r.L(28)), e(r.L(32), r.L(36));
            if (type == R_ARC) m_dc.Arc(&b, s, e);
            else if (type == R_CHORD) m_dc.Chord(&b, s, e);
            else m_dc.Pie(&b, s, e);
        }
        break;

    // Paths.
    case R_BEGINPATH:
        m_path.clear();
        m_inPath = true;
        break;
    // The figures stay in m_path, because the records that use the path come after this one.
    case R_ENDPATH: m_inPath = false; break;
    case R_ABORTPATH:
        m_path.clear();
        m_inPath = false;
        break;
    case R_CLOSEFIGURE:
        // The next line then starts a new figure, as PathLine does not add to a closed one.
        if (!m_path.empty()) m_path.back().closed = true;
        break;
    case R_FILLPATH: DrawPath(true, false); break;
    case R_STROKEPATH: DrawPath(false, true); break;
    case R_STROKEANDFILLPATH: DrawPath(true, true); break;
    case R_SELECTCLIPPATH: {
        std::vector<POINT> all;
        std::vector<INT> counts;
        for (const Figure& f : m_path)
            if (f.points.size() >= 3) {
                all.insert(all.end(), f.points.begin(), f.points.end());
                counts.push_back(INT(f.points.size()));
            }
        m_path.clear();
        if (counts.empty()) break;
        // Regions are in device units, so the points are converted with the mapping in force now.
        m_dc.LPtoDP(all.data(), int(all.size()));
        CRgn rgn;
        rgn.Attach(CreatePolyPolygonRgn(all.data(), counts.data(), int(counts.size()), m_dc.GetPolyFillMode()));
        const DWORD mode = r.U(8);
        // A mode outside the known range is treated as RGN_AND, which can only narrow the
        // clipping. The region is freed with rgn, since the context keeps a copy of its own.
        m_dc.SelectClipRgn(&rgn, mode >= RGN_AND && mode <= RGN_COPY ? int(mode) : RGN_AND);
        break;
    }

    // Text.
    case R_EXTTEXTOUTA:
    case R_EXTTEXTOUTW: {
        // EMRTEXT at 36: reference point, count, string offset, options,
        // rectangle, offset of the advances.
        if (!r.Has(36, 40) || m_inPath) break;
        const LONG x = r.L(36), y = r.L(40);
        const DWORD count = r.U(44), offString = r.U(48), options = r.U(52);
        RECT clip = r.Rect(56);
        const DWORD offDx = r.U(72);
        const bool wide = type == R_EXTTEXTOUTW;
        CString text = Text(r, offString, count, wide);
        // An empty result for a count above 0 means the text could not be read. With a count of 0
        // the record goes on, as it may still fill its rectangle.
        if (text.GetLength() == 0 && count) break;
        std::vector<int> dx;
        // The advances go with the characters one by one, so they are used only if the conversion
        // kept the number of characters. Otherwise the font's own spacing applies.
        if (offDx && r.Has(offDx, size_t(count) * 4) && size_t(text.GetLength()) == count) {
            dx.resize(count);
            for (DWORD i = 0; i < count; ++i) dx[i] = r.L(offDx + 4 * i);
        }
        const UINT opts = options & (ETO_OPAQUE | ETO_CLIPPED);
        // The rectangle is passed only when an option uses it, because its fields may hold
        // anything otherwise.
        m_dc.ExtTextOut(x, y, opts, opts ? &clip : nullptr, text, dx.empty() ? nullptr : dx.data());
        break;
    }

    // Bitmaps.
    case R_BITBLT:
    case R_STRETCHBLT: {
        if (!r.Has(24, 76)) break;
        const LONG xd = r.L(24), yd = r.L(28), cxd = r.L(32), cyd = r.L(36);
        const DWORD rop = r.U(40);
        const LONG xs = r.L(44), ys = r.L(48);
        const UINT usage = r.U(80);
        const DWORD offBmi = r.U(84), cbBmi = r.U(88), offBits = r.U(92), cbBits = r.U(96);
        // A plain blit has no source size of its own and copies one to one; the stretching form
        // adds the size at 100.
        LONG cxs = cxd, cys = cyd;
        if (type == R_STRETCHBLT) {
            if (!r.Has(100, 8)) break;
            cxs = r.L(100);
            cys = r.L(104);
        }
        // Without a source bitmap the operation uses only the brush and the destination, so it is
        // done as a pattern fill.
        if (!cbBmi) {
            m_dc.PatBlt(xd, yd, cxd, cyd, rop);
            break;
        }
        RecordDib dib;
        if (Dib(r, offBmi, cbBmi, offBits, cbBits, usage, dib))
            StretchDIBits(m_dc.GetSafeHdc(), xd, yd, cxd, cyd, xs, ys, cxs, cys, dib.bits, dib.info, usage, rop);
        break;
    }
    case R_STRETCHDIBITS: {
        // The record stores the destination size last, at 72 and 76, after the source rectangle,
        // so the arguments below are not in the order of the record.
        if (!r.Has(24, 56)) break;
        RecordDib dib;
        const UINT usage = r.U(64);
        if (Dib(r, r.U(48), r.U(52), r.U(56), r.U(60), usage, dib))
            StretchDIBits(m_dc.GetSafeHdc(), r.L(24), r.L(28), r.L(72), r.L(76), r.L(32), r.L(36), r.L(40), r.L(44),
                          dib.bits, dib.info, usage, r.U(68));
        break;
    }
    case R_SETDIBITSTODEVICE: {
        // Fields 68 and 72 give the first scan line and the number of lines held. The size at 40
        // serves source and destination alike, as nothing is stretched.
        if (!r.Has(24, 52)) break;
        RecordDib dib;
        const UINT usage = r.U(64);
        if (Dib(r, r.U(48), r.U(52), r.U(56), r.U(60), usage, dib))
            SetDIBitsToDevice(m_dc.GetSafeHdc(), r.L(24), r.L(28), DWORD(r.L(40)), DWORD(r.L(44)), r.L(32), r.L(36),
                              r.U(68), r.U(72), dib.bits, dib.info, usage);
        break;
    }
    default:
        // Comments, colour management, the header and the records that
        // draw nothing the picture needs are passed over.
        break;
    }
}

} // namespace

// Copies the bytes, so the caller may free pb afterwards. Returns nullptr for null, short or
// malformed input.
HENHMETAFILE SetEnhMetaFileBits(UINT nSize, const BYTE* pb)
{
    if (!pb || nSize < 88) return nullptr;
    auto d = std::make_unique<EmfData>();
    d->bytes.assign(pb, pb + nSize);
    return Register(std::move(d));
}

// Reads the whole file into memory and does not keep it open. An empty or damaged file opens
// normally and is then refused by the checks in Register.
HENHMETAFILE GetEnhMetaFile(LPCTSTR lpszMetaFile)
{
    if (!lpszMetaFile) return nullptr;
    std::ifstream in(platform::NativePath(lpszMetaFile), std::ios::binary);
    if (!in) return nullptr;
    auto d = std::make_unique<EmfData>();
    d->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return Register(std::move(d));
}

BOOL DeleteEnhMetaFile(HENHMETAFILE hemf)
{
    return Registry().Delete(hemf) ? TRUE : FALSE;
}

// Returns the size when the buffer is null, otherwise the bytes copied, and 0 for an unknown
// handle. An older, shorter header reports its own size, so callers can tell which fields it has.
UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader)
{
    EmfData* d = Lookup(hemf);
    if (!d) return 0;
    const UINT size = std::min<UINT>(d->headerSize, sizeof(ENHMETAHEADER));
    if (!lpEnhMetaHeader) return size;
    const UINT n = std::min(nSize, size);
    std::memcpy(lpEnhMetaHeader, &d->header, n);
    return n;
}

// With a null buffer, returns the length in characters, terminators included. 0 means there is no
// description, and GDI_ERROR an unknown handle.
UINT GetEnhMetaFileDescription(HENHMETAFILE hemf, UINT cchBuffer, LPTSTR lpDescription)
{
    EmfData* d = Lookup(hemf);
    if (!d) return GDI_ERROR;
    const UINT count = d->header.nDescription;
    if (!lpDescription) return count;
    // UTF-16 characters as Windows-1252 bytes, one for one; the two strings
    // keep their terminators.
    const UINT n = std::min(cchBuffer, count);
    Rec all(d->bytes.data(), d->bytes.size());
    for (UINT i = 0; i < n; ++i) {
        const WORD c = all.W(d->header.offDescription + 2 * i);
        // Converting one character at a time keeps the output in step with the input. Whatever
        // does not become exactly one byte is written as '?', so the result never exceeds n.
        CString one = c ? platform::FromUtf8Replacing(QString(QChar(c)).toStdString()) : CString();
        lpDescription[i] = c == 0 ? '\0' : (one.GetLength() == 1 ? one[0] : '?');
    }
    return n;
}

UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE hemf, UINT cEntries, PALETTEENTRY* lppe)
{
    EmfData* d = Lookup(hemf);
    if (!d) return GDI_ERROR;
    const UINT count = d->paletteCount;
    if (!lppe) return count;
    const UINT n = std::min(cEntries, count);
    // The range was checked when the picture was loaded. The test of n matters because the offset
    // is unchecked when there is no palette.
    if (n) std::memcpy(lppe, d->bytes.data() + d->paletteOffset, size_t(n) * 4);
    return n;
}

// Gives the file's bytes as stored, cut to the length in its header; 0 for an unknown handle.
UINT GetEnhMetaFileBits(HENHMETAFILE hemf, UINT cbBuffer, LPBYTE lpbBuffer)
{
    EmfData* d = Lookup(hemf);
    return d ? platform::CopyFileBytes(d->bytes, cbBuffer, lpbBuffer) : 0;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lpRect)
{
    CDC* dc = CDC::FromHandle(hdc);
    EmfData* d = Lookup(hemf);
    if (!dc || !d || !lpRect) return FALSE;
    POINT corners[2] = {{lpRect->left, lpRect->top}, {lpRect->right, lpRect->bottom}};
    // The conversion must come before playing, because it needs the caller's mapping and the
    // Player replaces it.
    dc->LPtoDP(corners, 2);
    // The frame's right and bottom edges are inside the picture.
    const QRectF dest(QPointF(corners[0].x, corners[0].y), QPointF(corners[1].x, corners[1].y));
    // The number of this level is kept so that RestoreDC also removes levels the picture saved and
    // never restored.
    const int saved = dc->SaveDC();
    {
        Player player(*dc, *d, dest);
        player.Play();
    }
    dc->RestoreDC(saved);
    return TRUE;
}
