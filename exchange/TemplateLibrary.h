// The file side of the template manager: the template root, the group
// folders with their "GROUP.DAT" and "BLANK.KXF", and the deletion of groups
// and templates. Folder and file names come from "CACHE.DAT" or from the
// author, so each one is checked to stay inside the root before anything is
// created or deleted.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CTemplateLibrary {
public:
    // The root with a trailing separator (an empty root stays empty).
    static CString NormalizeRoot(const CString& strRoot);
    // TRUE when something named "MAIN" (any case) is in the root.
    static BOOL HasMainGroup(const CString& strRoot);
    // The folder "TEMPLATE" beside the root, made when missing; FALSE when
    // it cannot be made.
    static BOOL MakeTemplateFolder(const CString& strRoot, CString& strMade);
    // root + name, or empty when the name is empty, absolute or climbs out
    // of the root with "..".
    static CString InsideRoot(const CString& strRoot, const CString& strName);

    // Makes the group folder (an existing one is fine) and writes its
    // "GROUP.DAT" and a blank template. FALSE with the message to show.
    static BOOL CreateGroup(const CString& strRoot, const CString& strName, const CString& strFolder,
                            const CString& strDescription, CString& strMessage);
    // Deletes the files of the group folder, then the folder. FALSE with the
    // message to show ("Can't remove group '%s'", or the refusal of a name
    // that leaves the root).
    static BOOL DeleteGroup(const CString& strRoot, const CString& strName, const CString& strFolder,
                            CString& strMessage);
    // Deletes a template file, its ".BMP" and ".JPG" pictures and the folder
    // named like it. FALSE with the message when a name leaves the root.
    static BOOL DeleteTemplate(const CString& strRoot, const CString& strFolder, const CString& strFile,
                               CString& strMessage);

    static CString RefusedMessage(const CString& strName);

    // The template groups that come with the program at strExePath:
    // "share/brevalincoursia/TEMPLATE" beside "bin" in an installed copy,
    // "TEMPLATE" at the top of the build tree; empty when neither is there.
    static CString ShippedFolder(const CString& strExePath);
    // A root without a main group gets the groups that come with the
    // program: each group folder of strShipped that the root lacks is copied
    // into it (the root made when missing), so that the author's copy can be
    // changed. Nothing is done when the root has a main group. FALSE when a
    // group could not be copied whole.
    static BOOL AddShippedGroups(const CString& strRoot, const CString& strShipped);
};
