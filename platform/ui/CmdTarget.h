// CCmdTarget: the base of everything that receives commands (windows,
// documents, the application) and its light command map.
//
// Classes override the virtual message handlers of CWnd for window
// messages. Commands by id (menus, toolbars, accelerators, buttons),
// control notifications and update handlers are mapped per object with the
// Map... calls, usually in the constructor:
//
//     CMyView::CMyView()
//     {
//         MapCommand(ID_FILE_PRINT, &CMyView::OnFilePrint);          // ON_COMMAND
//         MapCommandRange(ID_ZOOM_1, ID_ZOOM_4, &CMyView::OnZoom);    // ON_COMMAND_RANGE, void OnZoom(UINT id)
//         MapUpdateCommandUI(ID_FILE_PRINT, &CMyView::OnUpdateFilePrint); // void (CCmdUI*)
//         MapControl(BN_CLICKED, IDC_APPLY, &CMyView::OnApply);       // ON_BN_CLICKED / ON_CONTROL
//         MapNotify(NM_DBLCLK, IDC_LIST, &CMyView::OnDblClkList);     // void (NMHDR*, LRESULT*)
//         MapMessage(WM_USER + 1, &CMyView::OnUserMessage);           // LRESULT (WPARAM, LPARAM)
//     }
//
// OnCmdMsg looks these entries up; the framework's routing (view, document,
// frame, application) calls OnCmdMsg on each target in turn. A command
// handler entry made with MapCommandEx returns FALSE to let routing go on.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <vector>

class CCmdUI;

// OnCmdMsg codes besides control notification codes.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int CN_NOTIFY = static_cast<int>(WM_NOTIFY);

// pExtra of OnCmdMsg for CN_NOTIFY.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget();

    // nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra: CCmdUI*), CN_NOTIFY
    // (pExtra: AFX_NOTIFY*) or a control notification code (high word of
    // WM_COMMAND's wParam). pHandlerInfo non-null only asks whether a handler
    // exists (it is not run). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // Looks up a handler mapped with MapMessage; TRUE with *pResult set when
    // one ran.
    BOOL DispatchMappedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Hour-glass cursor while long work runs.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    template <class T>
    void MapCommand(UINT nID, void (T::*pfn)())
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, CN_COMMAND, nID, nID, [self, pfn](UINT, void*) { (self->*pfn)(); return TRUE; });
    }
    template <class T>
    void MapCommandEx(UINT nID, BOOL (T::*pfn)(UINT))
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, CN_COMMAND, nID, nID, [self, pfn](UINT id, void*) { return (self->*pfn)(id); });
    }
    template <class T>
    void MapCommandRange(UINT nFirst, UINT nLast, void (T::*pfn)(UINT))
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, CN_COMMAND, nFirst, nLast, [self, pfn](UINT id, void*) { (self->*pfn)(id); return TRUE; });
    }
    template <class T>
    void MapUpdateCommandUI(UINT nID, void (T::*pfn)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, CN_UPDATE_COMMAND_UI, nID, nID, [self, pfn](UINT, void* p) { (self->*pfn)(static_cast<CCmdUI*>(p)); return TRUE; });
    }
    template <class T>
    void MapUpdateCommandUIRange(UINT nFirst, UINT nLast, void (T::*pfn)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, CN_UPDATE_COMMAND_UI, nFirst, nLast, [self, pfn](UINT, void* p) { (self->*pfn)(static_cast<CCmdUI*>(p)); return TRUE; });
    }
    // A control notification (BN_CLICKED, EN_CHANGE, LBN_SELCHANGE, ...).
    template <class T>
    void MapControl(UINT nCode, UINT nID, void (T::*pfn)())
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, static_cast<int>(nCode), nID, nID, [self, pfn](UINT, void*) { (self->*pfn)(); return TRUE; });
    }
    template <class T>
    void MapControlRange(UINT nCode, UINT nFirst, UINT nLast, void (T::*pfn)(UINT))
    {
        T* self = static_cast<T*>(this);
        AddEntry(0, static_cast<int>(nCode), nFirst, nLast, [self, pfn](UINT id, void*) { (self->*pfn)(id); return TRUE; });
    }
    // A WM_NOTIFY code from the control nID.
    template <class T>
    void MapNotify(UINT nCode, UINT nID, void (T::*pfn)(NMHDR*, LRESULT*))
    {
        T* self = static_cast<T*>(this);
        AddEntry(WM_NOTIFY, static_cast<int>(nCode), nID, nID, [self, pfn](UINT, void* p) {
            auto* n = static_cast<AFX_NOTIFY*>(p);
            (self->*pfn)(n->pNMHDR, n->pResult);
            return TRUE;
        });
    }
    template <class T>
    void MapNotifyRange(UINT nCode, UINT nFirst, UINT nLast, void (T::*pfn)(UINT, NMHDR*, LRESULT*))
    {
        T* self = static_cast<T*>(this);
        AddEntry(WM_NOTIFY, static_cast<int>(nCode), nFirst, nLast, [self, pfn](UINT id, void* p) {
            auto* n = static_cast<AFX_NOTIFY*>(p);
            (self->*pfn)(id, n->pNMHDR, n->pResult);
            return TRUE;
        });
    }
    // ON_MESSAGE: a window message by number, before the typed handlers.
    template <class T>
    void MapMessage(UINT message, LRESULT (T::*pfn)(WPARAM, LPARAM))
    {
        T* self = static_cast<T*>(this);
        m_messages.push_back({message, [self, pfn](WPARAM w, LPARAM l) { return (self->*pfn)(w, l); }});
    }

    // Untyped registration for callers that bind their own callables.
    using Handler = std::function<BOOL(UINT nID, void* pExtra)>;
    void AddEntry(UINT nKind, int nCode, UINT nFirst, UINT nLast, Handler handler);

private:
    struct Entry {
        UINT kind; // 0: command or control notification, WM_NOTIFY: notification
        int code;
        UINT first;
        UINT last;
        Handler handler;
    };
    struct MessageEntry {
        UINT message;
        std::function<LRESULT(WPARAM, LPARAM)> handler;
    };
    std::vector<Entry> m_entries;
    std::vector<MessageEntry> m_messages;
};
