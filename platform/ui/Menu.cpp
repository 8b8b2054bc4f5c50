/*
 * Keeps menus as trees of item records and draws them with Qt, either as a window's menu bar or as
 * a popup. The records are the source of truth: edits change only them, and Qt menus are refilled
 * from them when they open, after the owner has handled WM_INITMENUPOPUP. A registry of live menus
 * lets stale handles be rejected before they are dereferenced. A triggered item goes back to the
 * owner as a posted WM_COMMAND, or is written to a variable that popup tracking reads once the
 * menu closes. Top-level bar entries change on screen only when DrawMenuBar runs again.
 */
#include "platform/ui/Menu.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/resources/Resources.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/Wnd.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <set>

// The record an HMENU points to. Items are held by value in a vector, so an Item pointer or
// reference is good only until the next insert or erase in the same menu.
struct HMENU__ {
    struct Item {
        UINT flags = 0;
        UINT id = 0;
        CString text;
        // Owned by the item's menu: FreeMenu on the parent frees it too. It is null for plain
        // commands and separators.
        HMENU popup = nullptr;
    };
    std::vector<Item> items;
    bool isBar = false;
    CMenu* wrapper = nullptr; // made by FromHandle, deleted with the menu
};

namespace {

// Holds the handles made by NewMenu and not yet freed. Being a function-local static, it is built
// on first use.
std::set<HMENU>& LiveMenus()
{
    static std::set<HMENU> menus;
    return menus;
}

// Looks the address up without dereferencing it, so a null or already freed handle gives nullptr.
// Callers use the result in place of the raw handle.
HMENU Valid(HMENU h)
{
    return h && LiveMenus().count(h) ? h : nullptr;
}

HMENU NewMenu(bool bar)
{
    auto* m = new HMENU__;
    m->isBar = bar;
    LiveMenus().insert(m);
    return m;
}

// Frees the submenus first, then the menu itself. Items without a submenu pass null here, and
// Valid ends the recursion for them.
void FreeMenu(HMENU h)
{
    if (!Valid(h))
        return;
    for (auto& it : h->items)
        FreeMenu(it.popup);
    LiveMenus().erase(h);
    if (h->wrapper) {
        // The wrapper's destructor returns early because m_bWrapper is set, so this delete does
        // not come back into DestroyMenu for the same menu.
        h->wrapper->m_hMenu = nullptr;
        delete h->wrapper;
    }
    delete h;
}

// Copies a resource template into live records, recursing once per submenu level. The template's
// own popup bit is swapped for MF_POPUP, so later code tests a single flag.
void FromTemplate(HMENU into, const std::vector<platform::MenuItemTemplate>& items)
{
    for (const auto& t : items) {
        HMENU__::Item item;
        item.text = t.text;
        item.flags = t.flags & ~platform::kMfPopup;
        item.id = t.id;
        if (t.IsPopup()) {
            item.popup = NewMenu(false);
            item.flags |= MF_POPUP;
            FromTemplate(item.popup, t.items);
        }
        // A template entry with no text, id 0 and no submenu counts as a separator even if it is
        // not marked as one.
        if (t.IsSeparator() || (!t.IsPopup() && t.text.IsEmpty() && t.id == 0))
            item.flags |= MF_SEPARATOR;
        into->items.push_back(item);
    }
}

// Index of an item by command (searching sub-menus) or by position.
HMENU__::Item* FindItem(HMENU h, UINT nItem, UINT nFlags, HMENU* owner = nullptr, int* index = nullptr)
{
    if (!Valid(h))
        return nullptr;
    // MF_BYCOMMAND is zero, so lookup by command is what happens whenever MF_BYPOSITION is absent.
    // Positions refer to this menu only and are never searched for in submenus.
    if (nFlags & MF_BYPOSITION) {
        if (nItem >= h->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        if (index)
            *index = static_cast<int>(nItem);
        return &h->items[nItem];
    }
    for (size_t i = 0; i < h->items.size(); ++i) {
        auto& it = h->items[i];
        // Submenu entries and separators cannot be found by command. The search is depth first in
        // item order, so with duplicate ids the first one met wins. owner and index are written
        // only on a match, and owner may then be a nested menu rather than h.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == nItem) {
            if (owner)
                *owner = h;
            if (index)
                *index = static_cast<int>(i);
            return &it;
        }
        if (it.popup) {
            if (auto* found = FindItem(it.popup, nItem, nFlags, owner, index))
                return found;
        }
    }
    return nullptr;
}

QString Label(const CString& text)
{
    return QString::fromStdString(platform::ToUtf8(text.str()));
}

void Fill(QMenu* menu, HMENU h, CWnd* owner, UINT* chosen, bool notify);

// WM_MENUSELECT tells the owner which item the pointer is on (the frame
// shows its prompt); flags 0xFFFF with no menu says the menu closed.
void SendMenuSelect(CWnd* owner, const std::shared_ptr<bool>& token, UINT item, UINT flags, HMENU h)
{
    // The token is shared with the owner and turns false when it is destroyed, so it has to be
    // tested before owner is touched. The Qt signals that lead here can fire after the window has
    // gone.
    if (owner && token && *token && owner->m_hWnd)
        owner->SendMessage(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
                           reinterpret_cast<LPARAM>(h));
}

// Keeps a Qt menu in step with its record: rebuilt each time it opens,
// after the owner had WM_INITMENUPOPUP (update handlers).
void AttachQMenu(QMenu* menu, HMENU h, CWnd* owner, UINT index, UINT* chosen, bool notify)
{
    // Taken now, while owner is known to exist, and copied into the lambda for the check at each
    // opening.
    auto token = owner ? owner->GetAliveToken() : std::shared_ptr<bool>();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, h, owner, token, index, chosen, notify]() {
        if (!Valid(h))
            return;
        // index is the submenu's position in its parent and travels in the low word of LPARAM. The
        // high word is 0.
        if (owner && token && *token && owner->m_hWnd)
            owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(CMenu::FromHandle(h)), MAKELPARAM(index, 0));
        // The handler may have destroyed the menu, so the handle is looked up again before its
        // items are read.
        if (Valid(h))
            Fill(menu, h, owner, chosen, notify);
    });
}

