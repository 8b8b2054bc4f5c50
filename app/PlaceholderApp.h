// The application object until the shell's own application class takes
// over: a main frame with the program's menu and an About box.
#pragma once

#include "platform/ui/WinApp.h"

class CPlaceholderApp : public CWinApp {
public:
    CPlaceholderApp();
    BOOL InitInstance() override;

private:
    void OnAppAbout();
};
