// Resource ids of the score display element.
#pragma once

#define IDD_SCORE_DISPLAY 327
#define IDC_SCORE_TEXT 895
#define IDC_SCORE_BUTTON 2102
