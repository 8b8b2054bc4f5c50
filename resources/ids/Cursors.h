// Resource ids of the cursors of the program.
#pragma once

#define IDC_CURSOR_LINK 139
#define IDC_CURSOR_PLACE 276
#define IDC_CURSOR_TRACKER 1040
