#include "platform/ui/ModalOwner.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowRecord.h"

#include <QWindow>

namespace platform {

namespace {

// A modal window belongs above the nearest owner that is shown: an owner
// not shown (a dialog that asks for something before it opens) cannot
// keep it above the window beneath.
void KeepAboveOwner(WindowRecord& rec)
{
    rec.host->setWindowModality(Qt::WindowModal);
    WindowRecord* owner = rec.ownerRec;
    while (owner && owner->ownerRec && !(owner->host && owner->host->isVisible()))
        owner = owner->ownerRec;
    if (owner == rec.ownerRec || !owner->host || !owner->host->isVisible())
        return;
    rec.host->winId();
    QWindow* window = rec.host->windowHandle();
    QWindow* above = owner->host->windowHandle();
    if (window && above)
        window->setTransientParent(above);
}

} // namespace

ModalOwner::ModalOwner(CWnd* pParentWnd)
{
    // Whatever holds the mouse lets it go before the modal window opens.
    CancelModes();
    m_pParent = pParentWnd ? pParentWnd : CurrentMainWindow();
    if (m_pParent && !m_pParent->GetSafeHwnd())
        m_pParent = nullptr;
    m_pTop = m_pParent ? m_pParent->GetTopLevelParent() : nullptr;
    if (!m_pTop)
        m_pTop = m_pParent;
    // An owner that a modal window blocks already (a box the program asks
    // from inside a dialog, given the main window) hands the new one to
    // the window that blocks it: it stands above that window and takes the
    // input from it, instead of sharing the blocked owner with it.
    if (m_pTop && !m_pTop->IsWindowEnabled())
        if (WindowRecord* top = WindowRecord::FromHandle(m_pTop->GetSafeHwnd()))
            if (WindowRecord* blocking = ModalWindowBlocking(top); blocking && blocking->wnd) {
                m_pParent = blocking->wnd;
                m_pTop = blocking->wnd;
            }
    if (m_pTop && m_pTop->IsWindowEnabled()) {
        m_pTop->EnableWindow(FALSE);
        m_bReenable = true;
    }
}

void ModalOwner::Release()
{
    if (m_bReenable && m_pTop->GetSafeHwnd())
        m_pTop->EnableWindow(TRUE);
}

void ModalOwner::Finish(CWnd& modal)
{
    Release();
    if (modal.GetSafeHwnd()) {
        modal.ShowWindow(SW_HIDE);
        modal.DestroyWindow();
    }
    if (m_bReenable && m_pTop->GetSafeHwnd())
        m_pTop->SetActiveWindow();
}

int ModalOwner::Run(CWnd& modal, UINT nTemplateId, bool& bModal, const bool& bEnded, const int& nEndCode,
                    const std::function<void(int)>& endDialog)
{
    auto alive = modal.GetAliveToken();
    // The window manager hears that the window is modal for its owner: it
    // keeps it above the owner, and a click on the owner gives the modal
    // window the keyboard.
    if (WindowRecord* rec = WindowRecord::FromHandle(modal.GetSafeHwnd()))
        if (rec->host && rec->ownerRec && !rec->host->isVisible())
            KeepAboveOwner(*rec);
    if (!bEnded) {
        std::optional<int> answer = AskModalHookFor(modal, nTemplateId);
        if (!*alive)
            return answer.value_or(-1);
        if (!bEnded && answer)
            endDialog(*answer);
    }
    if (!bEnded && modal.GetSafeHwnd()) {
        modal.ShowWindow(SW_SHOW);
        modal.RunModalLoop();
    }
    if (!*alive)
        return -1;
    int result = bEnded ? nEndCode : IDCANCEL;
    bModal = false;
    Finish(modal);
    return result;
}

std::optional<int> AskModalHookFor(CWnd& modal, UINT nTemplateId)
{
    ModalStep step;
    step.kind = ModalKind::Dialog;
    step.templateId = nTemplateId;
    step.window = &modal;
    modal.GetWindowText(step.caption);
    return AskModalHook(step);
}

} // namespace platform
