#include "platform/ui/ModalOwner.h"

#include "platform/core/Modal.h"
#include "platform/ui/WindowRecord.h"

namespace platform {

ModalOwner::ModalOwner(CWnd* pParentWnd)
{
    m_pParent = pParentWnd ? pParentWnd : CurrentMainWindow();
    if (m_pParent && !m_pParent->GetSafeHwnd())
        m_pParent = nullptr;
    m_pTop = m_pParent ? m_pParent->GetTopLevelParent() : nullptr;
    if (!m_pTop)
        m_pTop = m_pParent;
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
