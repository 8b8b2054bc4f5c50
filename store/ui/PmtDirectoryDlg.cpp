/*
 * Lists the sub-files of a page store and works on them: delete, replace or save one, copy the
 * whole store, print or save a listing. FillList walks the store's directory and fills the rows
 * and m_names together; GetSelectedName leads from the selected row back to the name with which
 * the single-file commands start. GetStoreLines and GetRowLines supply the text that OnPrint and
 * OnSaveListing share. The caller sets m_pStore before the dialog opens, and the commands do
 * nothing while it is null.
 */
#include "store/ui/PmtDirectoryDlg.h"

#include "foundation/FileUtils.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "platform/core/Time.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/PmtDirectoryDlg.h"
#include "store/AppFile.h"
#include "store/ui/CopyProgressDlg.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

namespace {

// The store's lines as the listing writes them, formats without line ends.
const char* const kStoreLineFormats[] = {
    "version %20u",
    "sector count %15d",
    "max page count %13d",
    "max sector count %11d",
    "sector size %16d",
    "Unused Sectors %13d",
    "Wasted Sectors %13d",
    "Unused Dir Entries %9d",
};

// Resolves a relative path against the current folder, so that OnCopy compares two absolute paths.
// When the call fails, the path comes back as given.
CString FullPath(const CString& path)
{
    char buffer[4096] = {};
    if (::GetFullPathName(path, sizeof(buffer), buffer, nullptr) == 0)
        return path;
    return CString(buffer);
}

} // namespace

CPmtDirectoryDlg::CPmtDirectoryDlg(CWnd* pParent) : CAppDialog(IDD_PMT_DIRECTORY, pParent) {}

void CPmtDirectoryDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEV_LIST, m_listFiles);
    DDX_Control(pDX, IDC_PMT_CAPACITY, m_staticCapacity);
}

BOOL CPmtDirectoryDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_listFiles.SetColumns("FileName\\File Size\\Last Write", '\\');
    FillList();
    if (m_pStore) {
        CString capacity;
        capacity.Format("%u bytes", static_cast<unsigned>(m_pStore->GetCapacityBytes()));
        m_staticCapacity.SetWindowText(capacity);
    }
    return TRUE;
}

BOOL CPmtDirectoryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_PMT_DELETE:
            OnDelete();
            return TRUE;
        case IDC_PMT_COPY:
            OnCopy();
            return TRUE;
        case IDC_PMT_SAVEFILE:
            OnSaveFile();
            return TRUE;
        case IDC_PMT_PRINT:
            OnPrint();
            return TRUE;
        case IDC_PMT_SAVELISTING:
            OnSaveListing();
            return TRUE;
        case IDC_PMT_REPLACE:
            OnReplaceFile();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// Rebuilds rows and m_names together, because each row carries an index into m_names; clearing
// only one would make rows point at other names.
void CPmtDirectoryDlg::FillList()
{
    m_listFiles.DeleteAllItems();
    m_names.clear();
    if (!m_pStore)
        return;
    CPmtSubFile walker(m_pStore);
    for (int nIndex = walker.FindFirst(); nIndex >= 0; nIndex = walker.FindNext(nIndex)) {
        CString when = CTime(static_cast<time_t>(walker.EntryTime())).Format("%Y-%m-%d %H:%M:%S");
        CString row;
        // A backspace divides the cells, since a sub-file name can itself contain the backslash
        // that divides the headings.
        row.Format("%s\b%u\b%s", walker.EntryName().GetString(), static_cast<unsigned>(walker.EntrySize()),
                   when.GetString());
        // The size before push_back is the index this name is about to get: 0 for the first row, 1
        // for the second.
        m_listFiles.AddRow(static_cast<DWORD_PTR>(m_names.size()), row, '\b');
        m_names.push_back(walker.EntryName());
    }
    m_listFiles.AutoSizeColumns();
}

// Finds the name through the row's stored index, not its position or displayed text. Only the
// first selected row counts. With no selection, or an index outside m_names, the result is empty,
// which the callers take as nothing to do. Names are cut to 255 characters.
CString CPmtDirectoryDlg::GetSelectedName() const
{
    int nSel = m_listFiles.GetNextItem(-1, LVNI_SELECTED);
    if (nSel < 0)
        return CString();
    const DWORD_PTR nName = m_listFiles.GetItemData(nSel);
    if (nName >= m_names.size())
        return CString();
    return m_names[nName].Left(255);
}

// Proposes a file name for saving a sub-file. "pics\logo.bmp" gives "logo.bmp", while "pics\logo",
// having no dot, keeps its whole path. A name with nothing left after its last backslash, or an
// empty one, becomes "*.*".
CString CPmtDirectoryDlg::DefaultSaveName(const CString& strSubFile)
{
    CString name = strSubFile;
    if (name.Find('.') >= 0 && name.Find('\\') >= 0)
        name = name.Mid(name.ReverseFind('\\') + 1);
    if (name.IsEmpty())
        name = "*.*";
    return name;
}

