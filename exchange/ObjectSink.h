// The builder of an element record in a page: stores every value in the
// record and, when the object closes complete, hands the record to its page.
// The sub-record builder shares its storing and logging.
#pragma once

#include "exchange/CourseBuildSink.h"
#include "store/DataChunk.h"

class CObjectSink : public CCourseBuildSink {
public:
    CObjectSink(CCourseBuildSink* pPage, const CString& strType);
    ~CObjectSink() override;

    BOOL WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount) override;
    BOOL WriteData(int nId, CString strConstant, double dValue) override;
    BOOL WriteData(int nId, CString strConstant, int nValue) override;
    BOOL WriteData(int nId, CString strConstant, CString strValue) override;

    BOOL Finish(BOOL bStore) override;
    CDataChunk* GetRecord() override { return &m_Record; }

    // The record name field holds 11 characters.
    static CString RecordName(const CString& strType);
    // "%02X " for every byte, as the log shows byte arrays.
    static CString HexBytes(const BYTE* pBytes, int nCount);

protected:
    // A derived builder names itself in the log lines that open and close it
    // (the opening line takes the type).
    CObjectSink(CCourseBuildSink* pParent, const CString& strType, const char* pszCreateFormat,
                const char* pszCloseLine);

    CCourseBuildSink* m_pParent;
    CDataChunk m_Record;

private:
    const char* m_pszCloseLine;
};
