// Resource ids of the New Features dialog.
#pragma once

#define IDD_NEW_FEATURES 215
#define IDI_FEATURE_HEADING 216
#define IDI_FEATURE_ITEM 217
#define IDC_NEWFEATURES_TREE 973
