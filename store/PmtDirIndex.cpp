/*
 * Mirrors a directory of 320-byte entries in memory and finds in-use entries by name through an
 * open-addressing hash table. Set sorts an entry by its state word and name into the table, the
 * deleted set or one of two sets of doubtful entries, and Forget undoes that before an entry is
 * overwritten or cut off. For a bulk load, BeginWalk comes first, then Append for the entries,
 * then EndWalk, which builds the table in one go; names loaded in between cannot be looked up
 * until then.
 */
#include "store/PmtDirIndex.h"

#include "store/LittleEndian.h"

#include <cstring>
#include <algorithm>
#include <functional>

namespace {

// Fields of a 320-byte directory entry.
constexpr std::size_t kName = 8;
constexpr std::size_t kNameField = 256;
constexpr std::size_t kRefCount = 264;
constexpr std::size_t kSlot = 268;
constexpr std::size_t kSize = 272;
constexpr std::size_t kState = 280;
constexpr std::size_t kEntrySize = 320;
constexpr std::size_t kTime = 288;

constexpr int kInUse = 1;
constexpr int kDeleted = 2;

} // namespace

// Tells whether an entry marks the end of the directory. It needs state 0 and either 320 zero
// bytes, or an empty name and size 0 with the tag DIRLAST-; the tag DIR0000- counts only in entry
// 0 with slot -1.
bool CPmtDirIndex::EndsWalk(int k, const unsigned char* pEntry)
{
    if (GetLE32(pEntry + kState) != 0)
        return false;
    if (std::all_of(pEntry, pEntry + kEntrySize, [](unsigned char b) { return b == 0; }))
        return true;
    if (pEntry[kName] != 0 || GetLE32(pEntry + kSize) != 0)
        return false;
    if (std::memcmp(pEntry, "DIRLAST-", 8) == 0)
        return true;
    return k == 0 && std::memcmp(pEntry, "DIR0000-", 8) == 0 && static_cast<int32_t>(GetLE32(pEntry + kSlot)) == -1;
}

void CPmtDirIndex::Clear()
{
    m_entries.clear();
    m_places.clear();
    m_nIndexed = 0;
    m_bWalking = false;
    m_deleted.clear();
    m_damaged.clear();
    m_unknownState.clear();
}

// A raw name that has lost its terminator may run on into other bytes, so a match of its beginning
// is enough: page1 may be held by page1xyz. The answer is a possibility, not a find, and an empty
// name gives false.
bool CPmtDirIndex::DamagedMayHold(std::string_view name) const
{
    for (const std::set<int>* pSet : {&m_damaged, &m_unknownState})
        for (int k : *pSet) {
            const std::string& raw = m_entries[static_cast<std::size_t>(k)].rawName;
            if (!name.empty() && raw.compare(0, name.size(), name) == 0)
                return true;
        }
    return false;
}

bool CPmtDirIndex::InUse(int k, std::string* pName, Fields* pFields) const
{
    if (k < 0 || k >= Count())
        return false;
    const Entry& e = m_entries[static_cast<std::size_t>(k)];
    if (e.state != kInUse || e.damaged || e.unknown)
        return false;
    if (pName)
        *pName = e.name;
    if (pFields)
        *pFields = e.fields;
    return true;
}

void CPmtDirIndex::BeginWalk(std::size_t n)
{
    m_entries.reserve(n);
    m_bWalking = true;
}

void CPmtDirIndex::EndWalk()
{
    if (!m_bWalking)
        return;
    m_bWalking = false;
    // Sizes are powers of two so that hash & mask picks a place, and at least twice the names so
    // that probes meet an empty one: 100 names give 256 places.
    std::size_t nPlaces = 64;
    while (nPlaces < 2 * m_nIndexed)
        nPlaces *= 2;
    Rehash(std::max(nPlaces, m_places.size()));
}

