/*
 * Holds Windows metafiles as byte arrays behind handles and plays them into a device context.
 * SetMetaFileBitsEx checks the header and the chain of records before it gives out a handle.
 * EnumMetaFile walks that chain with a table for the objects the records create and passes a copy
 * of each record to a callback. PlayMetaFile does so with PlayOne, which filters state restores
 * and leaves the rest to PlayMetaFileRecord, where a record becomes a call on the context. The
 * table's objects are deleted when the walk ends, and PlayMetaFile then restores the context's
 * state.
 */
#include "platform/gdi/MetaFile.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/HandleRegistry.h"
#include "platform/gdi/MetaFileRecords.h"
#include "platform/gdi/Palette.h"

#include <cstring>
#include <vector>

namespace {

// Nine words; the first record follows directly.
constexpr size_t kHeaderBytes = 18;

// The objects field is the slot count stated in the header and may be 0.
struct MetaFileData {
    std::vector<BYTE> bytes;
    WORD objects = 0;
};

platform::HandleRegistry<MetaFileData>& Registry()
{
    static platform::HandleRegistry<MetaFileData> registry;
    return registry;
}

MetaFileData* Lookup(HMETAFILE h)
{
    return Registry().Find(h);
}

// Built byte by byte, low byte first, so the address need not be even: 34 12 gives 0x1234.
WORD Word(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}

DWORD Dword(const BYTE* p)
{
    return DWORD(Word(p)) | DWORD(Word(p + 2)) << 16;
}

// Walks the records of checked metafile bytes: calls f(offset, words) for
// each record before the end record; stops when f returns false.
template <class F>
bool WalkRecords(const std::vector<BYTE>& bytes, F f)
{
    size_t pos = kHeaderBytes;
    // Six bytes are the smallest record: its size as a DWORD and its function as a WORD.
    while (pos + 6 <= bytes.size()) {
        const DWORD words = Dword(&bytes[pos]);
        const WORD function = Word(&bytes[pos + 4]);
        // The size counts the record's own three head words. A size of 0 would keep the walk in
        // place for ever, and one above the words left would run past the end: with 20 bytes left,
        // 10 is the most. Dividing the rest avoids doubling an unchecked number.
        if (words < 3 || words > (bytes.size() - pos) / 2) return false;
        if (function == META_EOF) return true;
        if (!f(pos, words)) return false;
        pos += size_t(words) * 2;
    }
    return true; // a file that simply stops ends there
}

// The parameters of one record, each read only when present.
class Params {
public:
    // A rdSize of 7 leaves 4 parameters after the three head words. The size is taken as it
    // stands, so the record's memory must really reach that far.
    Params(const METARECORD* r) : m_p(r->rdParm), m_n(r->rdSize >= 3 ? r->rdSize - 3 : 0) {}
    size_t Count() const { return m_n; }
    bool Has(size_t n) const { return m_n >= n; }
    // Past the last parameter this reads as 0, and S and D inherit that.
    WORD W(size_t i) const { return i < m_n ? m_p[i] : 0; }
    // The cast to short brings back the sign of a coordinate: 0xFFFF is -1.
    int S(size_t i) const { return int(short(W(i))); }
    DWORD D(size_t i) const { return DWORD(W(i)) | DWORD(W(i + 1)) << 16; }
    // Does no range check of its own; the length has to come from BytesFrom or from an earlier
    // Has.
    const BYTE* Bytes(size_t i) const { return reinterpret_cast<const BYTE*>(m_p + i); }
    size_t BytesFrom(size_t i) const { return i < m_n ? (m_n - i) * 2 : 0; }

private:
    const WORD* m_p;
    size_t m_n;
};

// Puts a new object into the lowest free slot; a table without room
// deletes it (the records that use it then find nothing).
bool AddObject(LPHANDLETABLE table, UINT nSlots, HGDIOBJ obj)
{
    if (!obj) return false;
    HGDIOBJ* h = table->objectHandle;
    // Records name objects by slot number, and the numbers rest on this lowest-first rule. When
    // slot 1 of 0 to 2 has been deleted, the next object must land in 1 again.
    for (UINT i = 0; i < nSlots; ++i)
        if (!h[i]) {
            h[i] = obj;
            return true;
        }
    DeleteObject(obj);
    return false;
}

// The index comes from the file, so one beyond the table gives nullptr.
HGDIOBJ SlotObject(LPHANDLETABLE table, UINT nSlots, WORD index)
{
    return index < nSlots ? table->objectHandle[index] : nullptr;
}

} // namespace

