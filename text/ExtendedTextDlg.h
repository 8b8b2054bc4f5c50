// CExtendedTextDlg: the Extended Text popup of an action: the action's rich
// text in a read-only text window over the dialog's frame control.
#pragma once

#include "platform/ui/Dialog.h"

#include <memory>

class CMemoryBuffer;
class CTer;

class CExtendedTextDlg : public CDialog {
public:
    explicit CExtendedTextDlg(CWnd* pParent = nullptr);
    ~CExtendedTextDlg() override;

    BOOL OnInitDialog() override;
    // The text to show (not owned); set before DoModal.
    void SetTextBuffer(const CMemoryBuffer* pText) { m_pText = pText; }
    CTer* GetTextWindow() const { return m_pTer.get(); }
    // Shows the text modally over the main window (the actions' service).
    static BOOL ShowText(const CMemoryBuffer& text);

private:
    std::unique_ptr<CTer> m_pTer;
    const CMemoryBuffer* m_pText = nullptr;
};
