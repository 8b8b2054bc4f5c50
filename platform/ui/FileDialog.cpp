/*
 * Asks the user for files to open or a name to save under, and keeps the chosen paths for the
 * getters. The constructor fills m_ofn, and DoModal reads its settings from there, so changes to
 * it must come before that call. DoModal takes its answer from the modal hook if that gives one,
 * checking each path with CheckPath, and otherwise runs a QFileDialog. Either way the paths end in
 * m_paths, with the first also copied to the m_ofn buffer. The helpers at the top split paths,
 * settle extensions and translate filters.
 */
#include "platform/ui/FileDialog.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/ui/CommonControlsInternal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

namespace platform {

// An empty result means a regular file is there and can be opened; otherwise the result is the
// message for the user. The native path is the one tested, the other the one shown.
CString NoFileToOpenText(const CString& path, const std::string& nativePath)
{
    if (IsRegularFile(nativePath))
        return CString();
    const char* what = IsFolder(nativePath) ? "a folder" : OtherThanFileAt(nativePath);
    if (!what)
        return path + "\nFile not found.\nCheck the file name and try again.";
    return path + "\nThis is " + what + ", not a file.\nChoose a file and try again.";
}

} // namespace platform

namespace {

// Without wantDir, anything that is not a folder counts. A path that stat cannot reach for
// whatever reason counts as absent.
bool Exists(const CString& path, bool wantDir)
{
    struct stat st {};
    std::string native = platform::ToUtf8(path.str());
    if (stat(native.c_str(), &st) != 0)
        return false;
    return wantDir ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives "." for the current folder.
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : slash == 0 ? CString("/") : CString(".");
}

CString NameOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

// A typed name whose extension differs from the file on disk only in case
// ("AUTHOR.qxc" for "AUTHOR.QXC") names that file; else the path as typed.
CString WithExtensionCaseOnDisk(const CString& path)
{
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    // Leaves alone a name without an extension, a dot that belongs to a folder ("/a.d/file") and a
    // name whose one dot comes first ("/a/.rc").
    if (dot <= slash + 1)
        return path;
    const QFileInfo typed(platform::ToQ(path));
    const QString stem = platform::ToQ(path.Mid(slash + 1, dot - slash - 1));
    const QString ext = platform::ToQ(path.Mid(dot + 1));
    const QDir folder = typed.absoluteDir();
    // The stem must match exactly and the first match wins. The result is built on the absolute
    // folder, so a relative path that matches comes back absolute.
    for (const QString& name : folder.entryList(QDir::Files)) {
        const int nameDot = static_cast<int>(name.lastIndexOf('.'));
        if (nameDot > 0 && name.left(nameDot) == stem && name.mid(nameDot + 1).compare(ext, Qt::CaseInsensitive) == 0)
            return platform::FromQ(folder.filePath(name));
    }
    return path;
}

// The path with the default extension added to a name without one; for a
// file to open that is there only under the name as typed, that name.
CString WithDefaultExtension(const CString& path, const char* defExt, BOOL bOpen)
{
    // Any dot in the name counts as an extension, even one at its end.
    if (!defExt || !*defExt || NameOf(path).Find('.') >= 0)
        return path;
    const CString withExt = path + "." + defExt;
    // With "txt" as the default, opening "notes" gives "notes" if that file exists and neither
    // "notes.txt" nor "notes.TXT" does; in other cases it gives "notes.txt".
    if (bOpen && Exists(path, false) && !Exists(withExt, false) && !Exists(WithExtensionCaseOnDisk(withExt), false))
        return path;
    return withExt;
}

// Extensions compare without regard to case, as on the platform the
// program comes from: "*.qxc" also lists "AUTHOR.QXC" (the dialog is told
// to match without case too, for names like "Author.Qxc").
QString CaseBlindPatterns(const QString& patterns)
{
    QStringList out;
    // "*.Qxc" becomes "*.Qxc *.qxc *.QXC", while "*" has no variants and stays single.
    for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts))
        for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()})
            if (!out.contains(variant))
                out << variant;
    return out.join(' ');
}

