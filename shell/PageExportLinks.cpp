#include "shell/PageExportLinks.h"

#include "foundation/HtmlHelpers.h"
#include "store/model/NavObjBase.h"
#include "text/FunctionAction.h"

namespace {

bool Shown(const CNavObjBase& book, int nIndex)
{
    return book.IsValidPage(nIndex) && !book.IsPageHidden(nIndex);
}

} // namespace

int CPageExportLinks::PreviousPage(const CNavObjBase& book, int nPage)
{
    for (int i = nPage - 1; i >= 0; --i)
        if (Shown(book, i))
            return i;
    return -1;
}

int CPageExportLinks::NextPage(const CNavObjBase& book, int nPage)
{
    for (int i = nPage + 1; i < book.GetPageCount(); ++i)
        if (Shown(book, i))
            return i;
    return -1;
}

CString CPageExportLinks::PageLink(int nFunction, int nBookId, const CGuidValue& pageGuid) const
{
    int nTarget = -1;
    switch (nFunction) {
    case FA_PREV_PAGE:
        nTarget = PreviousPage(m_Book, m_nPage);
        break;
    case FA_NEXT_PAGE:
        nTarget = NextPage(m_Book, m_nPage);
        break;
    case FA_FIRST_PAGE:
        nTarget = NextPage(m_Book, -1);
        break;
    case FA_LAST_PAGE:
        nTarget = PreviousPage(m_Book, m_Book.GetPageCount());
        break;
    case FA_JUMP:
    case FA_JUMP_RETURN:
        nTarget = m_Book.FindPage(nBookId, pageGuid);
        break;
    default:
        break;
    }
    if (nTarget < 0 || nTarget == m_nPage)
        return CString();
    const auto found = m_Files.find(nTarget);
    return found == m_Files.end() ? CString() : foundation::UrlPathEscape(found->second.GetString());
}
