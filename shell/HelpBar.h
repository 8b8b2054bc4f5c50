// CHelpBar: the help dialog bar the central view holds. Its one command,
// Help, opens the application's help file at its contents finder. The view
// keeps the object but makes no window for it; a frame that wants the bar
// creates it on the help bar template.
#pragma once

#include "platform/ui/DialogBar.h"

class CHelpBar : public CDialogBar {
public:
    CHelpBar();
    ~CHelpBar() override;

    // TRUE when the help file opened.
    BOOL OnHelp();

private:
    void OnHelpCommand();
};
