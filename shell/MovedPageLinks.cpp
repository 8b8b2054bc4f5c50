/*
 * Changes the stored links to a page whose book id has changed, and finds the pages that jump to
 * given targets. Both walk a page file record by record, going down into nested records and into
 * the actions held in hot-spot blocks. On the rewriting side a change is reported upwards, so that
 * each enclosing record is stored back and gets a new check sum before the file is written once at
 * the end. The searching side mirrors that walk but changes nothing and stops at the first match.
 * A file listed more than once in a course is rewritten or searched once per call.
 */
#include "shell/MovedPageLinks.h"

#include "platform/core/Exception.h"
#include "platform/core/DWordArray.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "text/FunctionAction.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The image record's hot-spot block: total size, region count and next id,
// then each region: its size, point count, id, flags, the points, the length
// of its action's record and the record.
constexpr int kHotspotBlock = 10100;
constexpr int kHotspotHeader = 12;
constexpr int kRegionHeader = 16;
// How deep records nest in one another at most (answers in a question,
// links in a text).
constexpr int kDeepest = 8;

// The page keeps its GUID across the move and only the book id differs, so the one guid serves
// both to recognise links and to fill in the page's own record.
struct MovedPage {
    int nOldBookId;
    int nNewBookId;
    DWORD guid[4];
};

// Declared ahead because hot-spot actions are records themselves: RetargetHotspots calls this
// function, which in turn calls RetargetHotspots.
BOOL RetargetRecord(CDataChunk& record, const MovedPage& moved, int nDepth);

// The action of the record itself.
BOOL RetargetAction(CDataChunk& record, const MovedPage& moved)
{
    int nBook = 0;
    if (!record.GetInt(FA_VAR_BOOK_ID, nBook) || nBook != moved.nOldBookId)
        return FALSE;
    const int ids[4] = {FA_VAR_PAGE_GUID0, FA_VAR_PAGE_GUID1, FA_VAR_PAGE_GUID2, FA_VAR_PAGE_GUID3};
    for (int i = 0; i < 4; ++i) {
        int n = 0;
        if (!record.GetInt(ids[i], n) || static_cast<DWORD>(n) != moved.guid[i])
            return FALSE;
    }
    return record.SetInt(FA_VAR_BOOK_ID, moved.nNewBookId);
}

// The actions of a hot-spot block's regions, each changed where it lies.
BOOL RetargetHotspots(std::vector<BYTE>& block, const MovedPage& moved, int nDepth)
{
    const int nLength = static_cast<int>(block.size());
    if (nLength < kHotspotHeader)
        return FALSE;
    BOOL bChanged = FALSE;
    // The count is the second number of the header. The total size before it is not used: the real
    // length of the block bounds the walk. A count too large for an int turns negative and gives
    // no regions.
    const int nCount = static_cast<int>(GetLE32(block.data() + 4));
    int at = kHotspotHeader;
    for (int i = 0; i < nCount && at + kRegionHeader + 4 <= nLength; ++i) {
        BYTE* region = block.data() + at;
        const int nSize = static_cast<int>(GetLE32(region));
        const int nPoints = static_cast<int>(GetLE32(region + 4));
        // A region must hold its header and the record length, 20 bytes, which also makes each
        // step move forward. Comparing with nLength - at and dividing by 8 keeps huge stored
        // numbers from overflowing a sum or product. With nSize 60, at most (60 - 16 - 4) / 8 = 5
        // points fit.
        if (nSize < kRegionHeader + 4 || nSize > nLength - at || nPoints < 0 || nPoints > (nSize - kRegionHeader - 4) / 8)
            break;
        // The record length stands right after the points, the record 4 bytes later. With 3 points
        // the length is at 16 + 24 = 40 and the record at 44.
        const int nRecordAt = kRegionHeader + 4 + 8 * nPoints;
        const int nRecord = static_cast<int>(GetLE32(region + kRegionHeader + 8 * nPoints));
        if (nRecord > 0 && nRecord <= nSize - nRecordAt) {
            CDataChunk action;
            int nTotal = 0;
            // The reader takes a region's action whatever its check sum
            // says (stored ones are often stale), so every jump it follows
            // is changed here, and written with its true check sum.
            if (action.LoadFromBlock(region + nRecordAt, nRecord, &nTotal) &&
                RetargetRecord(action, moved, nDepth + 1)) {
                action.UpdateCRC(TRUE);
                int nNew = 0;
                std::unique_ptr<BYTE[]> bytes(action.GetHandle(&nNew));
                // A number changed in place keeps the record's length.
                if (bytes && nNew == nTotal) {
                    // The new bytes cover exactly the old ones, so the record length, the region
                    // size and the block's total need no change.
                    std::memcpy(region + nRecordAt, bytes.get(), static_cast<size_t>(nNew));
                    bChanged = TRUE;
                }
            }
        }
        at += nSize;
    }
    return bChanged;
}

