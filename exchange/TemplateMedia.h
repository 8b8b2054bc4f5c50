// The media of a page read from a file (a page template, or a page that
// Insert > File brings): the pictures, films and sounds its elements name
// come into the course with the page, as Insert brings a chosen file in.
// A template's medium is looked for in the template's own folder (the
// folder named like the template file without its extension), then in the
// template's group folder; an imported page's in the folders its import
// gives. A medium is a plain file inside one of the folders, reached without
// following a symbolic link. It becomes a member of the course under its
// file name, or under a name of its own when the course holds another file
// of that name (store/MediaMember.h), and the element then names that
// member. A medium found nowhere, named outside the folders, or reached
// through a link is left out: a picture or film whose own file it is leaves
// the page, any other element (a button's face or clip, a hot spot's sound)
// no longer names it, and the author is told once. A picture too large to
// show, or one that cannot be shown at all (damaged, empty), is left out
// the same way, told as Insert > Image tells it. Once the course refuses one medium (a full
// disk), the page's others are not tried: the page is not whole, and its
// caller decides what becomes of it.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

class CPmtStore;

struct TemplateMediaResult {
    // The page file was read and, where a name changed, written back.
    BOOL bDone = FALSE;
    // The names left out, in page order, each once.
    std::vector<CString> missing;
    // Those of them that were found as a symbolic link, and those named
    // outside the folders.
    std::vector<CString> links;
    std::vector<CString> outside;
    // Those that were found but could not be written into the course (a
    // full disk), and the reason the last of them gave.
    std::vector<CString> notCopied;
    long lWriteError = 0;
    // The pictures found but too large to show or damaged, left out the
    // same way and not among the names above: what the author is told of
    // each, as Insert tells it.
    std::vector<CString> tooLarge;
    // The members written into the course for the page (not those it held
    // already): what a page that cannot be kept takes out with it.
    std::vector<CString> brought;

    // Adds another page's names left out (each name once).
    void Add(const TemplateMediaResult& other);
};

class CTemplateMedia {
public:
    // Brings the media named by the page file strPageFile of the store (a
    // page just read from the template file strTemplatePath) into the
    // store, and names them in the page file as the course holds them.
    static TemplateMediaResult BringIn(CPmtStore* pStore, const CString& strPageFile, const CString& strTemplatePath);
    // The same for a page whose media are looked for in the sub-folders of
    // the root folder, in turn (each empty for the root itself, or ending
    // with a separator). Nothing below the root is reached through a link.
    static TemplateMediaResult BringInFrom(CPmtStore* pStore, const CString& strPageFile, const CString& strRoot,
                                           const std::vector<CString>& subfolders);

    // The one message that names the template's media left out; empty when
    // none was.
    static CString MissingMessage(const TemplateMediaResult& result);
    // The lines of such a message: each name left out on a line of its own,
    // a link or a name outside the folders said to be one.
    static CString LeftOutLines(const TemplateMediaResult& result);
};
