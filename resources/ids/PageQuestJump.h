// Resource ids of the question editors' "Jump" page.
#pragma once

#define IDD_PAGE_QUEST_JUMP 168
#define IDC_QJUMP_GROUP 1132
#define IDC_QJUMP_DESCRIPTION 1103
#define IDC_QJUMP_SECOND_TEXT 1104
#define IDC_QJUMP_CONFIGURE 842
