// Resource ids of the page attributes dialog.
#pragma once

#define IDD_PAGE_ATTRIBUTES 211
#define IDC_PAGE_NAME 895
#define IDC_PAGE_CHAPTER_NAME 897
#define IDC_PAGE_CHAPTER 1018
#define IDC_PAGE_HIDDEN 1020
#define IDC_PAGE_AUTO_NAME 1024
#define IDC_PAGE_MAKE_FIRST 1027
