/*
 * Keeps the process-wide table of live GDI records and ties handles, records and CGdiObject
 * instances together. A handle is read as the address of its record, so it is looked up in the
 * table before anything behind it is touched. A record may have an owner object, or a wrapper that
 * it owns itself and that FromHandle makes on demand. Deletion frees a record at once when nothing
 * refers to it; otherwise it is marked, and the last ReleaseGdiRef frees it. Stock records are
 * made on first request and stay for good.
 */
#include "platform/gdi/GdiObject.h"

#include "platform/gdi/GdiInternal.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform {

namespace {

// The handle table lives as long as the process and is never destroyed:
// objects of static storage (a module's shared bitmaps) delete their handles
// when the program ends, after any table made on first use would be gone,
// and whatever still holds a handle then holds a record the table owns.
std::mutex& RegistryMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_set<GdiRecord*>& Registry()
{
    static auto* set = new std::unordered_set<GdiRecord*>;
    return *set;
}

// Takes the registry mutex itself. The mutex is not recursive, so a caller must not hold it
// already.
void Unregister(GdiRecord* rec)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(rec);
}

void FreeRecord(GdiRecord* rec)
{
    // The record leaves the table first, so that no lookup can find it while it is being taken
    // apart.
    Unregister(rec);
    if (rec->owner) rec->owner->m_hObject = nullptr;
    // Deleting the record destroys its wrapper, whose destructor calls DeleteObject. With the
    // handle cleared that call returns at once instead of freeing the record a second time.
    if (rec->wrapper) rec->wrapper->m_hObject = nullptr;
    delete rec;
}

} // namespace

GdiRecord::~GdiRecord() = default;

void RegisterGdiRecord(GdiRecord* rec)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(rec);
}

// Compares the address with the table before the record is read, so a stale or foreign handle
// gives nullptr. The lock covers the table, not the record returned: the caller must see that it
// is not deleted while in use.
GdiRecord* LookupGdiRecord(HGDIOBJ h)
{
    if (!h) return nullptr;
    auto* rec = reinterpret_cast<GdiRecord*>(h);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry().count(rec) ? rec : nullptr;
}

// True means the delete was accepted, not that the memory is gone. With refs at 1 the record is
// only marked; the ReleaseGdiRef that brings refs to 0 then frees it. A stock record accepts the
// call and stays unchanged.
bool DeleteGdiRecord(GdiRecord* rec)
{
    if (!rec) return false;
    if (rec->stock) return true;
    if (rec->refs > 0) {
        // Still selected somewhere: the handle stays usable by that context
        // and goes when it is deselected.
        rec->deletePending = true;
        // The owner may be destroyed before the last reference goes, and FreeRecord would then
        // write into it, so the tie is cut now.
        if (rec->owner) {
            rec->owner->m_hObject = nullptr;
            rec->owner = nullptr;
        }
        return true;
    }
    FreeRecord(rec);
    return true;
}

void AddGdiRef(GdiRecord* rec)
{
    if (rec) ++rec->refs;
}

void ReleaseGdiRef(GdiRecord* rec)
{
    if (!rec) return;
    if (--rec->refs <= 0) {
        // A release without a matching AddGdiRef ends at 0, not below, so the next reference
        // counts from 1 again.
        rec->refs = 0;
        if (rec->deletePending && !rec->stock) FreeRecord(rec);
    }
}

// Overwrites the object's handle without deleting an earlier one, so the object must be empty and
// the record not null.
void AttachRecord(CGdiObject& obj, GdiRecord* rec)
{
    RegisterGdiRecord(rec);
    obj.m_hObject = rec->Handle();
    rec->owner = &obj;
}

