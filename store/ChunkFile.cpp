/*
 * Walks tagged records lying back to back in memory, loading each into a fresh CDataChunk for a
 * callback, and reads the rest of an open file into a buffer that such a walk can take.
 */
#include "store/ChunkFile.h"

#include "platform/core/File.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"

#include <cstring>

int WalkChunkFile(const BYTE* pData, int nLength, const std::function<BOOL(CDataChunk& record)>& onRecord,
                  CString* pProblem)
{
    int nOffset = 0;
    // Three bytes are enough to compare the tag, so a tail of one or two bytes ends the walk as
    // done, while a longer tail that begins with CHK but is shorter than a header counts as
    // damage.
    while (pData && nOffset >= 0 && nOffset <= nLength - 3) {
        const BYTE* p = pData + nOffset;
        if (std::memcmp(p, "CHK", 3) != 0)
            return CHUNKWALK_DONE;
        if (nLength - nOffset < DC_HEADER_SIZE) {
            if (pProblem)
                pProblem->Format("the record at byte %d is cut short", nOffset);
            return CHUNKWALK_DAMAGED;
        }
        if (GetLE32(p + 20) == 0)
            return CHUNKWALK_DONE;
        CDataChunk record;
        int nTotal = 0;
        CString strWhy;
        if (!record.LoadFromBlock(p, nLength - nOffset, &nTotal, &strWhy) || nTotal <= 0) {
            if (pProblem)
                pProblem->Format("record at byte %d: %s", nOffset, strWhy.GetString());
            return CHUNKWALK_DAMAGED;
        }
        if (!onRecord(record))
            return CHUNKWALK_STOPPED;
        nOffset += nTotal;
    }
    return CHUNKWALK_DONE;
}

BOOL ReadWholeFile(CFile& file, std::vector<BYTE>& data)
{
    DWORD dwLength = file.GetLength();
    DWORD dwPos = file.GetPosition();
    DWORD dwLeft = dwLength > dwPos ? dwLength - dwPos : 0;
    // Leaves room for the padding: 0x7FFFFFDF + 32 is 0x7FFFFFFF, the largest int.
    if (dwLeft > 0x7FFFFFDFu)
        return FALSE;
    data.assign(static_cast<size_t>(dwLeft) + 32, 0);
    UINT nGot = dwLeft ? file.Read(data.data(), dwLeft) : 0;
    if (nGot != dwLeft) {
        data.resize(nGot + 32u);
        std::memset(data.data() + nGot, 0, 32);
    }
    return TRUE;
}
