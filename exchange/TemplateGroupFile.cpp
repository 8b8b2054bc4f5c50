/*
 * Builds the template list of one group folder from its GROUP.DAT, its CACHE.DAT and the template
 * files in it. Load takes what the cache offers, then Scan reads the group's name and description
 * and parses the template files not yet listed, and the result is written back as the new cache.
 * Names, thumbnails and files are three lists matched by position, so they must stay equally long.
 * The static helpers for the cache format serve CTemplateCollection as well.
 */
#include "exchange/TemplateGroupFile.h"

#include "exchange/TemplateInfoParser.h"
#include "platform/core/FileException.h"
#include "platform/core/FileFind.h"
#include "platform/core/Modal.h"
#include "platform/core/StdioFile.h"

#include <cstdlib>

// Four lines: a notice, a blank one, the version and another blank one. ReadCacheHeader counts on
// this order.
const char* const CTemplateGroupFile::kCacheHeader = "***** Don't edit this file! *****\n\n1.0\n\n";

// An empty folder adds no separator, since a leading "/" would turn a relative name into an
// absolute one. "a" and "b" give "a/b", as do "a/" and "b".
CString CTemplateGroupFile::JoinPath(const CString& strFolder, const CString& strName)
{
    if (strFolder.IsEmpty())
        return strName;
    char chLast = strFolder[strFolder.GetLength() - 1];
    if (chLast == '/' || chLast == '\\')
        return strFolder + strName;
    return strFolder + "/" + strName;
}

// Compares numbers, not text: "1.0" and "1.00" are accepted, "1.5" and "2.0" are not, nor is a
// line without a dot.
BOOL CTemplateGroupFile::IsCacheVersion(const CString& strLine)
{
    int nDot = strLine.Find('.');
    if (nDot < 0)
        return FALSE;
    CString strMajor = strLine.Left(nDot);
    CString strMinor = strLine.Mid(nDot + 1);
    return std::atoi(strMajor.GetString()) == 1 && std::atoi(strMinor.GetString()) == 0;
}

BOOL CTemplateGroupFile::ReadCacheHeader(CStdioFile& file)
{
    CString line;
    // The notice and the blank line are skipped without looking at their text.
    if (!file.ReadString(line) || !file.ReadString(line))
        return FALSE;
    if (!file.ReadString(line) || !IsCacheVersion(line))
        return FALSE;
    return file.ReadString(line);
}

// Expects the first entry line already in line and appends to the lists without clearing them. The
// mark alone decides the list, so lines may come in any order, but the n-th name belongs to the
// n-th thumbnail and file. Reading stops with TRUE at a blank line or the end of the file, and
// with FALSE at an unknown mark. The caller has to compare the lengths.
BOOL CTemplateGroupFile::ReadCacheSeries(CStdioFile& file, CString& line, BOOL& bMore, CStringList& names,
                                         CStringList& thumbnails, CStringList& files)
{
    while (bMore && !line.IsEmpty()) {
        switch (line[0]) {
        case '%':
            names.AddTail(line.Mid(1));
            break;
        case '@':
            thumbnails.AddTail(line.Mid(1));
            break;
        case '&':
            files.AddTail(line.Mid(1));
            break;
        default:
            return FALSE;
        }
        bMore = file.ReadString(line);
    }
    return TRUE;
}

void CTemplateGroupFile::AddTemplate(const CString& strName, const CString& strThumbnail, const CString& strFile)
{
    m_Names.AddTail(strName);
    m_Thumbnails.AddTail(strThumbnail);
    m_Files.AddTail(strFile);
}

// With bGroupFileOnly the cache is neither read nor written, and just the name and description are
// loaded. Otherwise the result also depends on writing the cache: FALSE can mean that the lists
// are filled but CACHE.DAT could not be replaced.
BOOL CTemplateGroupFile::Load(const CString& strRoot, const CString& strFolder, BOOL bGroupFileOnly)
{
    m_strFolder = strFolder;
    CString strGroupPath = JoinPath(strRoot, strFolder);
    CString strCache = JoinPath(strGroupPath, "CACHE.DAT");
    if (!bGroupFileOnly)
        ReadCache(strCache); // a missing or damaged cache is rebuilt below
    if (!Scan(strGroupPath, bGroupFileOnly))
        return FALSE;
    if (bGroupFileOnly)
        return TRUE;
    return WriteCache(strCache);
}

