/*
 * Runs the dialog in which a user draws, deletes and configures the hot spots of an image.
 * EditImage fills in the dialog's inputs and runs it; OnInitDialog copies the image's regions into
 * the preview, and edits are made to that copy until OK copies it back. A row's position in the
 * list is the index of its region in the preview's array, so both have to change together. Drawing
 * is handed to the preview, whose end-of-definition command comes back through OnCommand.
 */
#include "images/HotspotDlg.h"

#include "foundation/ui/AppHelp.h"
#include "images/HotspotArray.h"
#include "images/EditorPreview.h"
#include "images/Image.h"
#include "store/model/PageHost.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/ImageMenu.h"

namespace {

CHotspotDlg::ActionEditor& EditorSlot()
{
    // A function-local static is built on first use, so an editor can be installed during static
    // initialisation elsewhere.
    static CHotspotDlg::ActionEditor editor;
    return editor;
}

const UINT kTriggerBoxes[] = {IDC_HOTSPOT_LEFT, IDC_HOTSPOT_RIGHT,  IDC_HOTSPOT_DOUBLE,
                              IDC_HOTSPOT_MIDDLE, IDC_HOTSPOT_CTRL, IDC_HOTSPOT_SHIFT};

} // namespace

CHotspotDlg::ActionEditor CHotspotDlg::SetActionEditor(ActionEditor editor)
{
    // After the swap the parameter holds the previous editor, which lets a caller put it back
    // later.
    std::swap(EditorSlot(), editor);
    return editor;
}

CHotspotDlg::CHotspotDlg(CWnd* pParent) : CAppDialog(IDD_HOTSPOT, pParent) {}

CHotspotDlg::~CHotspotDlg()
{
    if (m_pPreview)
        m_pPreview->FreeImage();
}

void CHotspotDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOTSPOT_LIST, m_list);
    DDX_Check(pDX, IDC_HOTSPOT_CTRL, m_bCtrl);
    DDX_Check(pDX, IDC_HOTSPOT_DOUBLE, m_bDouble);
    DDX_Check(pDX, IDC_HOTSPOT_LEFT, m_bLeft);
    DDX_Check(pDX, IDC_HOTSPOT_MIDDLE, m_bMiddle);
    DDX_Check(pDX, IDC_HOTSPOT_RIGHT, m_bRight);
    DDX_Check(pDX, IDC_HOTSPOT_SHIFT, m_bShift);
}

BOOL CHotspotDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_pPreview = images::CreateEditorPreview(this, m_rcPreview, m_pStore, m_strFileName);
    // The preview works on its own copy, so cancelling leaves the image's regions as they were.
    if (m_pSourceRegions)
        m_pPreview->m_hotspots.Copy(*m_pSourceRegions);
    // Needs m_list attached by DDX_Control in DoDataExchange, and the regions already copied.
    FillList();
    m_pPreview->Invalidate(FALSE);
    return TRUE;
}

int CHotspotDlg::SelectedRegion() const
{
    if (!m_pPreview || !m_list.GetSafeHwnd())
        return -1;
    const int nSel = m_list.GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the upper bound guards against a row without a
    // region.
    if (nSel < 0 || nSel > m_pPreview->m_hotspots.GetUpperBound())
        return -1;
    return nSel;
}

void CHotspotDlg::EnableSelectionControls(BOOL bEnable)
{
    for (UINT id : {IDC_HOTSPOT_DELETE, IDC_HOTSPOT_FUNCTION})
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->EnableWindow(bEnable);
    for (UINT id : kTriggerBoxes)
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->EnableWindow(bEnable);
}

void CHotspotDlg::EnableDrawingControls(BOOL bEnable)
{
    // OK and Cancel are included so that these buttons can't close the dialog while a shape is
    // being drawn. The casts give the braced list a single element type.
    for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), IDC_HOTSPOT_HELP, IDC_HOTSPOT_FUNCTION,
                    IDC_HOTSPOT_DELETE, IDC_HOTSPOT_ADD_REGION, IDC_HOTSPOT_ADD_RECTANGLE})
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->EnableWindow(bEnable);
    for (UINT id : kTriggerBoxes)
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->EnableWindow(bEnable);
}

void CHotspotDlg::FillList()
{
    m_list.ResetContent();
    if (m_pPreview) {
        for (int i = 0; i < m_pPreview->m_hotspots.GetSize(); ++i) {
            CString entry;
            entry.Format("#%u", static_cast<unsigned>(i + 1));
            m_list.AddString(entry.GetString());
        }
        // Selects the last row, since CHotspotArray::Add appends a new region at the end.
        if (m_list.GetCount() > 0)
            m_list.SetCurSel(m_list.GetCount() - 1);
    }
    SelectionChanged();
    // Comes after EndDefine has enabled everything, so Delete, Function and the trigger boxes go
    // grey again when the list is still empty.
    EnableSelectionControls(m_list.GetCount() > 0);
}

void CHotspotDlg::SelectionChanged()
{
    if (!m_pPreview)
        return;
    // Set before the early return, so that having no selection clears the highlight as well. The
    // check boxes then keep their last state.
    m_pPreview->m_nHighlightedRegion = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    const int nRegion = SelectedRegion();
    if (nRegion < 0)
        return;
    const int f = m_pPreview->m_hotspots.GetAt(nRegion)->m_nFlags;
    m_bLeft = (f & HOTSPOT_LBUTTON) != 0;
    m_bRight = (f & HOTSPOT_RBUTTON) != 0;
    m_bShift = (f & HOTSPOT_SHIFT) != 0;
    m_bCtrl = (f & HOTSPOT_CONTROL) != 0;
    m_bMiddle = (f & HOTSPOT_MBUTTON) != 0;
    m_bDouble = (f & HOTSPOT_DOUBLECLICK) != 0;
    UpdateData(FALSE);
}

