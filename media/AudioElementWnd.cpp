/*
 * Fits the media window to sound, with its own variable ids and recording styles, and brings a
 * chosen file into the course. ChooseFile has the base open the picked file first, then imports it
 * and opens it again from the store under its member name. IsAudioRecord tells stored sound from
 * video by variable ids.
 */
#include "media/AudioElementWnd.h"

#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/model/Page.h"

CAudioElementWnd::CAudioElementWnd() : CMciElementWnd(11503, 11508, 11510)
{
    UpdateDataChunk(1);
}

DWORD CAudioElementWnd::KindStyles() const
{
    return MCIWNDF_RECORD | MCIWNDF_SHOWMODE;
}

int CAudioElementWnd::ChooseFile()
{
    const int result = ChooseAndOpen();
    if (result != 1)
        return result;
    m_strFileName = GetFileName();
    // The sound goes into the course under its file name, and the element
    // names it so: the course does not need the author's disk.
    if (m_pStore && !m_strFileName.IsEmpty()) {
        const MediaMemberChoice member = ChooseMediaMember(m_pStore, m_strFileName);
        const CString& strMember = member.strName;
        BOOL bCopied = member.bHeld;
        try {
            CAppFile file;
            if (!bCopied)
                bCopied = file.ImportFile(m_pStore, m_strFileName.GetString(), strMember.GetString());
        } catch (CException* e) {
            // The flag is still false here, so an import that throws ends in the same message as
            // one that fails.
            e->Delete();
        }
        if (!bCopied) {
            CString text;
            text.Format("Can't copy %s into course.", m_strFileName.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        } else {
            // Switched only once the course holds the sound; after a failed copy the name stays
            // the chosen file's.
            m_strFileName = strMember;
            Open(strMember, m_pStore);
        }
    }
    OptionChanged();
    return result;
}

BOOL CAudioElementWnd::IsAudioRecord(CDataChunk& record)
{
    const bool audio = record.FindVariable(11503) || record.FindVariable(11508) || record.FindVariable(11510);
    const bool video = record.FindVariable(11003) || record.FindVariable(11008) || record.FindVariable(11010) ||
                       record.FindVariable(11011);
    // One id of the first set is enough, but a single video id rules the record out.
    return audio && !video;
}
