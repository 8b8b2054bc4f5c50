// Resource ids of the "Edit Effect" dialog and its sample pictures.
#pragma once

#define IDD_EDIT_EFFECT 237
#define IDC_EFFECT_LIST 857
#define IDC_EFFECT_DIRECTION 859
#define IDC_EFFECT_PREVIEW 1110
#define IDC_EFFECT_RANDOMIZE 881
#define IDC_EFFECT_IMAGE_ONE 845
#define IDC_EFFECT_IMAGE_TWO 847
#define IDC_EFFECT_TEST 964
