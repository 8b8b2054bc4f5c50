// CMentoraView, media cache: media files of the course taken out into a
// disk folder for the players that need a path.
#include "shell/MentoraView.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowApi.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraDoc.h"
#include "store/AppFile.h"
#include "store/AppendedFileReader.h"
#include "store/ui/CopyProgressDlg.h"

#include <algorithm>

namespace {

BOOL FolderExists(const CString& strFolder)
{
    const DWORD attributes = GetFileAttributes(strFolder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The user's cache folder of the program ($XDG_CACHE_HOME, else
// ~/.cache, then "Brevalincoursia").
} // namespace

// The user's cache folder of the program ($XDG_CACHE_HOME, else
// ~/.cache, then "Brevalincoursia").
CString CMentoraView::UserCacheFolder()
{
    return platform::UserCacheFolder() + "/Brevalincoursia";
}

namespace {

// The path without its extension; a path without one gets ".cache", so
// that the folder is never the file itself.
CString FolderBesideFile(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    const int nDot = strPath.ReverseFind('.');
    if (nDot > nSlash + 1)
        return strPath.Left(nDot);
    return strPath + ".cache";
}

CString FileTitleOfFolder(const CString& strFolder)
{
    const int nSlash = std::max(strFolder.ReverseFind('/'), strFolder.ReverseFind('\\'));
    return strFolder.Mid(nSlash + 1);
}

// Makes the cache folder; a folder that already stands at its name is
// never taken, whoever made it: it may hold the user's own files, which the
// cache would overwrite and delete when it closes.
BOOL MakeFolder(const CString& strFolder)
{
    // The user's cache folder may not exist yet on a fresh account.
    const int nSlash = strFolder.ReverseFind('/');
    if (nSlash > 0 && !FolderExists(strFolder.Left(nSlash)))
        CreateDirectory(strFolder.Left(nSlash), nullptr);
    return platform::MakeNewPrivateFolder(platform::NativePath(strFolder.GetString()));
}

// A new folder of the program's own, named after strBase and made under a
// name no one else uses; empty when none can be made.
CString MakeUniqueCacheFolder(const CString& strBase)
{
    const int nSlash = strBase.ReverseFind('/');
    if (nSlash > 0 && !FolderExists(strBase.Left(nSlash)))
        CreateDirectory(strBase.Left(nSlash), nullptr);
    std::string created;
    if (!platform::MakeUniqueFolder(platform::NativePath(strBase.GetString()) + "-", created))
        return CString();
    return platform::ProgramPath(created);
}

} // namespace

CString CMentoraView::GetMediaCacheFolder() const
{
    CMentoraDoc* doc = GetDocument();
    auto* app = dynamic_cast<CMentoraApp*>(AfxGetApp());
    if (app && app->m_bPackagedCourse == 1) {
        CString strExe;
        GetOwnExePath(strExe);
        return FolderBesideFile(strExe);
    }
    if (!doc || doc->GetCoursePath().IsEmpty())
        return UserCacheFolder() + "/BADCACHE";
    return FolderBesideFile(doc->GetCoursePath());
}

CString CMentoraView::FallbackCacheFolder(const CString& strFolder)
{
    // The temporary folders of the original layout become the user's
    // runtime folder, else the user's cache folder.
    const CString strName = FileTitleOfFolder(strFolder);
    const CString runtime = platform::EnvironmentFolder("XDG_RUNTIME_DIR");
    if (!runtime.IsEmpty() && runtime[0] == '/' && FolderExists(runtime))
        return runtime + "/Brevalincoursia-" + strName;
    return UserCacheFolder() + "/" + strName;
}

BOOL CMentoraView::OpenCacheIn(const CString& strFolder)
{
    const CString strIndex = strFolder + "/mmcache.idx";
    m_MediaCache.SetCacheFolder(strFolder);
    if (m_MediaCache.Open(strIndex) || (m_MediaCache.Create(strIndex) == 1 && m_MediaCache.Open(strIndex)))
        return TRUE;
    DeleteFile(strIndex);
    RemoveDirectory(strFolder);
    return FALSE;
}

void CMentoraView::OpenMediaCache()
{
    CWaitCursor wait;
    // The folder named after the course when it can be made new; else a
    // fresh folder of the program's own in the user's runtime or cache
    // folder. A folder found at either place is left as it is.
    const CString strFolder = GetMediaCacheFolder();
    if (MakeFolder(strFolder) && OpenCacheIn(strFolder)) {
        m_bCacheOpen = TRUE;
        return;
    }
    const CString strFallback = MakeUniqueCacheFolder(FallbackCacheFolder(strFolder));
    if (strFallback.IsEmpty()) {
        CString text;
        text.Format("Can't create Multimedia File Cache in\n%s.", FallbackCacheFolder(strFolder).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    } else if (OpenCacheIn(strFallback)) {
        m_bCacheOpen = TRUE;
    }
    if (!m_bCacheOpen)
        AfxMessageBox("Error: Can't create MultiMedia cache file.", MB_OK | MB_ICONSTOP);
}

void CMentoraView::CloseMediaCache()
{
    if (!m_bCacheOpen)
        return;
    m_bCacheOpen = FALSE;
    const CString strFolder = m_MediaCache.GetCacheFolder();
    m_MediaCache.Close(1);
    RemoveDirectory(strFolder); // only when empty; other instances may still use it
}

int CMentoraView::GetCachedMediaPath(const CString& strMediaName, CString& strPath)
{
    CWaitCursor wait;
    if (!m_bCacheOpen)
        OpenMediaCache();
    if (!m_bCacheOpen)
        return 0;
    const BOOL bCached = m_MediaCache.IsCached(strMediaName);
    m_MediaCache.Lock();
    m_MediaCache.MakeKey(strMediaName, strPath);
    if (bCached) {
        m_MediaCache.Unlock();
        return 1;
    }
    if (!m_pStore || !CAppFile::SubFileExists(m_pStore, strMediaName)) {
        m_MediaCache.Unlock();
        return 0;
    }
    CCopyProgressDlg dlg(nullptr);
    dlg.m_strTitle = "Please Wait";
    dlg.m_pSourceStore = m_pStore;
    dlg.m_pDestStore = m_pStore;
    dlg.m_nSourceMode = APPFILE_SUBFILE;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(strMediaName, strPath);
    if (dlg.DoModal() != IDOK) {
        // A copy that failed or was cancelled leaves no usable file: the
        // caller is told so (and falls back or reports it) instead of being
        // handed a path to nothing. A part-written copy goes.
        DeleteFile(strPath);
        m_MediaCache.Unlock();
        return 0;
    }
    CString strRegistered = strPath;
    m_MediaCache.GetCacheFile(strMediaName, strRegistered, 0);
    m_MediaCache.Unlock();
    return 1;
}