namespace {

GdiRecord* MakeStock(int index)
{
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
        auto* b = new BrushRecord;
        b->style = style;
        b->color = c;
        return b;
    };
    auto pen = [](int style, COLORREF c) {
        auto* p = new PenRecord;
        p->style = style;
        p->color = c;
        return p;
    };
    GdiRecord* rec = nullptr;
    switch (index) {
    case WHITE_BRUSH: rec = brush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: rec = brush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: rec = brush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: rec = brush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: rec = brush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: rec = brush(0, BS_NULL); break;
    case WHITE_PEN: rec = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: rec = pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: rec = pen(PS_NULL, 0); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
        auto* f = new FontRecord;
        f->lf = DefaultLogFont(index);
        f->font = FontFromLogFont(f->lf);
        rec = f;
        break;
    }
    case DEFAULT_PALETTE: {
        auto* p = new PaletteRecord;
        p->entries = DefaultPaletteEntries();
        rec = p;
        break;
    }
    case 21: { // the 1 x 1 monochrome bitmap of a new memory context
        auto* b = NewBitmapRecord(1, 1, true);
        rec = b;
        break;
    }
    default: return nullptr;
    }
    // Set before the record enters the table, so whoever finds it there already sees a stock
    // record, which DeleteGdiRecord leaves alone.
    rec->stock = true;
    RegisterGdiRecord(rec);
    return rec;
}

} // namespace

// Slots 0 to 21 are filled on first use. The lock is held while the record is made, so two threads
// asking at once get the same one. A number that MakeStock does not know stays nullptr.
GdiRecord* StockRecord(int index)
{
    static std::mutex m;
    static GdiRecord* table[22] = {};
    if (index < 0 || index >= 22) return nullptr;
    std::lock_guard<std::mutex> lock(m);
    if (!table[index]) table[index] = MakeStock(index);
    return table[index];
}

} // namespace platform

using namespace platform;

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    const CGdiObject* self = this;
    // Callers ask a null object for its handle; keep the compiler from
    // assuming `this` is never null.
    asm("" : "+r"(self));
    return self ? self->m_hObject : nullptr;
}

// The owner comes first, then a wrapper made earlier, then a new one. The wrapper's class follows
// the record's type, so that a caller may cast the result to CPen, CBrush and so on. The record
// owns the wrapper; callers must not delete it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    GdiRecord* rec = LookupGdiRecord(hObject);
    if (!rec) return nullptr;
    if (rec->owner) return rec->owner;
    if (!rec->wrapper) {
        switch (rec->objType) {
        case OBJ_PEN: rec->wrapper = std::make_unique<CPen>(); break;
        case OBJ_BRUSH: rec->wrapper = std::make_unique<CBrush>(); break;
        case OBJ_FONT: rec->wrapper = std::make_unique<CFont>(); break;
        case OBJ_BITMAP: rec->wrapper = std::make_unique<CBitmap>(); break;
        case OBJ_PAL: rec->wrapper = std::make_unique<CPalette>(); break;
        case OBJ_REGION: rec->wrapper = std::make_unique<CRgn>(); break;
        default: rec->wrapper = std::make_unique<CGdiObject>(); break;
        }
        rec->wrapper->m_hObject = hObject;
    }
    return rec->wrapper.get();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (m_hObject || !hObject) return FALSE;
    GdiRecord* rec = LookupGdiRecord(hObject);
    if (!rec) return FALSE;
    m_hObject = hObject;
    // The first owner keeps its place, and a wrapper is not made owner because the record reaches
    // it already.
    if (!rec->owner && rec->wrapper.get() != this) rec->owner = this;
    return TRUE;
}

// The record stays alive and registered, and whoever receives the handle now has to delete it.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (GdiRecord* rec = LookupGdiRecord(h)) {
        if (rec->owner == this) rec->owner = nullptr;
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    GdiRecord* rec = LookupGdiRecord(m_hObject);
    // Cleared before the record goes, so that a second call, or the destructor after it, finds
    // nothing to delete.
    m_hObject = nullptr;
    if (!rec) return FALSE;
    if (rec->owner == this) rec->owner = nullptr;
    if (rec->wrapper.get() == this) {
        // A wrapper deleting its own handle: it cannot free itself here.
        (void)rec->wrapper.release();
    }
    return DeleteGdiRecord(rec) ? TRUE : FALSE;
}

