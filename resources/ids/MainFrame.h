// Resource ids of the main frame: its document template resources (menu,
// accelerators, icon, title string, main toolbar), the other toolbars, the
// full command menu and the commands of the menus, toolbars and
// accelerators.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_MENTORATYPE 135
#define IDR_COMMAND_MENU 136
#define IDR_FULLSCREEN_BAR 279
#define IDR_TEXT_BAR 1200
#define IDR_QUESTION_BAR 1201
#define IDR_INSERT_BAR 1202
#define IDR_QUESTION_SHORT_BAR 1203
#define ID_ESCAPE_KEY 32768
#define ID_READER_MODE 32796
#define ID_EDIT_TOC 32899
#define ID_NEXT_PAGE 32907
#define ID_PREV_PAGE 32908
#define ID_VIEW_FULLSCREEN 32921
#define ID_SHOW_NEW_FEATURES 32928
#define ID_SEARCH_TEXT 32995
#define ID_EDIT_TEMPLATE 33047
#define ID_VIEW_TOOLBARS 33052
#define ID_FILE_SEND_OUTBOX 33053
// The control-bar ids of the bars the View menu shows and hides.
#define ID_VIEW_TEXT_BAR 59408
#define ID_VIEW_QUESTION_BAR 59409
#define ID_VIEW_INSERT_BAR 59410
#define ID_VIEW_FULLSCREEN_BAR 59411
