// Resource ids of the Extended Text popup.
#pragma once

#define IDD_EXTENDED_TEXT 244
#define IDC_EXTENDED_TEXT_FRAME 1054