void CPmtDirectoryDlg::OnDelete()
{
    if (!m_pStore)
        return;
    CString name = GetSelectedName();
    if (name.IsEmpty())
        return;
    CString question;
    question.Format("Confirm Deletion of %s", name.GetString());
    if (AfxMessageBox(question, MB_OKCANCEL) != IDOK)
        return;
    CPmtSubFile subFile(m_pStore);
    subFile.Delete(name);
    // The store is read again so that the rows and their indexes match what it holds after the
    // deletion.
    FillList();
}

void CPmtDirectoryDlg::OnCopy()
{
    if (!m_pStore)
        return;
    // Deliberately asked, rather than always written to "COPY.QXC" in the
    // current folder: a fixed name there would silently overwrite an earlier
    // copy (or any file of that name) in whatever folder happens to be current.
    CFileDialog dlg(FALSE, "QXC", "COPY.QXC", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Course Files (*.qxc)|*.qxc|All Files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    if (path.IsEmpty())
        return;
    // The copy replaces its target by renaming; over the store's own file the
    // open store would go on writing into a file no longer on disk.
    if (FullPath(path) == FullPath(m_pStore->GetFilePath())) {
        AfxMessageBox("The copy cannot replace the open course file.", MB_OK | MB_ICONSTOP);
        return;
    }
    // The copy runs in the "Copy Progress" dialog on its worker thread and
    // can be cancelled; the open course is never changed by it.
    CPmtStore::CopyRunnerScope runner([this](const CPmtStore::CopyJob& job) {
        return CCopyProgressDlg::RunStoreCopy(job, this);
    });
    // The runner must still be in scope during this call, whose copy job it hands to the progress
    // dialog.
    m_pStore->Optimize(path, FALSE);
}

void CPmtDirectoryDlg::OnSaveFile()
{
    if (!m_pStore)
        return;
    CString name = GetSelectedName();
    if (name.IsEmpty())
        return;
    {
        // A trial open, so that the user is not asked for a path when the sub-file cannot be read.
        // The block ends the source object before the file dialog appears.
        CAppFile source;
        source.SetMode(APPFILE_SUBFILE);
        if (!source.OpenFile(m_pStore, name, CFile::modeRead))
            return;
        source.Close();
    }
    CFileDialog dlg(FALSE, nullptr, DefaultSaveName(name), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "All Files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    // Copied in 32 KB blocks, written beside the target and renamed over it.
    m_pStore->ExportSubFile(name, dlg.GetPathName());
}

void CPmtDirectoryDlg::OnReplaceFile()
{
    if (!m_pStore)
        return;
    CString name = GetSelectedName();
    if (name.IsEmpty())
        return;
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
    if (open.DoModal() != IDOK)
        return;
    CCopyProgressDlg copy(this);
    copy.m_strTitle = "Replacing File";
    copy.m_pSourceStore = m_pStore;
    copy.m_pDestStore = m_pStore;
    // The modes route the copy from a disk file into a sub-file of m_pStore, and must be set
    // before DoModal starts the run. m_bShowErrors keeps its default of TRUE, so the copy dialog
    // itself reports a failure.
    copy.m_nSourceMode = APPFILE_DISK;
    copy.m_nDestMode = APPFILE_SUBFILE;
    copy.AddFilePair(open.GetPathName(), name);
    copy.DoModal();
}

void CPmtDirectoryDlg::GetStoreLines(CStringArray& lines) const
{
    if (!m_pStore)
        return;
    CString line;
    line.Format(kStoreLineFormats[0], static_cast<unsigned>(m_pStore->GetVersion()));
    lines.Add(line);
    // The order must follow kStoreLineFormats, shifted by one: the version took format 0 above
    // because it is unsigned, so values[0] goes with format 1 and values[6] with format 7. A new
    // line needs an entry in both arrays and a higher loop limit.
    const int values[] = {
        m_pStore->GetHighestSector(),    m_pStore->GetSlotCount(),        m_pStore->GetSectorCount(),
        m_pStore->GetSectorSize(),       m_pStore->CountFreeSectors(),    m_pStore->CountWastedSectors(),
        m_pStore->CountFreeSlots(),
    };
    for (int i = 0; i < 7; ++i) {
        line.Format(kStoreLineFormats[i + 1], values[i]);
        lines.Add(line);
    }
}

// Takes the text from the list control, so a listing shows the rows as displayed, numbered from 1.
// Size comes before name, and the time of the last write is left out.
void CPmtDirectoryDlg::GetRowLines(CStringArray& lines) const
{
    const int nCount = m_listFiles.GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        CString line;
        line.Format("%4i  %9s   %s", i + 1, m_listFiles.GetItemText(i, 1).GetString(),
                    m_listFiles.GetItemText(i, 0).GetString());
        lines.Add(line);
    }
}

void CPmtDirectoryDlg::OnSaveListing()
{
    if (!m_pStore)
        return;
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    CString path = dlg.GetPathName();
    if (path.IsEmpty())
        return;

    CStringArray lines;
    GetStoreLines(lines);
    lines.Add("------------------------------------------------------");
    GetRowLines(lines);

    // Written beside the target and renamed over it, so an earlier listing
    // is never left half written.
    CFile out;
    if (!out.Open(path, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return;
    // modeCreateUnique opened the file under a name of its own, so that name is asked for here and
    // handed on for the rename to path.
    const CString temp = out.GetFilePath();
    ReplaceThroughTemp(out, temp, path, [&](CFile& file) {
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            // The line end is added here because the shared lines carry none; the printer draws
            // them one by one instead.
            CString text = lines[i] + "\r\n";
            file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        }
        return TRUE;
    });
}

void CPmtDirectoryDlg::OnPrint()
{
    if (!m_pStore)
        return;
    CStringArray rows;
    GetRowLines(rows);

    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                     AfxGetMainWnd());
    // The range is a fixed single page, since the real number of pages only comes out while the
    // rows are drawn.
    dlg.m_pd.nFromPage = 1;
    dlg.m_pd.nToPage = 1;
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 1;
    if (dlg.DoModal() != IDOK)
        return;
    HDC hdc = dlg.GetPrinterDC();
    if (!hdc) {
        AfxMessageBox("GetPrinterDC Failed!", MB_OK | MB_ICONSTOP);
        return;
    }
    CDC dc;
    // From here dc holds the printer's context, and each way out must call DeleteDC. Once StartDoc
    // has succeeded, the document must be ended or aborted before that.
    dc.Attach(hdc);

    DOCINFO di = {};
    di.cbSize = sizeof(di);
    di.lpszDocName = "File list";
    if (dc.StartDoc(&di) <= 0) {
        AfxMessageBox("STARTDOC escape problem!", MB_OK | MB_ICONSTOP);
        dc.DeleteDC();
        return;
    }
    if (dc.StartPage() <= 0) {
        dc.AbortDoc();
        dc.DeleteDC();
        return;
    }

    const int px = dc.GetDeviceCaps(LOGPIXELSX);
    const int py = dc.GetDeviceCaps(LOGPIXELSY);
    // Pages break where the printer's page really ends.
    const int nPageHeight = dc.GetDeviceCaps(VERTRES);
    // Positions are device pixels derived from the resolution, six lines to the inch. At 600 dpi a
    // line is 100 high, the left edge is at 300, the right end of the rules at 4800 - 150 = 4650,
    // and the first line at 150.
    const int lh = py / 6;
    const int x = px / 2;
    const int xRight = 8 * px - px / 4;
    int y = py / 4;
    // Draws a bar of lh / 8 one-pixel lines, 12 for a line height of 100. It reads y by reference,
    // so it lands at the current position, but leaves moving y on to the caller.
    auto rule = [&] {
        for (int i = 0; i < lh / 8; ++i) {
            dc.MoveTo(x, y + i);
            dc.LineTo(xRight, y + i);
        }
    };

    const CString when = CTime::GetCurrentTime().Format("%m/%d/%Y, %H:%M:%S");
    dc.TextOut(x, y, when);
    y += lh;
    rule();
    y += lh;
    CStringArray storeLines;
    GetStoreLines(storeLines);
    for (INT_PTR i = 0; i < storeLines.GetSize(); ++i) {
        dc.TextOut(x, y, storeLines[i]);
        y += lh;
    }
    rule();
    y += lh;

    int nPage = 1;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        dc.TextOut(x, y, rows[i]);
        y += lh;
        // A new page when the next row would run past this one's end; only
        // when a row is still to come, so a full last page is not followed
        // by one with its head alone.
        if (i + 1 < rows.GetSize() && y + lh > nPageHeight) {
            dc.EndPage();
            if (dc.StartPage() <= 0) {
                dc.AbortDoc();
                dc.DeleteDC();
                return;
            }
            ++nPage;
            // Later pages get a shorter head than the first: one line with the page number and a
            // rule, without the store's lines. At 600 dpi their rows start at 150 + 100 + 50 =
            // 300.
            y = py / 4;
            CString head;
            head.Format("page:%i     %s     %s", nPage, "File List",
                        CTime::GetCurrentTime().Format("%m/%d/%Y, %H:%M:%S").GetString());
            dc.TextOut(x, y, head);
            y += lh;
            rule();
            y += lh / 2;
        }
    }
    // A page is always open here, even with no rows, because the loop ends one only to start the
    // next.
    dc.EndPage();
    dc.EndDoc();
    dc.DeleteDC();
}
