// Choosing an item of a tree with the keys, as the user does, for tests
// of the dialogs that list books and pages in one.
#pragma once

#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TreeCtrl.h"

namespace testsupport {

// Brings the item into sight and gives the tree the keyboard, then Home
// and Down until the item is selected (40 steps at the most); the caller
// runs the events and checks where the selection stands.
inline void KeyToTreeItem(CTreeCtrl& tree, HTREEITEM hItem)
{
    tree.EnsureVisible(hItem);
    tree.SetFocus();
    platform::SimulateKey(tree.m_hWnd, VK_HOME, true);
    platform::SimulateKey(tree.m_hWnd, VK_HOME, false);
    for (int n = 0; n < 40 && tree.GetSelectedItem() != hItem; ++n) {
        platform::SimulateKey(tree.m_hWnd, VK_DOWN, true);
        platform::SimulateKey(tree.m_hWnd, VK_DOWN, false);
    }
}

} // namespace testsupport
