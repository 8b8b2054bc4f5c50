// CPageGenericList: a wizard page that lets the user pick one item from a
// list: guidance text on the left, the items on the right. The host fills
// the item table (ended by an entry with id -1) and the chosen id before
// the page opens, and reads the chosen id after OK, Apply or Finish.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Static.h"

#include <cstdint>

class CPropertySheet;

// One entry of the item table.
struct GenericListItem {
    int32_t nId;
    const char* pszText;
    int32_t nSpare;
};

class CPageGenericList : public CAppPropertyPage {
    DECLARE_DYNCREATE(CPageGenericList)

public:
    CPageGenericList();
    ~CPageGenericList() override;

    int m_nChosenId = -1;
    CPropertySheet* m_pWizardSheet = nullptr;
    const char* m_pszGuidanceText = nullptr;
    const GenericListItem* m_pItems = nullptr;
    int m_bKeepFinishText = 1;
    int m_nSelected = -1;
    CStatic m_staticHelper;
    CListBox m_list;

    BOOL OnSetActive() override;
    BOOL OnApply() override;
    void OnOK() override;
    BOOL OnWizardFinish() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void TakeChoice();
};
