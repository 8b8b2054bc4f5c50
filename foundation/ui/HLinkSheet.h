// The properties sheet of a link: one page, no Apply button.
#pragma once

#include "foundation/ui/HLinkPage.h"
#include "platform/ui/PropertySheet.h"

class CHLinkSheet : public CPropertySheet {
public:
    explicit CHLinkSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CHLinkSheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    CHLinkPage m_page;
};
