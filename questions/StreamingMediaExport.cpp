/*
 * Produces the web page form of a streaming clip in two parts: an HTML block with an embedded
 * player, and a small playlist file. The HTML names the playlist and the playlist names the clip,
 * and both names are derived from m_strMediaFile, so the two parts must be exported with the same
 * value. The Format methods only build text, which the Export methods write out.
 */
#include "questions/StreamingMediaExport.h"

#include "foundation/FileUtils.h"
#include "foundation/HtmlHelpers.h"
#include "foundation/RegStringSetting.h"
#include "platform/core/Path.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"

#include <string>

namespace {

const char* const kDefaultCodeBase =
    "http://activex.microsoft.com/activex/controls/mplayer/en/nsmp2inf.cab#Version=5,1,52,701";
const char* const kDefaultPluginsPage = "http://www.microsoft.com/Windows/MediaPlayer/";

// Despite the parameter's name nothing is formatted here, so a percent sign in a setting or a file
// name passes through unchanged.
CString Line(const char* pszFormat)
{
    return CString(pszFormat) + "\r\n";
}

// The default serves twice: it is handed to the setting, and it also replaces a value that is
// present but empty, so the HTML does not end up with a blank address.
CString SettingValue(const char* pszEntry, const char* pszDefault)
{
    CRegStringSetting setting(pszDefault, pszEntry, "HtmlExport", REGSETTING_READ_ON_BIND);
    const CString strValue = setting.GetValue();
    return strValue.IsEmpty() ? CString(pszDefault) : strValue;
}

void WriteText(CFile& file, const CString& strText)
{
    // Writes the characters only, without the terminating zero, so pieces can follow one another
    // in the same file.
    file.Write(strText.GetString(), static_cast<UINT>(strText.GetLength()));
}

} // namespace

CString CStreamingMediaExport::GetCodeBase()
{
    return SettingValue("MediaPlayerCodeBase", kDefaultCodeBase);
}

CString CStreamingMediaExport::GetPluginsPage()
{
    return SettingValue("MediaPlayerPluginsPage", kDefaultPluginsPage);
}

// Swaps the last three characters and keeps the dot, so "intro.asf" becomes "intro.asx". This
// counts on an extension of three letters. A name of three characters or fewer gives just "asx".
CString CStreamingMediaExport::GetPlaylistName() const
{
    CString strName = m_strMediaFile;
    strName = strName.GetLength() > 3 ? strName.Left(strName.GetLength() - 3) + "asx" : CString("asx");
    return GetFileNameOf(strName);
}

// The clip's file name in capitals: "intro.asf" becomes "INTRO.ASF". On a server that tells case
// apart, the clip must be stored under that spelling.
CString CStreamingMediaExport::GetPlaylistReference() const
{
    CString strName = m_strMediaFile;
    strName = GetFileNameOf(strName);
    strName.MakeUpper();
    return strName;
}