// Rebuilds the Qt menu from the record, and the submenus with it. With chosen set, a triggered
// item only stores its id there; with null, it posts WM_COMMAND to the owner. notify turns on the
// WM_MENUSELECT messages.
void Fill(QMenu* menu, HMENU h, CWnd* owner, UINT* chosen, bool notify)
{
    menu->clear();
    auto token = owner ? owner->GetAliveToken() : std::shared_ptr<bool>();
    // i counts separators as well, so the positions reported to the owner match those used by
    // GetSubMenu and MF_BYPOSITION.
    for (size_t i = 0; i < h->items.size(); ++i) {
        const auto& it = h->items[i];
        if (it.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        if (it.popup) {
            QMenu* sub = menu->addMenu(Label(it.text));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            // The submenu is filled at once and again each time it opens, so changes made by the
            // owner's update handlers show up.
            AttachQMenu(sub, it.popup, owner, static_cast<UINT>(i), chosen, notify);
            Fill(sub, it.popup, owner, chosen, notify);
            if (notify) {
                // A submenu has no command id, so WM_MENUSELECT carries its position together with
                // MF_POPUP. Flags are cut to 16 bits because they share WPARAM with the item.
                const UINT pos = static_cast<UINT>(i), flags = (it.flags & 0xFFFF) | MF_POPUP;
                QObject::connect(sub->menuAction(), &QAction::hovered, sub,
                                 [owner, token, pos, flags, h]() { SendMenuSelect(owner, token, pos, flags, h); });
            }
            continue;
        }
        QAction* a = menu->addAction(Label(it.text));
        a->setData(static_cast<uint>(it.id));
        if (notify) {
            const UINT id = it.id, flags = it.flags & 0xFFFF;
            QObject::connect(a, &QAction::hovered, a,
                             [owner, token, id, flags, h]() { SendMenuSelect(owner, token, id, flags, h); });
        }
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        UINT id = it.id;
        QObject::connect(a, &QAction::triggered, a, [owner, token, id, chosen]() {
            // chosen points at a local of TrackPopupMenu, which stays alive while the popup's exec
            // call runs.
            if (chosen) {
                *chosen = id;
                return;
            }
            // Posted rather than sent, so the command handler runs from the message queue and not
            // inside the Qt signal.
            if (owner && token && *token && owner->m_hWnd)
                ::PostMessage(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
}

} // namespace

// ---- CMenu ------------------------------------------------------------

CMenu::~CMenu()
{
    if (m_bWrapper)
        return; // owned by its menu
    DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    // A compiler may assume that this is never null and drop the test below. The empty asm hides
    // where the pointer came from, so the test stays and a call through a null CMenu gives
    // nullptr.
    asm("" : "+r"(self));
    return self ? self->m_hMenu : nullptr;
}

// Makes at most one wrapper per menu and returns the same one on later calls. The menu owns it:
// callers must not delete it, and it goes away when the menu is freed.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    HMENU h = Valid(hMenu);
    if (!h)
        return nullptr;
    if (!h->wrapper) {
        h->wrapper = new CMenu;
        h->wrapper->m_hMenu = h;
        h->wrapper->m_bWrapper = true;
    }
    return h->wrapper;
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(true);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(false);
    return TRUE;
}

// Fails if this object already holds a menu, so a loaded menu cannot overwrite a handle that still
// has to be destroyed.
BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_hMenu)
        return FALSE;
    const platform::MenuTemplate* t = platform::FindMenuTemplate(platform::ResourceId(nIDResource));
    if (!t)
        return FALSE;
    m_hMenu = NewMenu(true);
    FromTemplate(m_hMenu, t->items);
    return TRUE;
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    if (m_hMenu || !lpszResourceName)
        return FALSE;
    const platform::MenuTemplate* t = platform::FindMenuTemplate(platform::ResourceId::FromPointer(lpszResourceName));
    if (!t)
        return FALSE;
    m_hMenu = NewMenu(true);
    FromTemplate(m_hMenu, t->items);
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    HMENU h = Valid(m_hMenu);
    m_hMenu = nullptr;
    if (!h)
        return FALSE;
    // If this object is the menu's own wrapper, the link is cut first. Otherwise FreeMenu would
    // delete the object whose method is still running.
    if (h->wrapper == this)
        h->wrapper = nullptr;
    FreeMenu(h);
    return TRUE;
}

// Takes over a live handle, which this object's destructor will then destroy unless Detach is
// called first.
BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !Valid(hMenu))
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// Gives the handle up without freeing it. The caller now has to destroy it or hand it to another
// menu.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

