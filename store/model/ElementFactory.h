// CElementFactory: the course model's registry of page element kinds, keyed
// by record name. Each element folder registers its kinds (which slot table
// of the page a kind lives in, how to make the element, with or without a
// record read from a page file, and how it writes its record back); the page
// makes every element through it and includes no element header. A record
// whose name has no registered kind is kept by the page as read.
//
// Registrations are scoped: CElementKindRegistration adds a kind and puts
// back what was there before when it goes out of scope, so tests and
// start-up code install kinds the same way.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/model/PageElement.h"

#include <functional>
#include <memory>
#include <optional>

class CDataChunk;
class CPage;
class CPageHost;
class CPageTransition;
class CPmtStore;
class CStringArray;
struct MediaChooserOptions;

// What the page gives a new element.
struct PageElementContext {
    CPage* pPage = nullptr;
    CPageHost* pHost = nullptr;   // null: a page without windows
    CPmtStore* pStore = nullptr;  // where the element reads its media
    int nChildId = 0;             // its child-window id
    CRect rcCreate;               // the rectangle it is created in
    // The record read from a page file, or null for a new element. The page
    // hands it to the new element's TakeRecord once the element is made and
    // placed (an image reloads its picture there, a video opens its media);
    // a kind may look at it while making the element but does not take it.
    const CDataChunk* pRecord = nullptr;
    int nQuestionKind = -1;       // question holders: 0 to 9
    int nBookId = -1;             // question holders
    CGuidValue PageGuid;          // question holders
    int nFunctionCode = -1;       // function buttons
    BOOL bTransparent = FALSE;    // rich text
    BOOL bBackground = FALSE;     // an image made as the page's background
    const MediaChooserOptions* pOptions = nullptr; // images and videos
    BOOL bAudioClip = FALSE;      // "VIDEO": a new sound clip, not a film
};

struct PageElementKind {
    CString strRecordName;
    PageSlotTable table = PageSlotTable::Kept;
    // Makes the element (and its window) or answers null.
    std::function<std::unique_ptr<CPageElement>(const PageElementContext&)> create;
    // Writes the element's record into a page file; unset: WriteRecord.
    std::function<BOOL(CPageElement&, CFile&)> write;
};

class CElementFactory {
public:
    // The kind registered under a record name (exact, case-sensitive).
    static const PageElementKind* Find(const char* pszRecordName);
    // Registers a kind; returns what the name had before (to restore it).
    static std::optional<PageElementKind> Register(const PageElementKind& kind);
    static void Unregister(const char* pszRecordName);
    // Puts a saved registration back (or removes the name when none).
    static void Restore(const char* pszRecordName, const std::optional<PageElementKind>& previous);

    static std::unique_ptr<CPageElement> Create(const char* pszRecordName, const PageElementContext& context);
    static BOOL Write(CPageElement& element, CFile& file);

    // The image folder's reader of a hot-spot block (variable 10100): it
    // appends the file names the regions' actions refer to.
    using HotspotNameReader = std::function<void(const BYTE* pBlock, int nLength, CStringArray& names)>;
    static HotspotNameReader SetHotspotNameReader(HotspotNameReader reader);
    static const HotspotNameReader& GetHotspotNameReader();

    // The media folder's transition settings for new pages (unset: plain).
    using TransitionMaker = std::function<std::unique_ptr<CPageTransition>()>;
    static TransitionMaker SetTransitionMaker(TransitionMaker maker);
    static std::unique_ptr<CPageTransition> MakeTransition();
};

// Registers a kind for the life of the object.
class CElementKindRegistration {
public:
    explicit CElementKindRegistration(const PageElementKind& kind);
    ~CElementKindRegistration();
    CElementKindRegistration(const CElementKindRegistration&) = delete;
    CElementKindRegistration& operator=(const CElementKindRegistration&) = delete;

private:
    CString m_strName;
    std::optional<PageElementKind> m_previous;
};