// Nests an EMBED inside the OBJECT, so a browser that cannot use the ActiveX control falls back to
// the plug-in. Size, playlist and controls setting are therefore written twice, and a change to
// one must be made to the other.
CString CStreamingMediaExport::FormatHtml(int nLeft, int nTop, int nWidth, int nHeight) const
{
    const CString strPlaylist = foundation::HtmlEscape(GetPlaylistName());
    // Opens the DIV that the last line of the block closes.
    CString strText = FormatHtmlDiv(1, nLeft, nTop, nWidth, nHeight, 1, "", FALSE, "");
    CString s;
    strText += Line(" <OBJECT ID='mPlayer'");
    strText += Line("         CLASSID  = 'CLSID:22D6f312-B0F6-11D0-94AB-0080C74C7E95'");
    strText += Line("         CODEBASE = '" + foundation::HtmlEscape(GetCodeBase()) + "'");
    s.Format("         WIDTH    = '%u'", static_cast<UINT>(nWidth));
    strText += Line(s);
    s.Format("         HEIGHT   = '%u'", static_cast<UINT>(nHeight));
    strText += Line(s);
    // The space after each \xAE matters: a hex escape takes in every hex digit that follows, so a
    // letter from A to F there would become part of it.
    strText += Line("         STANDBY  = 'Loading Microsoft\xAE Windows\xAE Media Player components...'");
    strText += Line("         TYPE     = 'application/x-oleobject'");
    strText += Line(" >");
    strText += Line(" <PARAM NAME = 'FileName'         VALUE = '" + strPlaylist + "'>");
    s.Format(" <PARAM NAME = 'ShowControls'     VALUE = '%u'>", m_nControls);
    strText += Line(s);
    strText += Line(" <PARAM NAME = 'AutoStart'        VALUE = 'TRUE'>");
    strText += Line(" <PARAM NAME = 'AnimationAtStart' VALUE = 'TRUE'>");
    strText += Line("  <EMBED type='application/x-mplayer2'");
    strText += Line("         pluginspage='" + foundation::HtmlEscape(GetPluginsPage()) + "'");
    strText += Line("         filename='" + strPlaylist + "'");
    strText += Line("         name='mPlayer'");
    s.Format("         width=%u", static_cast<UINT>(nWidth));
    strText += Line(s);
    s.Format("         height=%u", static_cast<UINT>(nHeight));
    strText += Line(s);
    s.Format("         showcontrols=%u", m_nControls);
    strText += Line(s);
    strText += Line("  >");
    strText += Line("  </embed>");
    strText += Line(" </object>");
    strText += "</DIV>\r\n";
    return strText;
}

void CStreamingMediaExport::ExportHtml(CFile& file, int nLeft, int nTop, int nWidth, int nHeight) const
{
    WriteText(file, FormatHtml(nLeft, nTop, nWidth, nHeight));
}

// The href is a bare file name, so the player looks for the clip beside the playlist. Double
// quotes delimit it here, where the HTML block uses single ones.
CString CStreamingMediaExport::FormatPlaylist() const
{
    CString strText;
    strText += Line("<ASX version = \"3.0\">");
    strText += Line("    <Entry>");
    strText += Line("        <Ref href = \"" + foundation::HtmlEscape(GetPlaylistReference()) + "\" />");
    strText += Line("    </Entry>");
    strText += Line("</ASX>");
    strText += Line("");
    return strText;
}

BOOL CStreamingMediaExport::ExportHtmlSecondaryFiles(const CString& strBaseFolder) const
{
    if (m_bUseServer != 0) {
        AfxMessageBox("Function is incomplete in Q6 Alpha... \nvoid CStreamingMedia::ExportHtmlSecondaryFiles(CString "
                      "strBasePath)",
                      MB_ICONSTOP);
        return FALSE;
    }
    std::string path(strBaseFolder.GetString());
    // Adds the slash only where it is needed: "out" and "out/" both lead to "out/intro.asx". An
    // empty folder stays empty, which leaves a relative name and not one at the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += GetPlaylistName().GetString();
    // Written beside and renamed over an older playlist, never half written.
    platform::CAtomicFile file;
    if (!file.Open(platform::NativePath(path)))
        return FALSE;
    const CString strText = FormatPlaylist();
    // The order counts: Commit is reached only after a complete Write, so a failed write leaves an
    // existing playlist in place and returns FALSE.
    if (!file.Write(strText.GetString(), static_cast<size_t>(strText.GetLength())) || !file.Commit())
        return FALSE;
    return TRUE;
}

// Returns bare script lines without script tags, so the caller must place them inside a script
// element. They have to run while the page is loading, because document.write after that would
// replace the page.
CString CStreamingMediaExport::FormatPluginScript()
{
    CString strText;
    strText += Line("  if(navigator.appName == 'Netscape')");
    strText += Line("   { navigator.plugins.refresh();");
    strText += Line("     document.write('<applet MAYSCRIPT Code=NPDS.npDSEvtObsProxy.class WIDTH=0 HEIGHT=0 "
                    "NAME=appObs></applet>');");
    strText += Line("   };");
    strText += Line("");
    return strText;
}

void CStreamingMediaExport::ExportPluginScript(CFile& file)
{
    // Appends at the file's present position, so the caller decides where in the page the script
    // lands.
    WriteText(file, FormatPluginScript());
}