namespace {
// Builds an item from the arguments shared by AppendMenu, InsertMenu and ModifyMenu. With
// MF_POPUP, nIDNewItem is a menu handle, which the new parent will free; otherwise it is the
// command id.
HMENU__::Item MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU__::Item item;
    // These bits say how the call finds or changes an item and are not part of its state, so they
    // are not stored.
    item.flags = nFlags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_REMOVE | MF_CHANGE);
    if (nFlags & MF_POPUP) {
        item.popup = Valid(reinterpret_cast<HMENU>(nIDNewItem));
    } else {
        item.id = static_cast<UINT>(nIDNewItem);
    }
    // For separators, bitmaps and owner-drawn items the last argument is not a string and must not
    // be read as text.
    if (lpszNewItem && !(nFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)))
        item.text = lpszNewItem;
    return item;
}
} // namespace

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU h = Valid(m_hMenu);
    if (!h)
        return FALSE;
    h->items.push_back(MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU h = Valid(m_hMenu);
    if (!h)
        return FALSE;
    HMENU owner = h;
    // By position, anything past the end appends: with 4 items, position 10 leaves index at 4. By
    // command, the new item goes in front of the match, inside whichever submenu holds it.
    int index = static_cast<int>(h->items.size());
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < h->items.size())
            index = static_cast<int>(nPosition);
    } else if (!FindItem(h, nPosition, MF_BYCOMMAND, &owner, &index)) {
        return FALSE;
    }
    owner->items.insert(owner->items.begin() + index, MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    HMENU__::Item* it = FindItem(m_hMenu, nPosition, nFlags);
    if (!it)
        return FALSE;
    // The entry is replaced whole, so a check mark or grayed state survives only if nFlags repeats
    // it.
    HMENU__::Item fresh = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    // An old submenu is freed only when a plain item takes its place. With MF_POPUP the caller may
    // be passing the same submenu back, for instance to rename it.
    if (!(nFlags & MF_POPUP) && it->popup && fresh.popup == nullptr)
        FreeMenu(it->popup);
    *it = fresh;
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    int index = -1;
    HMENU__::Item* it = FindItem(m_hMenu, nPosition, nFlags, &owner, &index);
    if (!it)
        return FALSE;
    // Copied before the erase, which invalidates the item pointer.
    HMENU popup = it->popup;
    owner->items.erase(owner->items.begin() + index);
    FreeMenu(popup);
    return TRUE;
}

// Unlike DeleteMenu, this leaves a removed submenu alive, and whoever holds its handle must free
// it or insert it elsewhere.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    HMENU owner = nullptr;
    int index = -1;
    if (!FindItem(m_hMenu, nPosition, nFlags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + index);
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    HMENU h = Valid(m_hMenu);
    if (!h || nPos < 0 || static_cast<size_t>(nPos) >= h->items.size())
        return nullptr;
    return FromHandle(h->items[static_cast<size_t>(nPos)].popup);
}

