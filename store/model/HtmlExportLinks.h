// CHtmlExportLinks: what the page export tells the elements it writes about
// the other pages it writes: an element whose action goes to a page links to
// the file written for that page, or leaves the link out when that page was
// not written.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"

class CHtmlExportLinks {
public:
    virtual ~CHtmlExportLinks() = default;
    // The address, relative to the page being written, of the page an action
    // with this function code goes to (the jump target is used by the jump
    // functions only); empty when that page was not written.
    virtual CString PageLink(int nFunction, int nBookId, const CGuidValue& pageGuid) const
    {
        return CString();
    }
};
