// What the targets that feed the readers damaged records share: the input
// given the true CRC of every record, so that the record reaches the walks
// behind the CRC check instead of being refused at it.
#pragma once

#include "store/Crc.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"

#include <string>

namespace fuzzrecords {

// Where a record's header keeps the CRC of its contents.
constexpr int kCrcAt = 40;

// The bytes with the CRC of every record that reads whole, from the front
// up to the first that does not.
inline std::string WithTrueCrcs(std::string bytes)
{
    int nOffset = 0;
    const int nLength = static_cast<int>(bytes.size());
    while (nOffset < nLength) {
        auto* pRecord = reinterpret_cast<BYTE*>(bytes.data()) + nOffset;
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(pRecord, nLength - nOffset, &nTotal, nullptr, TRUE) || nTotal <= 0)
            break;
        PutLE32(pRecord + kCrcAt, ComputeCrc32(record.GetBuffer(), static_cast<unsigned>(record.GetUsedLength()),
                                               0xFFFFFFFFu));
        nOffset += nTotal;
    }
    return bytes;
}

} // namespace fuzzrecords
