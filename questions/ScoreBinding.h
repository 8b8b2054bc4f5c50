// CScoreBinding: keeps a question window's score record in step with the
// score list of its page's book: bound when the question loads (a record a
// running test already holds comes back), stored after every scoring step
// until the list's results are saved.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/Types.h"

class CNavObjBase;
class CQuestionRecord;
class CQuestionScore;

class CScoreBinding {
public:
    // Fills the record's identity and tries from the question, takes the
    // listed copy when the book's list has one (and writes the record back),
    // else appends it. TRUE when the question must be locked (a listed
    // record that is answered or out of tries).
    static BOOL Bind(CQuestionScore& score, CNavObjBase* pBook, const CGuidValue& pageGuid, int nBookId,
                     const CQuestionRecord& header, int nKind);
    // Overwrites the listed copy, unless the results are saved.
    static void Store(const CQuestionScore& score, CNavObjBase* pBook);
};