BOOL CTemplateGroupFile::ReadCache(const CString& strPath)
{
    try {
        CStdioFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::typeText))
            return FALSE;
        if (!ReadCacheHeader(file))
            return FALSE;
        CString line;
        CString strName;
        CString strFolder;
        if (!file.ReadString(strName) || strName.IsEmpty() || strName[0] != '#')
            return FALSE;
        if (!file.ReadString(strFolder) || strFolder.IsEmpty() || strFolder[0] != '#')
            return FALSE;
        m_strName = strName.Mid(1);
        m_strFolder = strFolder.Mid(1);

        m_strDescription.Empty();
        BOOL bFirst = TRUE;
        for (;;) {
            // A blank line or the end of the file before the first entry gives FALSE, so a cache
            // without templates ends here and the scan looks for them.
            if (!file.ReadString(line) || line.IsEmpty())
                return FALSE;
            // The line that ends the description is the first entry; it stays in line for
            // ReadCacheSeries.
            if (line[0] != '#')
                break;
            if (!bFirst)
                m_strDescription += "\r\n";
            m_strDescription += line.Mid(1);
            bFirst = FALSE;
        }
        m_Names.RemoveAll();
        m_Thumbnails.RemoveAll();
        m_Files.RemoveAll();
        BOOL bMore = TRUE;
        const BOOL bWhole = ReadCacheSeries(file, line, bMore, m_Names, m_Thumbnails, m_Files);
        // The three series describe the same templates; series of different
        // lengths would pair names with the wrong files, so they are dropped
        // and the scan lists the templates again.
        if (m_Names.GetCount() != m_Thumbnails.GetCount() || m_Names.GetCount() != m_Files.GetCount()) {
            m_Names.RemoveAll();
            m_Thumbnails.RemoveAll();
            m_Files.RemoveAll();
            return FALSE;
        }
        // An unknown mark after series of equal length keeps the entries read so far. Load ignores
        // the result, and the scan adds the files that are not listed.
        if (!bWhole)
            return FALSE;
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CTemplateGroupFile::WriteCache(const CString& strPath)
{
    return WriteCacheFile(strPath, [this](CStdioFile& file) {
        WriteCacheEntry(file, m_strName, m_strFolder, m_Names, m_Thumbnails, m_Files);
    });
}

// Writes the series one after another, not template by template. Templates A and B come out as
// "%A", "%B", "@a.bmp", "@b.bmp", "&a.KXF", "&b.KXF". The closing blank line is what ends the
// group for the readers.
void CTemplateGroupFile::WriteCacheEntry(CStdioFile& file, const CString& strName, const CString& strFolder,
                                         const CStringList& names, const CStringList& thumbnails,
                                         const CStringList& files)
{
    file.WriteString("#" + strName + "\n");
    file.WriteString("#" + strFolder + "\n");
    const struct {
        const char* mark;
        const CStringList* list;
    } series[] = {{"%", &names}, {"@", &thumbnails}, {"&", &files}};
    for (const auto& s : series) {
        POSITION pos = s.list->GetHeadPosition();
        while (pos)
            file.WriteString(s.mark + s.list->GetNext(pos) + "\n");
    }
    file.WriteString("\n");
}

// Writes a new file under a unique name and then puts it in the place of strPath, so a failure
// while writing leaves the old cache untouched.
BOOL CTemplateGroupFile::WriteCacheFile(const CString& strPath, const std::function<void(CStdioFile&)>& writeEntries)
{
    CString strTemp;
    try {
        CStdioFile file;
        if (!file.Open(strPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite | CFile::typeText))
            return FALSE;
        // The unique name is chosen on opening, so it has to be asked for; the replacing and the
        // clean-up both need it.
        strTemp = file.GetFilePath();
        file.WriteString(kCacheHeader);
        writeEntries(file);
        // Buffered text must be out and the file closed before it takes the old one's place.
        file.Flush();
        file.Close();
        CFile::ReplaceFile(strTemp, strPath);
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        // Removing the unfinished file may fail too; that exception is swallowed, as the result is
        // FALSE anyway.
        try {
            CFile::Remove(strTemp);
        } catch (CException* e2) {
            e2->Delete();
        }
        return FALSE;
    }
}

BOOL CTemplateGroupFile::Scan(const CString& strGroupPath, BOOL bGroupFileOnly)
{
    try {
        CStdioFile file;
        CFileException error;
        if (!file.Open(JoinPath(strGroupPath, "GROUP.DAT"), CFile::modeRead | CFile::typeText, &error)) {
            error.ReportError();
            return FALSE;
        }
        CString line;
        // The first line is the group's name, the remaining lines the description. An empty
        // GROUP.DAT fails without a message.
        if (!file.ReadString(line))
            return FALSE;
        m_strName = line;
        m_strDescription.Empty();
        while (file.ReadString(line))
            m_strDescription += line + "\r\n";
        file.Close();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return FALSE;
    }
    if (bGroupFileOnly)
        return TRUE;

    CFileFind finder;
    BOOL bMore = finder.FindFile(JoinPath(strGroupPath, "*.KXF"));
    while (bMore) {
        // FindNextFile makes the next match current and tells whether more follow, so it is called
        // before the first file is looked at, and the last file is still handled after it returns
        // FALSE.
        bMore = finder.FindNextFile();
        if (finder.IsDirectory())
            continue;
        CString strFile = finder.GetFileName();
        // A file known from the cache keeps its cached name and thumbnail and is not parsed again,
        // which is what the cache saves.
        if (m_Files.Find(strFile))
            continue;
        CString strName;
        CString strThumbnail;
        CTemplateInfoParser parser(&strName, &strThumbnail);
        int nLine = 0;
        CString strPath = finder.GetFilePath();
        // No page file and no store are passed, since this pass is after the name and thumbnail
        // alone.
        TextParseError result = parser.ParseFile(strPath, &nLine, CString(), nullptr);
        // A bad template is reported and left out, and the scan goes on. As it does not get into
        // the cache, the next full Load tries it again.
        if (result != TPE_OK) {
            CString strError;
            CTextCourseParser::GetParseErrorText(result, strError);
            CString strMessage;
            strMessage.Format("Template '%s', line %d, error:\n%s", strPath.GetString(), nLine, strError.GetString());
            AfxMessageBox(strMessage, MB_ICONSTOP);
            continue;
        }
        AddTemplate(strName, strThumbnail, strFile);
    }
    return TRUE;
}
