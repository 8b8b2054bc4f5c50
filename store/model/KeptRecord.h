// CKeptRecord: a record of a page file that the program does not show (a
// kind not built, a name it does not know, a record its slot table had no
// room for), or the unreadable rest of a damaged page. Its bytes are kept
// exactly as read and written back unchanged when the page is saved, so
// opening and saving a course never drops what the program does not
// understand.
#pragma once

#include "store/model/PageElement.h"

#include <vector>

class CKeptRecord : public CPageElement {
public:
    // The bytes as read (a record's header and used data, or a rest).
    CKeptRecord(const BYTE* pBytes, int nLength, BOOL bRest = FALSE);

    BOOL WriteRecord(CFile& file) override;
    BOOL IsKeptRecord() const override { return TRUE; }

    // The record's name as its header gives it (empty for a rest).
    CString GetName() const;
    BOOL IsRest() const { return m_bRest; }
    const std::vector<BYTE>& GetBytes() const { return m_Bytes; }

private:
    std::vector<BYTE> m_Bytes;
    BOOL m_bRest;
};