int CMenu::GetMenuItemCount() const
{
    HMENU h = Valid(m_hMenu);
    return h ? static_cast<int>(h->items.size()) : -1;
}

// Returns 0 for a separator or a position out of range, and -1 as a UINT for an entry that opens a
// submenu.
UINT CMenu::GetMenuItemID(int nPos) const
{
    HMENU h = Valid(m_hMenu);
    if (!h || nPos < 0 || static_cast<size_t>(nPos) >= h->items.size())
        return 0;
    const auto& it = h->items[static_cast<size_t>(nPos)];
    if (it.popup)
        return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    HMENU__::Item* it = FindItem(m_hMenu, nID, nFlags);
    if (!it)
        return static_cast<UINT>(-1);
    // For a submenu entry the item count is added from bit 8 upwards: an enabled submenu with 3
    // items gives 0x300 plus MF_POPUP (0x10), so 0x310. A missing item gives all bits set.
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_HILITE | MF_DEFAULT);
    if (it->popup)
        state |= static_cast<UINT>(it->popup->items.size()) << 8;
    return state;
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    HMENU__::Item* it = FindItem(m_hMenu, nIDItem, nFlags);
    if (!it)
        return 0;
    // Without a usable buffer, the full text length is returned so that the caller can size one.
    if (!lpString || nMaxCount <= 0)
        return it->text.GetLength();
    // One place is kept for the terminator: with nMaxCount 5, "Options" is cut to "Opti" and 4 is
    // returned.
    int n = std::min(it->text.GetLength(), nMaxCount - 1);
    std::memcpy(lpString, it->text.GetString(), static_cast<size_t>(n));
    lpString[n] = '\0';
    return n;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    HMENU__::Item* it = FindItem(m_hMenu, nIDItem, nFlags);
    rString = it ? it->text : CString();
    return rString.GetLength();
}

// nCheck holds both the lookup mode and the new state. Without MF_CHECKED the mark is cleared. The
// result is the previous MF_CHECKED bit, or -1 as a UINT if there is no such item.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    HMENU__::Item* it = FindItem(m_hMenu, nIDCheckItem, nCheck);
    if (!it)
        return static_cast<UINT>(-1);
    UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~(MF_CHECKED | MF_RADIOCHECK)) | (nCheck & (MF_CHECKED | MF_RADIOCHECK));
    return old;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    HMENU__::Item* it = FindItem(m_hMenu, nIDEnableItem, nEnable);
    if (!it)
        return static_cast<UINT>(-1);
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so a call with neither set enables the item, whichever of
    // them had disabled it.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Moves the radio mark within a range: for 10 to 12 with item 11, the marks on 10 and 12 are
// cleared and 11 gets one. Numbers with no matching item are skipped, and the result is TRUE even
// if none matched.
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    for (UINT id = nIDFirst; id <= nIDLast; ++id) {
        if (HMENU__::Item* it = FindItem(m_hMenu, id, nFlags)) {
            it->flags &= ~(MF_CHECKED | MF_RADIOCHECK);
            if (id == nIDItem)
                it->flags |= MF_CHECKED | MF_RADIOCHECK;
        }
    }
    return TRUE;
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    HMENU__::Item* it = FindItem(m_hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    it->flags |= MF_DEFAULT;
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    HMENU h = Valid(m_hMenu);
    if (!h)
        return FALSE;
    platform::ModalStep step;
    step.kind = platform::ModalKind::Tracking;
    step.caption = "TrackPopupMenu";
    step.window = pWnd;
    UINT chosen = 0;
    // The owner's update handlers run before the menu shows, also when a
    // test answers it; only an enabled item can be chosen.
    auto token = pWnd ? pWnd->GetAliveToken() : std::shared_ptr<bool>();
    if (pWnd && !(nFlags & TPM_NONOTIFY))
        pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), 0);
    // The handler just called may have destroyed the menu or the window, so both are checked
    // before the items are read.
    if (!Valid(h) || (token && !*token))
        return FALSE;
    // Collected after the update handlers have run, so the hook sees the labels as they would be
    // shown, one per line.
    for (const auto& it : h->items) {
        step.text += it.text;
        step.text += "\n";
    }
    // An answer from the hook stands in for showing the menu. It is checked against the item's
    // state, so the id of a grayed item, or one not in this menu, becomes 0, meaning nothing was
    // chosen.
    if (auto answer = platform::AskModalHook(step)) {
        chosen = static_cast<UINT>(*answer);
        const UINT state = chosen ? GetMenuState(chosen, MF_BYCOMMAND) : 0xFFFFFFFFu;
        if (state == 0xFFFFFFFFu || (state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR)))
            chosen = 0;
    } else {
        const bool notify = !(nFlags & TPM_NONOTIFY);
        QMenu menu;
        Fill(&menu, h, pWnd, &chosen, notify);
        // Blocks until the menu closes. Messages handled meanwhile can destroy the owner, which is
        // why the token is tested again afterwards.
        menu.exec(QPoint(x, y));
        if (notify)
            SendMenuSelect(pWnd, token, 0, 0xFFFF, nullptr);
    }
    // With TPM_RETURNCMD the caller gets the chosen id, or 0 for none, and no command is posted.
    // Without it the result is TRUE even when the menu was dismissed.
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // The owner may have been destroyed while the menu was open.
    if (chosen && pWnd && (!token || *token) && pWnd->m_hWnd)
        pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

