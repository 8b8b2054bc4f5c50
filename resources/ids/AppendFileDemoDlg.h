// Resource ids of the appended-file demo dialog.
#pragma once

#define IDD_APPEND_FILE_DEMO 320
#define IDC_AFDEMO_EXE_SIZE 560
#define IDC_AFDEMO_GET 571
#define IDC_AFDEMO_COPY 572
#define IDC_AFDEMO_CONTENT 583
#define IDC_AFDEMO_OFFSET 591
#define IDC_AFDEMO_FILES 599
#define IDC_AFDEMO_SIZE 623
