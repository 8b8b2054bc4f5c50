// Resource ids of the two pages of the Marker dialog.
#pragma once

#define IDD_MARKER_TEXT 194
#define IDD_MARKER_SHAPES 283
