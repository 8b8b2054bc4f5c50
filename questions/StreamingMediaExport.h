// CStreamingMediaExport: the HTML form of a streaming-media element: an
// absolutely positioned block that embeds the media player twice (as an
// ActiveX object and, inside it, as a plug-in), the ASX playlist written
// beside the page, and the script that makes plug-in browsers refresh their
// plug-in list. Course texts are escaped where they enter the HTML or the
// playlist.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CFile;

class CStreamingMediaExport {
public:
    // Settings of the program (section "HtmlExport"): where a browser gets
    // the player control and the plug-in.
    static CString GetCodeBase();
    static CString GetPluginsPage();

    // What the writers read from the element.
    CString m_strMediaFile;    // attribute 25
    int m_bUseServer = 0;      // attribute 206001
    CString m_strServerFile;   // attribute 206003
    UINT m_nControls = 0;      // attribute 206004

    // The playlist's file name: the media name's last three characters
    // replaced by "asx", without folders.
    CString GetPlaylistName() const;
    // What the playlist refers to: the media file's name in capitals.
    CString GetPlaylistReference() const;

    // The element's block at the given place on the page.
    void ExportHtml(CFile& file, int nLeft, int nTop, int nWidth, int nHeight) const;
    // The playlist in strBaseFolder. A server-based element gets a message
    // and no playlist; a playlist that cannot be written is skipped.
    // TRUE when the playlist was written.
    BOOL ExportHtmlSecondaryFiles(const CString& strBaseFolder) const;
    // The script lines a page with such elements carries.
    static void ExportPluginScript(CFile& file);

    // The texts the writers produce.
    CString FormatHtml(int nLeft, int nTop, int nWidth, int nHeight) const;
    CString FormatPlaylist() const;
    static CString FormatPluginScript();
};
