#include "media/AudioElementWnd.h"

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
    if (result == 1)
        m_strFileName = GetFileName();
    return result;
}

BOOL CAudioElementWnd::IsAudioRecord(CDataChunk& record)
{
    const bool audio = record.FindVariable(11503) || record.FindVariable(11508) || record.FindVariable(11510);
    const bool video = record.FindVariable(11003) || record.FindVariable(11008) || record.FindVariable(11010) ||
                       record.FindVariable(11011);
    return audio && !video;
}
