/*
 * Keeps the registered element kinds, the hot-spot name reader and the transition maker in
 * function-local statics, which exist from their first use and so can be filled even by start-up
 * code in other files. Creating and writing elements look the kind up by record name at each call.
 * Registering and setting hand back the previous value, which is what lets a scoped registration
 * undo itself.
 */
#include "store/model/ElementFactory.h"

#include "store/model/PageTransition.h"

#include <map>
#include <string>

namespace {

std::map<std::string, PageElementKind>& Kinds()
{
    static std::map<std::string, PageElementKind> kinds;
    return kinds;
}

CElementFactory::HotspotNameReader& HotspotReader()
{
    static CElementFactory::HotspotNameReader reader;
    return reader;
}

CElementFactory::TransitionMaker& Transitions()
{
    static CElementFactory::TransitionMaker maker;
    return maker;
}

} // namespace

// The pointer leads into the map itself: registering other names leaves it valid, registering the
// same name changes what it shows, and unregistering that name invalidates it.
const PageElementKind* CElementFactory::Find(const char* pszRecordName)
{
    if (!pszRecordName)
        return nullptr;
    auto it = Kinds().find(pszRecordName);
    return it == Kinds().end() ? nullptr : &it->second;
}

std::optional<PageElementKind> CElementFactory::Register(const PageElementKind& kind)
{
    std::optional<PageElementKind> previous;
    std::string name = kind.strRecordName.GetString();
    auto it = Kinds().find(name);
    if (it != Kinds().end())
        previous = it->second;
    Kinds()[name] = kind;
    return previous;
}

void CElementFactory::Unregister(const char* pszRecordName)
{
    if (pszRecordName)
        Kinds().erase(pszRecordName);
}

void CElementFactory::Restore(const char* pszRecordName, const std::optional<PageElementKind>& previous)
{
    // An empty previous value means the name was unknown before, so the entry is erased and not
    // left as a blank kind.
    if (previous)
        Kinds()[pszRecordName] = *previous;
    else
        Unregister(pszRecordName);
}

std::unique_ptr<CPageElement> CElementFactory::Create(const char* pszRecordName, const PageElementContext& context)
{
    const PageElementKind* kind = Find(pszRecordName);
    if (!kind || !kind->create)
        return nullptr;
    return kind->create(context);
}

BOOL CElementFactory::Write(CPageElement& element, CFile& file)
{
    // A kept record skips the lookup, so it is written by WriteRecord even if a kind now has its
    // name.
    if (!element.IsKeptRecord()) {
        const PageElementKind* kind = Find(element.GetRecord().GetName().GetString());
        if (kind && kind->write)
            return kind->write(element, file);
    }
    return element.WriteRecord(file);
}

CElementFactory::HotspotNameReader CElementFactory::SetHotspotNameReader(HotspotNameReader reader)
{
    HotspotNameReader previous = std::move(HotspotReader());
    HotspotReader() = std::move(reader);
    return previous;
}

const CElementFactory::HotspotNameReader& CElementFactory::GetHotspotNameReader()
{
    return HotspotReader();
}

CElementFactory::TransitionMaker CElementFactory::SetTransitionMaker(TransitionMaker maker)
{
    TransitionMaker previous = std::move(Transitions());
    Transitions() = std::move(maker);
    return previous;
}

std::unique_ptr<CPageTransition> CElementFactory::MakeTransition()
{
    // An unset maker, or one that answers null, falls back to the plain transition, so callers
    // always get an object.
    if (Transitions()) {
        if (std::unique_ptr<CPageTransition> made = Transitions()())
            return made;
    }
    return std::make_unique<CPageTransition>();
}

CElementKindRegistration::CElementKindRegistration(const PageElementKind& kind)
    : m_strName(kind.strRecordName), m_previous(CElementFactory::Register(kind))
{
}

CElementKindRegistration::~CElementKindRegistration()
{
    // Registrations of one name must end in reverse order. If A then B register "X", ending B
    // restores A and ending A removes "X"; ending A first would leave A's kind registered after B
    // ends.
    CElementFactory::Restore(m_strName.GetString(), m_previous);
}
