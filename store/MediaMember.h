// The name under which a disk file becomes a member of the course store.
//
// A member is named after the file (its last path part). When the course
// already holds a member of that name with other bytes, the file gets a
// name of its own ("same(2).png", "same(3).png", ...): two files of one name
// from two folders never overwrite each other, and a member already stored
// never changes its bytes or its name under the elements that show it. A
// member that holds exactly the file's bytes is shared.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPmtStore;

struct MediaMemberChoice {
    CString strName;
    // The member already holds the file's bytes: nothing to copy.
    BOOL bHeld = FALSE;
};

// The file's last path part ('/' or '\\' separated).
CString MediaFileBaseName(const CString& strPath);

// The member for the disk file in the store. Without a store, or for a file
// that cannot be read, the base name and bHeld FALSE.
MediaMemberChoice ChooseMediaMember(CPmtStore* pStore, const CString& strDiskPath);
