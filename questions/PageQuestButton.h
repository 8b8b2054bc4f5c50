// CPageQuestButton: the "Button Options" page of the question editors'
// family (text and background colours, a button image, the border). No
// editor offers it and its controls are disabled; it only shows its
// template.
#pragma once

#include "platform/ui/PropertyPage.h"

class CPageQuestButton : public CPropertyPage {
public:
    CPageQuestButton();
};
