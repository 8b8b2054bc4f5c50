// CBookMark: one bookmark of a reader: the book and page texts it shows and
// the book id and page GUID that find the page again. The bookmark file
// (".bmk" beside the course) is a count and the records back to back.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

#include <memory>
#include <vector>

class CArchive;
class CFile;

class CBookMark : public CObject {
    DECLARE_SERIAL(CBookMark)
public:
    CBookMark();
    CBookMark(const CBookMark& other);
    CBookMark& operator=(const CBookMark& other);
    ~CBookMark() override;

    void Serialize(CArchive& ar) override;

    // Reads the count and the records of a bookmark file, appending them;
    // FALSE when the data end early or are damaged (what was read stays).
    static BOOL ReadAll(CFile& file, std::vector<std::unique_ptr<CBookMark>>& marks);
    // Writes the count and the records; throws on a failed write. At most
    // 65535 bookmarks fit the count.
    static void WriteAll(CFile& file, const std::vector<std::unique_ptr<CBookMark>>& marks);
    // The whole file at the path, written beside it first and put in its
    // place only once complete; FALSE when it could not be written.
    static BOOL SaveFile(const CString& strPath, const std::vector<std::unique_ptr<CBookMark>>& marks);
    // FALSE when the file cannot be opened or is damaged.
    static BOOL LoadFile(const CString& strPath, std::vector<std::unique_ptr<CBookMark>>& marks);

    CString m_strBookName;
    CString m_strPageName;
    int m_nBookId = 0;
    CGuidValue m_PageGuid;
};
