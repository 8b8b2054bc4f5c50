/*
 * Creates, copies and deletes template groups on disk and keeps no state between calls: each one
 * is given the root or path it works on. A group or template name is turned into a path by
 * InsideRoot, and an empty result means the name is refused before anything is touched.
 * AddShippedGroups fills a root without a main group by passing each group it lacks to
 * CopyGroupFolder. The calls made for the author return FALSE together with a message to show.
 */
#include "exchange/TemplateLibrary.h"

#include "exchange/TemplateGroupFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileFind.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// CreateGroup writes this as BLANK.KXF, so a new group starts with one template.
const char kBlankTemplate[] = "OBJECT:COURSE\n"
                              "{ OBJECT:BOOK\n"
                              "    { OBJECT:PAGE\n"
                              "      { ?PCH_5 = \"Blank\"; };\n"
                              "    };\n"
                              "};\n";

// The text with its one quoted name: "Can't remove group 'x'".
CString Quoted(const char* pszBefore, const CString& strArg, const char* pszAfter = "'")
{
    // The opening quote is added here but the closing one belongs to pszAfter, so a longer ending
    // must begin with it, as in RefusedMessage.
    CString s(pszBefore);
    s += "'";
    s += strArg;
    s += pszAfter;
    return s;
}

bool IsSeparator(char ch)
{
    return ch == '/' || ch == '\\';
}

// Deletes the plain files of a folder; FALSE when one stays.
BOOL DeleteFilesOf(const CString& strFolder)
{
    // The names are gathered first and deleted after the search is closed, so the folder does not
    // change while it is being listed.
    std::vector<CString> files;
    CFileFind ff;
    BOOL bMore = ff.FindFile(CTemplateGroupFile::JoinPath(strFolder, "*"));
    while (bMore) {
        // FindNextFile loads the current entry and tells whether another follows, so the last
        // entry is still handled after it returns FALSE.
        bMore = ff.FindNextFile();
        if (!ff.IsDots() && !ff.IsDirectory())
            files.push_back(ff.GetFilePath());
    }
    ff.Close();
    BOOL bAll = TRUE;
    // The delete stands left of &&, so one failure does not stop the remaining files from being
    // tried.
    for (const CString& f : files)
        bAll = ::DeleteFile(f) && bAll;
    return bAll;
}

// The plain files and the folders of a folder, by name.
void ListFolder(const CString& strFolder, std::vector<CString>& files, std::vector<CString>& folders)
{
    CFileFind ff;
    BOOL bMore = ff.FindFile(CTemplateGroupFile::JoinPath(strFolder, "*"));
    while (bMore) {
        bMore = ff.FindNextFile();
        if (ff.IsDots())
            continue;
        (ff.IsDirectory() ? folders : files).push_back(ff.GetFileName());
    }
    ff.Close();
}

// Copies the files of a folder, and those of the folders in it, into a new
// folder of that name. A group folder holds its templates, their pictures
// and the folders named like them. Only what stands inside the installed
// folder itself is copied: a symbolic link is left out, wherever it leads,
// and so is anything that is neither a plain file nor a folder.
BOOL CopyGroupFolder(const std::string& shippedRoot, const CString& strFrom, const CString& strTo, int nDepth)
{
    const std::string to = platform::NativePath(std::string(strTo));
    if (!platform::MakeDirectories(to))
        return FALSE;
    std::vector<CString> files, folders;
    ListFolder(strFrom, files, folders);
    auto below = [&](const CString& strName) {
        return platform::LookBelowFolder(shippedRoot,
                                         platform::NativePath(std::string(CTemplateGroupFile::JoinPath(strFrom, strName))));
    };
    BOOL bAll = TRUE;
    for (const CString& f : files) {
        // ListFolder puts everything that is not a folder into files, so the kind is checked again
        // here before copying.
        if (below(f) != platform::PathBelowFolder::RegularFile)
            continue;
        const std::string from = platform::NativePath(std::string(CTemplateGroupFile::JoinPath(strFrom, f)));
        bAll = platform::CopyFileAtomically(from, to + "/" + platform::NativePath(std::string(f)), true) == 0 && bAll;
    }
    // nDepth counts the folder levels still to go down. AddShippedGroups passes 1: the folders in
    // a group are copied with 0 left, and folders inside those are not.
    if (nDepth > 0)
        for (const CString& f : folders)
            if (below(f) == platform::PathBelowFolder::Other)
                bAll = CopyGroupFolder(shippedRoot, CTemplateGroupFile::JoinPath(strFrom, f),
                                       CTemplateGroupFile::JoinPath(strTo, f), nDepth - 1) &&
                       bAll;
    return bAll;
}

} // namespace