// "Text (*.txt)|*.txt||" -> the Qt filter list "Text (*.txt)".
QStringList QtFilters(const CString& filter)
{
    QStringList out;
    CString rest = filter;
    // Each turn takes one description and its patterns. "Text (*.txt)|*.txt;*.log|All (*.*)|*.*||"
    // gives "Text (*.txt *.TXT *.log *.LOG)" and "All (*)".
    while (!rest.IsEmpty()) {
        int bar = rest.Find('|');
        if (bar < 0)
            break;
        CString desc = rest.Left(bar);
        rest = rest.Mid(bar + 1);
        bar = rest.Find('|');
        CString patterns = bar < 0 ? rest : rest.Left(bar);
        rest = bar < 0 ? CString() : rest.Mid(bar + 1);
        // The closing double bar leaves a lone "|", which reads as an empty pair and ends the
        // list.
        if (desc.IsEmpty() && patterns.IsEmpty())
            break;
        desc.Trim();
        // The description usually shows the patterns itself; Qt reads the
        // last parenthesised group, so it is replaced by the real ones.
        if (desc.Right(1) == ")") {
            int open = desc.ReverseFind('(');
            if (open >= 0) {
                desc = desc.Left(open);
                desc.TrimRight();
            }
        }
        patterns.Replace(";", " ");
        // "*.*" stands for all files, but Qt would take it to require a dot in the name.
        patterns.Replace("*.*", "*");
        out << platform::ToQ(desc) + " (" + CaseBlindPatterns(platform::ToQ(patterns)) + ")";
    }
    return out;
}

} // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_pParentWnd(pParentWnd)
{
    // Zeroing also makes the title and initial folder pointers null, which DoModal takes as not
    // given.
    std::memset(&m_ofn, 0, sizeof(m_ofn));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof(m_szFileName);
    if (lpszDefExt) {
        // m_ofn holds bare pointers, so the strings are copied into members that live as long as
        // it does.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.GetString();
    }
    if (lpszFileName) {
        std::strncpy(m_szFileName, lpszFileName, sizeof(m_szFileName) - 1);
    }
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        m_ofn.lpstrFilter = m_strFilter.GetString();
    }
}

CFileDialog::~CFileDialog() = default;

