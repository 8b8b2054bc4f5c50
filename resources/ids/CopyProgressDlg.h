// Resource ids of the Copy Progress dialog.
#pragma once

#define IDD_COPY_PROGRESS 307
#define IDC_COPY_FILE_PROGRESS 798
#define IDC_COPY_GROUP_PROGRESS 801
#define IDC_COPY_NAME 1043
#define IDC_COPY_START 1096
#define IDC_COPY_GROUP_LABEL 1112
#define IDC_COPY_CURRENT_LABEL 2124
