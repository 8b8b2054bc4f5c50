// Resource ids of the generic list wizard page.
#pragma once

#define IDD_PAGE_GENERIC_LIST 288
#define IDC_GENERIC_LIST_HELPER 993
#define IDC_GENERIC_LIST 857
