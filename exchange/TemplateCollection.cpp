/*
 * Keeps template groups in six parallel containers: three string arrays for name, description and
 * folder, and three vectors of owned string lists for the templates' names, thumbnails and files.
 * One group index addresses all six, and one template position addresses the three lists of a
 * group. AddGroup, ReplaceGroup, RemoveGroup and Clear therefore change the containers together.
 * LoadCache fills the collection through AddGroup from a text file whose header and entries are
 * handled by CTemplateGroupFile, and SaveCache writes through the same helper class.
 */
#include "exchange/TemplateCollection.h"

#include "exchange/TemplateGroupFile.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/StdioFile.h"

CTemplateCollection::~CTemplateCollection()
{
    Clear();
}

// The old groups and root go even when the new path is null, so groups of one root do not stay
// under another.
BOOL CTemplateCollection::SetRoot(LPCTSTR lpszPath)
{
    Clear();
    m_strRoot.Empty();
    if (!lpszPath)
        return FALSE;
    m_strRoot = lpszPath;
    return TRUE;
}

void CTemplateCollection::Clear()
{
    m_Names.RemoveAll();
    m_Descriptions.RemoveAll();
    m_Folders.RemoveAll();
    // The vectors hold plain pointers, so the lists must be deleted before the vectors are
    // emptied.
    for (auto* lists : {&m_TemplateNames, &m_Thumbnails, &m_Files}) {
        for (CStringList* p : *lists)
            delete p;
        lists->clear();
    }
}

// Gives an empty list for null, never a null pointer; GetTemplateCount and Entry rely on that and
// use the stored lists unchecked. The caller owns the copy.
CStringList* CTemplateCollection::CopyList(const CStringList* pList)
{
    CStringList* pCopy = new CStringList;
    if (pList) {
        POSITION pos = pList->GetHeadPosition();
        while (pos)
            pCopy->AddTail(pList->GetNext(pos));
    }
    return pCopy;
}

// Does not look for a group of the same name, so a duplicate becomes a second group. It does not
// compare the list lengths either; a caller has to pass lists that match by position, as LoadCache
// makes sure of.
int CTemplateCollection::AddGroup(LPCTSTR lpszName, LPCTSTR lpszDescription, LPCTSTR lpszFolder,
                                  const CStringList* pNames, const CStringList* pThumbnails, const CStringList* pFiles)
{
    if (!lpszName || !lpszDescription || !lpszFolder)
        return -1;
    CStringList* pNameCopy = CopyList(pNames);
    CStringList* pThumbCopy = CopyList(pThumbnails);
    CStringList* pFileCopy = CopyList(pFiles);
    m_Names.Add(lpszName);
    m_Descriptions.Add(lpszDescription);
    m_Folders.Add(lpszFolder);
    m_TemplateNames.push_back(pNameCopy);
    m_Thumbnails.push_back(pThumbCopy);
    m_Files.push_back(pFileCopy);
    // The group was appended, so its index is the last one: with two groups present the new one
    // gets 2.
    return m_Names.GetSize() - 1;
}

int CTemplateCollection::ReplaceGroup(int nIndex, LPCTSTR lpszName, LPCTSTR lpszDescription, LPCTSTR lpszFolder,
                                      const CStringList* pNames, const CStringList* pThumbnails,
                                      const CStringList* pFiles)
{
    if (!lpszName || !lpszDescription || !lpszFolder || nIndex < 0 || nIndex >= GetGroupCount())
        return -1;
    size_t i = static_cast<size_t>(nIndex);
    // The copies are made before anything of the group changes, so an exception while copying
    // leaves the old group as it was.
    CStringList* pNameCopy = CopyList(pNames);
    CStringList* pThumbCopy = CopyList(pThumbnails);
    CStringList* pFileCopy = CopyList(pFiles);
    m_Names.SetAt(nIndex, lpszName);
    m_Descriptions.SetAt(nIndex, lpszDescription);
    m_Folders.SetAt(nIndex, lpszFolder);
    delete m_TemplateNames[i];
    delete m_Thumbnails[i];
    delete m_Files[i];
    m_TemplateNames[i] = pNameCopy;
    m_Thumbnails[i] = pThumbCopy;
    m_Files[i] = pFileCopy;
    return nIndex;
}

// The groups behind the removed one move down by one: after removing 1 of 0, 1, 2, the former
// group 2 is found at 1. Indexes held by a caller must be adjusted.
BOOL CTemplateCollection::RemoveGroup(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetGroupCount())
        return FALSE;
    size_t i = static_cast<size_t>(nIndex);
    m_Names.RemoveAt(nIndex);
    m_Descriptions.RemoveAt(nIndex);
    m_Folders.RemoveAt(nIndex);
    for (auto* lists : {&m_TemplateNames, &m_Thumbnails, &m_Files}) {
        delete (*lists)[i];
        lists->erase(lists->begin() + nIndex);
    }
    return TRUE;
}

LPCTSTR CTemplateCollection::GetGroupName(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetGroupCount()) ? m_Names[nIndex].GetString() : nullptr;
}

