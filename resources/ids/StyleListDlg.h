// Resource ids of the style list dialog.
#pragma once

#define IDD_STYLE_LIST 301
#define IDC_STYLE_LIST 781
