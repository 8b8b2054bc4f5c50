// Resource ids of the small dialogs: Edit Number, Edit Text and Alert.
#pragma once

#define IDD_EDIT_TEXT 193
#define IDD_ALERT 228
#define IDD_EDIT_NUMBER 231
#define IDC_EDIT_TEXT_VALUE 670
#define IDC_EDIT_NUMBER_VALUE 895
