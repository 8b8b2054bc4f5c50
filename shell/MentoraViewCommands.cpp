// CMentoraView, command table: the view's own commands with their enable
// rules (course properties, reader mode, saving the page, the grid and the
// other settings the menus switch).
#include "shell/MentoraView.h"

#include "platform/ui/CmdUI.h"

void CMentoraView::MapCommandTable()
{
    MapCommand(ID_SAVE_PAGE, &CMentoraView::OnSavePage);
}
