// The HTML form of a streaming-media element: its block, its playlist and
// the plug-in script.
#include "questions/StreamingMediaExport.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the \r\n line ends as they were written, so callers can compare exact bytes. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(StreamingMediaExportTest, NamesThePlaylistAfterTheMediaFile)
{
    struct Case {
        const char* pszMedia;
        const char* pszPlaylist;
        const char* pszReference;
    };
    const Case cases[] = {
        {"C:\\media\\talk.wmv", "talk.asx", "TALK.WMV"},
        {"D:\\clips\\intro.wmv", "intro.asx", "INTRO.WMV"},
        {"/home/a/clip.asf", "clip.asx", "CLIP.ASF"},
        {"wmv", "asx", "WMV"},
        {"..\\..\\evil.wmv", "evil.asx", "EVIL.WMV"},
    };
    for (const Case& c : cases) {
        CStreamingMediaExport media;
        media.m_strMediaFile = c.pszMedia;
        EXPECT_EQ(media.GetPlaylistName(), CString(c.pszPlaylist)) << c.pszMedia;
        EXPECT_EQ(media.GetPlaylistReference(), CString(c.pszReference)) << c.pszMedia;
    }
}

TEST(StreamingMediaExportTest, TheBlockNamesThePlaylistTwiceWithTheControlsSetting)
{
    CStreamingMediaExport media;
    media.m_strMediaFile = "C:\\media\\talk.wmv";
    media.m_nControls = 2;
    const std::string html = media.FormatHtml(10, 20, 320, 240).GetString();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(html.rfind(" <DIV STYLE=\"position:absolute;left:10;top:20;width:320;height:240;z-index:1\">\r\n"
                         " <OBJECT ID='mPlayer'\r\n",
                         0),
              0u)
        << html;
    // The playlist and the controls setting appear once as OBJECT parameters and once as
    // attributes of the nested embed tag. Both places have to agree.
    EXPECT_NE(html.find(" <PARAM NAME = 'FileName'         VALUE = 'talk.asx'>\r\n"), std::string::npos);
    EXPECT_NE(html.find("         filename='talk.asx'\r\n"), std::string::npos);
    EXPECT_NE(html.find(" <PARAM NAME = 'ShowControls'     VALUE = '2'>\r\n"), std::string::npos);
    EXPECT_NE(html.find("         showcontrols=2\r\n"), std::string::npos);
    EXPECT_NE(html.find("         WIDTH    = '320'\r\n"), std::string::npos);
    EXPECT_NE(html.find("Version=5,1,52,701'"), std::string::npos);
    const std::string end = "  </embed>\r\n </object>\r\n</DIV>\r\n";
    // Must stop the test here: with a shorter text the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(html.size(), end.size());
    EXPECT_EQ(html.substr(html.size() - end.size()), end);
}

TEST(StreamingMediaExportTest, HostileNamesAreEscaped)
{
    CStreamingMediaExport media;
    // The quote would close the single-quoted attribute and the bracket would close the tag,
    // letting the rest of the name become an element of its own.
    media.m_strMediaFile = "x'><img src=1 onerror=alert(1)>.wmv";
    const std::string html = media.FormatHtml(0, 0, 10, 10).GetString();
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("'><"), std::string::npos);
    const std::string playlist = media.FormatPlaylist().GetString();
    // The playlist holds the upper-case reference, so the search has to be for upper-case markup;
    // a lower-case one would pass without proving anything.
    EXPECT_EQ(playlist.find("<IMG"), std::string::npos);
    EXPECT_NE(playlist.find("X&#39;&gt;&lt;IMG SRC=1"), std::string::npos) << playlist;
}

TEST(StreamingMediaExportTest, WritesThePlaylistBesideThePage)
{
    testsupport::TempDir dir;
    CStreamingMediaExport media;
    media.m_strMediaFile = "C:\\media\\talk.wmv";
    ASSERT_TRUE(media.ExportHtmlSecondaryFiles(dir.path().c_str()));
    EXPECT_EQ(ReadAll(dir.file("talk.asx")), "<ASX version = \"3.0\">\r\n"
                                             "    <Entry>\r\n"
                                             "        <Ref href = \"TALK.WMV\" />\r\n"
                                             "    </Entry>\r\n"
                                             "</ASX>\r\n"
                                             "\r\n");
    // A folder that is not there: nothing written, nothing said.
    EXPECT_FALSE(media.ExportHtmlSecondaryFiles(dir.file("missing").c_str()));

    // With the server option set, the export shows a message, returns FALSE and writes no
    // playlist.
    media.m_bUseServer = 1;
    std::string said;
    // Answers the message box in place of a user and keeps its text. It has to be in place before
    // the export call, and the string it fills is declared first so that it outlives the hook.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        said = step.text.GetString();
        return IDOK;
    });
    // Removes the playlist of the first export, which would otherwise make the final existence
    // check fail.
    std::filesystem::remove(dir.file("talk.asx"));
    EXPECT_FALSE(media.ExportHtmlSecondaryFiles(dir.path().c_str()));
    EXPECT_EQ(said.rfind("Function is incomplete in Q6 Alpha... \n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("talk.asx")));
}

TEST(StreamingMediaExportTest, ThePluginScriptRefreshesThePlugins)
{
    // Called on the class, as the script depends on no element's settings. Only its beginning and
    // end are compared.
    const std::string script = CStreamingMediaExport::FormatPluginScript().GetString();
    EXPECT_EQ(script.rfind("  if(navigator.appName == 'Netscape')\r\n   { navigator.plugins.refresh();\r\n", 0), 0u);
    const std::string end = "   };\r\n\r\n";
    EXPECT_EQ(script.substr(script.size() - end.size()), end);
}

} // namespace
