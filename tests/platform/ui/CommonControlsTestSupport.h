// Helpers of the common-control tests: a parent window that records the
// notifications its controls send, and a scoped modal hook.
#pragma once

#include "platform/core/Modal.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Wnd.h"
#include "tests/support/ScopedModalHook.h"

#include <functional>
#include <vector>

namespace cctest {

struct Notice {
    UINT code;
    UINT_PTR id;
    NMHDR* hdr;
    int item = -1;          // list views: iItem
    UINT newState = 0;      // list views: uNewState
    HTREEITEM treeNew = nullptr; // tree views: itemNew.hItem
};

class NotifyParent : public CWnd {
public:
    std::vector<Notice> notices;
    std::function<LRESULT(NMHDR*)> answer;

    BOOL Make()
    {
        platform::EnsureGuiApplication();
        return CreateEx(0, nullptr, "Parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    }

    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        Notice n{hdr->code, hdr->idFrom, hdr};
        if (hdr->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            n.item = nm->iItem;
            n.newState = nm->uNewState;
        }
        if (hdr->code == TVN_SELCHANGED)
            n.treeNew = reinterpret_cast<NMTREEVIEW*>(hdr)->itemNew.hItem;
        notices.push_back(n);
        LRESULT r = answer ? answer(hdr) : 0;
        if (pResult)
            *pResult = r;
        return TRUE;
    }

    int Count(UINT code) const
    {
        int c = 0;
        for (const Notice& n : notices)
            c += n.code == code;
        return c;
    }
};


} // namespace cctest