// The record's owner is left unset because many objects can share one stock record. Deleting such
// an object just makes it forget the handle.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    if (m_hObject) return FALSE;
    GdiRecord* rec = StockRecord(nIndex);
    if (!rec) return FALSE;
    m_hObject = rec->Handle();
    return TRUE;
}

BOOL CGdiObject::UnrealizeObject()
{
    return m_hObject ? TRUE : FALSE;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return ::GetObjectType(m_hObject);
}

// Handle-level calls on objects.

HGDIOBJ GetStockObject(int nIndex)
{
    GdiRecord* rec = StockRecord(nIndex);
    return rec ? rec->Handle() : nullptr;
}

HGDIOBJ GetStockFont(int nIndex)
{
    return GetStockObject(nIndex);
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    GdiRecord* rec = LookupGdiRecord(hObject);
    if (!rec) return FALSE;
    // The owner forgets the handle here, so its destructor will not try to delete it again.
    if (rec->owner) {
        rec->owner->m_hObject = nullptr;
        rec->owner = nullptr;
    }
    return DeleteGdiRecord(rec) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ hObject)
{
    if (GdiRecord* rec = LookupGdiRecord(hObject)) return rec->objType;
    if (DCState* dc = DCState::Lookup(reinterpret_cast<HDC>(hObject)))
        return dc->kind == DCState::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// A null buffer asks for the size; otherwise as much is copied as fits, and the copied byte count
// is returned. A palette gives just its entry count, 2 bytes, so a buffer of 10 receives 2.
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject)
{
    GdiRecord* rec = LookupGdiRecord(hObject);
    if (!rec) return 0;
    auto give = [&](const void* data, int size) -> int {
        if (!lpvObject) return size;
        int n = cbBuffer < size ? cbBuffer : size;
        if (n <= 0) return 0;
        std::memcpy(lpvObject, data, static_cast<size_t>(n));
        return n;
    };
    switch (rec->objType) {
    case OBJ_PEN: {
        auto* p = static_cast<PenRecord*>(rec);
        LOGPEN lp {};
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->color;
        return give(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushRecord*>(rec);
        LOGBRUSH lb {};
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        lb.lbHatch = b->style == BS_PATTERN ? reinterpret_cast<ULONG_PTR>(b->patternSource)
                                            : static_cast<ULONG_PTR>(b->hatch);
        return give(&lb, sizeof lb);
    }
    case OBJ_FONT: return give(&static_cast<FontRecord*>(rec)->lf, sizeof(LOGFONT));
    case OBJ_PAL: {
        WORD n = static_cast<WORD>(static_cast<PaletteRecord*>(rec)->entries.size());
        return give(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        auto* b = static_cast<BitmapRecord*>(rec);
        DIBSECTION ds {};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->image.width();
        ds.dsBm.bmHeight = b->image.height();
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        if (b->IsSection()) {
            ds.dsBm.bmWidthBytes = static_cast<LONG>(DibRowBytes(b->image.width(), static_cast<WORD>(b->bitsPixel)));
            ds.dsBm.bmBits = b->sectionBits.get();
            ds.dsBmih = b->sectionHeader;
            std::memcpy(ds.dsBitfields, b->sectionMasks, sizeof ds.dsBitfields);
            // The full DIBSECTION goes out only to a buffer that can hold it. A smaller buffer, or
            // a size query, is answered with the BITMAP part, as for a plain bitmap.
            if (lpvObject && cbBuffer >= static_cast<int>(sizeof(DIBSECTION))) return give(&ds, sizeof ds);
        } else {
            // Rows of a plain bitmap are rounded up to 16 bits: 3 pixels of 24 bits are 72 bits,
            // which gives 10 bytes.
            ds.dsBm.bmWidthBytes = ((b->image.width() * b->bitsPixel + 15) / 16) * 2;
        }
        return give(&ds.dsBm, sizeof(BITMAP));
    }
    default: return 0;
    }
}
