// Resource ids of the matching question window: row 0 uses 1002-1004, row r
// (1 to 23) 1086 + 3r to 1088 + 3r (left item, right item, indicator).
#pragma once

#define IDD_MATCH_QUESTION 184
#define IDC_MATCH_LEFT0 1002
#define IDC_MATCH_RIGHT0 1003
#define IDC_MATCH_INDICATOR0 1004
#define IDC_MATCH_LINES 1005
