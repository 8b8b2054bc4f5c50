// Why a write failed, said to the author: a step that cannot write its
// file ("Can't save page file ...") names the cause with it, so that the
// author knows what to do about it.
#pragma once

#include "foundation/HeldMessages.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

// The cause behind an error code of a failed write (CFileException's
// m_lOsError, platform::TakeLastWriteError), in the author's words; empty
// when the code tells nothing the author can act on.
CString WriteFailureReason(LONG lOsError);

// One step that writes a file and tells its own failure. While it runs,
// the plain messages of the steps below it (the store's "File is Full")
// are held and the thread's last write error is watched. A failure is told
// in one message: the step's text and the reason (the failing write's,
// else what the steps below said, else the caller's). A step that goes
// through shows what was held. The last write error stays for callers
// further out, who tell their own message with it.
class CWriteStep {
public:
    CWriteStep();
    ~CWriteStep();
    CWriteStep(const CWriteStep&) = delete;
    CWriteStep& operator=(const CWriteStep&) = delete;

    // The reason of a failure so far (see above); strOtherwise when nothing
    // else tells one.
    CString Reason(const CString& strOtherwise);
    // Tells strText with the reason, in one stop message; the held
    // messages go into the reason instead of being shown.
    void TellFailure(const CString& strText, const CString& strOtherwise = CString());

private:
    CHeldMessages m_held;
    LONG m_lBefore = 0;
    LONG m_lError = 0;
    bool m_bTold = false;
};
