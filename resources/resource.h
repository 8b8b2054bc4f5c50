// Resource ids of the program.
#pragma once

#define IDR_MAINFRAME 128

// The document template's resources: menu, accelerators, icon, title
// string and main toolbar.
#define IDR_MENTORATYPE 135
// The full-screen toolbar.
#define IDR_FULLSCREEN_BAR 279

// Dialogs
#define IDD_ABOUTBOX 178

// Controls of the About dialog
#define IDC_ABOUT_DISKSPACE 593
#define IDC_ABOUT_MEMORY 632
#define IDC_ABOUT_NAME 914
#define IDC_ABOUT_WEBLINK 916
#define IDC_ABOUT_COPYRIGHT 917
#define IDC_ABOUT_MEMORY_LABEL 918
#define IDC_ABOUT_NOTICE 921
#define IDC_ABOUT_CPUSPEED 963
#define IDC_ABOUT_PROCESSJUMP 1091
#define IDC_ABOUT_AUTODIAL 1130
#define IDC_ABOUT_HANGUP 1131
#define IDC_ABOUT_VERSION 2108

// Icons
#define IDI_LINKPROPERTIES 143

// Cursors
#define IDC_CURSOR_LINK 139
#define IDC_CURSOR_PLACE 276
#define IDC_CURSOR_TRACKER 1040

// Commands of the main menu, toolbars and accelerators
#define ID_ESCAPE_KEY 32768
#define ID_READER_MODE 32796
#define ID_EDIT_TOC 32899
#define ID_NEXT_PAGE 32907
#define ID_PREV_PAGE 32908
#define ID_VIEW_FULLSCREEN 32921
#define ID_SEARCH_TEXT 32995
#define ID_EDIT_TEMPLATE 33047
#define ID_VIEW_TOOLBARS 33052

// ---- Edit Tool Tip dialog (foundation) ----
#define IDD_EDIT_TOOLTIP 176
#define IDC_TOOLTIP_NUMBER 891
#define IDC_TOOLTIP_CURRENT_TEXT 893
#define IDC_TOOLTIP_TEXT 895

// ---- Splash window, hyperlink control and its properties (foundation) ----
#define IDB_SPLASH 108
#define IDR_HLINK_POPUP 189
#define IDD_HLINK_GENERAL 190
#define IDS_HLINK_PROPERTIES 191
#define IDC_HLINK_TEXT 603
#define IDC_HLINK_ADDRESS_LABEL 615
#define IDC_HLINK_ADDRESS 626
#define ID_HLINK_COPYSHORTCUT 32770
#define ID_HLINK_PROPERTIES 32773
#define ID_HLINK_ADDTOFAVORITES 32775
#define ID_HLINK_ADDTODESKTOP 32777
#define ID_HLINK_OPEN 32780

// ---- Copy Progress dialog and the confirmation message box ----
#define IDD_COPY_PROGRESS 307
#define IDD_CONFIRM_MESSAGE_BOX 308
#define IDC_CONFIRM_DONTSHOW 644
#define IDC_COPY_FILE_PROGRESS 798
#define IDC_CONFIRM_ICON 800
#define IDC_COPY_GROUP_PROGRESS 801
#define IDC_CONFIRM_TEXT 803
#define IDC_COPY_NAME 1043
#define IDC_COPY_START 1096
#define IDC_COPY_GROUP_LABEL 1112
#define IDC_COPY_CURRENT_LABEL 2124

// ---- Developer dialogs: hex dump, chunk list, navigation object, new features, registry settings, page-store directory (foundation) ----
#define IDD_NAVOBJ_INFO 202
#define IDD_CHUNK_LIST 203
#define IDD_HEX_DUMP 206
#define IDD_DEBUG_REGISTRY 214
#define IDD_NEW_FEATURES 215
#define IDI_FEATURE_HEADING 216
#define IDI_FEATURE_ITEM 217
#define IDD_PMT_DIRECTORY 235
#define IDC_PMT_DELETE 112
#define IDC_REGISTRY_MODIFY 604
#define IDC_DEV_LIST 857
#define IDC_REGISTRY_VALUE 895
#define IDC_NEWFEATURES_TREE 973
#define IDC_CHUNK_MODIFIED 997
#define IDC_PMT_COPY 1076
#define IDC_PMT_SAVEFILE 1077
#define IDC_PMT_PRINT 1078
#define IDC_PMT_SAVELISTING 1079
#define IDC_PMT_REPLACE 1080
#define IDC_PMT_CAPACITY 2104

// ---- Colour dialog with the screen colour picker (foundation) ----
#define IDD_APP_COLOR 3201
#define IDC_COLOR_PICK_SAMPLE 1054
#define IDC_COLOR_PICK_LABEL 1055

// ---- Tool Tip Manager (foundation) ----
#define IDD_TOOLTIP_MANAGER 177
#define IDC_TOOLTIP_DELETE 112
#define IDC_TOOLTIP_EXPORT 116
#define IDC_TOOLTIP_IMPORT 118
#define IDC_TOOLTIP_SAVE_ITEM 179
#define IDC_TOOLTIP_LIST 894
#define IDC_TOOLTIP_ITEM_TEXT 896

// ---- Book and page attribute dialogs, appended-file demo dialog and the executable builder's messages (store) ----
#define IDS_EXEHDR_CANT_OPEN 107
#define IDS_EXEHDR_DAMAGED 109
#define IDS_EXEHDR_BAD_SIGNATURE 111
#define IDS_EXEHDR_NO_SECTIONS 113
#define IDS_EXEHDR_NO_MEMORY 115
#define IDS_EXEHDR_NO_AFILE 119
#define IDS_EXEHDR_AFILE_FULL 120
#define IDS_EXEHDR_CANT_COPY 121
#define IDD_PAGE_ATTRIBUTES 211
#define IDD_BOOK_ATTRIBUTES 234
#define IDD_APPEND_FILE_DEMO 320
#define IDC_BOOK_TECH_INFO 5
#define IDC_AFDEMO_EXE_SIZE 560
#define IDC_AFDEMO_GET 571
#define IDC_AFDEMO_COPY 572
#define IDC_AFDEMO_CONTENT 583
#define IDC_AFDEMO_OFFSET 591
#define IDC_AFDEMO_FILES 599
#define IDC_AFDEMO_SIZE 623
#define IDC_PAGE_NAME 895
#define IDC_PAGE_CHAPTER_NAME 897
#define IDC_PAGE_CHAPTER 1018
#define IDC_BOOK_HIDDEN 1020
#define IDC_PAGE_HIDDEN 1020
#define IDC_PAGE_AUTO_NAME 1024
#define IDC_PAGE_MAKE_FIRST 1027
#define IDC_BOOK_NAME 1087

// ---- Import dialog of the text interchange (exchange) ----
#define IDD_INTERCHANGE 315
#define IDC_INTERCHANGE_IMPORT 580
#define IDC_INTERCHANGE_RUN 761

// ---- Course passwords and the closing question (shell) ----
#define IDD_ENTER_PASSWORD 207
#define IDD_SAVE_BEFORE_CLOSING 239
#define IDD_CHANGE_PASSWORD 293
#define IDC_PASSWORD_EDIT 895
#define IDC_CURRENT_PASSWORD 1006
#define IDC_NEW_PASSWORD 1008
#define IDC_CONFIRM_PASSWORD 1010
#define IDC_CLOSING_TASKS 1132
#define IDC_COMPRESS_COURSE 1136
#define IDC_PREPARE_SCORING 1137
#define IDC_SAVE_YES 6
#define IDC_SAVE_NO 7
