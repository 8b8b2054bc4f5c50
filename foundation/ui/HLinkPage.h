// The one page of a link's properties: the link's text and address, read
// only.
#pragma once

#include "platform/ui/PropertyPage.h"

class CLinkStatic;

class CHLinkPage : public CPropertyPage {
public:
    CHLinkPage();

    // Before the sheet is shown; the link is not owned.
    void SetLink(CLinkStatic* pLink) { m_pLink = pLink; }
    CLinkStatic* GetLink() const { return m_pLink; }

    BOOL OnInitDialog() override;

private:
    CLinkStatic* m_pLink = nullptr;
};
