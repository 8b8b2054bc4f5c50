// CWnd: the window tree, ids and class names.
#include "platform/ui/Wnd.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WndInternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

// ---- Tree, ids, classes -----------------------------------------------

int CWnd::GetDlgCtrlID() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->id : 0;
}

// Returns the id being replaced, so a caller can put it back later. Zero is also the answer when
// there is no record, so it does not prove that the window had an id.
int CWnd::SetDlgCtrlID(int nID)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return 0;
    int old = rec->id;
    rec->id = nID;
    return old;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    // Looks at direct children only, in list order. When two live children share an id, the first
    // one is returned.
    for (WindowRecord* c : rec->children) {
        if (c->alive && c->id == nID)
            return c->wnd;
    }
    return nullptr;
}

void CWnd::GetDlgItem(int nID, HWND* phWnd) const
{
    // The lookup gives null both when no child has the id and when the matching record carries no
    // CWnd. The second pass therefore asks the records themselves for a handle. phWnd is written
    // in every case, so it must not be null.
    CWnd* w = GetDlgItem(nID);
    *phWnd = w ? w->m_hWnd : nullptr;
    if (!w) {
        WindowRecord* rec = Rec(this);
        if (rec) {
            for (WindowRecord* c : rec->children)
                if (c->alive && c->id == nID)
                    *phWnd = c->Handle();
        }
    }
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    // A child window has no owner of its own, so its parent is given instead.
    return WndOf(rec->ownerRec ? rec->ownerRec : rec->parentRec);
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    WindowRecord* rec = Rec(this);
    WindowRecord* owner = Rec(pOwnerWnd);
    // Only top-level windows can have an owner; on a child the call changes nothing.
    if (!rec || !rec->IsTopLevel())
        return;
    // The link is held at both ends, in ownerRec and in the owner's owned list. The old entry has
    // to go first, or the former owner would still list this window. A null owner leaves the
    // window unowned.
    if (rec->ownerRec) {
        auto& list = rec->ownerRec->owned;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    rec->ownerRec = owner;
    if (owner)
        owner->owned.push_back(rec);
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    WindowRecord* rec = Rec(this);
    WindowRecord* parent = Rec(pWndNewParent);
    // A null result covers refusal too: a top-level window cannot be made a child here, nor a
    // child made top-level by passing null.
    if (!rec || rec->IsTopLevel() || !parent)
        return nullptr;
    WindowRecord* old = rec->parentRec;
    if (old) {
        auto& list = old->children;
        list.erase(std::remove(list.begin(), list.end(), rec), list.end());
    }
    // Read before the move, because Qt hides a widget when it is given a new parent; setVisible()
    // below restores the state.
    bool visible = (rec->style & WS_VISIBLE) != 0;
    rec->setParent(parent);
    rec->parentRec = parent;
    // The front of the list stands for the top of the stacking order, which is why raise()
    // follows.
    parent->children.insert(parent->children.begin(), rec);
    rec->raise();
    rec->setVisible(visible);
    return WndOf(old);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    auto live = [](WindowRecord* r) { return r && r->alive ? r : nullptr; };
    if (nCmd == GW_CHILD) {
        for (WindowRecord* c : rec->children)
            if (c->alive)
                return c->wnd;
        return nullptr;
    }
    if (nCmd == GW_OWNER)
        return WndOf(live(rec->ownerRec));
    // Windows without a parent are siblings of one another through the top-level list.
    const std::vector<WindowRecord*>& siblings = rec->parentRec ? rec->parentRec->children : TopLevels();
    auto it = std::find(siblings.begin(), siblings.end(), rec);
    if (it == siblings.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : WndOf(siblings.front());
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : WndOf(siblings.back());
    // Dead records stay in the list and are stepped over. With A, a dead B, and C, the window
    // after A is C and the one before C is A.
    case GW_HWNDNEXT:
        for (++it; it != siblings.end(); ++it)
            if ((*it)->alive)
                return (*it)->wnd;
        return nullptr;
    case GW_HWNDPREV:
        while (it != siblings.begin()) {
            --it;
            if ((*it)->alive)
                return (*it)->wnd;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetTopLevelParent() const
{
    WindowRecord* rec = Rec(this);
    // Climbs parent links only, not owner links. A window without a parent is its own top-level
    // parent.
    while (rec && rec->parentRec)
        rec = rec->parentRec;
    return WndOf(rec);
}

CWnd* CWnd::GetParentFrame() const
{
    // The frame is the nearest top-level ancestor (frames are top-level here).
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    // The climb starts at the parent, so a top-level window has no parent frame and gets null,
    // unlike in GetTopLevelParent().
    for (WindowRecord* r = rec->parentRec; r; r = r->parentRec) {
        if (!r->parentRec)
            return r->wnd;
    }
    return nullptr;
}

CWnd* CWnd::GetParentOwner() const
{
    WindowRecord* rec = Rec(this);
    while (rec && rec->parentRec)
        rec = rec->parentRec;
    return WndOf(rec);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    WindowRecord* rec = Rec(this);
    WindowRecord* other = Rec(pWnd);
    if (!rec || !other)
        return FALSE;
    // Climbs from the other window, so descendants at any depth count, while a window is not its
    // own child.
    for (WindowRecord* r = other->parentRec; r; r = r->parentRec)
        if (r == rec)
            return TRUE;
    return FALSE;
}

CString CWnd::GetClassName() const
{
    WindowRecord* rec = Rec(this);
    return rec ? rec->className : CString();
}

int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const
{
    CString name = GetClassName();
    if (!lpClassName || nMaxCount <= 0)
        return 0;
    // One place is kept for the terminator. For "Button" and a count of 5, "Butt" is copied and 4
    // is returned.
    int n = std::min(name.GetLength(), nMaxCount - 1);
    std::memcpy(lpClassName, name.GetString(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

CWnd* CWnd::GetDesktopWindow()
{
    // Built on the first call and shared from then on. The screen size is read at that moment;
    // 1024 by 768 stands in when Qt reports no primary screen.
    static CWnd* desktop = [] {
        auto* w = new CWnd;
        auto* rec = new WindowRecord(w, nullptr);
        rec->isDesktop = true;
        rec->className = "#32769";
        rec->style = WS_VISIBLE;
        QRect screen(0, 0, 1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry();
        rec->setGeometry(screen);
        w->m_hWnd = rec->Handle();
        return w;
    }();
    return desktop;
}

CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
    for (WindowRecord* r : TopLevels()) {
        if (!r->alive || !r->wnd)
            continue;
        // A null class or title matches anything. A class passed as an integer atom is not a
        // readable string, so it must be ruled out before the comparison. Class names ignore case;
        // titles do not.
        if (lpszClassName && !IS_INTRESOURCE(lpszClassName) && r->className.CompareNoCase(lpszClassName) != 0)
            continue;
        if (lpszWindowName && r->text.Compare(lpszWindowName) != 0)
            continue;
        return r->wnd;
    }
    return nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    QWidget* w = QApplication::activeWindow();
    return w ? platform::WndOfWidget(w) : nullptr;
}

CWnd* CWnd::GetForegroundWindow() { return GetActiveWindow(); }

CWnd* CWnd::SetActiveWindow()
{
    // Taken before activation, which may change the answer.
    CWnd* old = GetActiveWindow();
    if (WindowRecord* rec = Rec(this))
        rec->TopWidget()->activateWindow();
    return old;
}

BOOL CWnd::SetForegroundWindow()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    rec->TopWidget()->raise();
    rec->TopWidget()->activateWindow();
    // Says that the request was made; the window system may still decline to move the focus.
    return TRUE;
}
