// All template groups of the template root folder with their templates, as
// the template manager shows them; kept in one cache file as a whole.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/StringArray.h"
#include "platform/core/StringList.h"
#include "platform/core/Types.h"

#include <vector>

class CTemplateCollection : public CObject {
public:
    CTemplateCollection() = default;
    ~CTemplateCollection() override;
    CTemplateCollection(const CTemplateCollection&) = delete;
    CTemplateCollection& operator=(const CTemplateCollection&) = delete;

    // Clears the collection and keeps the root; FALSE (and no root) for null.
    BOOL SetRoot(LPCTSTR lpszPath);
    const CString& GetRoot() const { return m_strRoot; }
    void Clear();

    // The new group's index, or -1 for a null string; absent lists give
    // empty ones, given ones are copied.
    int AddGroup(LPCTSTR lpszName, LPCTSTR lpszDescription, LPCTSTR lpszFolder, const CStringList* pNames,
                 const CStringList* pThumbnails, const CStringList* pFiles);
    int ReplaceGroup(int nIndex, LPCTSTR lpszName, LPCTSTR lpszDescription, LPCTSTR lpszFolder,
                     const CStringList* pNames, const CStringList* pThumbnails, const CStringList* pFiles);
    BOOL RemoveGroup(int nIndex);

    int GetGroupCount() const { return m_Names.GetSize(); }
    LPCTSTR GetGroupName(int nIndex) const;
    LPCTSTR GetGroupDescription(int nIndex) const;
    LPCTSTR GetGroupFolder(int nIndex) const;
    // -1 for a group index out of range.
    int GetTemplateCount(int nGroup) const;
    // Null for a group or template index out of range.
    LPCTSTR GetTemplateName(int nGroup, int nTemplate) const;
    LPCTSTR GetTemplateThumbnail(int nGroup, int nTemplate) const;
    LPCTSTR GetTemplateFile(int nGroup, int nTemplate) const;

    BOOL LoadCache(LPCTSTR lpszPath);
    // Writes beside the file and replaces it.
    BOOL SaveCache(LPCTSTR lpszPath);

private:
    static LPCTSTR Entry(const std::vector<CStringList*>& lists, int nGroup, int nTemplate);
    static CStringList* CopyList(const CStringList* pList);

    CString m_strRoot;
    CStringArray m_Names;
    CStringArray m_Descriptions;
    CStringArray m_Folders;
    std::vector<CStringList*> m_TemplateNames;
    std::vector<CStringList*> m_Thumbnails;
    std::vector<CStringList*> m_Files;
};
