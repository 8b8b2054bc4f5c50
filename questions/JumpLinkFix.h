// Turning a jump stored by page tag into a jump to the page's GUID. The text
// interchange form names pages by their fixed tag; an imported question keeps
// the tag (INT 7) and the jump scope (INT 8) in a sub-record of its element
// record until its book is known.
#pragma once

#include "platform/core/Types.h"

// The sub-record of answer i that may carry its jump by page tag (for the
// fill-in-the-blank window the same id holds its stored jump action).
constexpr int JUMP_TAG_RECORD0 = 9300;

class CDataChunk;
class CFunctionAction;
class CNavObjBase;

// Rewrites action from the sub-record nSubId of record, when that holds a
// page tag other than -1: the book's id and name, the stored scope (3 when
// missing) and the GUID of the book's page with that tag. A sub-record
// without a tag is an ordinary stored action and changes nothing. TRUE when
// the action was rewritten.
BOOL FixJumpLink(CDataChunk& record, int nSubId, CNavObjBase& book, CFunctionAction& action);
