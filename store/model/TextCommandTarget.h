// CTextCommandTarget: what the view asks of a rich-text page element when it
// hands on the text commands of the menus and bars. The rich-text element
// derives from CPageElement and from this; the view finds it on the page
// and never includes the element's header.
//
// A command is named by its text command code, 0 to 70 (the view's relay
// table maps command ids to codes).
#pragma once

#include "platform/core/Types.h"

// The state of one menu item or bar button, as the element wants it.
struct TextCommandState {
    BOOL bEnabled = FALSE;
    int nCheck = -1; // -1: no check mark handling; 0 clear; 1 checked
};

class CTextCommandTarget {
public:
    virtual ~CTextCommandTarget() = default;

    // Runs the command; its result (the view passes it on).
    virtual int ExecuteCommand(int nCode) = 0;
    // Fills in the state of the command's item.
    virtual void UpdateCommandState(int nCode, TextCommandState& state) = 0;
    // Inserts a hypertext link at the selection (its own dialog).
    virtual void InsertHypertext() {}
    // TRUE while the element's window (or a child of it) has the keyboard
    // focus: the view then makes it the active editor.
    virtual BOOL HasTextFocus() const { return FALSE; }
};
