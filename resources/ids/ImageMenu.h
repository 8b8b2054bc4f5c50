// Resource ids of the image element: its context menu and the dialogs of
// its commands.
#pragma once

#define IDR_IMAGE_MENU 185
#define IDD_HOTSPOT 186
#define IDD_MARKER 187
#define IDD_ZOOM_IMAGE 172
