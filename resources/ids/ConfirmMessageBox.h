// Resource ids of the confirmation message box with its "do not show again" box.
#pragma once

#define IDD_CONFIRM_MESSAGE_BOX 308
#define IDC_CONFIRM_DONTSHOW 644
#define IDC_CONFIRM_ICON 800
#define IDC_CONFIRM_TEXT 803