// Returns TRUE if the record or anything inside it changed. The record's own check sum is left to
// the caller, which must call UpdateCRC before taking the bytes.
BOOL RetargetRecord(CDataChunk& record, const MovedPage& moved, int nDepth)
{
    BOOL bChanged = RetargetAction(record, moved);
    if (nDepth > kDeepest)
        return bChanged;
    // The ids are fetched before the loop, since the loop sets variables of the same record.
    std::unique_ptr<CDWordArray> ids(record.GetVariableIds());
    for (INT_PTR i = 0; ids && i < ids->GetSize(); ++i) {
        const int nId = static_cast<int>(ids->GetAt(i));
        const DC_VARIABLE* pVar = record.FindVariable(nId);
        if (!pVar)
            continue;
        if (pVar->GetType() == DC_DATA_SUBCHUNK) {
            std::unique_ptr<CDataChunk> nested(record.GetSubChunk(nId));
            if (nested && RetargetRecord(*nested, moved, nDepth + 1)) {
                nested->UpdateCRC(TRUE);
                // The nested record is written back under its id, as the change was made in the
                // separate object. The call stands before the || so that it runs even when
                // bChanged is already TRUE.
                bChanged = record.SetDataChunk(nId, nested.get()) || bChanged;
            }
        } else if (nId == kHotspotBlock && pVar->GetType() == DC_DATA_PCH) {
            // Works on a copy, so the record is touched only when a region really changed.
            std::vector<BYTE> block(pVar->GetData(), pVar->GetData() + pVar->GetDataLength());
            if (RetargetHotspots(block, moved, nDepth))
                bChanged = record.SetCharArray(nId, static_cast<int>(block.size()), block.data()) || bChanged;
        }
    }
    return bChanged;
}

// Whether the page file is kept in its compressed form.
BOOL IsCompressed(CPmtStore* pStore, const CString& strFile)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(pStore, strFile, CFile::modeRead))
        return FALSE;
    char first = 0;
    // A leading '!' marks the compressed form, the same byte WritePageFile puts first. An empty
    // file yields no byte and counts as plain.
    const BOOL bCompressed = file.Read(&first, 1) == 1 && first == '!';
    file.Close();
    return bCompressed;
}

// Writes the page file anew; the old content stays until the new one is
// wholly in.
BOOL WritePageFile(CPmtStore* pStore, const CString& strFile, const std::vector<BYTE>& plain, BOOL bCompress)
{
    std::vector<BYTE> image;
    if (bCompress) {
        // Goes in as the room available and comes back from compress as the length used, which is
        // why the image is cut to size afterwards.
        uLongf nPacked = compressBound(static_cast<uLong>(plain.size()));
        image.resize(nPacked + 9);
        if (compress(image.data() + 9, &nPacked, plain.data(), static_cast<uLong>(plain.size())) != Z_OK)
            return FALSE;
        // The 9 bytes before the packed data are the mark, the plain length at 1 and the packed
        // length at 5. For 1000 bytes packed into 300 the image is 309 bytes long.
        image[0] = '!';
        PutLE32(image.data() + 1, static_cast<uint32_t>(plain.size()));
        PutLE32(image.data() + 5, static_cast<uint32_t>(nPacked));
        image.resize(nPacked + 9);
    }
    const std::vector<BYTE>& bytes = bCompress ? image : plain;
    CAppFile file;
    try {
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(pStore, strFile, CFile::modeCreate | CFile::modeReadWrite))
            return FALSE;
        if (!bytes.empty())
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        // TRUE is returned only once Close has gone through without throwing; an exception from
        // the write or the close ends in the handler, which aborts a file still open.
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        if (file.IsOpen())
            file.Abort();
        return FALSE;
    }
}

