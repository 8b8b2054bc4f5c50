// Resource ids of the hyperlink control: its context menu, commands and properties sheet.
#pragma once

#define IDI_LINKPROPERTIES 143
#define IDR_HLINK_POPUP 189
#define IDS_HLINK_PROPERTIES 191
#define ID_HLINK_COPYSHORTCUT 32770
#define ID_HLINK_PROPERTIES 32773
#define ID_HLINK_ADDTOFAVORITES 32775
#define ID_HLINK_ADDTODESKTOP 32777
#define ID_HLINK_OPEN 32780