CString CTemplateLibrary::ShippedFolder(const CString& strExePath)
{
    // For "/opt/x/bin/prog" strDir is "/opt/x/bin" and strTop "/opt/x", which gives
    // "/opt/x/share/brevalincoursia/TEMPLATE" and then "/opt/x/TEMPLATE". For "/bin/prog" strTop
    // is empty and both candidates start at "/". A path without a folder part gives an empty
    // result.
    const int nSlash = strExePath.ReverseFind('/');
    if (nSlash <= 0)
        return CString();
    const CString strDir = strExePath.Left(nSlash);
    const int nUp = strDir.ReverseFind('/');
    const CString strTop = nUp > 0 ? strDir.Left(nUp) : CString();
    for (const CString& strFolder : {strTop + "/share/brevalincoursia/TEMPLATE", strTop + "/TEMPLATE"})
        if (platform::IsFolder(platform::NativePath(std::string(strFolder))))
            return strFolder;
    return CString();
}

BOOL CTemplateLibrary::AddShippedGroups(const CString& strRoot, const CString& strShipped)
{
    // An empty root or source counts as nothing to do, not as a failure.
    if (strRoot.IsEmpty() || strShipped.IsEmpty() || HasMainGroup(strRoot))
        return TRUE;
    if (!platform::MakeDirectories(platform::NativePath(std::string(strRoot))))
        return FALSE;
    std::vector<CString> files, groups;
    ListFolder(strShipped, files, groups);
    // The installed folder may itself be reached through a link; what is
    // below it is looked at without following one.
    const std::string shippedRoot = platform::NativePath(std::string(strShipped));
    BOOL bAll = TRUE;
    for (const CString& strGroup : groups) {
        const CString strTarget = InsideRoot(strRoot, strGroup);
        // Whatever already stands at the target is left as it is, so the author's own group of
        // that name is neither overwritten nor merged.
        if (strTarget.IsEmpty() || platform::PathExists(platform::NativePath(std::string(strTarget))))
            continue;
        const CString strFrom = CTemplateGroupFile::JoinPath(strShipped, strGroup);
        if (platform::LookBelowFolder(shippedRoot, platform::NativePath(std::string(strFrom))) !=
            platform::PathBelowFolder::Other)
            continue;
        // The copy comes before && so that a group that fails does not keep the later ones out.
        bAll = CopyGroupFolder(shippedRoot, strFrom, strTarget, 1) && bAll;
    }
    return bAll;
}

CString CTemplateLibrary::NormalizeRoot(const CString& strRoot)
{
    // A slash added to an empty root would turn it into the root of the file system.
    if (strRoot.IsEmpty() || IsSeparator(strRoot[strRoot.GetLength() - 1]))
        return strRoot;
    return strRoot + "/";
}

BOOL CTemplateLibrary::HasMainGroup(const CString& strRoot)
{
    return platform::PathExists(platform::NativePath(std::string(NormalizeRoot(strRoot)) + "MAIN"));
}

BOOL CTemplateLibrary::MakeTemplateFolder(const CString& strRoot, CString& strMade)
{
    std::string root = platform::NativePath(std::string(strRoot));
    // Trailing slashes go first, or the search for the parent would stop at them; the size check
    // keeps "/" itself. "/data/Groups/" becomes "/data/Groups", its parent "/data/", and the
    // result "/data/TEMPLATE". A bare "Groups" gives "./TEMPLATE".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const size_t slash = root.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string(".") : root.substr(0, slash + 1);
    const std::string made = (parent.back() == '/' ? parent : parent + "/") + "TEMPLATE";
    strMade = platform::ProgramPath(made);
    return platform::MakeDirectories(made);
}

