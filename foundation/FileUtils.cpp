/*
 * Splits paths with PathParts and rebuilds or trims them, either in a caller's buffer or in a
 * CString. The file searches turn separators into '/' first and then go through CFileFind.
 * ReplaceThroughTemp swaps in new content by way of a temporary file. CVersionInfoReader has to be
 * opened before it is asked: Open keeps a copy of the version resource and its translation, and
 * GetString looks values up in that copy.
 */
#include "foundation/FileUtils.h"

#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/FileFind.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "platform/resources/Resources.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The parts _splitpath gives, without its caps on each part: a name held
// with escapes (characters outside the code page) is longer than it is
// written, and a part cut short would name another file.
struct PathParts {
    std::string drive, dir, name, ext;

    // Cuts from the left for the drive and from the right for the rest: "C:\dir\a.tar.gz" gives
    // "C:", "\dir\", "a.tar" and ".gz". Joined in order, the parts give the path back unchanged. A
    // null path gives four empty parts.
    explicit PathParts(const char* path)
    {
        std::string_view p(path ? path : "");
        if (p.size() >= 2 && p[1] == ':') {
            drive = p.substr(0, 2);
            p.remove_prefix(2);
        }
        const size_t sep = p.find_last_of("/\\");
        std::string_view rest = p;
        if (sep != std::string_view::npos) {
            // The directory keeps its trailing separator, which tells "\" (the root) from no
            // directory at all.
            dir = p.substr(0, sep + 1);
            rest = p.substr(sep + 1);
        }
        // Searched only behind the last separator, so a dot in a folder name is no extension. A
        // name such as ".profile" is all extension with an empty name.
        const size_t dot = rest.rfind('.');
        name = rest.substr(0, dot);
        if (dot != std::string_view::npos)
            ext = rest.substr(dot);
    }
};

// The file finder splits a pattern at '/' only; program paths may use
// either separator.
CString FinderPattern(const char* path)
{
    CString pattern(path);
    pattern.Replace('\\', '/');
    return pattern;
}

// Cuts text to size - 1 characters and always ends it with a NUL. The two buffers must not
// overlap, so callers pass text held elsewhere.
void CopyOut(char* target, size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text);
}

} // namespace

// A null part keeps what the path has, while an empty string removes it: "C:\a\b.txt" with only
// pszExt given as ".bak" becomes "C:\a\b.bak". The result is built in a local buffer, so lpOut may
// be the same as lpPath.
void ReplacePathParts(char* lpPath, char* lpOut, const char* pszDrive, const char* pszDir, const char* pszName,
                      const char* pszExt)
{
    if (!lpPath)
        return;
    PathParts parts(lpPath);
    char joined[_MAX_PATH] = {};
    _makepath(joined, pszDrive ? pszDrive : parts.drive.c_str(), pszDir ? pszDir : parts.dir.c_str(),
              pszName ? pszName : parts.name.c_str(), pszExt ? pszExt : parts.ext.c_str());
    CopyOut(lpOut ? lpOut : lpPath, _MAX_PATH, joined);
}

void GetExtensionOf(const char* pszPath, char* lpOut)
{
    if (!lpOut)
        return;
    PathParts parts(pszPath);
    // An extension that doesn't fit is cut here; the CString version below returns it whole.
    CopyOut(lpOut, _MAX_EXT, parts.ext.c_str());
}

CString GetExtension(const CString& path)
{
    PathParts parts(path);
    return CString(parts.ext.c_str());
}

void StripDirectoryInPlace(char* lpPath)
{
    if (!lpPath)
        return;
    PathParts parts(lpPath);
    CString name = CString((parts.name + parts.ext).c_str());
    // The file name is the tail of the path, so it fits the caller's buffer whatever its size. The
    // parts are copies, which lets the source be overwritten.
    CopyOut(lpPath, static_cast<size_t>(name.GetLength()) + 1, name);
}

void StripDirectory(CString& path)
{
    PathParts parts(path);
    path = CString((parts.name + parts.ext).c_str());
}

// Changes its argument too: path itself is cut down to the file name that is returned.
CString GetFileNameOf(CString& path)
{
    StripDirectory(path);
    return path;
}

void GetFileTitleInPlace(char* lpPath)
{
    if (!lpPath)
        return;
    PathParts parts(lpPath);
    CopyOut(lpPath, parts.name.size() + 1, parts.name.c_str());
}

void GetFileTitle(CString& path)
{
    PathParts parts(path);
    path = parts.name.c_str();
}

// "C:\dir\a.txt" becomes "C:\dir" and "C:\a.txt" becomes "C:". A file directly under "/" gives an
// empty string, as does a path without a directory.
void GetDirectoryOf(CString& path)
{
    PathParts parts(path);
    CString result = CString((parts.drive + parts.dir).c_str());
    if (!result.IsEmpty()) {
        char last = result[result.GetLength() - 1];
        if (last == '\\' || last == '/')
            result = result.Left(result.GetLength() - 1);
    }
    path = result;
}

