// CTextCommandRelay: the view's relay of the rich-text commands (the Text
// menu, the text toolbar and a few more ids) to the active editor. Each
// command id carries a text command code 0-70 that the editor runs; its
// update asks the editor, and without an active editor the item is disabled
// and the command does nothing.
//
// The view keeps one relay and calls, from its command routing:
//     if (m_TextRelay.OnCmdMsg(this, pFirstEditor, nID, nCode, pExtra)) return TRUE;
#pragma once

#include "platform/core/Types.h"

class CCmdUI;
class CEditor;
class CPageElement;
class CWnd;

// Command ids the relay answers besides the text commands.
constexpr UINT ID_TEXT_INSERT_HYPERTEXT = 33040;
constexpr UINT ID_TEXT_DELETE_WINDOW = 33009;
constexpr UINT ID_TEXT_INSERT_COLUMN = 32984;

class CTextCommandRelay {
public:
    // The code a command id carries, -1 for other ids; and back (0 for a
    // code outside 0-70).
    static int CodeOf(UINT nID);
    static UINT CommandIdOf(int nCode);

    // The active editor of the view: an editor child of the view that holds
    // the focus becomes active; else the one last active while it is still
    // a child of the view; else the page's first editor (null: none).
    CEditor* GetActiveEditor(CWnd* pView, CPageElement* pFirstEditor);
    void SetActiveEditor(CEditor* pEditor);

    // With an active editor its result for the code; without one -1.
    static int RelayTextCommand(CEditor* pActive, int nCode);
    // Without an active editor the item is disabled.
    static void RelayTextUpdate(CEditor* pActive, int nCode, CCmdUI* pCmdUI);

    // A command (CN_COMMAND) or update (CN_UPDATE_COMMAND_UI, pExtra the
    // CCmdUI) of the relay's ids; TRUE when it was one of them.
    BOOL OnCmdMsg(CWnd* pView, CPageElement* pFirstEditor, UINT nID, int nCode, void* pExtra);

private:
    HWND m_hActive = nullptr;
};
