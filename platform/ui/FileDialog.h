// CFileDialog: the open and save-as dialogs. DoModal first asks the modal
// hook (kind FileDialog, caption = the title, text = the proposed path);
// an IDOK answer takes the path the hook wrote into step.text (several
// paths, one a line, with OFN_ALLOWMULTISELECT), which then gets the same
// checks as a typed name: the default extension, OFN_FILEMUSTEXIST,
// OFN_PATHMUSTEXIST and OFN_OVERWRITEPROMPT (message boxes, which the hook
// answers too).
#pragma once

#include "platform/core/Position.h"
#include "platform/core/StringArray.h"
#include "platform/ui/Wnd.h"

#include <string>

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
};
typedef OPENFILENAME* LPOPENFILENAME;

namespace platform {
// What an Open dialog tells of a chosen path it cannot open as a file:
// "<path>\nFile not found.\nCheck the file name and try again." when
// nothing is there, "<path>\nThis is a named pipe, not a file.\nChoose a
// file and try again." when something else is (a folder, a device, a
// socket); empty for a file.
CString NoFileToOpenText(const CString& path, const std::string& nativePath);
} // namespace platform

class CFileDialog : public CCmdTarget {
public:
    // lpszFilter: "Text (*.txt)|*.txt|All files (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    ~CFileDialog() override;

    virtual INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    // Checks an answered path the way the dialog checks a typed one; FALSE
    // when the user refused it.
    BOOL CheckPath(CString& path);

    CString m_strFilter;   // the filter with '|' replaced by NULs
    CString m_strDefExt;
    CString m_strTitle;
    CString m_strInitialDir;
    CWnd* m_pParentWnd;
    std::vector<CString> m_paths;
    char m_szFileName[4096] = {};
};
