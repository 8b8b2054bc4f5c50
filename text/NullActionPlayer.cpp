/*
 * Stands in for a real player: opening names the medium and the file in a message box and fails.
 */
#include "text/NullActionPlayer.h"

#include "platform/core/Modal.h"

CString CNullActionPlayer::KindName(ActionPlayerKind kind)
{
    switch (kind) {
    case ActionPlayerKind::Wave:
        return "Audio";
    case ActionPlayerKind::Midi:
        return "MIDI music";
    // Any kind other than the two above is called video.
    default:
        return "Video";
    }
}

BOOL CNullActionPlayer::Open(const CString& strPath)
{
    CString text;
    text.Format("%s playback is not available in this program.\n\n\"%s\" cannot be played.",
                KindName(m_kind).GetString(), strPath.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return FALSE;
}