int FileExists(const char* pszPathOrPattern)
{
    if (!pszPathOrPattern || !*pszPathOrPattern)
        return 0;
    CFileFind finder;
    if (finder.FindFile(FinderPattern(pszPathOrPattern)))
        return 1;
    // A folder named without a pattern is an entry too.
    return GetFileAttributes(pszPathOrPattern) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int FileExistsStr(const CString& pathOrPattern)
{
    return FileExists(pathOrPattern);
}

CStringArray* ListMatchingFiles(const char* pszPattern)
{
    CFileFind finder;
    if (!pszPattern || !finder.FindFile(FinderPattern(pszPattern)))
        return nullptr;
    auto* list = new CStringArray;
    BOOL more = TRUE;
    while (more) {
        // FindNextFile loads the entry that GetFilePath then describes and answers FALSE on the
        // last one, which is still valid. So the entry is added before the answer is tested.
        more = finder.FindNextFile();
        list->Add(finder.GetFilePath());
    }
    return list;
}

BOOL ReplaceThroughTemp(CFile& file, const CString& strTemp, const CString& strTarget,
                        const std::function<BOOL(CFile&)>& write)
{
    try {
        // The file is flushed and closed before the rename, so write errors surface while the
        // target is still untouched. A FALSE from write and a caught CException both go on to the
        // cleanup below.
        if (write(file)) {
            file.Flush();
            file.Close();
            CFile::ReplaceFile(strTemp, strTarget);
            return TRUE;
        }
    } catch (CException* e) {
        e->Delete();
    }
    // Abort closes the file without throwing, and it comes before the delete so that the file is
    // no longer open.
    file.Abort();
    ::DeleteFile(strTemp);
    return FALSE;
}

CVersionInfoReader::CVersionInfoReader() : m_pBlock(nullptr), m_dwTranslation(0) {}

CVersionInfoReader::~CVersionInfoReader()
{
    delete[] m_pBlock;
}

int CVersionInfoReader::Open(const char* pszPath)
{
    // Dropping the old state first means that after a failed Open the reader is empty and
    // GetString returns empty strings.
    delete[] m_pBlock;
    m_pBlock = nullptr;
    m_dwTranslation = 0;
    if (!pszPath || !*pszPath)
        return 0;

    // Only the program's own file has version information here.
    char self[_MAX_PATH] = {};
    GetModuleFileName(nullptr, self, _MAX_PATH);
    char full[_MAX_PATH] = {};
    GetFullPathName(pszPath, _MAX_PATH, full, nullptr);
    // Both paths are made native before comparing, so a different spelling of the program's path
    // can still match.
    if (platform::NativePath(full) != platform::NativePath(self))
        return 0;

    HMODULE module = BrevalResourceModule();
    HRSRC resource = FindResource(module, MAKEINTRESOURCE(1), RT_VERSION);
    if (!resource)
        return 0;
    HGLOBAL data = LoadResource(module, resource);
    const void* bytes = data ? LockResource(data) : nullptr;
    DWORD size = SizeofResource(module, resource);
    if (!bytes || size == 0)
        return 0;
    // The block belongs to the reader and is freed by the next Open or the destructor.
    m_pBlock = new BYTE[size];
    std::memcpy(m_pBlock, bytes, size);

    void* translation = nullptr;
    UINT length = 0;
    // One translation entry is a language and a code page of two bytes each, hence at least 4
    // bytes; only the first entry is used. Without it the block is dropped again, so a block is
    // kept only after a successful Open.
    if (!VerQueryValue(m_pBlock, "\\VarFileInfo\\Translation", &translation, &length) || length < 4 || !translation) {
        delete[] m_pBlock;
        m_pBlock = nullptr;
        return 0;
    }
    const BYTE* words = static_cast<const BYTE*>(translation);
    // Put together byte by byte, low byte first: 09 04 E4 04 gives language 0x0409 and code page
    // 0x04E4, kept as 0x040904E4.
    WORD language = static_cast<WORD>(words[0] | (words[1] << 8));
    WORD codePage = static_cast<WORD>(words[2] | (words[3] << 8));
    m_dwTranslation = (static_cast<DWORD>(language) << 16) | codePage;
    return 1;
}

CString CVersionInfoReader::GetString(const char* pszName, DWORD dwTranslation) const
{
    if (!m_pBlock || !pszName)
        return CString();
    CString query;
    // The table name is the translation as eight hex digits with leading zeros, so 0x040904E4 asks
    // for "040904e4".
    query.Format("\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(dwTranslation ? dwTranslation : m_dwTranslation),
                 pszName);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(m_pBlock, query, &value, &length) || !value)
        return CString();
    // VerQueryValue points into m_pBlock; the CString copies the text, so it outlives the reader.
    return CString(static_cast<const char*>(value));
}