// -1: not written; 0: nothing named the page; 1: written.
int RewritePage(CPmtStore* pStore, CNavObjBase& book, int nIndex, const MovedPage& moved, BOOL bOwnFile)
{
    const CString strFile = book.GetPageFileName(nIndex);
    if (!CAppFile::SubFileExists(pStore, strFile))
        return 0;
    CPage page(nullptr, &book, book.GetPageGuid(nIndex), strFile, pStore, book.GetPageId(nIndex));
    CPageBufferHolder buffer;
    if (!page.LoadPageFileToBuffer(buffer) || !buffer.GetData())
        return 0;
    const BYTE* pData = buffer.GetData();
    const int nLength = buffer.GetLength();
    std::vector<BYTE> plain;
    plain.reserve(static_cast<size_t>(nLength));
    BOOL bChanged = FALSE;
    int at = 0;
    // The walk ends when no full header is left or when the four bytes at offset 20 of the next
    // one are zero.
    while (at + DC_HEADER_SIZE <= nLength && GetLE32(pData + at + 20) != 0) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(pData + at, nLength - at, &nTotal) || nTotal <= 0)
            break;
        // A damaged record is left as it is: nothing is made whole on a guess.
        BOOL bRecordChanged = FALSE;
        if (record.CheckCRC(FALSE, TRUE)) {
            bRecordChanged = RetargetRecord(record, moved, 0);
            if (bOwnFile && record.GetName() == "PAGEDATA") {
                // The page's own record names the book and the page that
                // list it.
                int n = 0;
                // Set only when missing or different, so a file that already names the right book
                // and page is not written again.
                if (!(record.GetInt(DC_PG_BOOK_ID, n) && n == moved.nNewBookId))
                    bRecordChanged = record.SetInt(DC_PG_BOOK_ID, moved.nNewBookId) || bRecordChanged;
                for (int i = 0; i < 4; ++i)
                    if (!(record.GetInt(DC_PG_GUID + i, n) && static_cast<DWORD>(n) == moved.guid[i]))
                        bRecordChanged = record.SetInt(DC_PG_GUID + i, static_cast<int>(moved.guid[i])) || bRecordChanged;
            }
        }
        if (bRecordChanged) {
            record.UpdateCRC(TRUE);
            int nNew = 0;
            std::unique_ptr<BYTE[]> bytes(record.GetHandle(&nNew));
            // Leaving here loses nothing, since the stored file has not been opened for writing
            // yet.
            if (!bytes)
                return -1;
            plain.insert(plain.end(), bytes.get(), bytes.get() + nNew);
            bChanged = TRUE;
        } else {
            // Unchanged records are copied byte for byte from the buffer, not written out anew
            // from the parsed object.
            plain.insert(plain.end(), pData + at, pData + at + nTotal);
        }
        at += nTotal;
    }
    if (!bChanged)
        return 0;
    // Whatever follows the records stays as it was.
    plain.insert(plain.end(), pData + at, pData + nLength);
    // IsCompressed is asked before the write begins, while the old content is still there, so the
    // file keeps its form.
    return WritePageFile(pStore, strFile, plain, IsCompressed(pStore, strFile)) ? 1 : -1;
}

