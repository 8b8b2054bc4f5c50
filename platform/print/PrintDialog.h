// CPrintDialog: the print dialog and the print setup dialog. The printer
// chosen in print setup becomes the session's printer (platform/print/
// Printers.h); the print dialog returns a printer device context that the
// caller deletes.
//
// DoModal asks the modal hook first (kind Dialog, caption "Print" or "Print
// Setup", window = this dialog, text = the proposed printer's name). A hook
// may change m_pd and write another printer name into step.text before it
// answers IDOK; an unknown name leaves the dialog without a device context.
#pragma once

#include "platform/print/Printers.h"
#include "platform/ui/Wnd.h"

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;
constexpr DWORD PD_CURRENTPAGE = 0x00400000;
constexpr DWORD PD_NOCURRENTPAGE = 0x00800000;

// The printer is not described by device-mode and device-name blocks here:
// hDevMode and hDevNames stay NULL and the choice lives in the dialog.
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
};
typedef PRINTDLG* LPPRINTDLG;

class CPrintDialog : public CCmdTarget {
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);

    virtual INT_PTR DoModal();
    // The session's printer without a dialog (and its context with PD_RETURNDC).
    BOOL GetDefaults();
    // The context made by DoModal or GetDefaults; the caller deletes it.
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A new context for the chosen printer, also kept in m_pd.hDC.
    HDC CreatePrinterDC();

    CString GetDeviceName() const { return m_choice.name; }
    // What is printed: the PDF printer's file is named after it, in the
    // documents folder, and the dialog shows that file.
    void SetDocumentName(const CString& strName) { m_strDocName = strName; }
    int GetCopies() const { return m_pd.nCopies; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }

    PRINTDLG m_pd;

protected:
    CWnd* m_pParentWnd;
    platform::PrinterChoice m_choice;
    CString m_strDocName;

private:
    // Ends an accepted dialog: the session printer, the device context.
    INT_PTR Accept();
};
