#include "media/VideoElementWnd.h"

#include "platform/media/Sound.h"
#include "platform/core/Path.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/MediaMember.h"
#include "store/PmtSubFile.h"
#include "store/model/PageHost.h"

#include <sys/stat.h>

namespace {

BOOL DiskFileExists(const CString& strPath)
{
    struct stat st{};
    return !strPath.IsEmpty() && ::stat(platform::NativePath(strPath.str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

CVideoElementWnd::CVideoElementWnd() : CMciElementWnd(11003, 11008, 11010)
{
    m_bTellOncePerCourse = TRUE;
    UpdateDataChunk(1);
}

DWORD CVideoElementWnd::KindStyles() const
{
    return MCIWNDF_SHOWPOS | MCIWNDF_SHOWMODE;
}

void CVideoElementWnd::OnSelect()
{
    if (!m_pHost)
        return;
    MediaChooserOptions options;
    CString strPath = m_strFileName;
    if (!m_pHost->ChooseMediaFile(MEDIA_CHOOSER_VIDEO, options, strPath) || strPath.IsEmpty())
        return;
    // The film goes into the course under its file name, and the element
    // names it so, as an inserted film: the course needs no disk file.
    BOOL bCopied = FALSE;
    if (m_pStore && !options.bRunExternally) {
        const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
        if (!member.bHeld && m_pHost->CopyIntoStore(strPath, member.strName) != IDOK) {
            CString text;
            text.Format("Can't copy %s into course.", strPath.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            return;
        }
        bCopied = !member.bHeld;
        strPath = member.strName;
    }
    // Where the author left the element is where the new film shows.
    UpdateDataChunk(1);
    Stop();
    CloseMedia();
    // A film that cannot be shown is told, as at an insertion, and the
    // element keeps the film it had; the copy made for it goes again.
    const CString strBefore = m_strFileName;
    m_strFileName = strPath;
    OpenMedia(TRUE);
    if (!GetDevice()) {
        if (bCopied && CAppFile::SubFileExists(m_pStore, strPath)) {
            CPmtSubFile sub(m_pStore);
            sub.Delete(strPath);
        }
        m_strFileName = strBefore;
        if (!m_strFileName.IsEmpty())
            OpenMedia();
        return;
    }
    OptionChanged();
}

void CVideoElementWnd::OnStopClick()
{
    PlaySound("BEEP", nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
    Stop();
}

BOOL CVideoElementWnd::UpdateDataChunk(int nDirection)
{
    if (nDirection == 1) {
        CMciElementWnd::UpdateDataChunk(1);
        return m_pRecord->SetInt(11011, m_nReserved);
    }
    m_pRecord->GetInt(11011, m_nReserved);
    return CMciElementWnd::UpdateDataChunk(0);
}

CString CVideoElementWnd::ResolvePath() const
{
    // A member of the course is read in place from the store.
    if (m_pStore && CAppFile::SubFileExists(m_pStore, m_strFileName))
        return m_strFileName;
    if (DiskFileExists(m_strFileName) || !m_pHost)
        return m_strFileName;
    // Beside the course file, by the file's own name.
    const CString course = m_pHost->GetDocumentPathName();
    const int slash = course.ReverseFind('/');
    int cut = std::max(m_strFileName.ReverseFind('/'), m_strFileName.ReverseFind('\\'));
    const CString beside = (slash >= 0 ? course.Left(slash + 1) : CString()) + m_strFileName.Mid(cut + 1);
    return DiskFileExists(beside) ? beside : m_strFileName;
}
