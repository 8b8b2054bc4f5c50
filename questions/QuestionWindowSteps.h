// CQuestionWindowSteps: what the question windows do alike through their
// holder: take the frame style from their record, lock themselves while a
// test runs, and run their kind's Writer-mode editor on a copy of the data.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/Types.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionServices.h"

class CDataChunk;
class CQuestionRecord;
class CWnd;

class CQuestionWindowSteps {
public:
    // Loading: the frame style (302 transparent, 13001 border) from the
    // record into the header (when given) and the holder. Nothing without
    // a holder.
    static void TakeFrameStyle(CDataChunk& record, CQuestionRecord* pHeader, CQuestionHolder* pHolder);
    // Whether a running test, not under review, locks answered questions.
    static BOOL TestLocksQuestions();
    // The window and each of its children disabled.
    static void DisableWithChildren(CWnd& wnd);

    // Runs the editor, edit(host, copy, bDelete), on a copy of the data. On
    // OK the copy replaces the data, the holder takes its frame style, then
    // the window shows it (shown()) and the course is marked changed. When
    // the author asked to delete the question, the holder is asked to (and
    // *pDeleteRequested set). IDOK or IDCANCEL.
    template <class Data, class Edit, class Shown>
    static int RunEditor(CQuestionHolder* pHolder, Data& data, const Edit& edit, BOOL* pDeleteRequested,
                         const Shown& shown)
    {
        if (pHolder == nullptr)
            return IDCANCEL;
        Data copy = data;
        BOOL bDelete = FALSE;
        const int nResult = edit(pHolder->m_pHost, copy, bDelete);
        if (nResult == IDOK) {
            data = copy;
            pHolder->SetFrameStyle(data.m_Header.m_bTransparent, data.m_Header.m_nBorder);
            shown();
            if (const auto& markModified = GetQuestionServices().markModified)
                markModified();
        } else if (bDelete) {
            if (pDeleteRequested != nullptr)
                *pDeleteRequested = TRUE;
            pHolder->RequestDelete();
        }
        return nResult == IDOK ? IDOK : IDCANCEL;
    }
};
