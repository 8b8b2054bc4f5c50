// Resource ids of the Dump Hotspot dialog.
#pragma once

#define IDD_DUMP_HOTSPOT 209
#define IDC_DUMP_HOTSPOT_LIST 857
