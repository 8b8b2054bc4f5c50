// Resource ids of the Question Selection dialog.
#pragma once

#define IDD_QUESTION_SELECTION 238
#define IDC_QUESTION_LIST 1128
#define IDC_QUESTION_ADD 6
#define IDC_QUESTION_HELP 936