CString CTemplateLibrary::InsideRoot(const CString& strRoot, const CString& strName)
{
    // Calls can be chained because of this: a refused group folder is empty, and passing it on as
    // the root refuses the file as well.
    if (strRoot.IsEmpty())
        return CString();
    return platform::JoinInside(std::string(NormalizeRoot(strRoot)), std::string(strName));
}

CString CTemplateLibrary::RefusedMessage(const CString& strName)
{
    return Quoted("The name ", strName, "' leads outside the template folder and is not used.");
}

BOOL CTemplateLibrary::CreateGroup(const CString& strRoot, const CString& strName, const CString& strFolder,
                                   const CString& strDescription, CString& strMessage)
{
    const CString strPath = InsideRoot(strRoot, strFolder);
    if (strPath.IsEmpty()) {
        strMessage = RefusedMessage(strFolder);
        return FALSE;
    }
    const std::string native = platform::NativePath(std::string(strPath));
    // A folder that already exists is accepted, and its GROUP.DAT and BLANK.KXF are then written
    // anew.
    if (!platform::IsFolder(native) && !platform::MakeDirectories(native)) {
        strMessage = Quoted("Can't create directory ", strPath);
        return FALSE;
    }
    // The first line is the name and all that follows is the description, which may itself have
    // several lines.
    const std::string group = std::string(strName) + "\r\n" + std::string(strDescription);
    int error = 0;
    if (!platform::WriteFileAtomically(native + "/GROUP.DAT", group, 0644, &error) ||
        !platform::WriteFileAtomically(native + "/BLANK.KXF", kBlankTemplate, 0644, &error)) {
        strMessage = Quoted("Can't create directory ", strPath);
        return FALSE;
    }
    return TRUE;
}

BOOL CTemplateLibrary::DeleteGroup(const CString& strRoot, const CString& strName, const CString& strFolder,
                                   CString& strMessage)
{
    const CString strPath = InsideRoot(strRoot, strFolder);
    if (strPath.IsEmpty()) {
        strMessage = RefusedMessage(strFolder);
        return FALSE;
    }
    // The files go first because RemoveDirectory takes only an empty folder. It is called even
    // when a file stayed, and either failure leads to the message.
    BOOL bDone = DeleteFilesOf(strPath);
    bDone = ::RemoveDirectory(strPath) && bDone;
    if (!bDone)
        strMessage = Quoted("Can't remove group ", strName);
    return bDone;
}

BOOL CTemplateLibrary::DeleteTemplate(const CString& strRoot, const CString& strFolder, const CString& strFile,
                                      CString& strMessage)
{
    const CString strGroup = InsideRoot(strRoot, strFolder);
    const CString strPath = strGroup.IsEmpty() ? CString() : InsideRoot(strGroup, strFile);
    // The picture folder is named like the file less its extension: a name
    // without a stem would name the group folder itself.
    CString strLast = strFile;
    // Both kinds of separator count. With neither present nSep is -1, and Mid(0) keeps the whole
    // name.
    const int nSep = std::max(strLast.ReverseFind('/'), strLast.ReverseFind('\\'));
    strLast = strLast.Mid(nSep + 1);
    // Four characters are the length of ".KXF". "A.KXF" has the stem "A"; ".KXF" has none, and
    // "..KXF" and "...KXF" leave "." and "..", which would name the group folder or its parent, so
    // all three are refused.
    const CString strStem = strLast.GetLength() > 4 ? strLast.Left(strLast.GetLength() - 4) : CString();
    if (strPath.IsEmpty() || strStem.IsEmpty() || strStem == "." || strStem == "..") {
        strMessage = RefusedMessage(strGroup.IsEmpty() ? strFolder : strFile);
        return FALSE;
    }
    ::DeleteFile(strPath);
    // For "A.KXF" this path ends in "A": the pictures are "A.BMP" and "A.JPG" beside it, and the
    // folder is "A".
    const CString strBase = strPath.Left(strPath.GetLength() - 4);
    for (const char* ext : {".BMP", ".JPG"}) {
        const CString strPicture = strBase + ext;
        if (platform::PathExists(platform::NativePath(std::string(strPicture))))
            ::DeleteFile(strPicture);
    }
    if (platform::IsFolder(platform::NativePath(std::string(strBase)))) {
        DeleteFilesOf(strBase);
        ::RemoveDirectory(strBase);
    }
    return TRUE;
}
