// What the picture readers have to tell about a picture they cannot read
// (a damaged or empty file, one that cannot be opened). The holder of the
// picture (images/Image.h) tells it once, in one message that names the
// file, together with a failure the reader itself does not describe; a
// reader used on its own shows its message at once.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPmtStore;

namespace images {

// While one lives, the picture readers on this thread keep what they have
// to tell instead of showing it: the first text only, as one failure is
// told once. Scopes nest; the innermost keeps.
class CPictureProblemScope {
public:
    CPictureProblemScope();
    ~CPictureProblemScope();
    CPictureProblemScope(const CPictureProblemScope&) = delete;
    CPictureProblemScope& operator=(const CPictureProblemScope&) = delete;

    // The first text told meanwhile; empty when none was.
    const CString& Text() const { return m_strText; }
    UINT Type() const { return m_nType; }

private:
    friend void TellPictureProblem(const CString& strText, UINT nType);
    CString m_strText;
    UINT m_nType = 0;
    CPictureProblemScope* m_pOuter;
};

// A reader's message about the picture it reads (nType: the message box's
// icon): kept by the current scope, shown at once outside any.
void TellPictureProblem(const CString& strText, UINT nType);

// A reader that shows a picture in part, its file ending before the
// picture does, says so here (like a problem, with the file named).
void TellPictureShownInPart(const CString& strPath);
// The text it tells.
CString ShownInPartText(const CString& strPath);

// Whether something of a picture ("shown in part " or "too large " and the
// file's name) is to be told now: the first time while the course in
// pStore is open, or, for a picture read from the disk without a course,
// the first time while the program runs.
BOOL FirstTellingOf(CPmtStore* pStore, const CString& strWhat);
// Forgets what was told of pictures read without a course (for tests that
// read one file again).
void ForgetToldWithoutCourse();

// Whether a picture or film file of the course in pStore that cannot be
// shown is to be told now: TRUE the first time while the course is open
// (whichever element shows it: a picture, a video element, the page's
// background, a button's face), FALSE after that, however often its page
// is visited. A course opened again tells it again.
BOOL FirstTellingOfUnshownFile(CPmtStore* pStore, const CString& strFile);

} // namespace images