// ---- Menu bars --------------------------------------------------------

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!rec || !rec->host)
        return FALSE;
    // The record keeps the pointer, not a copy, and DrawMenuBar reads it later, so the CMenu must
    // stay alive while it is set. Passing null or a CMenu without a live menu removes the bar.
    rec->menu = pMenu && Valid(pMenu->m_hMenu) ? pMenu : nullptr;
    DrawMenuBar();
    return TRUE;
}

void CWnd::DrawMenuBar()
{
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!rec || !rec->host)
        return;
    // Relies on the host widget having a QVBoxLayout; the cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(rec->host->layout());
    HMENU h = rec->menu ? Valid(rec->menu->m_hMenu) : nullptr;
    if (!h) {
        if (rec->menuBar) {
            layout->setMenuBar(nullptr);
            rec->menuBar->hide();
            // Deletion waits for the event loop, because this call may come from a signal of the
            // bar itself.
            rec->menuBar->deleteLater();
            rec->menuBar = nullptr;
        }
        // The client area takes the bar's room at once.
        layout->invalidate();
        layout->activate();
        rec->SizeChanged();
        return;
    }
    if (!rec->menuBar) {
        rec->menuBar = new QMenuBar(rec->host);
        layout->setMenuBar(rec->menuBar);
        // The layout would show a bar added to a shown window only later;
        // until then it takes no room and the client rectangle is wrong.
        rec->menuBar->show();
    }
    // The top level is rebuilt on each call, while the submenus added below refresh themselves
    // when they open.
    rec->menuBar->clear();
    for (size_t i = 0; i < h->items.size(); ++i) {
        const auto& it = h->items[i];
        if (it.flags & MF_SEPARATOR)
            continue;
        if (it.popup) {
            QMenu* sub = rec->menuBar->addMenu(Label(it.text));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            AttachQMenu(sub, it.popup, this, static_cast<UINT>(i), nullptr, true);
            Fill(sub, it.popup, this, nullptr, true);
            auto token = GetAliveToken();
            // Tells the window that the menu has closed, so that it can take down the prompt shown
            // for the last item.
            QObject::connect(sub, &QMenu::aboutToHide, sub,
                             [this, token]() { SendMenuSelect(this, token, 0, 0xFFFF, nullptr); });
        } else {
            QAction* a = rec->menuBar->addAction(Label(it.text));
            UINT id = it.id;
            HWND hwnd = m_hWnd;
            QObject::connect(a, &QAction::triggered, a, [hwnd, id]() {
                ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            });
        }
    }
    // The layout is applied first, so that SizeChanged works with the room left beside the new
    // bar.
    layout->activate();
    rec->SizeChanged();
}

// ---- Handle-level forms -----------------------------------------------

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    CMenu* m = CMenu::FromHandle(hMenu);
    CMenu* sub = m ? m->GetSubMenu(nPos) : nullptr;
    return sub ? sub->m_hMenu : nullptr;
}

int GetMenuItemCount(HMENU hMenu)
{
    CMenu* m = CMenu::FromHandle(hMenu);
    return m ? m->GetMenuItemCount() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    CMenu* m = CMenu::FromHandle(hMenu);
    return m ? m->GetMenuItemID(nPos) : 0;
}

// A CMenu still holding this handle keeps the old value, but its methods then fail the Valid
// lookup.
BOOL DestroyMenu(HMENU hMenu)
{
    if (!Valid(hMenu))
        return FALSE;
    FreeMenu(hMenu);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT* prcRect)
{
    CMenu* m = CMenu::FromHandle(hMenu);
    return m ? m->TrackPopupMenu(uFlags, x, y, CWnd::FromHandle(hWnd), prcRect) : FALSE;
}
