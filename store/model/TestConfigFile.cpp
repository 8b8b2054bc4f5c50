// Reading and writing a test configuration in the course's page store.
#include "store/model/TestConfig.h"

#include "platform/core/Exception.h"
#include "store/AppFile.h"

#include <vector>

namespace {

// A ".TST" file is a few lines per book; anything larger is not one.
constexpr DWORD kMaxTestFileSize = 4u * 1024u * 1024u;

} // namespace

BOOL CTestConfig::Load(const char* pszFileName)
{
    RemoveAll();
    if (!m_pStore || !pszFileName || !*pszFileName)
        return FALSE;
    std::vector<char> text;
    try {
        CAppFile file;
        // Test names come from the course: only its own sub-files are read.
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(m_pStore, pszFileName, CFile::modeRead))
            return FALSE;
        DWORD length = file.GetLength();
        if (length > kMaxTestFileSize) {
            file.Close();
            return FALSE;
        }
        text.resize(length);
        UINT got = length ? file.Read(text.data(), length) : 0;
        text.resize(got);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    if (!ReadFromText(text.data(), static_cast<int>(text.size())))
        return FALSE;
    m_strFileName = pszFileName;
    return TRUE;
}

BOOL CTestConfig::Save(const char* pszFileName)
{
    CString name = (pszFileName && *pszFileName) ? CString(pszFileName) : m_strFileName;
    if (!m_pStore || name.IsEmpty())
        return FALSE;
    CString text = FormatText();
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(m_pStore, name, CFile::modeCreate | CFile::modeWrite))
            return FALSE;
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    m_strFileName = name;
    return TRUE;
}
