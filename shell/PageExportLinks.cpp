/*
 * Turns a navigation function of an exported page into the escaped file name its link points at.
 * PageLink first works out a page index, then looks for it among the names recorded for this
 * export, and only an index with no entry there is searched for in the folder through EarlierFile.
 * Indexes start at 0, and -1 stands for no page.
 */
#include "shell/PageExportLinks.h"

#include "foundation/HtmlHelpers.h"
#include "platform/core/File.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "shell/PageHtmlWriter.h"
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
    // Starting one step outside the book makes the neighbour search give its ends: from -1 the
    // first index tried is 0, and in a book of 5 pages the last-page search begins at 4.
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
    // An entry with an empty name still counts as found, so the folder is not searched for that
    // page.
    const CString strFile = found == m_Files.end() ? EarlierFile(nTarget) : found->second;
    return strFile.IsEmpty() ? CString() : foundation::UrlPathEscape(strFile.GetString());
}

CString CPageExportLinks::EarlierFile(int nIndex) const
{
    if (m_strFolder.IsEmpty() || !m_Book.IsValidPage(nIndex))
        return CString();
    const auto known = m_Earlier.find(nIndex);
    if (known != m_Earlier.end())
        return known->second;
    // The entry is created empty before the checks, so a failed lookup is remembered too and the
    // file is not opened again for the next link.
    CString& strFile = m_Earlier[nIndex];
    // Only a page this program wrote is taken: a file of the author's own
    // that happens to carry the name is not linked to.
    const CString strPath = m_strFolder + m_Book.GetPageHtmlFileName(nIndex);
    const std::string native = platform::NativePath(strPath.GetString());
    if (native.empty() || !platform::IsRegularFile(native))
        return strFile;
    CFile file;
    if (!file.Open(strPath.GetString(), CFile::modeRead | CFile::shareDenyNone))
        return strFile;
    char head[1024] = {};
    UINT nRead = 0;
    try {
        nRead = file.Read(head, sizeof head - 1);
    } catch (CException* e) {
        e->Delete();
    }
    file.Close();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. After a failed read nRead is 0 and the test rejects the file.
    if (std::string(head, nRead).rfind(CPageHtmlWriter::Head(), 0) != 0)
        return strFile;
    const size_t nSlash = native.find_last_of('/');
    strFile = CString(native.c_str() + (nSlash == std::string::npos ? 0 : nSlash + 1));
    return strFile;
}
