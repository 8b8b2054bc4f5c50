// Resource ids of the fill-in-the-blank editor.
#pragma once

#define IDD_FIB_OPTIONS 157
#define IDC_FIBDLG_LIST 857
#define IDC_FIBDLG_ADD 1102
#define IDC_FIBDLG_EDIT 895
#define IDC_FIBDLG_DELETE_ITEM 1071
#define IDC_FIBDLG_MODIFIED 1072
#define IDC_FIBDLG_TABS 829
#define IDC_FIBDLG_DELETE_QUESTION 1074
