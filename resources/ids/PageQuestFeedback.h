// Resource ids of the question editors' "Feedback" page.
#pragma once

#define IDD_PAGE_QUEST_FEEDBACK 165
#define IDC_QFEED_GROUP 1132
#define IDC_QFEED_DESCRIPTION1 1100
#define IDC_QFEED_CONFIGURE1 757
#define IDC_QFEED_DESCRIPTION2 1101
#define IDC_QFEED_CONFIGURE2 762
