// Chunk files: tagged records stored back to back (pages, books, course
// settings). The walk reads them from a block of memory and checks every
// record before handing it out.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>
#include <vector>

class CDataChunk;
class CFile;

enum ChunkWalkResult {
    CHUNKWALK_DONE = 0,    // every record was handed out; the walk ended as a sound file ends
    CHUNKWALK_DAMAGED = 1, // a record does not fit (the reason is in *pProblem); records before it were handed out
    CHUNKWALK_STOPPED = 2, // the callback asked to stop
};

// Hands out each record in turn. The walk ends without complaint at a header
// size of 0 (the zeros after the last record) or at bytes that do not begin
// with "CHK", as every reader of these files does.
int WalkChunkFile(const BYTE* pData, int nLength, const std::function<BOOL(CDataChunk& record)>& onRecord,
                  CString* pProblem = nullptr);

// The whole of an open file from its current position, followed by 32 zero
// bytes (the readers' buffer is that much longer than the file).
BOOL ReadWholeFile(CFile& file, std::vector<BYTE>& data);
