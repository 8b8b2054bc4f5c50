// The builder of a sub-record: stores its values in its own record, which it
// stores into its parent's record under the sub-record id (the SUBCHUNK_ID
// value, -1 without one) when it closes complete.
#pragma once

#include "exchange/CourseBuildSink.h"
#include "store/DataChunk.h"

class CSubObjectSink : public CCourseBuildSink {
public:
    CSubObjectSink(CCourseBuildSink* pObject, const CString& strType);
    ~CSubObjectSink() override;

    BOOL WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount) override;
    BOOL WriteData(int nId, CString strConstant, double dValue) override;
    BOOL WriteData(int nId, CString strConstant, int nValue) override;
    BOOL WriteData(int nId, CString strConstant, CString strValue) override;

    BOOL Finish(BOOL bStore) override;
    CDataChunk* GetRecord() override { return &m_Record; }
    int GetSubRecordId() const { return m_nSubRecordId; }

private:
    CCourseBuildSink* m_pParent;
    CDataChunk m_Record;
    int m_nSubRecordId = -1;
};
