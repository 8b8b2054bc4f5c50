// The builder of a page: collects the page's element records in text order
// and, when the page closes complete, writes them into its page file in the
// target page store in one piece. A page that does not close complete (the
// read stopped at an error) writes nothing, so no half-built page file is
// left behind and an existing one keeps its content.
#pragma once

#include "exchange/CourseBuildSink.h"
#include "foundation/GuidValue.h"
#include "store/DataChunk.h"

#include <vector>

class CBookSink;
class CPmtStore;

class CPageSink : public CCourseBuildSink {
public:
    CPageSink(CCourseBuildSink* pBook, const CString& strPageFile);
    ~CPageSink() override;

    // Page values go into the page's own record ("PAGEDATA"), which is
    // written first unless the page brings a PAGEDATA object of its own.
    BOOL WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount) override;
    BOOL WriteData(int nId, CString strConstant, double dValue) override;
    BOOL WriteData(int nId, CString strConstant, int nValue) override;
    BOOL WriteData(int nId, CString strConstant, CString strValue) override;

    BOOL Finish(BOOL bStore) override;
    BOOL TakeRecord(const CDataChunk& record) override;

    // The page's identity as the book entry made for it gives it: the id
    // of the book that lists it and its GUID. The page's own record is
    // written with them, whatever the text said, so that the page names
    // the entry that lists it. Given before the page's objects come.
    void SetIdentity(int nBookId, const CGuidValue& pageGuid);

    CBookSink* GetParent() const { return m_pParent; }
    CPmtStore* GetStore() const { return m_pStore; }
    const CString& GetPageFileName() const { return m_strPageFile; }
    const CDataChunk& GetPageRecord() const { return m_PageRecord; }
    // The name the page gives itself, empty when it gives none.
    const CString& GetPageName() const { return m_strPageName; }
    // Finish failed because the store refused a write (a full disk), not
    // because the page itself was refused.
    BOOL WriteFailed() const { return m_bWriteFailed; }
    // The element records taken so far, back to back in their stored form.
    const std::vector<BYTE>& GetRecords() const { return m_records; }

    // Largest page file a page may build.
    static constexpr size_t kMaxPageBytes = 256u * 1024 * 1024;

private:
    // Writes the identity, when given, into a page record.
    void GiveIdentity(CDataChunk& page) const;

    CBookSink* m_pParent;
    CPmtStore* m_pStore = nullptr;
    CString m_strPageFile;
    CDataChunk m_PageRecord;
    BOOL m_bPageRecordUsed = FALSE;
    BOOL m_bHasPageDataObject = FALSE;
    BOOL m_bWriteFailed = FALSE;
    BOOL m_bHasIdentity = FALSE;
    int m_nIdentityBook = -1;
    CGuidValue m_IdentityGuid;
    CString m_strPageName;
    std::vector<BYTE> m_records;
};
