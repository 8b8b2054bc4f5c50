// CMatchLinePanel: the strip between a matching question's columns where
// the pairs are drawn: a line from each paired question's row to its
// answer's row, black while pairing, then green (right) or red (wrong).
#pragma once

#include "platform/ui/Wnd.h"

class CMatchQuestionPage;

class CMatchLinePanel : public CWnd {
public:
    explicit CMatchLinePanel(CMatchQuestionPage& page) : m_Page(page) {}
    void OnPaint() override;

    BOOL m_bNeutral = TRUE;
    int m_nPenWidth = 3;

private:
    CMatchQuestionPage& m_Page;
};
