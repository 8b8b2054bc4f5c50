/*
 * Binds one animator to one window and loads its settings before starting it.
 */
#include "media/WndElementAnimator.h"

CWndElementAnimator::CWndElementAnimator(CWnd& window) : m_target(&window)
{
    m_animator.SetWindow(&m_target);
}

void CWndElementAnimator::Start(CDataChunk& record)
{
    m_animator.UpdateDataChunk(0, &record);
    m_animator.Start();
}
