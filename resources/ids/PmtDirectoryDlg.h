// Resource ids of the page-store directory dialog and the shared developer list.
#pragma once

#include "DevList.h"

#define IDD_PMT_DIRECTORY 235
#define IDC_PMT_DELETE 112
#define IDC_PMT_COPY 1076
#define IDC_PMT_SAVEFILE 1077
#define IDC_PMT_PRINT 1078
#define IDC_PMT_SAVELISTING 1079
#define IDC_PMT_REPLACE 1080
#define IDC_PMT_CAPACITY 2104
