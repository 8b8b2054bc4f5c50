// The help engine: the application's help file is a folder of HTML pages
// whose first page (the file the program names) holds the contents as
// nested lists; each page may name its index keywords in
//   <meta name="keywords" content="first keyword; second keyword">
// WinHelp shows the file in the help window: contents, index and search
// beside the page, with Back, Forward and Contents. HELP_KEY opens the page
// of a keyword (its data: the keyword's text).
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

// WinHelp: the topic of a keyword of the index; the data is the keyword's
// text.
constexpr UINT HELP_KEY = 0x0101;

namespace platform {

// The help file of the program of this name: "help/<name>.html" beside the
// program (where the build puts it), else in "../share/<name>/help/" of an
// installed program; the first when neither is there. The name is lower
// case.
CString FindHelpFile(const char* pszAppName);

// One line of the contents: its depth (0 for the top level), its title and
// the page it opens (a path, with "#anchor" when it has one).
struct HelpContentsEntry {
    int nDepth = 0;
    CString strTitle;
    CString strTarget;
};
std::vector<HelpContentsEntry> ReadHelpContents(const CString& strHelpFile);

// One keyword of the index and the pages (paths) that name it, in the
// order of the keywords, without regard to case.
struct HelpIndexEntry {
    CString strKeyword;
    std::vector<CString> pages;
};
std::vector<HelpIndexEntry> ReadHelpIndex(const CString& strHelpFile);

// The page of a keyword: the index's entry that matches it without regard
// to case, else the first that begins with it, at the heading on the page
// that names the keyword ("page#id") when there is one; empty when no
// entry matches.
CString FindHelpTopic(const CString& strHelpFile, const CString& strKeyword);

// The pages whose text holds every word of the query (without regard to
// case), in the contents' order: their paths.
std::vector<CString> SearchHelp(const CString& strHelpFile, const CString& strQuery);

// The page the help window shows (its path, with "#anchor" when it shows
// one) and its title; empty when no help window is shown.
CString ShownHelpPage();
CString ShownHelpTitle();
// Where the shown help window lies on the screen, its frame counted; empty
// when no help window is shown.
RECT ShownHelpWindowRect();
// What the Back and Forward buttons of the help window do; FALSE when there
// is no page to go to.
BOOL HelpWindowBack();
BOOL HelpWindowForward();
// The help window follows a link of the page it shows, as a click on it
// does (an address relative to the page); FALSE when the page has no such
// link.
BOOL HelpWindowFollowLink(const CString& strHref);
// Closes the help window (as HELP_QUIT does).
void CloseHelpWindow();

// Shows the help file in the help window (the WinHelp commands); FALSE when
// the file cannot be read.
BOOL ShowHelpFile(const CString& strHelpFile, UINT uCommand, ULONG_PTR dwData);

} // namespace platform
