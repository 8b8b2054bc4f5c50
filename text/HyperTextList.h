// CHyperTextList: the link actions of one rich-text element, in link order.
// It owns its actions. In the element's record the list is a count and one
// nested "ACTHYPERTXT" record per action holding the action's fields.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <memory>
#include <vector>

class CDataChunk;
class CFunctionAction;

class CHyperTextList {
public:
    CHyperTextList();
    ~CHyperTextList();
    CHyperTextList(const CHyperTextList&) = delete;
    CHyperTextList& operator=(const CHyperTextList&) = delete;

    int GetSize() const { return static_cast<int>(m_actions.size()); }
    CFunctionAction* GetAt(int i) const;
    // Takes ownership; returns the action.
    CFunctionAction* Add(std::unique_ptr<CFunctionAction> pAction);
    // Removes and deletes the action; FALSE when the list does not hold it.
    BOOL Remove(CFunctionAction* pAction);
    void RemoveAll();

    // The first action whose link code (blank, braced GUID, blank) equals
    // strCode exactly; null when none.
    CFunctionAction* Find(const CString& strCode) const;
    // The link code that names an action in the text.
    static CString LinkCode(const CFunctionAction& action);

    // bSave: the count as nCountId and action i as nested record
    // nFirstId + i; else the list is read back (missing records skipped).
    // Nothing happens without a record.
    void UpdateDataChunk(BOOL bSave, int nFirstId, int nCountId, CDataChunk* pChunk);

    // A damaged count is not followed further than this.
    static constexpr int kMaxLinks = 4096;

private:
    std::vector<std::unique_ptr<CFunctionAction>> m_actions;
};
