// Resource ids of the score display element.
#pragma once

#define IDD_SCORE_DISPLAY 327
#define IDC_SCORE_TEXT 895
#define IDC_SCORE_BUTTON 2102

// The "Score Display Window Configuration" dialog.
#define IDD_SCORE_DISPLAY_CONFIG 270
#define IDC_SCORE_CFG_FIELD1 2103 // to 2110 for fields one to eight
#define IDC_SCORE_CFG_FILE_NAME 2111
#define IDC_SCORE_CFG_START 2113
#define IDC_SCORE_CFG_ELAPSED 2114
#define IDC_SCORE_CFG_TIME_LIMIT 2115
#define IDC_SCORE_CFG_TOTAL 2116
#define IDC_SCORE_CFG_CORRECT 2117
#define IDC_SCORE_CFG_POINTS 2118
#define IDC_SCORE_CFG_SEEN 2119
#define IDC_SCORE_CFG_PERCENT 2120
#define IDC_SCORE_CFG_TITLE 708
#define IDC_SCORE_CFG_DELETE 872
#define IDC_SCORE_CFG_FONT 1114
