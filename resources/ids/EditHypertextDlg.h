// Resource ids of the Edit Hypertext dialog.
#pragma once

#define IDD_EDIT_HYPERTEXT 277
#define IDC_HYPERTEXT_TEXT 895
#define IDC_HYPERTEXT_DELETE 3
#define IDC_HYPERTEXT_FUNCTION 4
