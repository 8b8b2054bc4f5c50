// Resource ids of the Configure Web Browser Window dialog.
#pragma once

#define IDD_EXPLORER_CONFIG 230
#define IDC_EXPLORER_URL 949
#define IDC_EXPLORER_RELOAD 1045
#define IDC_EXPLORER_JUMPS 1046
#define IDC_EXPLORER_DELETE 872
