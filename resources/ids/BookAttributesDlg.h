// Resource ids of the book attributes dialog.
#pragma once

#define IDD_BOOK_ATTRIBUTES 234
#define IDC_BOOK_TECH_INFO 5
#define IDC_BOOK_HIDDEN 1020
#define IDC_BOOK_NAME 1087