// Copies the data, so the caller may free its buffer afterwards. Returns nullptr for a bad header
// or a broken chain of records.
HMETAFILE SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData)
{
    if (!lpData || cbBuffer < kHeaderBytes) return nullptr;
    const WORD type = Word(lpData), headerWords = Word(lpData + 2);
    if ((type != 1 && type != 2) || headerWords != kHeaderBytes / 2) return nullptr;
    // The size in the header bounds the records; bytes beyond it are not ours.
    const size_t declared = size_t(Dword(lpData + 6)) * 2;
    // A stated 200 bytes in a buffer of 300 keeps 200. A stated size below the header, or beyond
    // the buffer, is not used and the whole buffer is kept.
    const size_t size = declared >= kHeaderBytes && declared < cbBuffer ? declared : cbBuffer;
    auto data = std::make_unique<MetaFileData>();
    data->bytes.assign(lpData, lpData + size);
    data->objects = Word(lpData + 10);
    // Walks the chain once with a callback that does nothing, so that a damaged file gets no
    // handle and is not found out halfway through drawing.
    if (!WalkRecords(data->bytes, [](size_t, DWORD) { return true; })) return nullptr;
    return Registry().Add<HMETAFILE>(std::move(data));
}

BOOL DeleteMetaFile(HMETAFILE hmf)
{
    return Registry().Delete(hmf) ? TRUE : FALSE;
}

UINT GetMetaFileBitsEx(HMETAFILE hmf, UINT cbBuffer, LPVOID lpData)
{
    MetaFileData* d = Lookup(hmf);
    return d ? platform::CopyFileBytes(d->bytes, cbBuffer, lpData) : 0;
}

// Returns FALSE for an unknown handle or context, and also when the callback stops the walk by
// returning 0.
BOOL EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC lpProc, LPARAM lParam)
{
    MetaFileData* d = Lookup(hmf);
    if (!d || !lpProc || !CDC::FromHandle(hdc)) return FALSE;
    // One slot even for a file without objects, so that the table pointer handed to the callback
    // is not null.
    const int nSlots = std::max<int>(1, d->objects);
    std::vector<HGDIOBJ> table(size_t(nSlots), nullptr);
    auto* handles = reinterpret_cast<LPHANDLETABLE>(table.data());
    // Each record is handed over aligned, in a copy of its own.
    std::vector<WORD> record;
    bool completed = WalkRecords(d->bytes, [&](size_t pos, DWORD words) {
        // METARECORD declares one parameter, so even a record of 3 words gets room for 4, the last
        // one zero.
        record.assign(std::max<size_t>(words, 4), 0);
        std::memcpy(record.data(), &d->bytes[pos], size_t(words) * 2);
        return lpProc(hdc, handles, reinterpret_cast<LPMETARECORD>(record.data()), d->objects, lParam) != 0;
    });
    // Some of these may still be selected in the context; their records are then marked and go
    // when they are deselected.
    for (HGDIOBJ h : table)
        if (h) DeleteObject(h);
    return completed ? TRUE : FALSE;
}

namespace {

// base: the context's saved-state count once the player has saved it. A
// metafile restores only states it saved itself, so that a damaged one
// cannot undo the player's save (and leave its own state behind) or the
// caller's.
int PlayOne(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM base)
{
    if (record->rdFunction == META_RESTOREDC) {
        const platform::DCState* st = platform::DCState::Lookup(hdc);
        const Params p(record);
        if (!st || !p.Has(1)) return 1;
        const int depth = int(st->saved.size()), n = p.S(0);
        // A negative number counts back from the newest save, a positive one names a save
        // directly. Suppose base is 1 and the file has saved once, so depth is 2: -1 gives 2 and
        // is allowed. A second -1 at depth 1 gives 1 and is skipped.
        const int target = n < 0 ? depth + n + 1 : n;
        if (target <= int(base)) return 1;
    }
    // The result is ignored and 1 returned, so one record that fails does not end the picture. The
    // slot count is raised to 1 to match the table made by EnumMetaFile.
    PlayMetaFileRecord(hdc, table, record, UINT(std::max(objects, 1)));
    return 1;
}

} // namespace

BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc || !Lookup(hmf)) return FALSE;
    // The number serves twice: PlayOne gets it as the limit for restores, and it brings the
    // context back afterwards, however many states the file left open.
    const int saved = dc->SaveDC();
    BOOL ok = EnumMetaFile(hdc, hmf, PlayOne, LPARAM(saved));
    dc->RestoreDC(saved);
    return ok;
}

// Carries out one record. Each case checks the number of parameters before it uses them, and a
// record that is too short returns FALSE. The table carries objects from one record to the next,
// so the same one must be passed for the whole metafile.
BOOL PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, LPMETARECORD lpMetaRecord, UINT nHandles)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc || !lpMetaRecord || !lpHandletable) return FALSE;
    const Params p(lpMetaRecord);
    // Coordinates come last-first in most records.
    auto rect = [&](size_t i) { return CRect(p.S(i + 3), p.S(i + 2), p.S(i + 1), p.S(i)); };
    // Points are stored x first, unlike most coordinates here. The count comes from the file, so
    // it is checked against the record before memory is set aside.
    auto points = [&](size_t first, size_t count, std::vector<POINT>& out) {
        if (!p.Has(first + 2 * count)) return false;
        out.resize(count);
        for (size_t k = 0; k < count; ++k) out[k] = {p.S(first + 2 * k), p.S(first + 2 * k + 1)};
        return true;
    };
    switch (lpMetaRecord->rdFunction) {
    case META_EOF: return TRUE;
    case META_SAVEDC: return dc->SaveDC() != 0;
    // When PlayOne is the callback, restores that reach below its limit have been dropped before
    // this.
    case META_RESTOREDC: return p.Has(1) && dc->RestoreDC(p.S(0));
    case META_SETBKMODE: return p.Has(1) && dc->SetBkMode(p.W(0));
    case META_SETMAPMODE: return p.Has(1) && dc->SetMapMode(p.W(0));
    case META_SETROP2: return p.Has(1) && dc->SetROP2(p.W(0));
    case META_SETPOLYFILLMODE: return p.Has(1) && dc->SetPolyFillMode(p.W(0));
    case META_SETSTRETCHBLTMODE: return p.Has(1) && dc->SetStretchBltMode(p.W(0));
    // The comma drops the call's own result, because a former spacing of 0 is no failure. The
    // origin, extent and move records do likewise.
    case META_SETTEXTCHAREXTRA: return p.Has(1) && (dc->SetTextCharacterExtra(p.S(0)), TRUE);
    case META_SETTEXTALIGN: return p.Has(1) && dc->SetTextAlign(p.W(0)) != GDI_ERROR;
    case META_SETBKCOLOR: return p.Has(2) && dc->SetBkColor(p.D(0)) != CLR_INVALID;
    case META_SETTEXTCOLOR: return p.Has(2) && dc->SetTextColor(p.D(0)) != CLR_INVALID;
    // The words 20, 10 set the origin to x = 10, y = 20.
    case META_SETWINDOWORG: return p.Has(2) && (dc->SetWindowOrg(p.S(1), p.S(0)), TRUE);
    case META_SETWINDOWEXT: return p.Has(2) && (dc->SetWindowExt(p.S(1), p.S(0)), TRUE);
    case META_SETVIEWPORTORG: return p.Has(2) && (dc->SetViewportOrg(p.S(1), p.S(0)), TRUE);
    case META_SETVIEWPORTEXT: return p.Has(2) && (dc->SetViewportExt(p.S(1), p.S(0)), TRUE);
    case META_OFFSETWINDOWORG: return p.Has(2) && (dc->OffsetWindowOrg(p.S(1), p.S(0)), TRUE);
    case META_OFFSETVIEWPORTORG: return p.Has(2) && (dc->OffsetViewportOrg(p.S(1), p.S(0)), TRUE);
    // The four words are the call's arguments in reverse order.
    case META_SCALEWINDOWEXT: return p.Has(4) && (dc->ScaleWindowExt(p.S(3), p.S(2), p.S(1), p.S(0)), TRUE);
    case META_SCALEVIEWPORTEXT: return p.Has(4) && (dc->ScaleViewportExt(p.S(3), p.S(2), p.S(1), p.S(0)), TRUE);
    case META_MOVETO: return p.Has(2) && (dc->MoveTo(p.S(1), p.S(0)), TRUE);
    case META_LINETO: return p.Has(2) && dc->LineTo(p.S(1), p.S(0));
    // The words are bottom, right, top, left: 50, 100, 10, 20 is a rectangle from (20, 10) to
    // (100, 50).
    case META_RECTANGLE: return p.Has(4) && dc->Rectangle(rect(0));
    case META_ELLIPSE: return p.Has(4) && dc->Ellipse(rect(0));
    // The corner's height and width come first, which moves the rectangle to word 2.
    case META_ROUNDRECT: return p.Has(6) && dc->RoundRect(rect(2), CPoint(p.S(1), p.S(0)));
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        // Words 0 and 1 are the end point, 2 and 3 the start point, and the rectangle begins at
        // word 4.
        if (!p.Has(8)) return FALSE;
        const CRect r = rect(4);
        const CPoint start(p.S(3), p.S(2)), end(p.S(1), p.S(0));
        if (lpMetaRecord->rdFunction == META_ARC) return dc->Arc(r, start, end);
        if (lpMetaRecord->rdFunction == META_PIE) return dc->Pie(r, start, end);
        return dc->Chord(r, start, end);
    }
    case META_POLYGON:
    case META_POLYLINE: {
        std::vector<POINT> pts;
        // Three points need 7 words, the count included.
        if (!p.Has(1) || !points(1, p.W(0), pts)) return FALSE;
        return lpMetaRecord->rdFunction == META_POLYGON ? dc->Polygon(pts.data(), int(pts.size()))
                                                        : dc->Polyline(pts.data(), int(pts.size()));
    }
    case META_POLYPOLYGON: {
        if (!p.Has(1)) return FALSE;
        const size_t polys = p.W(0);
        // The list of counts must be present before it is read. For polygons of 3 and 4 points,
        // words 0 to 2 are 2, 3, 4, and the points begin at word 3 and take 14 words.
        if (!p.Has(1 + polys)) return FALSE;
        std::vector<int> counts(polys);
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i) total += counts[i] = p.W(1 + i);
        std::vector<POINT> pts;
        if (!points(1 + polys, total, pts)) return FALSE;
        return dc->PolyPolygon(pts.data(), counts.data(), int(polys));
    }
    case META_SETPIXEL: return p.Has(4) && (dc->SetPixel(p.S(3), p.S(2), p.D(0)), TRUE);
    case META_FLOODFILL: return p.Has(4) && dc->FloodFill(p.S(3), p.S(2), p.D(0));
    case META_EXTFLOODFILL: return p.Has(5) && dc->FloodFill(p.S(4), p.S(3), p.D(1));
    case META_TEXTOUT: {
        if (!p.Has(1)) return FALSE;
        // Text is padded to whole words: 5 characters take 3, so y is word 4, x is word 5, and the
        // record needs 6 words in all.
        const size_t count = p.W(0), words = (count + 1) / 2;
        if (!p.Has(1 + words + 2)) return FALSE;
        CString text(reinterpret_cast<const char*>(p.Bytes(1)), int(count));
        return dc->TextOut(p.S(1 + words + 1), p.S(1 + words), text);
    }
    case META_EXTTEXTOUT: {
        if (!p.Has(4)) return FALSE;
        const int y = p.S(0), x = p.S(1);
        const size_t count = p.W(2);
        const UINT options = p.W(3);
        size_t at = 4;
        CRect clip;
        // The rectangle is in the record only when one of these options is set; without it the
        // text begins at word 4 instead of 8. Its words run left, top, right, bottom.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
            if (!p.Has(8)) return FALSE;
            clip = CRect(p.S(4), p.S(5), p.S(6), p.S(7));
            at = 8;
        }
        const size_t words = (count + 1) / 2;
        if (!p.Has(at + words)) return FALSE;
        CString text(reinterpret_cast<const char*>(p.Bytes(at)), int(count));
        std::vector<int> dx;
        // The spacing list is optional and used only when it has a value for each character;
        // otherwise the text keeps its normal spacing.
        if (count && p.Has(at + words + count)) {
            dx.resize(count);
            for (size_t i = 0; i < count; ++i) dx[i] = p.S(at + words + i);
        }
        return dc->ExtTextOut(x, y, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &clip : nullptr, text,
                              dx.empty() ? nullptr : dx.data());
    }
    case META_PATBLT: return p.Has(6) && dc->PatBlt(p.S(5), p.S(4), p.S(3), p.S(2), p.D(0));
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT: {
        // Without a bitmap the record is a pattern operation with one more
        // (reserved) parameter before the destination.
        const bool stretch = lpMetaRecord->rdFunction == META_DIBSTRETCHBLT;
        const size_t head = stretch ? 10 : 8;
        if (!p.Has(head)) return FALSE;
        const DWORD rop = p.D(0);
        // One word beyond the head is far too little for a bitmap, so this count marks the form
        // without one. The extra word shifts the destination up by one, which puts x at word 8 in
        // the plain form and at word 10 in the stretched one.
        if (p.Count() == head + 1) {
            return dc->PatBlt(p.S(head), p.S(head - 1), p.S(head - 2), p.S(head - 3), rop);
        }
        platform::RecordDib dib;
        if (!dib.ReadPacked(p.Bytes(head), p.BytesFrom(head), DIB_RGB_COLORS)) return FALSE;
        int srcW, srcH, xSrc, ySrc, dstW, dstH, xDst, yDst;
        if (stretch) {
            srcH = p.S(2), srcW = p.S(3), ySrc = p.S(4), xSrc = p.S(5);
            dstH = p.S(6), dstW = p.S(7), yDst = p.S(8), xDst = p.S(9);
        } else {
            // The plain form stores one size, used for source and destination alike, so nothing is
            // scaled.
            ySrc = p.S(2), xSrc = p.S(3), dstH = srcH = p.S(4), dstW = srcW = p.S(5), yDst = p.S(6), xDst = p.S(7);
        }
        return StretchDIBits(hdc, xDst, yDst, dstW, dstH, xSrc, ySrc, srcW, srcH, dib.bits, dib.info, DIB_RGB_COLORS,
                             rop) != 0;
    }
    case META_STRETCHDIB: {
        if (!p.Has(11)) return FALSE;
        const UINT usage = p.W(2);
        platform::RecordDib dib;
        if (!dib.ReadPacked(p.Bytes(11), p.BytesFrom(11), usage)) return FALSE;
        // Words 3 to 10 are the source and destination arguments in reverse order; the raster
        // operation lies before them in words 0 and 1, and the packed bitmap follows at word 11.
        return StretchDIBits(hdc, p.S(10), p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), dib.bits, dib.info,
                             usage, p.D(0)) != 0;
    }
    case META_SETDIBTODEV: {
        if (!p.Has(9)) return FALSE;
        const UINT usage = p.W(0);
        platform::RecordDib dib;
        if (!dib.ReadPacked(p.Bytes(9), p.BytesFrom(9), usage)) return FALSE;
        // The sizes and scan line numbers are unsigned and are read with W; the positions can be
        // negative and use S.
        return SetDIBitsToDevice(hdc, p.S(8), p.S(7), p.W(6), p.W(5), p.S(4), p.S(3), p.W(2), p.W(1), dib.bits,
                                 dib.info, usage) != 0;
    }
    case META_INTERSECTCLIPRECT: return p.Has(4) && dc->IntersectClipRect(rect(0)) != ERROR;
    case META_EXCLUDECLIPRECT: return p.Has(4) && dc->ExcludeClipRect(rect(0)) != ERROR;
    case META_OFFSETCLIPRGN: return p.Has(2) && dc->OffsetClipRgn(p.S(1), p.S(0)) != ERROR;

    // Objects.
    case META_CREATEPENINDIRECT: {
        if (!p.Has(5)) return FALSE;
        // The width is stored as a point; its y in word 2 is not used, and the colour follows in
        // words 3 and 4.
        return AddObject(lpHandletable, nHandles, CreatePen(p.W(0), p.S(1), p.D(3)));
    }
    case META_CREATEBRUSHINDIRECT: {
        if (!p.Has(4)) return FALSE;
        LOGBRUSH lb {p.W(0), p.D(1), p.W(3)};
        return AddObject(lpHandletable, nHandles, CreateBrushIndirect(&lb));
    }
    case META_DIBCREATEPATTERNBRUSH: {
        if (!p.Has(2)) return FALSE;
        platform::RecordDib dib;
        CBrush brush;
        const UINT usage = p.W(1);
        // Detach empties the local CBrush, so its destructor does not delete the brush that the
        // table now holds.
        if (dib.ReadPacked(p.Bytes(2), p.BytesFrom(2), usage) && brush.CreateDIBPatternBrush(dib.info, usage))
            return AddObject(lpHandletable, nHandles, brush.Detach());
        // The slot is taken all the same, so that later indices hold.
        AddObject(lpHandletable, nHandles, CreateSolidBrush(RGB(0, 0, 0)));
        return FALSE;
    }
    case META_CREATEFONTINDIRECT: {
        // Five numbers and eight style bytes make the 9 words; the face name takes whatever
        // follows.
        if (!p.Has(9)) return FALSE;
        LOGFONT lf {};
        lf.lfHeight = p.S(0);
        lf.lfWidth = p.S(1);
        lf.lfEscapement = p.S(2);
        lf.lfOrientation = p.S(3);
        lf.lfWeight = p.S(4);
        platform::ReadFontStyleBytes(p.Bytes(5), lf);
        // Leaves room for the closing zero and never reads beyond the record. A record that ends
        // here gives an empty name.
        const size_t faceBytes = std::min<size_t>(LF_FACESIZE - 1, p.BytesFrom(9));
        std::memcpy(lf.lfFaceName, p.Bytes(9), faceBytes);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        return AddObject(lpHandletable, nHandles, CreateFontIndirect(&lf));
    }
    case META_CREATEPALETTE: {
        if (!p.Has(2)) return FALSE;
        // The stated count is limited to the entries really there, 4 bytes each: 256 stated with
        // 40 bytes present gives 10.
        const size_t count = std::min<size_t>(p.W(1), p.BytesFrom(2) / 4);
        return AddObject(lpHandletable, nHandles, platform::CreatePaletteFromEntries(p.Bytes(2), count));
    }
    case META_CREATEPATTERNBRUSH:
        // The old device-dependent bitmap form; the slot is kept.
        AddObject(lpHandletable, nHandles, CreateSolidBrush(RGB(0, 0, 0)));
        return FALSE;
    case META_CREATEREGION: {
        // The region's bounds stand for it (words 7-10 of the region header).
        HRGN rgn = p.Has(11) ? CreateRectRgn(p.S(7), p.S(8), p.S(9), p.S(10)) : CreateRectRgn(0, 0, 0, 0);
        // A record that is too short still makes an empty region, so the slot is filled and later
        // indices hold.
        return AddObject(lpHandletable, nHandles, rgn);
    }
    case META_SELECTOBJECT:
    case META_SELECTCLIPREGION: {
        if (!p.Has(1)) return FALSE;
        HGDIOBJ obj = SlotObject(lpHandletable, nHandles, p.W(0));
        // A clip record that names an empty slot removes the clip region; for a plain selection an
        // empty slot is a failure.
        if (lpMetaRecord->rdFunction == META_SELECTCLIPREGION && !obj) return dc->SelectClipRgn(nullptr) != ERROR;
        if (!obj) return FALSE;
        // Palettes are selected through a call of their own, so the object's type is asked first.
        if (GetObjectType(obj) == OBJ_PAL)
            return SelectPalette(hdc, static_cast<HPALETTE>(obj), FALSE) != nullptr;
        return dc->SelectObject(obj) != nullptr;
    }
    case META_SELECTPALETTE: {
        if (!p.Has(1)) return FALSE;
        HGDIOBJ obj = SlotObject(lpHandletable, nHandles, p.W(0));
        return obj && SelectPalette(hdc, static_cast<HPALETTE>(obj), FALSE) != nullptr;
    }
    case META_REALIZEPALETTE: RealizePalette(hdc); return TRUE;
    case META_DELETEOBJECT: {
        if (!p.Has(1) || p.W(0) >= nHandles) return FALSE;
        HGDIOBJ& slot = lpHandletable->objectHandle[p.W(0)];
        if (!slot) return FALSE;
        // An object still selected lives on in its context. Its slot is emptied all the same, so
        // that AddObject can give the number out again.
        DeleteObject(slot);
        slot = nullptr;
        return TRUE;
    }
    default:
        // Escapes, palette animation, mapper flags and the like change
        // nothing that this drawing layer shows.
        return TRUE;
    }
}
