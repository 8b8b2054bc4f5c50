// Resource ids of the Answer page of the function property sheet.
#pragma once

#define IDD_FUNCTBTN_MCLINK 311
#define IDC_FUNCTBTN_MCLINK_QUESTIONS 1128
#define IDC_FUNCTBTN_MCLINK_ANSWERS 1129
#define IDC_FUNCTBTN_MCLINK_ADD 6
#define IDC_FUNCTBTN_MCLINK_DELETE 112
