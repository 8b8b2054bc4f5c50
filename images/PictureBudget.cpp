/*
 * Keeps count of the memory held by decoded pictures and answers whether another one fits. The
 * counts sit in one ledger shared by all threads under a lock, while the current scope and probe
 * flag belong to each thread. Readers ask and leave notes on the innermost scope, and the code
 * that opened the scope reads the reason from Refusal. Asking reserves nothing: the counts change
 * only through ChargePicture and RefundPicture, which have to be paired with the same holder and
 * size.
 */
#include "images/PictureBudget.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace images {

namespace {

struct Ledger {
    std::mutex lock;
    std::map<const void*, uint64_t> holders;
    uint64_t total = 0;
};

Ledger& TheLedger()
{
    static Ledger ledger;
    return ledger;
}

thread_local CPictureBudgetScope* t_pScope = nullptr;
thread_local bool t_bProbing = false;

} // namespace

// Scopes form a stack through m_pOuter, so they must end in the reverse order of their start, on
// the same thread.
CPictureBudgetScope::CPictureBudgetScope(const void* pHolder) : m_pHolder(pHolder), m_pOuter(t_pScope)
{
    t_pScope = this;
}

CPictureBudgetScope::~CPictureBudgetScope()
{
    t_pScope = m_pOuter;
}

PictureRefusal CPictureBudgetScope::Refusal() const
{
    PictureRefusal refusal;
    // Several marks can be set at once; short data goes before the pixel limit, and that before
    // the budget.
    if (m_bRefused)
        refusal.limit = m_bDataShort        ? PictureRefusal::Limit::Data
                        : m_bOverPixelLimit ? PictureRefusal::Limit::Pixels
                                            : PictureRefusal::Limit::Budget;
    refusal.nWidth = m_nWidth;
    refusal.nHeight = m_nHeight;
    refusal.nFileBytes = m_nFileBytes;
    return refusal;
}

BOOL PictureFitsBudget(uint64_t nBytes)
{
    CPictureBudgetScope* scope = t_pScope;
    if (!scope)
        return TRUE;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    uint64_t holder = 0;
    if (scope->m_pHolder) {
        auto it = ledger.holders.find(scope->m_pHolder);
        holder = it == ledger.holders.end() ? 0 : it->second;
    }
    // With 150 MB held, a page is refused 20 MB more, since 170 passes its 160, even if the
    // program has room.
    const bool fits = (!scope->m_pHolder || holder + nBytes <= kPagePictureBytes) &&
                      ledger.total + nBytes <= kProgramPictureBytes;
    if (!fits)
        scope->m_bRefused = TRUE;
    return fits ? TRUE : FALSE;
}

BOOL PictureRefusedInScope()
{
    return t_pScope && t_pScope->Refused();
}

uint64_t PictureBudgetRoom()
{
    // Outside a scope the ledger is not asked, so the page limit alone holds. With 300 MB charged
    // in all and 100 MB to the holder, the room is the least of 160, 84 and 60: 60 MB.
    uint64_t room = kPagePictureBytes;
    CPictureBudgetScope* scope = t_pScope;
    if (!scope)
        return room;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    // Charging checks no limit, so more may be used than allowed; the unsigned difference would
    // then wrap to a huge room.
    auto left = [](uint64_t limit, uint64_t used) { return used < limit ? limit - used : 0; };
    room = std::min(room, left(kProgramPictureBytes, ledger.total));
    if (scope->m_pHolder) {
        auto it = ledger.holders.find(scope->m_pHolder);
        room = std::min(room, left(kPagePictureBytes, it == ledger.holders.end() ? 0 : it->second));
    }
    return room;
}

void NotePictureRefused()
{
    if (t_pScope)
        t_pScope->m_bRefused = TRUE;
}

void NotePictureSize(int64_t nWidth, int64_t nHeight)
{
    // The first size told is the picture's: a reader that asks again for
    // a part of it (a GIF's frame) does not change it.
    if (t_pScope && t_pScope->m_nWidth == 0 && t_pScope->m_nHeight == 0) {
        t_pScope->m_nWidth = nWidth;
        t_pScope->m_nHeight = nHeight;
    }
}

void NotePictureOverPixelLimit()
{
    if (t_pScope) {
        t_pScope->m_bRefused = TRUE;
        t_pScope->m_bOverPixelLimit = TRUE;
    }
}

void NotePictureDataShort(int64_t nWidth, int64_t nHeight, uint64_t nFileBytes)
{
    // Keeps a size noted earlier in the scope.
    NotePictureSize(nWidth, nHeight);
    if (t_pScope) {
        t_pScope->m_bRefused = TRUE;
        t_pScope->m_bDataShort = TRUE;
        t_pScope->m_nFileBytes = nFileBytes;
    }
}

// The earlier flag is put back at the end, so an inner probe does not end the outer one.
CPictureSizeProbe::CPictureSizeProbe() : m_bOuter(t_bProbing)
{
    t_bProbing = true;
}

CPictureSizeProbe::~CPictureSizeProbe()
{
    t_bProbing = m_bOuter;
}

BOOL ProbingPictureSize()
{
    return t_bProbing ? TRUE : FALSE;
}

BOOL DecodingFitsBudget(uint64_t nBytes)
{
    // Unlike PictureFitsBudget, this also limits a decoding outside any scope.
    if (nBytes <= PictureBudgetRoom())
        return TRUE;
    NotePictureRefused();
    return FALSE;
}

void ChargePicture(const void* pHolder, uint64_t nBytes)
{
    if (nBytes == 0)
        return;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    ledger.total += nBytes;
    if (pHolder)
        ledger.holders[pHolder] += nBytes;
}

void RefundPicture(const void* pHolder, uint64_t nBytes)
{
    if (nBytes == 0)
        return;
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    // Stops at zero, as a refund larger than the count would wrap round.
    ledger.total -= nBytes < ledger.total ? nBytes : ledger.total;
    if (pHolder) {
        auto it = ledger.holders.find(pHolder);
        if (it != ledger.holders.end()) {
            it->second -= nBytes < it->second ? nBytes : it->second;
            // Holders with nothing charged leave the map, so it does not grow with every page
            // shown.
            if (it->second == 0)
                ledger.holders.erase(it);
        }
    }
}

uint64_t ChargedPictureBytes(const void* pHolder)
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    // Looks up with find, so that asking about an unknown holder adds no entry.
    auto it = ledger.holders.find(pHolder);
    return it == ledger.holders.end() ? 0 : it->second;
}

uint64_t ChargedPictureBytes()
{
    Ledger& ledger = TheLedger();
    std::lock_guard<std::mutex> hold(ledger.lock);
    return ledger.total;
}

} // namespace images
