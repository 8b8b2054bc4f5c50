/*
 * Keeps the link actions in a vector that owns them, and moves them to and from an element's data
 * record. The raw pointers handed out stay valid until the action is removed or the list is
 * cleared, read back or destroyed. Text finds its action by link code, not by position.
 */
#include "text/HyperTextList.h"

#include "store/DataChunk.h"
#include "text/FunctionAction.h"

#include <algorithm>

CHyperTextList::CHyperTextList() = default;

CHyperTextList::~CHyperTextList()
{
    RemoveAll();
}

CFunctionAction* CHyperTextList::GetAt(int i) const
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    return i >= 0 && i < GetSize() ? m_actions[static_cast<size_t>(i)].get() : nullptr;
}

CFunctionAction* CHyperTextList::Add(std::unique_ptr<CFunctionAction> pAction)
{
    if (!pAction)
        return nullptr;
    m_actions.push_back(std::move(pAction));
    // The returned pointer survives later growth of the vector, since only the owning pointers
    // move, not the actions.
    return m_actions.back().get();
}

BOOL CHyperTextList::Remove(CFunctionAction* pAction)
{
    // Compares addresses, not contents, so an equal copy of an action is not found.
    auto it = std::find_if(m_actions.begin(), m_actions.end(), [&](const auto& p) { return p.get() == pAction; });
    if (it == m_actions.end())
        return FALSE;
    m_actions.erase(it);
    return TRUE;
}

void CHyperTextList::RemoveAll()
{
    // Last first, as the actions were made.
    while (!m_actions.empty())
        m_actions.pop_back();
}

CString CHyperTextList::LinkCode(const CFunctionAction& action)
{
    return action.m_Guid.GetText(1, 1);
}

CFunctionAction* CHyperTextList::Find(const CString& strCode) const
{
    if (strCode.IsEmpty())
        return nullptr;
    for (const auto& p : m_actions)
        if (LinkCode(*p) == strCode)
            return p.get();
    return nullptr;
}

void CHyperTextList::UpdateDataChunk(BOOL bSave, int nFirstId, int nCountId, CDataChunk* pChunk)
{
    if (!pChunk)
        return;
    // Saving compares the old count with the new one to find leftover records. With 5 links before
    // and 3 now, records nFirstId to nFirstId + 2 are rewritten, and nFirstId + 3 and nFirstId + 4
    // are deleted.
    if (bSave) {
        int nOld = 0;
        const BOOL bHadCount = pChunk->GetInt(nCountId, nOld);
        const int n = GetSize();
        // A record that never had links stays as it was.
        if (n > 0 || bHadCount)
            pChunk->SetInt(nCountId, n);
        for (int i = 0; i < n; ++i) {
            CDataChunk scratch;
            scratch.SetName("ACTHYPERTXT");
            m_actions[static_cast<size_t>(i)]->UpdateDataChunk(TRUE, &scratch);
            pChunk->SetDataChunk(nFirstId + i, &scratch);
        }
        // Records of links deleted since the last save go with them.
        for (int i = n; i < std::min(nOld, kMaxLinks); ++i)
            pChunk->DeleteVariable(nFirstId + i);
        return;
    }
    // Loading replaces the list, so pointers taken from it earlier are dead from here on.
    RemoveAll();
    int n = 0;
    pChunk->GetInt(nCountId, n);
    n = std::clamp(n, 0, kMaxLinks);
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CDataChunk> nested(pChunk->GetSubChunk(nFirstId + i));
        // A gap closes up: if record 1 of 3 is missing, record 2 becomes action 1.
        if (!nested)
            continue;
        auto action = std::make_unique<CFunctionAction>();
        action->UpdateDataChunk(FALSE, nested.get());
        m_actions.push_back(std::move(action));
    }
}
