// CMentoraView, Writer-mode editing: the insert commands, deleting and
// clearing elements, the grid size and spell checking.
#include "shell/MentoraView.h"

void CMentoraView::MapEditCommands()
{
}
