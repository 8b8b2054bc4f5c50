// Resource ids of the Table of Contents dialog.
#pragma once

#define IDD_TOC 195
#define IDC_TOC_ADD 110
#define IDC_TOC_DELETE 112
#define IDC_TOC_EDIT 114
#define IDC_TOC_HELP 936
#define IDC_TOC_TECH_SUPPORT 939
#define IDC_TOC_NEW_BOOK 941
#define IDC_TOC_EXPAND_ALL 964
#define IDC_TOC_TREE 973
#define IDC_TOC_CUT 1075
#define IDC_TOC_COPY 1076
#define IDC_TOC_PASTE 1077
#define IDC_TOC_RELOAD 1078
#define IDC_TOC_DRAG_CUTS 1098
