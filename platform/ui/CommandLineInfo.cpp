/*
 * Sorts command-line arguments, one call each, into a shell command, file name and printer
 * details. Earlier arguments decide how later ones are read.
 */
#include "platform/ui/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (!pszParam)
        return;
    if (bFlag) {
        CString flag(pszParam);
        if (flag.CompareNoCase("nologo") == 0)
            m_bShowSplash = FALSE;
        else if (flag.CompareNoCase("p") == 0)
            m_nShellCommand = FilePrint;
        else if (flag.CompareNoCase("pt") == 0)
            m_nShellCommand = FilePrintTo;
        else if (flag.CompareNoCase("dde") == 0)
            m_nShellCommand = FileDDE;
        else if (flag.CompareNoCase("embedding") == 0)
            m_bRunEmbedded = TRUE, m_bShowSplash = FALSE;
        else if (flag.CompareNoCase("automation") == 0)
            m_bRunAutomated = TRUE, m_bShowSplash = FALSE;
        // A flag never falls through to the file name, even an unknown one.
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        // Keeps a command chosen by an earlier flag: "/p" then a file stays FilePrint.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo) {
        // After the file come printer, driver and port, in that order; further arguments are
        // dropped.
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = pszParam;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = pszParam;
        else if (m_strPortName.IsEmpty())
            m_strPortName = pszParam;
    }
}