LPCTSTR CTemplateCollection::GetGroupDescription(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetGroupCount()) ? m_Descriptions[nIndex].GetString() : nullptr;
}

LPCTSTR CTemplateCollection::GetGroupFolder(int nIndex) const
{
    return (nIndex >= 0 && nIndex < GetGroupCount()) ? m_Folders[nIndex].GetString() : nullptr;
}

int CTemplateCollection::GetTemplateCount(int nGroup) const
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return -1;
    return m_TemplateNames[static_cast<size_t>(nGroup)]->GetCount();
}

// Shared lookup of the three template getters. The position is checked before FindIndex, and a bad
// group or position gives null. The text must not be used after ReplaceGroup, RemoveGroup or
// Clear, since they delete the lists.
LPCTSTR CTemplateCollection::Entry(const std::vector<CStringList*>& lists, int nGroup, int nTemplate)
{
    if (nGroup < 0 || static_cast<size_t>(nGroup) >= lists.size())
        return nullptr;
    const CStringList* pList = lists[static_cast<size_t>(nGroup)];
    POSITION pos = (nTemplate >= 0 && nTemplate < pList->GetCount()) ? pList->FindIndex(nTemplate) : nullptr;
    return pos ? pList->GetAt(pos).GetString() : nullptr;
}

LPCTSTR CTemplateCollection::GetTemplateName(int nGroup, int nTemplate) const
{
    return Entry(m_TemplateNames, nGroup, nTemplate);
}

LPCTSTR CTemplateCollection::GetTemplateThumbnail(int nGroup, int nTemplate) const
{
    return Entry(m_Thumbnails, nGroup, nTemplate);
}

LPCTSTR CTemplateCollection::GetTemplateFile(int nGroup, int nTemplate) const
{
    return Entry(m_Files, nGroup, nTemplate);
}

// Replaces the groups with those of the cache file and leaves the root alone. The collection is
// emptied first, so a null path or an unreadable file leaves it empty. When a later group is
// damaged, the result is FALSE but the groups added before it stay.
BOOL CTemplateCollection::LoadCache(LPCTSTR lpszPath)
{
    Clear();
    if (!lpszPath)
        return FALSE;
    try {
        CStdioFile file;
        if (!file.Open(lpszPath, CFile::modeRead | CFile::typeText))
            return FALSE;
        if (!CTemplateGroupFile::ReadCacheHeader(file))
            return FALSE;
        CString line;
        BOOL bMore = file.ReadString(line);
        // At this point line holds the first line of the next group, if bMore. The lines "#Quiz",
        // "#quiz", "#One", "#Two", "%A", "@a.bmp", "&a.KXF" and a blank one give group "Quiz" in
        // folder "quiz" with description "One\r\nTwo" and one template.
        for (;;) {
            // A group: "#" name, "#" folder, "#" description lines, entries.
            if (!bMore || line.IsEmpty() || line[0] != '#')
                return TRUE;
            CString strName = line.Mid(1);
            // A name without a folder line behind it ends the load like the end of the file; the
            // groups before it count.
            if (!file.ReadString(line) || line.IsEmpty() || line[0] != '#')
                return TRUE;
            CString strFolder = line.Mid(1);
            CString strDescription;
            BOOL bFirst = TRUE;
            bMore = file.ReadString(line);
            while (bMore && !line.IsEmpty() && line[0] == '#') {
                // A flag is used instead of testing for empty text, so an empty first description
                // line keeps its line break.
                if (!bFirst)
                    strDescription += "\r\n";
                strDescription += line.Mid(1);
                bFirst = FALSE;
                bMore = file.ReadString(line);
            }
            CStringList names;
            CStringList thumbnails;
            CStringList files;
            // The description loop has already read the first entry line, so line and bMore are
            // passed on. They come back at the blank line or the end of the file.
            if (!CTemplateGroupFile::ReadCacheSeries(file, line, bMore, names, thumbnails, files))
                return FALSE;
            // Series of different lengths would pair names with the wrong
            // files: the cache is damaged.
            if (names.GetCount() != thumbnails.GetCount() || names.GetCount() != files.GetCount())
                return FALSE;
            AddGroup(strName, strDescription, strFolder, &names, &thumbnails, &files);
            // Steps over the blank line that closed the group, to the name line of the next one.
            if (bMore)
                bMore = file.ReadString(line);
        }
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CTemplateCollection::SaveCache(LPCTSTR lpszPath)
{
    if (!lpszPath)
        return FALSE;
    // WriteCacheFile calls this function once, after the header is written. An exception thrown
    // while writing is caught there and gives FALSE.
    return CTemplateGroupFile::WriteCacheFile(lpszPath, [this](CStdioFile& file) {
        for (int i = 0; i < GetGroupCount(); ++i) {
            size_t g = static_cast<size_t>(i);
            CTemplateGroupFile::WriteCacheEntry(file, m_Names[i], m_Folders[i], *m_TemplateNames[g],
                                                *m_Thumbnails[g], *m_Files[g]);
        }
    });
}
