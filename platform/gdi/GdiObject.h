// CGdiObject: the base of the drawing objects (pens, brushes, fonts, bitmaps,
// palettes, regions). It owns one handle; deleting the object deletes the
// handle. An object still selected into a device context stays alive inside
// that context until it is deselected, so deleting it early is harmless.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"
#include "platform/gdi/Gdi.h"

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }
    // Safe on a null object pointer, as callers expect.
    HGDIOBJ GetSafeHandle() const;

    // The object that owns the handle; for a handle made outside any object
    // (stock objects, handle-level calls) a permanent wrapper that lives as
    // long as the handle. nullptr for nullptr or an unknown handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int nIndex);
    BOOL UnrealizeObject();

    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;

    bool operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    bool operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }
};
