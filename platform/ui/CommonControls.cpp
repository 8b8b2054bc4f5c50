/*
 * Connects the common-control window classes to the code that implements them.
 * RegisterCommonControls gives each class name a widget factory, a message procedure and a factory
 * for its C++ object, and a static object runs it at program start. WantingArrows wraps the
 * procedures of controls that need the arrow keys, while SendNotify carries a control's events to
 * its parent as WM_NOTIFY.
 */
#include "platform/ui/CommonControls.h"

#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/StandardControls.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>
#include <mutex>

namespace platform {

LRESULT SendNotify(WindowRecord* rec, UINT code, NMHDR* hdr)
{
    // Without a live parent window there is no one to ask, and the result is 0, the same as a
    // parent that does not object.
    if (!rec || !rec->alive || !rec->parentRec || !rec->parentRec->alive || !rec->parentRec->wnd)
        return 0;
    // The three header fields are filled here, so callers set only the fields that follow the
    // header.
    hdr->hwndFrom = rec->Handle();
    hdr->idFrom = static_cast<UINT_PTR>(rec->id);
    hdr->code = code;
    return rec->parentRec->wnd->SendMessage(WM_NOTIFY, static_cast<WPARAM>(rec->id), reinterpret_cast<LPARAM>(hdr));
}

QWidget* LabelEditorForWholeText(QWidget* editor, const QModelIndex& index)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // For a label of 10 characters the limit becomes 32777. The inner minimum keeps the sum
        // from overflowing an int.
        const int nLength = static_cast<int>(index.data(Qt::EditRole).toString().size());
        // Typing adds up to the usual limit to what the label holds.
        line->setMaxLength(nLength + std::min(32767, std::numeric_limits<int>::max() - nLength));
    }
    return editor;
}

namespace {

// Controls that use the arrow keys themselves say so, so that a dialog
// leaves the arrows to them.
WindowClassInfo::DefProc WantingArrows(WindowClassInfo::DefProc proc)
{
    return [proc](WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) -> LRESULT {
        if (message == WM_GETDLGCODE) {
            if (proc) {
                // Starts as true because a procedure clears the flag when it passes a message on.
                // Its own answer wins; otherwise the arrows are claimed below.
                bool own = true;
                LRESULT r = proc(rec, message, wParam, lParam, own);
                if (own)
                    return r;
            }
            handled = true;
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        }
        if (proc)
            return proc(rec, message, wParam, lParam, handled);
        handled = false;
        return 0;
    };
}

// Gives the class table a plain function that makes the right C++ object; the caller receives the
// pointer from new.
template <class Control>
CWnd* New()
{
    return new Control;
}

} // namespace

void RegisterCommonControls()
{
    // Registration is reached both from the static object below and from direct calls, and must
    // happen once.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStandardControls();
        RegisterWindowClass("SysListView32", WindowClassInfo{CreateListViewWidget, WantingArrows(ListViewProc), CLR_INVALID, New<CListCtrl>});
        RegisterWindowClass("SysTreeView32", WindowClassInfo{CreateTreeViewWidget, WantingArrows(TreeViewProc), CLR_INVALID, New<CTreeCtrl>});
        // With no procedure of its own, the tab control answers only WM_GETDLGCODE and leaves
        // other messages unhandled.
        RegisterWindowClass("SysTabControl32", WindowClassInfo{CreateTabWidget, WantingArrows(nullptr), CLR_INVALID, New<CTabCtrl>});
        RegisterWindowClass("msctls_progress32", WindowClassInfo{CreateProgressWidget, ProgressProc, CLR_INVALID, New<CProgressCtrl>});
        RegisterWindowClass("msctls_trackbar32", WindowClassInfo{CreateTrackBarWidget, WantingArrows(TrackBarProc), CLR_INVALID, New<CSliderCtrl>});
        RegisterWindowClass("msctls_updown32", WindowClassInfo{CreateUpDownWidget, WantingArrows(UpDownProc), CLR_INVALID, New<CSpinButtonCtrl>});
        // The tool tip window itself shows nothing; QToolTip does.
        RegisterWindowClass("tooltips_class32", WindowClassInfo{nullptr, nullptr, CLR_INVALID, nullptr});
    });
}

namespace {
// Dialog templates may name the classes before any control object exists.
struct AutoRegister {
    AutoRegister() { RegisterCommonControls(); }
} g_autoRegister;
} // namespace

} // namespace platform
