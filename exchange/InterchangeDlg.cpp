/*
 * Runs a text import from a dialog and shows its progress in a list. OnInitDialog connects the
 * list to the builders' shared log and posts the import command, which OnCommand passes to
 * OnImportFile. ImportFile does the actual work and needs no window of this dialog, so it can also
 * be called alone.
 */
#include "exchange/InterchangeDlg.h"

#include "exchange/CourseBuildSink.h"
#include "exchange/TemplateFileParser.h"
#include "platform/core/Modal.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinApp.h"
#include "resources/resource.h"

CInterchangeDlg::CInterchangeDlg(CWnd* pParent) : CAppDialog(IDD_INTERCHANGE, pParent), m_strPageFile("TEMP.PG")
{
    CCourseBuildSink::SetLogListBox(nullptr);
    if (CWinApp* pApp = AfxGetApp())
        m_hIcon = pApp->LoadIcon(IDR_MENTORATYPE);
}

CInterchangeDlg::~CInterchangeDlg()
{
    // The log pointer is static and outlives the dialog; left set, the next Log call would write
    // to a destroyed m_log.
    CCourseBuildSink::SetLogListBox(nullptr);
}

void CInterchangeDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEV_LIST, m_log);
}

BOOL CInterchangeDlg::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches m_log to its
    // control, which SetTabStops needs.
    CAppDialog::OnInitDialog();
    if (m_hIcon) {
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
    }
    int nTabStop = 25;
    m_log.SetTabStops(1, &nTabStop);
    CCourseBuildSink::SetLogListBox(&m_log);
    // The import starts as soon as the dialog shows.
    PostMessage(WM_COMMAND, IDC_INTERCHANGE_IMPORT, 0);
    return TRUE;
}

BOOL CInterchangeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_INTERCHANGE_IMPORT:
        OnImportFile();
        return TRUE;
    case IDC_INTERCHANGE_RUN:
        return TRUE;
    default:
        return CAppDialog::OnCommand(wParam, lParam);
    }
}

void CInterchangeDlg::OnImportFile()
{
    // A file chosen here is asked for again at the next click, so that the
    // author can pick another one after a file that failed.
    CString strPath = m_strSourcePath;
    if (strPath.IsEmpty()) {
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
        if (dlg.DoModal() != IDOK)
            return;
        strPath = dlg.GetPathName();
    }
    // After a failure the dialog stays open, with the log still readable and another try possible.
    if (ImportFile(strPath, m_strPageFile, m_pTarget))
        OnOK();
}

int CInterchangeDlg::ImportFile(const CString& strPath, const CString& strPageFile, CPmtStore* pTarget)
{
    CTemplateFileParser parser;
    int nLine = 0;
    TextParseError result = TPE_OK;
    if (m_pCourseHost) {
        parser.SetHost(m_pCourseHost);
        // The host gets ImportBegins before the parser runs, then exactly one of ImportFailed or
        // ImportEnds, depending on the result.
        m_pCourseHost->ImportBegins();
        result = parser.ParseFileIntoCourse(strPath, &nLine, pTarget);
        if (result != TPE_OK)
            m_pCourseHost->ImportFailed();
        else
            m_pCourseHost->ImportEnds();
    } else {
        result = parser.ParseFile(strPath, &nLine, strPageFile, pTarget);
    }
    if (result == TPE_OK)
        return 1;
    CString strText;
    CTextCourseParser::GetParseErrorText(result, strText);
    CString strMessage;
    strMessage.Format("Error %d: line %d\n", static_cast<int>(result), nLine);
    AfxMessageBox(strMessage + strText, MB_OK);
    return 0;
}
