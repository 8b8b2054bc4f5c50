// Small path and file helpers: splitting paths into drive, directory, name
// and extension and joining them again, testing for and listing files, and
// reading the version information of an executable file.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>

class CFile;
class CStringArray;

// Splits the path, replaces each part given (non-null), joins the parts and
// writes the result into lpOut, or back into lpPath (_MAX_PATH bytes) when
// lpOut is null.
void ReplacePathParts(char* lpPath, char* lpOut, const char* pszDrive, const char* pszDir, const char* pszName,
                      const char* pszExt);
// The extension with its "." ("" when none); lpOut holds _MAX_EXT bytes.
void GetExtensionOf(const char* pszPath, char* lpOut);
CString GetExtension(const CString& path);
// Replaced by file name and extension.
void StripDirectoryInPlace(char* lpPath);
void StripDirectory(CString& path);
CString GetFileNameOf(CString& path);
// Replaced by the file name without extension.
void GetFileTitleInPlace(char* lpPath);
void GetFileTitle(CString& path);
// Replaced by drive and directory, one trailing separator removed.
void GetDirectoryOf(CString& path);
// 1 when a search for the path or pattern finds an entry, file or folder.
int FileExists(const char* pszPathOrPattern);
int FileExistsStr(const CString& pathOrPattern);
// A new array (the caller deletes it) of the full path of every entry that
// matches, in search order; null when nothing matches.
CStringArray* ListMatchingFiles(const char* pszPattern);
// Puts new content in place of strTarget through the file open on strTemp
// beside it: write fills the file, which is then flushed, closed and renamed
// over the target. When write answers FALSE or a step throws, the temporary
// file is dropped and the target keeps its old content.
BOOL ReplaceThroughTemp(CFile& file, const CString& strTemp, const CString& strTarget,
                        const std::function<BOOL(CFile&)>& write);

// The version information of an executable file. Only the program's own
// executable carries it on this platform (from its resources); for other
// files Open answers 0.
class CVersionInfoReader {
public:
    CVersionInfoReader();
    ~CVersionInfoReader();
    CVersionInfoReader(const CVersionInfoReader&) = delete;
    CVersionInfoReader& operator=(const CVersionInfoReader&) = delete;

    int Open(const char* pszPath);
    // A value of "\StringFileInfo\<translation>\<name>"; translation 0 uses
    // the one Open kept. Empty when missing.
    CString GetString(const char* pszName, DWORD dwTranslation = 0) const;
    DWORD GetTranslation() const { return m_dwTranslation; }

private:
    BYTE* m_pBlock;
    DWORD m_dwTranslation;
};
