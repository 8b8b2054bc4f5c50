// Resource ids of the Edit Tool Tip dialog.
#pragma once

#define IDD_EDIT_TOOLTIP 176
#define IDC_TOOLTIP_NUMBER 891
#define IDC_TOOLTIP_CURRENT_TEXT 893
#define IDC_TOOLTIP_TEXT 895