// Whether the record's own action jumps to one of the targets.
bool ActionJumpsTo(CDataChunk& record, const std::vector<JumpTarget>& targets)
{
    int nCode = -1;
    int nBook = 0;
    if (!record.GetInt(FA_VAR_CODE, nCode) || (nCode != FA_JUMP && nCode != FA_JUMP_RETURN) ||
        !record.GetInt(FA_VAR_BOOK_ID, nBook))
        return false;
    const int ids[4] = {FA_VAR_PAGE_GUID0, FA_VAR_PAGE_GUID1, FA_VAR_PAGE_GUID2, FA_VAR_PAGE_GUID3};
    int d[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!record.GetInt(ids[i], d[i]))
            return false;
    CGuidValue guid;
    guid.SetDWords(static_cast<DWORD>(d[0]), static_cast<DWORD>(d[1]), static_cast<DWORD>(d[2]), static_cast<DWORD>(d[3]));
    for (const JumpTarget& target : targets)
        if (target.first == nBook && target.second == guid)
            return true;
    return false;
}

// Whether the record, a record nested in it or an action of its hot spots
// jumps to one of the targets. Damaged records count as they are read:
// the reader takes a hot spot's action whatever its check sum says.
bool RecordJumpsTo(CDataChunk& record, const std::vector<JumpTarget>& targets, int nDepth)
{
    if (ActionJumpsTo(record, targets))
        return true;
    if (nDepth > kDeepest)
        return false;
    std::unique_ptr<CDWordArray> ids(record.GetVariableIds());
    for (INT_PTR i = 0; ids && i < ids->GetSize(); ++i) {
        const int nId = static_cast<int>(ids->GetAt(i));
        const DC_VARIABLE* pVar = record.FindVariable(nId);
        if (!pVar)
            continue;
        if (pVar->GetType() == DC_DATA_SUBCHUNK) {
            std::unique_ptr<CDataChunk> nested(record.GetSubChunk(nId));
            if (nested && RecordJumpsTo(*nested, targets, nDepth + 1))
                return true;
        } else if (nId == kHotspotBlock && pVar->GetType() == DC_DATA_PCH) {
            // Read where it lies, without the copy RetargetRecord makes, because nothing in the
            // record is changed here.
            const BYTE* block = pVar->GetData();
            const int nLength = pVar->GetDataLength();
            if (!block || nLength < kHotspotHeader)
                continue;
            const int nCount = static_cast<int>(GetLE32(block + 4));
            int at = kHotspotHeader;
            for (int r = 0; r < nCount && at + kRegionHeader + 4 <= nLength; ++r) {
                const BYTE* region = block + at;
                const int nSize = static_cast<int>(GetLE32(region));
                const int nPoints = static_cast<int>(GetLE32(region + 4));
                if (nSize < kRegionHeader + 4 || nSize > nLength - at || nPoints < 0 ||
                    nPoints > (nSize - kRegionHeader - 4) / 8)
                    break;
                const int nRecordAt = kRegionHeader + 4 + 8 * nPoints;
                const int nRecord = static_cast<int>(GetLE32(region + kRegionHeader + 8 * nPoints));
                CDataChunk action;
                if (nRecord > 0 && nRecord <= nSize - nRecordAt && action.LoadFromBlock(region + nRecordAt, nRecord) &&
                    RecordJumpsTo(action, targets, nDepth + 1))
                    return true;
                at += nSize;
            }
        }
    }
    return false;
}

// Whether a record of the page's file jumps to one of the targets.
bool PageJumpsTo(CPmtStore* pStore, CNavObjBase& book, int nIndex, const std::vector<JumpTarget>& targets)
{
    const CString strFile = book.GetPageFileName(nIndex);
    if (!CAppFile::SubFileExists(pStore, strFile))
        return false;
    CPage page(nullptr, &book, book.GetPageGuid(nIndex), strFile, pStore, book.GetPageId(nIndex));
    CPageBufferHolder buffer;
    if (!page.LoadPageFileToBuffer(buffer) || !buffer.GetData())
        return false;
    const BYTE* pData = buffer.GetData();
    const int nLength = buffer.GetLength();
    for (int at = 0; at + DC_HEADER_SIZE <= nLength && GetLE32(pData + at + 20) != 0;) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(pData + at, nLength - at, &nTotal) || nTotal <= 0)
            break;
        // No check sum is tested first, whereas RewritePage leaves a top-level record alone when
        // its check fails.
        if (RecordJumpsTo(record, targets, 0))
            return true;
        at += nTotal;
    }
    return false;
}

} // namespace

