// Resource ids of the question editors' "Report" page.
#pragma once

#define IDD_PAGE_QUEST_REPORT 171
#define IDC_QREPORT_NAME 858
#define IDC_QREPORT_CATEGORY_LABEL 859
#define IDC_QREPORT_CATEGORY 861
#define IDC_QREPORT_EDIT_CATEGORIES 863