// Completes the path in place and checks it as the flags ask, telling the user what is wrong
// before it returns FALSE. The extension is settled first, so that the later checks judge the
// final name.
BOOL CFileDialog::CheckPath(CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    // Default extension for a name without one.
    path = WithDefaultExtension(path, m_ofn.lpstrDefExt, m_bOpenFileDialog);
    if (m_ofn.Flags & OFN_NOVALIDATE)
        return TRUE;
    if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !Exists(FolderOf(path), true)) {
        AfxMessageBox(path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    // The name as given is preferred; the spelling on disk is looked up when that is missing, and
    // before the must-exist check so that a difference in case does not fail it.
    if (m_bOpenFileDialog && !Exists(path, false))
        path = WithExtensionCaseOnDisk(path);
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST)) {
        const CString told = platform::NoFileToOpenText(path, platform::ToUtf8(path.str()));
        if (!told.IsEmpty()) {
            AfxMessageBox(told, MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    }
    // A folder of that name does not raise the question, since Exists is asked for something other
    // than a folder.
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && Exists(path, false)) {
        if (AfxMessageBox(path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
            return FALSE;
    }
    return TRUE;
}

INT_PTR CFileDialog::DoModal()
{
    // Cleared first, so that after a cancel the getters fall back to m_szFileName instead of an
    // earlier choice.
    m_paths.clear();
    CString initialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    CString proposed = m_szFileName;
    // Given no folder, the dialog opens where the user keeps documents,
    // never in whatever folder the program was started from.
    if (initialDir.IsEmpty() && proposed.Find('/') < 0)
        initialDir = platform::DocumentsFolder();
    // Folder "/docs" and name "a.txt" give "/docs/a.txt", with no second slash if the folder ends
    // in one. A name starting with '/' stays as it is, and without a name the folder alone is
    // proposed.
    if (!initialDir.IsEmpty() && !proposed.IsEmpty() && proposed[0] != '/')
        proposed = initialDir + (initialDir.Right(1) == "/" ? "" : "/") + proposed;
    else if (proposed.IsEmpty())
        proposed = initialDir;
    CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(m_bOpenFileDialog ? "Open" : "Save As");

    std::vector<CString> chosen;
    platform::CancelModes();
    platform::ModalStep step;
    step.kind = platform::ModalKind::FileDialog;
    step.caption = title;
    // The text goes both ways: it hands the proposal to the hook and brings back the chosen paths.
    step.text = proposed;
    step.window = this;
    std::optional<int> answer = platform::AskModalHook(step);
    // No value means the hook did not answer, and the Qt dialog is shown instead.
    if (answer) {
        if (*answer != IDOK)
            return IDCANCEL;
        CString all = step.text;
        all.Replace("\r\n", "\n");
        int start = 0;
        // The answer holds one path per line; blank lines are skipped. One path that fails its
        // check cancels the whole choice. The test allows start to equal the length, so an answer
        // ending in a line break finishes on an empty piece.
        while (start <= all.GetLength()) {
            int nl = all.Find('\n', start);
            CString one = nl < 0 ? all.Mid(start) : all.Mid(start, nl - start);
            one.Trim();
            if (!one.IsEmpty()) {
                if (!CheckPath(one))
                    return IDCANCEL;
                chosen.push_back(one);
            }
            if (nl < 0)
                break;
            start = nl + 1;
        }
        if (chosen.empty())
            return IDCANCEL;
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
            chosen.resize(1);
    } else {
        QWidget* owner = m_pParentWnd ? platform::WidgetOf(m_pParentWnd->GetSafeHwnd()) : nullptr;
        if (!owner)
            if (CWnd* main = platform::CurrentMainWindow())
                owner = platform::WidgetOf(main->GetSafeHwnd());
        QFileDialog dlg(owner, platform::ToQ(title));
        dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // AnyFile lets the user name a file that does not exist yet, which a single choice allows
        // unless OFN_FILEMUSTEXIST is set.
        if (m_bOpenFileDialog)
            dlg.setFileMode((m_ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                            : (m_ofn.Flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
        else
            dlg.setFileMode(QFileDialog::AnyFile);
        // Qt asks before replacing a file unless told not to, so the question is turned off when
        // the flag is missing.
        if (!(m_ofn.Flags & OFN_OVERWRITEPROMPT))
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        QStringList filters = QtFilters(m_ofn.lpstrFilter ? CString(m_ofn.lpstrFilter) : CString());
        if (!filters.isEmpty()) {
            dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
            dlg.setNameFilters(filters);
            // nFilterIndex counts from 1. Zero or a number past the list leaves Qt's own choice of
            // filter.
            int index = static_cast<int>(m_ofn.nFilterIndex) - 1;
            if (index >= 0 && index < filters.size())
                dlg.selectNameFilter(filters[index]);
        }
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt)
            dlg.setDefaultSuffix(platform::ToQ(m_ofn.lpstrDefExt));
        if (!proposed.IsEmpty()) {
            if (Exists(proposed, true))
                dlg.setDirectory(platform::ToQ(proposed));
            else
                dlg.selectFile(platform::ToQ(proposed));
        }
        if (dlg.exec() != QDialog::Accepted)
            return IDCANCEL;
        const CString defExt = m_ofn.lpstrDefExt ? CString(m_ofn.lpstrDefExt) : CString();
        for (const QString& f : dlg.selectedFiles()) {
            CString one = platform::FromQ(f);
            // The dialog adds the default extension to any name without
            // one; a file there under the name as typed is taken as typed.
            if (m_bOpenFileDialog && !defExt.IsEmpty() && !Exists(one, false) &&
                one.GetLength() > defExt.GetLength() + 1 && one.Right(defExt.GetLength() + 1).CompareNoCase("." + defExt) == 0) {
                // If the dialog returns "/d/notes.txt" and no such file exists, "/d/notes" is
                // tried; WithDefaultExtension hands it back unchanged when that file is there
                // under the bare name.
                const CString typed = one.Left(one.GetLength() - defExt.GetLength() - 1);
                if (WithDefaultExtension(typed, m_ofn.lpstrDefExt, TRUE) == typed)
                    one = typed;
            }
            chosen.push_back(one);
        }
        if (chosen.empty())
            return IDCANCEL;
        // The filter the user ended on goes back counted from 1. Without filters the search gives
        // -1 and the index keeps its value.
        int filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
        if (filterIndex >= 0)
            m_ofn.nFilterIndex = static_cast<DWORD>(filterIndex + 1);
    }
    m_paths = chosen;
    // The first path in the caller's buffer, as the platform leaves it.
    CString first = m_paths.front();
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        // A path too long for the buffer is cut to leave room for the null; m_paths keeps it whole
        // for the getters.
        size_t n = std::min<size_t>(static_cast<size_t>(first.GetLength()), m_ofn.nMaxFile - 1);
        std::memcpy(m_ofn.lpstrFile, first.GetString(), n);
        m_ofn.lpstrFile[n] = 0;
    }
    int slash = first.ReverseFind('/');
    // For "/d/notes.txt" the name starts at 3 and the extension at 9. Without an extension the
    // second offset is the path's length, and a dot in a folder's name does not count.
    m_ofn.nFileOffset = static_cast<WORD>(slash + 1);
    int dot = first.ReverseFind('.');
    m_ofn.nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : first.GetLength());
    return IDOK;
}

// Before DoModal has succeeded this is the proposed name held in the buffer.
CString CFileDialog::GetPathName() const
{
    return m_paths.empty() ? CString(m_szFileName) : m_paths.front();
}

CString CFileDialog::GetFileName() const
{
    return NameOf(GetPathName());
}

// The part after the last dot, without the dot: "a.tar.gz" gives "gz", and GetFileTitle gives
// "a.tar".
CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    return FolderOf(GetPathName());
}

// A position is the index plus one, so that null is free to mean the end.
POSITION CFileDialog::GetStartPosition() const
{
    return m_paths.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

// Returns the path at pos and moves pos on. With two paths, position 1 gives the first and becomes
// 2, then 2 gives the second and becomes null. A null or outdated position gives an empty string
// and sets pos to null.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(pos) - 1);
    if (!pos || index >= m_paths.size()) {
        pos = nullptr;
        return CString();
    }
    pos = index + 1 < m_paths.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(index + 2)) : nullptr;
    return m_paths[index];
}
