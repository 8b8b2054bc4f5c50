// CLoginUserList: the "Edit Users" page's list of course users as it is
// browsed and edited: the shown record, adding, editing, cancelling and
// deleting. A record being added is dropped again when the edit is
// cancelled, also when it is the only one.
#pragma once

#include "questions/LoginRecordFile.h"

class CLoginUserList {
public:
    // Clamps to the records and makes it the current one.
    void Show(int nRecord);
    CString GetRecordText() const;
    // The shown record's values (all empty without records).
    void GetValues(CString values[LOGIN_FIELD_COUNT]) const;

    void Add();
    void Edit();
    void Save(const CString values[LOGIN_FIELD_COUNT]);
    void CancelEdit();
    void DeleteCurrent();

    BOOL IsEditing() const { return m_bEditing; }
    int GetCurrent() const { return m_nCurrent; }
    int GetCount() const { return m_Users.GetSize(); }
    BOOL CanGoBack() const { return m_nCurrent != 0 && !m_bEditing; }
    BOOL CanGoForward() const { return m_nCurrent < GetCount() - 1 && !m_bEditing; }
    BOOL CanChange() const { return GetCount() > 0 && !m_bEditing; }

    CLoginRecordFile m_Users;

private:
    int m_nCurrent = 0;
    int m_nBeforeEdit = 0;
    BOOL m_bEditing = FALSE;
    BOOL m_bAdding = FALSE;
};
