// CPageFunctBtnText: the rich text of the popup and extended-text functions,
// edited in a text window on the page.
#pragma once

#include "text/FunctBtnPage.h"
#include "text/MemoryBuffer.h"

#include <memory>

class CTer;

class CPageFunctBtnText : public CFunctBtnPage {
public:
    CPageFunctBtnText();
    ~CPageFunctBtnText() override;
    BOOL AppliesTo(int nFunctionCode) const override { return nFunctionCode == 2 || nFunctionCode == 10; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CTer* GetEditor() const { return m_pEditor.get(); }

    CMemoryBuffer m_RichText;

private:
    std::unique_ptr<CTer> m_pEditor;
};
