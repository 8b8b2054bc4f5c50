// Stretches the child controls of a window with the window: the first call
// records the layout (client size and every child's rectangle), each later
// call moves and sizes every recorded child in proportion to the new size.
// A combo box keeps its recorded height.
#pragma once

#include "platform/core/Types.h"

#include <vector>

class CWnd;

struct LayoutRectEntry {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom; // negative: minus the height, which is kept
    HWND hWnd;
};

class CChildLayoutScaler {
public:
    CChildLayoutScaler();
    virtual void OnParentRect(const RECT& rcNew);
    virtual ~CChildLayoutScaler();
    CChildLayoutScaler(const CChildLayoutScaler&) = delete;
    CChildLayoutScaler& operator=(const CChildLayoutScaler&) = delete;

    void Attach();
    void OnParentSize(int cx, int cy);

    void SetParent(CWnd* pParent) { m_pParent = pParent; }
    int GetRecordedWidth() const { return m_nWidth; }
    int GetRecordedHeight() const { return m_nHeight; }
    int GetEntryCount() const { return m_pEntries ? static_cast<int>(m_pEntries->size()) : 0; }

    // Where a recorded rectangle goes for a new client size.
    static RECT ScaleEntry(const LayoutRectEntry& entry, int nRecordedWidth, int nRecordedHeight, int cx, int cy);

private:
    std::vector<LayoutRectEntry*>* m_pEntries = nullptr;
    CWnd* m_pParent = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
