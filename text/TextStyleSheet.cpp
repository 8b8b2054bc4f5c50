/*
 * Fills, saves and edits the kit's style sheet through fixed-size byte records, which pass
 * unchanged between the kit and the file. The sheet itself lives in the kit, not in the object, so
 * the static methods work on whichever sheet was made last. An object adds a path and a flag that
 * together decide whether its destructor writes the sheet back.
 */
#include "text/TextStyleSheet.h"

#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "platform/richtext/TerKit.h"
#include "platform/core/Modal.h"
#include "text/StyleListDlg.h"
#include "text/Ter.h"

#include <cstring>
#include <vector>

namespace {

bool InUse(const BYTE* record)
{
    // A slot whose first four bytes are all zero counts as empty, and Save leaves it out of the
    // file.
    return (record[0] | record[1] | record[2] | record[3]) != 0;
}

CString NameOf(const BYTE* record)
{
    const char* p = reinterpret_cast<const char*>(record + 4);
    // The limit of 64 keeps a name without a terminating zero from running on into the bytes
    // behind it.
    return CString(std::string(p, strnlen(p, 64)).c_str());
}

} // namespace

CTextStyleSheet::CTextStyleSheet(CTer* pTer)
{
    NewTerStyleSheet(TERSTYLE_MAX);
    if (pTer && pTer->GetSafeHwnd()) {
        // The first call only asks for the number of styles, to size the buffer; the second fills
        // it and returns the count the loop uses.
        int count = GetTerDocStyles(pTer->GetSafeHwnd(), nullptr, TERSTYLE_MAX);
        std::vector<BYTE> records(static_cast<size_t>(count) * TERSTYLE_SIZE);
        count = GetTerDocStyles(pTer->GetSafeHwnd(), records.data(), count);
        for (int i = 0; i < count; ++i) {
            const BYTE* r = records.data() + static_cast<size_t>(i) * TERSTYLE_SIZE;
            if (!HasStyle(NameOf(r)))
                AddTerStyle(r);
        }
    }
    m_bSaveOnDestroy = TRUE;
}

CTextStyleSheet::CTextStyleSheet(LPCSTR lpszPath)
{
    m_strPath = lpszPath ? lpszPath : "";
    Load(m_strPath);
    m_bSaveOnDestroy = TRUE;
}

CTextStyleSheet::~CTextStyleSheet()
{
    // A sheet built from a window starts with an empty path, so nothing is written for it unless
    // m_strPath is filled in meanwhile.
    if (m_bSaveOnDestroy && !m_strPath.IsEmpty())
        Save(m_strPath);
}

BOOL CTextStyleSheet::HasStyle(LPCSTR lpszName)
{
    CString name = lpszName ? lpszName : "";
    BYTE record[TERSTYLE_SIZE];
    for (int i = 0, n = GetTerStyleCount(); i < n; ++i)
        if (GetTerStyle(i, record) && NameOf(record) == name)
            return TRUE;
    return FALSE;
}

BOOL CTextStyleSheet::Load(LPCSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    CFile file;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead))
        return FALSE;
    BOOL ok = TRUE;
    try {
        DWORD length = file.GetLength();
        // The division drops an incomplete last record: 400 bytes give 2 records of 192, and the
        // 16 left over are ignored.
        DWORD count = length / TERSTYLE_SIZE;
        if (count > static_cast<DWORD>(TERSTYLE_MAX)) {
            count = TERSTYLE_MAX;
            ok = FALSE;
        }
        NewTerStyleSheet(count ? static_cast<int>(count) : TERSTYLE_MAX);
        BYTE record[TERSTYLE_SIZE];
        for (DWORD i = 0; i < count; ++i) {
            if (file.Read(record, TERSTYLE_SIZE) != TERSTYLE_SIZE) {
                ok = FALSE;
                break;
            }
            AddTerStyle(record);
        }
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    file.Close();
    return ok;
}

BOOL CTextStyleSheet::Save(LPCSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    CString target = lpszPath;
    CFile file;
    if (!file.Open(target, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString temp = file.GetFilePath();
    try {
        BYTE record[TERSTYLE_SIZE];
        for (int i = 0, n = GetTerStyleCount(); i < n; ++i)
            if (GetTerStyle(i, record) && InUse(record))
                file.Write(record, TERSTYLE_SIZE);
        file.Flush();
        // The target is replaced only after the flush and close have succeeded, so a failed write
        // costs no more than the temporary file.
        file.Close();
        CFile::ReplaceFile(temp, target);
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        ::DeleteFile(temp);
        return FALSE;
    }
    return TRUE;
}

BOOL CTextStyleSheet::NewStyle(CTer* pTer)
{
    if (!pTer || !pTer->GetSafeHwnd())
        return FALSE;
    BYTE record[TERSTYLE_SIZE];
    if (!EditTerStyle(pTer->GetSafeHwnd(), TRUE, record))
        return FALSE;
    // The name is known only once the editor has closed, so the check for a duplicate can't come
    // earlier.
    if (HasStyle(NameOf(record))) {
        AfxMessageBox("Style Name already chosen", MB_OK);
        return FALSE;
    }
    return AddTerStyle(record);
}

BOOL CTextStyleSheet::ChooseStyle(CTer* pTer, int nKind)
{
    CStyleListDlg dlg(nKind, pTer);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (pTer && pTer->GetSafeHwnd())
        ApplyTerStyle(pTer->GetSafeHwnd(), dlg.m_nChosen);
    return TRUE;
}