void CHotspotDlg::TriggerChanged()
{
    // Fetches the boxes into the members first; the flags below are built from those.
    UpdateData(TRUE);
    const int nRegion = SelectedRegion();
    if (nRegion < 0)
        return;
    // The flags are rebuilt from zero, so the six boxes decide the whole value. Left and Ctrl
    // ticked give HOTSPOT_LBUTTON | HOTSPOT_CONTROL, which FindTriggered compares for equality
    // with the click's flags.
    int f = 0;
    if (m_bCtrl)
        f |= HOTSPOT_CONTROL;
    if (m_bDouble)
        f |= HOTSPOT_DOUBLECLICK;
    if (m_bLeft)
        f |= HOTSPOT_LBUTTON;
    if (m_bMiddle)
        f |= HOTSPOT_MBUTTON;
    if (m_bRight)
        f |= HOTSPOT_RBUTTON;
    if (m_bShift)
        f |= HOTSPOT_SHIFT;
    m_pPreview->m_hotspots.GetAt(nRegion)->m_nFlags = f;
}

void CHotspotDlg::AddRegion(BOOL bRectangle)
{
    if (!m_pPreview)
        return;
    AfxMessageBox(bRectangle ? "Mouse click on first corner of\nrectangle, release mouse on second corner."
                             : "Click on each point within the hotspot polygon.\nClick the right mouse button to end.",
                  MB_ICONINFORMATION);
    // The controls stay disabled until the preview's IDC_HOTSPOT_END_DEFINE command reaches
    // EndDefine.
    EnableDrawingControls(FALSE);
    m_pPreview->m_nShapeKind = bRectangle ? 0 : 1;
    m_pPreview->StartHotspotDefinition(IDC_HOTSPOT_END_DEFINE);
}

void CHotspotDlg::EndDefine()
{
    EnableDrawingControls(TRUE);
    FillList();
}

void CHotspotDlg::DeleteSelected()
{
    const int nRegion = SelectedRegion();
    if (nRegion < 0)
        return;
    // Row and region are both removed before SelectionChanged, which uses the row number as region
    // index.
    m_list.DeleteString(static_cast<UINT>(nRegion));
    m_pPreview->m_hotspots.RemoveAt(nRegion);
    m_pPreview->m_nHighlightedRegion = -1;
    // The entry before the deleted one, or the new first one.
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(nRegion > 0 ? nRegion - 1 : 0);
    // SetCurSel sends no LBN_SELCHANGE, so the highlight and boxes are brought up to date by hand.
    // Deleting index 2 of three selects index 1; deleting index 0 selects the region that moved
    // into its place.
    SelectionChanged();
    m_pPreview->Invalidate(FALSE);
    if (m_list.GetCount() == 0)
        EnableSelectionControls(FALSE);
}

void CHotspotDlg::EditFunction()
{
    const int nRegion = SelectedRegion();
    if (nRegion < 0)
        return;
    // A reference into the preview's stored region, so changes to it take effect in place and
    // reach the image only on OK.
    CFunctionAction& action = m_pPreview->m_hotspots.GetAt(nRegion)->m_action;
    // An installed editor replaces the built-in one entirely, and the host, parent and store
    // pointers below are then not set here.
    if (EditorSlot()) {
        EditorSlot()(action, *this);
        return;
    }
    action.m_pView = m_pHost;
    action.m_pParentWnd = this;
    action.m_pPageStore = m_pStore;
    action.EditProperties(0, 0, 0, 1, 1, 0, 1, 1, 1, 1);
}

BOOL CHotspotDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    switch (nId) {
    case IDC_HOTSPOT_ADD_REGION: AddRegion(FALSE); return TRUE;
    case IDC_HOTSPOT_ADD_RECTANGLE: AddRegion(TRUE); return TRUE;
    case IDC_HOTSPOT_END_DEFINE: EndDefine(); return TRUE;
    case IDC_HOTSPOT_DELETE: DeleteSelected(); return TRUE;
    case IDC_HOTSPOT_FUNCTION: EditFunction(); return TRUE;
    case IDC_HOTSPOT_HELP: ShowAppHelp("hot spots"); return TRUE;
    case IDC_HOTSPOT_LIST:
        // Other list notifications are swallowed as handled.
        if (nCode == LBN_SELCHANGE)
            SelectionChanged();
        return TRUE;
    case IDC_HOTSPOT_LEFT:
    case IDC_HOTSPOT_RIGHT:
    case IDC_HOTSPOT_MIDDLE:
    case IDC_HOTSPOT_CTRL:
    case IDC_HOTSPOT_SHIFT:
    case IDC_HOTSPOT_DOUBLE: TriggerChanged(); return TRUE;
    default: break;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

int CHotspotDlg::EditImage(CImage& image)
{
    CHotspotDlg dlg(&image);
    // These members have to be set before DoModal, because OnInitDialog reads the file name, store
    // and source regions.
    dlg.m_strFileName = image.GetFileName();
    dlg.m_pSourceRegions = &image.m_hotspots;
    dlg.m_pStore = image.m_pStore;
    dlg.m_pHost = image.m_pHost;
    if (image.m_pHost)
        image.m_pHost->OnSavePage();
    const int nResult = static_cast<int>(dlg.DoModal());
    // The preview is still read after the dialog has closed, so its regions must outlive the modal
    // loop; the destructor frees its image later.
    if (nResult == IDOK && dlg.m_pPreview)
        image.m_hotspots.Copy(dlg.m_pPreview->m_hotspots);
    if (image.GetSafeHwnd())
        image.Invalidate(FALSE);
    return nResult;
}
