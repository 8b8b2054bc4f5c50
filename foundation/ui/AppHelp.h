// The Help buttons of the program's dialogs: the application's help file at
// the page of a keyword of its index, or at its contents; a message when it
// cannot be opened.
#pragma once

#include "platform/core/Types.h"

void ShowAppHelp(LPCTSTR pszKeyword = nullptr);
