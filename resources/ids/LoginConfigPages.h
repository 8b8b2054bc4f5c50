// Resource ids of the login configuration pages ("Field Names", "Edit
// Users"); the name and value edits share the login dialog's ids.
#pragma once

#define IDD_LOGIN_CFG 313
#define IDD_LOGIN_USERS 279
#define IDC_LOGIN_FRAME 1132
#define IDC_LOGIN_RECORD 699
#define IDC_LOGIN_FIRST 673
#define IDC_LOGIN_PREVIOUS 678
#define IDC_LOGIN_NEXT 683
#define IDC_LOGIN_LAST 687
#define IDC_LOGIN_ADD 6
#define IDC_LOGIN_DELETE 112
#define IDC_LOGIN_EDIT 114
#define IDC_LOGIN_CANCEL_EDIT 717
#define IDC_LOGIN_SAVE 179
#define IDC_LOGIN_IMPORT 118
#define IDC_LOGIN_EXPORT 116
#define IDC_LOGIN_TEST 875
