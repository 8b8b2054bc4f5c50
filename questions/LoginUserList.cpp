/*
 * Keeps one record of the user list current while it is browsed and edited. Add and Edit note the
 * record shown and start an edit, which Save or CancelEdit ends. Moves of the current index go
 * through Show, which clamps it and gives 0 for an empty list.
 */
#include "questions/LoginUserList.h"

#include <algorithm>
#include <cstdio>

void CLoginUserList::Show(int nRecord)
{
    m_nCurrent = std::max(std::min(nRecord, GetCount() - 1), 0);
}

CString CLoginUserList::GetRecordText() const
{
    if (GetCount() == 0)
        return "No Records";
    char sz[48];
    snprintf(sz, sizeof sz, "%d of %d", m_nCurrent + 1, GetCount());
    return CString(sz);
}

void CLoginUserList::GetValues(CString values[LOGIN_FIELD_COUNT]) const
{
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
        values[i] = m_Users.GetField(static_cast<unsigned>(m_nCurrent), static_cast<unsigned>(i));
}

void CLoginUserList::Add()
{
    m_Users.AddRecord("", "", "", "", "", "", "", "");
    // Taken before Show moves to the new last record, so that CancelEdit can return here.
    m_nBeforeEdit = m_nCurrent;
    m_bAdding = TRUE;
    Show(GetCount() - 1);
    m_bEditing = TRUE;
}

void CLoginUserList::Edit()
{
    m_nBeforeEdit = m_nCurrent;
    m_bAdding = FALSE;
    m_bEditing = TRUE;
}

void CLoginUserList::Save(const CString values[LOGIN_FIELD_COUNT])
{
    if (m_nCurrent >= 0 && m_nCurrent < GetCount())
        m_Users.SetAt(m_nCurrent, CLoginRecordFile::MakeLine(values[0], values[1], values[2], values[3], values[4],
                                                             values[5], values[6], values[7]));
    m_nBeforeEdit = m_nCurrent;
    m_bEditing = FALSE;
    m_bAdding = FALSE;
}

void CLoginUserList::CancelEdit()
{
    // The record being added goes, whichever record was shown before.
    if (m_bAdding && GetCount() > 0)
        m_Users.RemoveAt(GetCount() - 1);
    Show(m_nBeforeEdit);
    m_bEditing = FALSE;
    m_bAdding = FALSE;
}

void CLoginUserList::DeleteCurrent()
{
    if (GetCount() == 0)
        return;
    m_Users.RemoveAt(m_nCurrent);
    // Clamps again: deleting record 2 of 0 to 2 leaves two records, and Show(2) gives 1.
    Show(m_nCurrent);
}
