/*
 * Translates menu and toolbar ids into text command codes and passes them to the editor that is
 * active in the view. OnCmdMsg is the entry: it recognizes the id, finds the editor through
 * GetActiveEditor and then either runs the command or updates its item. The active editor is
 * remembered across calls as a window handle, so that a command still finds it after the focus has
 * moved elsewhere.
 */
#include "text/TextCommandRelay.h"

#include "platform/ui/CmdTarget.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Wnd.h"
#include "text/Editor.h"
#include "text/EditorElement.h"

namespace {

// The command id of each text command code.
constexpr UINT kIds[TEXT_COMMAND_COUNT] = {
    32940, 32949, 32945, 32944, 32946, 33006, 33005, 33004, 32961, 32950, // 0-9
    32962, 32952, 32958, 32953, 32957, 32956, 32959, 32955, 32954, 32960, // 10-19
    32951, 32948, 32947, 32975, 32973, 32976, 32964, 32967, 32970, 32968, // 20-29
    32969, 32966, 32971, 32972, 32963, 32977, 32974, 32965, 32981, 32979, // 30-39
    32980, 32978, 32997, 33002, 32996, 32999, 33000, 32998, 32995, 33001, // 40-49
    32990, 32991, 32992, 32987, 32982, 32983, 32985, 32989, 32988, 32993, // 50-59
    32994, 32986, 33003, 32942, 32943, 32941, 33007, 33008, 33040, 33046, // 60-69
    34034,                                                                // 70
};

// The editor a window is, when it is one.
CEditor* EditorOfWindow(CWnd* pWnd)
{
    return dynamic_cast<CEditor*>(pWnd);
}

} // namespace

// A code is the position of its id in kIds, so 32945 gives 2; reordering the table would change
// what each id runs.
int CTextCommandRelay::CodeOf(UINT nID)
{
    for (int i = 0; i < TEXT_COMMAND_COUNT; ++i)
        if (kIds[i] == nID)
            return i;
    return -1;
}

UINT CTextCommandRelay::CommandIdOf(int nCode)
{
    return nCode >= 0 && nCode < TEXT_COMMAND_COUNT ? kIds[nCode] : 0;
}

void CTextCommandRelay::SetActiveEditor(CEditor* pEditor)
{
    // A handle is kept instead of a pointer: it is only compared with the view's present children,
    // so an editor destroyed meanwhile is simply not found.
    m_hActive = pEditor ? pEditor->GetSafeHwnd() : nullptr;
}

CEditor* CTextCommandRelay::GetActiveEditor(CWnd* pView, CPageElement* pFirstEditor)
{
    if (pView && pView->GetSafeHwnd()) {
        // The focus may sit in the editor or in a window inside it.
        for (CWnd* pFocus = CWnd::GetFocus(); pFocus; pFocus = pFocus->GetParent()) {
            if (pFocus == pView)
                break;
            // The editor must be a direct child of this view; with the focus in a window inside
            // it, the loop climbs until it reaches the editor.
            if (CEditor* pEditor = EditorOfWindow(pFocus); pEditor && pEditor->GetParent() == pView) {
                m_hActive = pEditor->GetSafeHwnd();
                return pEditor;
            }
        }
        // The last active editor counts while it still stands in the view.
        if (m_hActive)
            for (CWnd* pChild = pView->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
                if (pChild->GetSafeHwnd() == m_hActive)
                    if (CEditor* pEditor = EditorOfWindow(pChild))
                        return pEditor;
    }
    // The old handle matched nothing and is forgotten. A first editor without a window is still
    // returned, but not remembered.
    m_hActive = nullptr;
    CEditor* pFirst = CEditorElement::EditorOf(pFirstEditor);
    if (pFirst && pFirst->GetSafeHwnd())
        m_hActive = pFirst->GetSafeHwnd();
    return pFirst;
}

int CTextCommandRelay::RelayTextCommand(CEditor* pActive, int nCode)
{
    if (!pActive)
        return -1;
    return pActive->ExecuteCommand(nCode);
}

void CTextCommandRelay::RelayTextUpdate(CEditor* pActive, int nCode, CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    if (!pActive) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pActive->UpdateCommandUI(nCode, pCmdUI);
}

BOOL CTextCommandRelay::OnCmdMsg(CWnd* pView, CPageElement* pFirstEditor, UINT nID, int nCode, void* pExtra)
{
    const int nText = CodeOf(nID);
    // These two ids are not in kIds, so CodeOf gives -1 for them and they are let through by name.
    if (nText < 0 && nID != ID_TEXT_DELETE_WINDOW && nID != ID_TEXT_INSERT_COLUMN)
        return FALSE;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (!pCmdUI)
            return TRUE;
        CEditor* pActive = GetActiveEditor(pView, pFirstEditor);
        if (nID == ID_TEXT_DELETE_WINDOW)
            pCmdUI->Enable(pActive != nullptr);
        else if (nID == ID_TEXT_INSERT_COLUMN)
            pCmdUI->Enable(FALSE);
        else
            RelayTextUpdate(pActive, nText, pCmdUI);
        return TRUE;
    }
    // FALSE lets the view's routing go on to other handlers, as it does for the delete command
    // below.
    if (nCode != CN_COMMAND)
        return FALSE;
    // Deleting the window is the page-editing commands' business.
    if (nID == ID_TEXT_DELETE_WINDOW)
        return FALSE;
    if (nID == ID_TEXT_INSERT_COLUMN)
        return TRUE;
    CEditor* pActive = GetActiveEditor(pView, pFirstEditor);
    // This id is also code 68 in the table: its update takes the common path, but its command
    // calls InsertHypertext directly.
    if (nID == ID_TEXT_INSERT_HYPERTEXT) {
        if (pActive)
            pActive->InsertHypertext();
        return TRUE;
    }
    // The result is dropped: TRUE says the id belongs to the relay, even when no editor was there
    // to run it.
    RelayTextCommand(pActive, nText);
    return TRUE;
}
