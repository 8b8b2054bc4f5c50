// A page moved to another book keeps its GUID and takes that book's id.
// What the course says of the page follows it there: the page's own record
// and every jump to it (of function buttons, pictures and their hot spots,
// links in texts and the answers of questions), for a reader finds a jump's
// page by the book id first and the GUID in that book second.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <utility>
#include <vector>

class CNavObjArray;
class CNavObjBase;
class CPmtStore;

// Makes every page file of the course's books that names the page (old book
// id, GUID) name it in the new book; the page's own file (strPageFile) gets
// the new book in its page record as well. Returns the number of page files
// written; -1 when one of them could not be written (the rest still are,
// and each one not written keeps its old content).
int MovePageLinks(CPmtStore* pStore, const CNavObjArray& course, int nOldBookId, int nNewBookId,
                  const CGuidValue& guid, const CString& strPageFile);

// Makes the page's own record name the book and the GUID its entry has (a
// page pasted as a copy has a GUID of its own). 1 when the file was written,
// 0 when it named them already, -1 when it could not be written.
int NamePageInItsFile(CPmtStore* pStore, CNavObjBase& book, int nIndex);

// A page as a jump names it: the book id, then the GUID in that book.
using JumpTarget = std::pair<int, CGuidValue>;

// The pages of the course that hold a jump (of a function button, a picture
// or its hot spot, a link in a text, the answer of a question) to one of
// the targets, each page once, in the order of the course; the targets
// themselves are left out. Only reads the page files.
std::vector<std::pair<CNavObjBase*, int>> FindPagesJumpingTo(CPmtStore* pStore, const CNavObjArray& course,
                                                              const std::vector<JumpTarget>& targets);