// Returns the number of files written, or -1 if one or more could not be. A failure does not stop
// the loop: if three files are written and a fourth fails, the result is -1 and the three keep
// their new links.
int MovePageLinks(CPmtStore* pStore, const CNavObjArray& course, int nOldBookId, int nNewBookId,
                  const CGuidValue& guid, const CString& strPageFile)
{
    if (!pStore || nOldBookId == nNewBookId)
        return 0;
    MovedPage moved {nOldBookId, nNewBookId, {}};
    guid.GetDWords(moved.guid[0], moved.guid[1], moved.guid[2], moved.guid[3]);
    int nWritten = 0;
    BOOL bFailed = FALSE;
    std::set<std::string> seen;
    for (int b = 0; b < course.GetSize(); ++b) {
        CNavObjBase* pBook = course.GetAt(b);
        for (int i = 0; pBook && pBook->IsValidPage(i); ++i) {
            const CString strFile = pBook->GetPageFileName(i);
            // Books can list the same file; only its first listing is handled.
            if (!seen.insert(strFile.GetString()).second)
                continue;
            // The file named by strPageFile is the moved page's own, so its PAGEDATA record is
            // changed along with any links in it.
            const int nResult = RewritePage(pStore, *pBook, i, moved, strFile == strPageFile);
            if (nResult < 0)
                bFailed = TRUE;
            else
                nWritten += nResult;
        }
    }
    return bFailed ? -1 : nWritten;
}

// Reuses RewritePage with an old book id that matches no link, so only the PAGEDATA record can
// change. Returns 1 if the file was written, 0 if it was already right or could not be read, -1 if
// writing failed.
int NamePageInItsFile(CPmtStore* pStore, CNavObjBase& book, int nIndex)
{
    if (!pStore || !book.IsValidPage(nIndex))
        return 0;
    // No jump names a book by an id below -1.
    MovedPage own {-2, book.GetBookId(), {}};
    book.GetPageGuid(nIndex).GetDWords(own.guid[0], own.guid[1], own.guid[2], own.guid[3]);
    return RewritePage(pStore, book, nIndex, own, TRUE);
}

// Gives book and page index pairs in course order. The book pointers are the course's own, and an
// index holds only as long as the book's page list is unchanged.
std::vector<std::pair<CNavObjBase*, int>> FindPagesJumpingTo(CPmtStore* pStore, const CNavObjArray& course,
                                                              const std::vector<JumpTarget>& targets)
{
    std::vector<std::pair<CNavObjBase*, int>> pages;
    if (!pStore || targets.empty())
        return pages;
    std::set<std::string> seen;
    for (int b = 0; b < course.GetSize(); ++b) {
        CNavObjBase* pBook = course.GetAt(b);
        for (int i = 0; pBook && pBook->IsValidPage(i); ++i) {
            bool bTarget = false;
            for (const JumpTarget& target : targets)
                bTarget = bTarget || (target.first == pBook->GetBookId() && target.second == pBook->GetPageGuid(i));
            // The target pages themselves are left out. The test comes before the insert, so a
            // target does not mark its file as seen, and another listing of that file under a
            // different book or GUID is still searched.
            if (bTarget || !seen.insert(pBook->GetPageFileName(i).GetString()).second)
                continue;
            if (PageJumpsTo(pStore, *pBook, i, targets))
                pages.push_back({pBook, i});
        }
    }
    return pages;
}
