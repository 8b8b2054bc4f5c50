// One group of page templates as read from its folder: the description file
// "GROUP.DAT" (name, then description lines), the cache "CACHE.DAT" of its
// templates' names, thumbnails and file names, and the template files
// "*.KXF" found beside them.
#pragma once

#include "platform/core/String.h"
#include "platform/core/StringList.h"
#include "platform/core/Types.h"

#include <functional>

class CStdioFile;

class CTemplateGroupFile {
public:
    CTemplateGroupFile() = default;
    virtual ~CTemplateGroupFile() = default;
    CTemplateGroupFile(const CTemplateGroupFile&) = delete;
    CTemplateGroupFile& operator=(const CTemplateGroupFile&) = delete;

    // Reads the group in root/folder: the cache first (unless only the group
    // file is asked for), then the group file and the templates the cache
    // lacks; then the cache is written again.
    BOOL Load(const CString& strRoot, const CString& strFolder, BOOL bGroupFileOnly);
    // TRUE when the cache file was read whole; the lists keep what was read.
    BOOL ReadCache(const CString& strPath);
    // Writes beside the file and replaces it, so a failed write keeps the
    // old cache.
    BOOL WriteCache(const CString& strPath);
    BOOL Scan(const CString& strGroupPath, BOOL bGroupFileOnly);

    const CString& GetFolderName() const { return m_strFolder; }
    const CString& GetGroupName() const { return m_strName; }
    const CString& GetDescription() const { return m_strDescription; }
    const CStringList& GetTemplateNames() const { return m_Names; }
    const CStringList& GetThumbnails() const { return m_Thumbnails; }
    const CStringList& GetFileNames() const { return m_Files; }
    void SetFolderName(const CString& strFolder) { m_strFolder = strFolder; }
    void SetGroupName(const CString& strName) { m_strName = strName; }
    void AddTemplate(const CString& strName, const CString& strThumbnail, const CString& strFile);

    // The header lines of a cache file, and the check of its version line.
    static const char* const kCacheHeader;
    static BOOL IsCacheVersion(const CString& strLine);
    // Reads a cache file's header lines; FALSE when they are not there or
    // name another version.
    static BOOL ReadCacheHeader(CStdioFile& file);
    // Reads a group's template names ("%"), thumbnails ("@") and file names
    // ("&") from line on, up to an empty line or the end (bMore FALSE).
    // FALSE when a line of another kind stops it.
    static BOOL ReadCacheSeries(CStdioFile& file, CString& line, BOOL& bMore, CStringList& names,
                                CStringList& thumbnails, CStringList& files);
    static CString JoinPath(const CString& strFolder, const CString& strName);
    // One group's entry of a cache: its name and folder lines, then its
    // template names, thumbnails and file names.
    static void WriteCacheEntry(CStdioFile& file, const CString& strName, const CString& strFolder,
                                const CStringList& names, const CStringList& thumbnails, const CStringList& files);
    // Writes the header and the entries beside the file and replaces it, so
    // a failed write keeps the old cache.
    static BOOL WriteCacheFile(const CString& strPath, const std::function<void(CStdioFile&)>& writeEntries);

private:
    CString m_strFolder;
    CString m_strName;
    CString m_strDescription;
    CStringList m_Names;
    CStringList m_Thumbnails;
    CStringList m_Files;
};
