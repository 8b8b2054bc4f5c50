/*
 * Keeps the windows in a fixed array filled from slot 0 without gaps, so a search can stop at the
 * first empty slot. Get returns a match or appends a window from the maker, and Remove closes the
 * gap it leaves, which keeps the slots in order of making.
 */
#include "exchange/PreviewWindowCache.h"

#include <utility>

int CPreviewWindowCache::GetCount() const
{
    int n = 0;
    while (n < kSlots && m_windows[n])
        ++n;
    return n;
}

CPreviewWindow* CPreviewWindowCache::GetSlot(int nSlot) const
{
    return nSlot >= 0 && nSlot < kSlots ? m_windows[nSlot].get() : nullptr;
}

int CPreviewWindowCache::GetKey(int nSlot) const
{
    // A key outlives its window in the array, so it counts only while the slot holds one.
    return nSlot >= 0 && nSlot < kSlots && m_windows[nSlot] ? m_keys[nSlot] : -1;
}

// Matches the key alone: if two files share a key, Hide and Remove act on the older window.
int CPreviewWindowCache::Find(int nKey) const
{
    for (int i = 0; i < kSlots && m_windows[i]; ++i)
        if (m_keys[i] == nKey)
            return i;
    return -1;
}

CPreviewWindow* CPreviewWindowCache::Get(const CString& strFile, int nKey)
{
    int nFree = 0;
    for (; nFree < kSlots && m_windows[nFree]; ++nFree)
        if (m_keys[nFree] == nKey && m_windows[nFree]->GetFileName() == strFile)
            return m_windows[nFree].get();
    if (!m_maker)
        return nullptr;
    // The new window is made before any is evicted, so a failed make costs no existing one.
    std::unique_ptr<CPreviewWindow> pWindow = m_maker(strFile, nKey);
    if (!pWindow)
        return nullptr;
    if (nFree == kSlots) {
        // Full: the oldest window goes and the others move down.
        for (int i = 0; i < kSlots - 1; ++i) {
            // The first move destroys the oldest window; each key must travel with its window.
            m_windows[i] = std::move(m_windows[i + 1]);
            m_keys[i] = m_keys[i + 1];
        }
        nFree = kSlots - 1;
    }
    m_windows[nFree] = std::move(pWindow);
    m_keys[nFree] = nKey;
    return m_windows[nFree].get();
}

CPreviewWindow* CPreviewWindowCache::Peek(const CString& strFile, int nKey) const
{
    for (int i = 0; i < kSlots && m_windows[i]; ++i)
        if (m_keys[i] == nKey && m_windows[i]->GetFileName() == strFile)
            return m_windows[i].get();
    return nullptr;
}

void CPreviewWindowCache::Hide(int nKey)
{
    const int i = Find(nKey);
    if (i >= 0)
        m_windows[i]->Hide();
}

void CPreviewWindowCache::Remove(int nKey)
{
    const int i = Find(nKey);
    if (i < 0)
        return;
    m_windows[i].reset();
    for (int j = i; j < kSlots - 1; ++j) {
        m_windows[j] = std::move(m_windows[j + 1]);
        m_keys[j] = m_keys[j + 1];
    }
    m_windows[kSlots - 1].reset();
}

void CPreviewWindowCache::Clear()
{
    for (auto& pWindow : m_windows)
        pWindow.reset();
}
