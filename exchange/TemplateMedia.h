// The media of a page template: the pictures, films and sounds its elements
// name come into the course with the template's page, as Insert brings a
// chosen file in. A medium is looked for in the template's own folder (the
// folder named like the template file without its extension), then in the
// template's group folder. It becomes a member of the course under its file
// name, or under a name of its own when the course holds another file of
// that name (store/MediaMember.h), and the element then names that member.
// A medium found nowhere, or named outside the template's folder, is left
// out: the element no longer names it, and the author is told once.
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
};

class CTemplateMedia {
public:
    // Brings the media named by the page file strPageFile of the store (a
    // page just read from the template file strTemplatePath) into the
    // store, and names them in the page file as the course holds them.
    static TemplateMediaResult BringIn(CPmtStore* pStore, const CString& strPageFile, const CString& strTemplatePath);

    // The one message that names the media left out; empty when none was.
    static CString MissingMessage(const std::vector<CString>& missing);
};
