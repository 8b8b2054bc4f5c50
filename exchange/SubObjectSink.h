// The builder of a sub-record: stores its values in its own record, which it
// stores into its parent's record under the sub-record id (the SUBCHUNK_ID
// value, -1 without one) when it closes complete. It logs only its number and
// text values.
#pragma once

#include "exchange/ObjectSink.h"

class CSubObjectSink : public CObjectSink {
public:
    CSubObjectSink(CCourseBuildSink* pObject, const CString& strType);

    using CObjectSink::WriteData;
    BOOL WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount) override;
    BOOL WriteData(int nId, CString strConstant, int nValue) override;

    BOOL Finish(BOOL bStore) override;
    int GetSubRecordId() const { return m_nSubRecordId; }

private:
    int m_nSubRecordId = -1;
};
