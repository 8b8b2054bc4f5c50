// Resource ids of the Image Viewer popup.
#pragma once

#define IDD_IMAGE_VIEWER 227
#define IDC_IMAGE_VIEWER_PATH 1033
