// Resource ids of the help bar's child template and its buttons.
#pragma once

#define IDD_HELP_BAR 294
#define IDC_HELPBAR_NEXT 1015
#define IDC_HELPBAR_PREV 1017
#define IDC_HELPBAR_NOTES 1019
#define IDC_HELPBAR_SEARCH 1022
#define IDC_HELPBAR_BOOKMARK 1025
#define IDC_HELPBAR_CONTENT 1026
#define IDC_HELPBAR_LIBRARY 1028
#define IDC_HELPBAR_HELP 936
#define IDC_HELPBAR_EXIT 938
