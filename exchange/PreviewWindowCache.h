// The thumbnail windows of the template preview list: up to 100 live
// picture windows, made on demand for (thumbnail file, item) and evicted
// oldest first when full. The list supplies the windows through a maker, so
// the cache itself knows nothing of how a picture is drawn.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>
#include <memory>

// One thumbnail window as the cache sees it.
class CPreviewWindow {
public:
    virtual ~CPreviewWindow() = default; // destroys the window
    virtual CString GetFileName() const = 0;
    virtual void Hide() = 0;
};

class CPreviewWindowCache {
public:
    static constexpr int kSlots = 100;
    // Makes the (hidden) window for a thumbnail file and item key; null
    // when the picture cannot be read or the window made.
    using Maker = std::function<std::unique_ptr<CPreviewWindow>(const CString& strFile, int nKey)>;

    CPreviewWindowCache() = default;
    virtual ~CPreviewWindowCache() { Clear(); }
    CPreviewWindowCache(const CPreviewWindowCache&) = delete;
    CPreviewWindowCache& operator=(const CPreviewWindowCache&) = delete;

    void SetMaker(Maker maker) { m_maker = std::move(maker); }

    CPreviewWindow* Get(const CString& strFile, int nKey);
    // The window for the file and key when it is made already; null else.
    CPreviewWindow* Peek(const CString& strFile, int nKey) const;
    void Hide(int nKey);
    void Remove(int nKey);
    void Clear();
    void OnPalette() {}

    int GetCount() const;
    // The window in a slot (null past the last one), oldest first.
    CPreviewWindow* GetSlot(int nSlot) const;
    int GetKey(int nSlot) const;

private:
    int Find(int nKey) const;

    Maker m_maker;
    std::unique_ptr<CPreviewWindow> m_windows[kSlots];
    int m_keys[kSlots] = {};
};
