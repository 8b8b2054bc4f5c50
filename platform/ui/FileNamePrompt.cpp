/*
 * Builds the filter, default extension and flags for a file dialog, runs it over the main window
 * and writes the path back on IDOK alone.
 */
#include "platform/ui/FileNamePrompt.h"

#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"

namespace platform {

BOOL PromptFileName(bool open, CString& path, const CString& caption, const CString& filterName,
                    const CString& filterExt)
{
    CString filter;
    // ".qxc" with "Courses (*.qxc)" gives "Courses (*.qxc)|*.qxc|All Files (*.*)|*.*||"; if either
    // is empty, just the last pair remains.
    if (!filterName.IsEmpty() && !filterExt.IsEmpty())
        filter = filterName + "|*" + filterExt + "|";
    filter += "All Files (*.*)|*.*||";
    CString defExt = filterExt;
    if (defExt.Left(1) == ".")
        defExt = defExt.Mid(1);
    const DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dlg(open ? TRUE : FALSE, defExt.IsEmpty() ? nullptr : defExt.GetString(),
                    path.IsEmpty() ? nullptr : path.GetString(), flags, filter, AfxGetMainWnd());
    dlg.m_ofn.lpstrTitle = caption.GetString();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    path = dlg.GetPathName();
    return TRUE;
}

} // namespace platform
