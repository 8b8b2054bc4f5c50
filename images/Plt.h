// CPlt: shows plotter files (".PLT", HP-GL). Load keeps the file's text;
// every paint interprets it afresh onto the drawing context, scaled so that
// the plotter's page fills the target rectangle.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

#include <string>

class CDC;
class CPmtStore;

class CPlt {
    DECLARE_DYNAMIC(CPlt)
    CPlt();
    virtual ~CPlt();
    CPlt(const CPlt&) = delete;
    CPlt& operator=(const CPlt&) = delete;

    void Free();
    BOOL Load(const char* pszPath);
    BOOL Draw(CDC* pDC, int left, int top, int right, int bottom);
    BOOL HasData() const { return m_bLoaded; }
    // Whether the text loaded draws anything at all: a line, a circle or a
    // label. A damaged file (cut short, bytes changed, no plotter text at
    // all) draws nothing, and shows an empty white page.
    BOOL DrawsAnything() const;

    char m_szPath[256] = {};
    // Display options copied in by the image element; not used here.
    int m_nStretchMode = 0;
    BOOL m_bStretchToFit = FALSE;
    BOOL m_bMaintainAspect = FALSE;
    BOOL m_bTile = FALSE;
    CPmtStore* m_pStore = nullptr; // the course the file may be in

    // The file's bytes (from the course or the disk); the largest accepted file.
    static constexpr size_t kMaxFileSize = 64u * 1024 * 1024;

private:
    std::string m_text;
    BOOL m_bLoaded = FALSE;
};
