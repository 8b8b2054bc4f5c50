// CMentoraView, tests: what navigation and jumps ask of a running test.
#include "shell/MentoraView.h"

int CMentoraView::ConfirmLeaveTest()
{
    return 1;
}

void CMentoraView::FinishTest(int)
{
    m_nTestLevel = 0;
}

int CMentoraView::BeginTest(const CString&, CStringArray&, BOOL)
{
    m_nTestLevel = 1;
    return 1;
}
