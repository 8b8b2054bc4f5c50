// CPictureCache: one picture converted for the screen at the size it is
// drawn, kept between paints. Converting a packed DIB (unpacking its rows
// through the colour table, then scaling) costs far more than copying
// pixels, and a page repaints the same picture at the same size again and
// again, so the image element converts once and afterwards draws with one
// plain copy. The cache is made again whenever the picture's content, the
// drawn size or the target's stretch mode differ from the last conversion.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

#include <cstdint>

class CPictureCache {
public:
    CPictureCache() = default;
    ~CPictureCache();
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // Draws the picture's first sw x sh pixels (from its lower-left corner)
    // stretched to (x, y, w, h) on pDC; FALSE when nothing could be drawn.
    BOOL Draw(CDC* pDC, const BYTE* pDib, int x, int y, int w, int h, int sw, int sh);
    // Drops the converted picture.
    void Clear();
    // The version of the picture's content the next draws show, from a
    // reader that counts its changes (an animation drawing its frames into
    // one buffer); 0: the content is told by reading it.
    void SetContentVersion(uint64_t nVersion) { m_nContentVersion = nVersion; }
    // The reader changed its picture from version nFrom to nTo in the part
    // rcChanged of it (pixels, rows from the top): a conversion of version
    // nFrom (or of one that reaches nFrom by changes told here) is brought
    // up to nTo by converting that part again, not the whole picture.
    void NoteContentChange(uint64_t nFrom, uint64_t nTo, const CRect& rcChanged);
    // How many conversions of a part were made.
    int GetPartConversions() const { return m_nPartConversions; }
    // How many conversions were made (tests watch that repaints reuse one).
    int GetConversions() const { return m_nConversions; }

private:
    struct Key {
        const BYTE* pDib = nullptr;
        uint64_t contentHash = 0;
        bool versioned = false;
        int width = 0;
        int height = 0;
        int sourceWidth = 0;
        int sourceHeight = 0;
        int stretchMode = 0;
        int bitsPixel = 0;
        bool operator==(const Key&) const = default;
    };
    // The DC holding the picture's sw x sh pixels at w x h, converted again when needed; null
    // when the picture is one the cache cannot stand in for.
    CDC* Prepare(CDC* pDC, const BYTE* pDib, int w, int h, int sw, int sh);

    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    bool m_bValid = false;
    Key m_key;
    int m_nConversions = 0;
    int m_nPartConversions = 0;
    uint64_t m_nContentVersion = 0;
    // The version the conversion reaches once the part m_rcStale (picture
    // pixels, rows from the top) is converted again.
    uint64_t m_nReachable = 0;
    CRect m_rcStale;
};
