/*
 * Sends a picture reader's message to the innermost scope alive on the thread, or straight to a
 * message box when there is none, and remembers what was already told. The thread-local pointer
 * and each scope's m_pOuter form a stack, so scopes must end in the reverse order of their
 * creation. Tellings are recorded by the course's store or, without one, in a process-wide set
 * behind a lock.
 */
#include "images/PictureProblems.h"

#include "platform/core/Modal.h"
#include "store/PmtStore.h"

#include <mutex>
#include <set>
#include <string>

namespace images {

namespace {

thread_local CPictureProblemScope* t_pScope = nullptr;

} // namespace

CPictureProblemScope::CPictureProblemScope() : m_pOuter(t_pScope)
{
    t_pScope = this;
}

CPictureProblemScope::~CPictureProblemScope()
{
    t_pScope = m_pOuter;
}

void TellPictureProblem(const CString& strText, UINT nType)
{
    CPictureProblemScope* scope = t_pScope;
    if (!scope) {
        AfxMessageBox(strText, nType);
        return;
    }
    // An empty strText leaves the scope open to the next text.
    if (scope->m_strText.IsEmpty()) {
        scope->m_strText = strText;
        scope->m_nType = nType;
    }
}

CString ShownInPartText(const CString& strPath)
{
    CString text;
    text.Format("[%s] ends before its picture does: only the part the file holds is shown.", strPath.GetString());
    return text;
}

void TellPictureShownInPart(const CString& strPath)
{
    TellPictureProblem(ShownInPartText(strPath), MB_ICONEXCLAMATION);
}

namespace {

std::mutex g_partShownLock;
std::set<std::string>& PartShownFiles()
{
    static std::set<std::string> files;
    return files;
}

} // namespace

BOOL FirstTellingOf(CPmtStore* pStore, const CString& strWhat)
{
    if (pStore)
        return pStore->FirstTelling(strWhat);
    const std::lock_guard<std::mutex> lock(g_partShownLock);
    return PartShownFiles().insert(strWhat.GetString()).second ? TRUE : FALSE;
}

void ForgetToldWithoutCourse()
{
    const std::lock_guard<std::mutex> lock(g_partShownLock);
    PartShownFiles().clear();
}

BOOL FirstTellingOfUnshownFile(CPmtStore* pStore, const CString& strFile)
{
    // The prefix keeps these entries apart from what FirstTellingOf gives the same store; without
    // a store each call answers TRUE.
    return pStore ? pStore->FirstTelling("unshown file " + strFile) : TRUE;
}

} // namespace images
