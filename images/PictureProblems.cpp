#include "images/PictureProblems.h"

#include "platform/core/Modal.h"
#include "store/PmtStore.h"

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
    if (scope->m_strText.IsEmpty()) {
        scope->m_strText = strText;
        scope->m_nType = nType;
    }
}

BOOL FirstTellingOfUnshownFile(CPmtStore* pStore, const CString& strFile)
{
    return pStore ? pStore->FirstTelling("unshown file " + strFile) : TRUE;
}

} // namespace images
