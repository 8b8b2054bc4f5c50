// Resource ids of the Pair Edit dialog of the matching editor.
#pragma once

#define IDD_PAIR_EDIT 132
#define IDC_PAIR_QUESTION 1012
#define IDC_PAIR_ANSWER 1013
