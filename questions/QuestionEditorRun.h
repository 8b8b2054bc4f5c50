// CQuestionEditorRun: how the built-in question editors end: the editor,
// given a copy of the data, runs modal; its delete-question choice is
// handed back, and its copy replaces the data only on OK.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/Types.h"

class CQuestionEditorRun {
public:
    template <class Dlg, class Data>
    static int Run(Dlg& dlg, Data& data, BOOL& bDelete)
    {
        const int nResult = static_cast<int>(dlg.DoModal());
        bDelete = dlg.m_bDeleteQuestion ? TRUE : FALSE;
        if (nResult == IDOK)
            data = dlg.m_Data;
        return nResult;
    }
};
