// CMentoraView, course tools: the table of contents, bookmarks, the word
// index, inserting another course, printing and export map their commands
// here.
#include "shell/MentoraView.h"

void CMentoraView::MapToolCommands()
{
}
