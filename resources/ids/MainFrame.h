// Resource ids of the main frame: its document template resources (menu,
// accelerators, icon, title string, main toolbar), the full-screen toolbar
// and the commands of the menus, toolbars and accelerators.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_MENTORATYPE 135
#define IDR_FULLSCREEN_BAR 279
#define ID_ESCAPE_KEY 32768
#define ID_READER_MODE 32796
#define ID_EDIT_TOC 32899
#define ID_NEXT_PAGE 32907
#define ID_PREV_PAGE 32908
#define ID_VIEW_FULLSCREEN 32921
#define ID_SEARCH_TEXT 32995
#define ID_EDIT_TEMPLATE 33047
#define ID_VIEW_TOOLBARS 33052