uint32_t CPmtDirIndex::Hash(std::string_view name)
{
    const std::size_t h = std::hash<std::string_view>()(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

int CPmtDirIndex::Find(std::string_view name, Fields* pFields) const
{
    if (m_places.empty())
        return -1;
    const uint32_t hash = Hash(name);
    const std::size_t mask = m_places.size() - 1;
    // Every place up to the next empty one: two entries may share a name
    // (in a damaged file), and the lowest one answers, as a walk would.
    int nFound = -1;
    for (std::size_t i = hash & mask; m_places[i].entry != 0; i = (i + 1) & mask) {
        if (m_places[i].hash != hash)
            continue;
        // Places store the entry number plus one, leaving 0 to mean empty.
        const int k = static_cast<int>(m_places[i].entry - 1);
        if ((nFound < 0 || k < nFound) && m_entries[static_cast<std::size_t>(k)].name == name)
            nFound = k;
    }
    if (nFound >= 0 && pFields)
        *pFields = m_entries[static_cast<std::size_t>(nFound)].fields;
    return nFound;
}

void CPmtDirIndex::Rehash(std::size_t nPlaces)
{
    m_places.assign(nPlaces, Place());
    const std::size_t mask = nPlaces - 1;
    // The places are far apart in a large table: each is asked for a few
    // entries ahead of its use.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        if (k + kAhead < m_entries.size())
            __builtin_prefetch(&m_places[m_entries[k + kAhead].hash & mask], 1);
        const Entry& e = m_entries[k];
        if (e.state != kInUse || e.damaged)
            continue;
        std::size_t i = e.hash & mask;
        while (m_places[i].entry != 0)
            i = (i + 1) & mask;
        m_places[i] = Place{static_cast<uint32_t>(k + 1), e.hash};
    }
}

void CPmtDirIndex::Insert(int k)
{
    if (m_bWalking) {
        ++m_nIndexed; // placed by EndWalk
        return;
    }
    // At most half the places are taken, so that probes stay short.
    if (2 * (m_nIndexed + 1) > m_places.size())
        Rehash(m_places.empty() ? 64 : 2 * m_places.size());
    const uint32_t hash = m_entries[static_cast<std::size_t>(k)].hash;
    const std::size_t mask = m_places.size() - 1;
    std::size_t i = hash & mask;
    while (m_places[i].entry != 0)
        i = (i + 1) & mask;
    m_places[i] = Place{static_cast<uint32_t>(k + 1), hash};
    ++m_nIndexed;
}

void CPmtDirIndex::Erase(int k)
{
    if (m_bWalking) {
        --m_nIndexed; // not placed yet
        return;
    }
    const std::size_t mask = m_places.size() - 1;
    std::size_t i = m_entries[static_cast<std::size_t>(k)].hash & mask;
    // Matched by entry number rather than by name, since two entries may share a name.
    while (m_places[i].entry != static_cast<uint32_t>(k + 1)) {
        if (m_places[i].entry == 0)
            return; // not indexed
        i = (i + 1) & mask;
    }
    // Closes the gap: a later place of the same run moves into it unless
    // its home lies after the gap (cyclically), where it is found already.
    for (std::size_t j = (i + 1) & mask; m_places[j].entry != 0; j = (j + 1) & mask) {
        const std::size_t home = m_places[j].hash & mask;
        // With 64 places and the gap at 62, an entry at place 1 stays if its home is 63 but moves
        // if its home is 62, since a probe from 62 would stop at the gap.
        const bool bReachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (bReachable)
            continue;
        m_places[i] = m_places[j];
        i = j;
    }
    m_places[i] = Place();
    --m_nIndexed;
}

void CPmtDirIndex::Forget(int k)
{
    Entry& e = m_entries[static_cast<std::size_t>(k)];
    // The flags come before the state: a damaged entry still has state kInUse but was never
    // counted or placed, so Erase must not see it.
    if (e.damaged)
        m_damaged.erase(k);
    else if (e.unknown)
        m_unknownState.erase(k);
    else if (e.state == kInUse)
        Erase(k);
    else if (e.state == kDeleted)
        m_deleted.erase(k);
    e = Entry();
}

void CPmtDirIndex::Set(int k, const unsigned char* pEntry)
{
    // Done while the old state and hash are still there, as they tell which set or place holds k.
    Forget(k);
    Entry& e = m_entries[static_cast<std::size_t>(k)];
    e.state = GetLE32(pEntry + kState);
    // A deleted entry has given up its slot: one that still names a slot
    // had its state word damaged, and its chain may be a sub-file's.
    if (e.state == kDeleted && static_cast<int32_t>(GetLE32(pEntry + kSlot)) == -1) {
        m_deleted.insert(k);
        return;
    }
    const char* pName = reinterpret_cast<const char*>(pEntry + kName);
    const void* pEnd = std::memchr(pName, 0, kNameField);
    const std::size_t nRaw = pEnd ? static_cast<std::size_t>(static_cast<const char*>(pEnd) - pName) : kNameField;
    if (e.state != kInUse) {
        // State 0 is accepted only in an entry that ends the walk; such an entry joins no set, and
        // anything else is kept as unknown with its raw name for DamagedMayHold.
        if (e.state != 0 || !EndsWalk(k, pEntry)) {
            e.unknown = true;
            e.rawName.assign(pName, nRaw);
            m_unknownState.insert(k);
        }
        return;
    }
    if (!pEnd) {
        e.damaged = true;
        e.rawName.assign(pName, nRaw);
        m_damaged.insert(k);
        return;
    }
    e.name.assign(pName, static_cast<std::size_t>(static_cast<const char*>(pEnd) - pName));
    e.hash = Hash(e.name);
    e.fields.nSlot = GetLE32(pEntry + kSlot);
    e.fields.nSize = GetLE32(pEntry + kSize);
    e.fields.nTime = GetLE32(pEntry + kTime);
    e.fields.nRefCount = GetLE32(pEntry + kRefCount);
    Insert(k);
}

void CPmtDirIndex::Append(const unsigned char* pEntry)
{
    m_entries.emplace_back();
    Set(Count() - 1, pEntry);
}

void CPmtDirIndex::CutAt(int k)
{
    // Each entry is forgotten before the resize, or the sets and places would keep numbers past
    // the end.
    for (int i = Count() - 1; i >= k; --i)
        Forget(i);
    m_entries.resize(static_cast<std::size_t>(k));
}
