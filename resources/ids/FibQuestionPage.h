// Resource ids of the fill-in-the-blank question window.
#pragma once

#define IDD_FIB_QUESTION 133
#define IDC_FIB_ANSWER 827
