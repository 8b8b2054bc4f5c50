// Resource ids of the colour dialog with the screen colour picker.
#pragma once

#define IDD_APP_COLOR 3201
#define IDC_COLOR_PICK_SAMPLE 1054
#define IDC_COLOR_PICK_LABEL 1055
