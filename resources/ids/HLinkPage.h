// Resource ids of the General page of the hyperlink properties.
#pragma once

#define IDD_HLINK_GENERAL 190
#define IDC_HLINK_TEXT 603
#define IDC_HLINK_ADDRESS_LABEL 615
#define IDC_HLINK_ADDRESS 626
