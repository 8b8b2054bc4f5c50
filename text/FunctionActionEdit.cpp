// Editing an action in the function property sheet.
#include "text/FunctionAction.h"

#include "platform/core/Modal.h"
#include "store/model/PageHost.h"
#include "text/PageFunctBtnExe.h"
#include "text/PageFunctBtnFunction.h"
#include "text/PageFunctBtnMCLink.h"
#include "text/PageFunctBtnSelMedia.h"
#include "text/PageFunctBtnSize.h"
#include "text/PageFunctBtnTest.h"
#include "text/PageFunctBtnText.h"
#include "text/PageFunctBtnTiming.h"
#include "text/PageFunctBtnToc.h"
#include "text/SheetFunctBtn.h"

// Shows the action's settings in a property sheet and takes them back only when the user confirms.
// The pages are local objects filled from the action's fields, so cancelling leaves the action as
// it was. Each page flag is used twice: it decides whether the page joins the sheet and whether
// its values are copied back; the function page is there without a flag. The new function code is
// stored first, because the test and answer settings are kept only when that code calls for them.
int CFunctionAction::EditProperties(int nFunctionList, BOOL bInsert, int bFace, int bJump, int bTiming, int bMedia,
                                    int bAnswer, int bText, int bTest, int bExternal)
{
    // Readers never edit actions.
    if (m_pView && m_pView->IsReaderMode())
        return IDCANCEL;

    CSheetFunctBtn sheet("Function Properties");
    const CString hint("Choose the function, then set what it needs on the other tabs.");
    CPageFunctBtnFunction function;
    function.m_nFunction = m_nFunction;
    function.m_pFunctionList = GetFunctionActionTable(nFunctionList);
    // The page holds the address of this local string, so the string must live until DoModal has
    // returned.
    function.m_pHintText = &hint;
    function.SetSheet(&sheet);
    sheet.AddPage(&function);
    sheet.SetFunctionCode(m_nFunction);

    CPageFunctBtnToc jump;
    jump.m_pMentoraView = m_pView;
    jump.m_nBookId = m_nJumpBookId;
    jump.m_PageGuid = m_JumpPageGuid;
    jump.m_strBookName = m_strJumpName;
    jump.m_nScope = m_nReturnScope;
    // An empty name can have several causes, so a second test singles out a target page that was
    // deleted.
    const CString target = GetTargetPageName();
    if (!target.IsEmpty())
        jump.m_strPageName = target;
    else if (IsJumpTargetGone())
        jump.m_strPageName = "(no longer part of the course)";
    CPageFunctBtnTiming timing;
    timing.m_nStartTime = m_nStartTime;
    timing.m_nDuration = m_nDuration;
    timing.m_nResetTime = m_nResetTime;
    CPageFunctBtnSelMedia media;
    media.m_strMediaFile = m_strMediaFile;
    media.m_strMediaFileBefore = m_strMediaFile;
    media.m_nMediaKind = GetMediaKind();
    media.m_pmtData = m_pPageStore;
    media.m_pView = m_pView;
    CPageFunctBtnText text;
    text.m_RichText = m_RichText;
    CPageFunctBtnTest test;
    test.m_strTest = m_strJumpName;
    test.m_pmtData = m_pPageStore;
    CPageFunctBtnExe external;
    external.m_strCommand = m_strCommand;
    CPageFunctBtnMCLink answer;
    answer.m_strQuestion = m_strQuestion;
    answer.m_strAnswer = m_strAnswer;
    // The question list comes from an optional service and is fetched only when the answer page
    // will be shown.
    if (bAnswer && GetActionServices().pageQuestions)
        answer.m_questions = GetActionServices().pageQuestions(m_pView);
    CPageFunctBtnSize face;
    face.m_nWidth = m_nFaceWidth;
    face.m_nHeight = m_nFaceHeight;
    face.m_bShowInReader = m_bShowInReader;
    face.m_strFaceImage = m_strFaceImage;
    face.m_nBorder = m_nBorderStyle;
    face.m_strFaceText = m_strFaceText;
    face.m_strRolloverImage = m_strRolloverImage;
    face.m_strFaceImageBefore = m_strFaceImage;
    face.m_strRolloverImageBefore = m_strRolloverImage;
    face.m_pmtData = m_pPageStore;
    face.m_pView = m_pView;

    if (bFace)
        sheet.AddFunctionPage(&face);
    if (bJump)
        sheet.AddFunctionPage(&jump);
    if (bTiming)
        sheet.AddFunctionPage(&timing);
    // Only the value 1 brings the media page. The copy back after the dialog tests the same value,
    // and the two must agree.
    if (bMedia == 1)
        sheet.AddFunctionPage(&media);
    if (bAnswer)
        sheet.AddFunctionPage(&answer);
    if (bText)
        sheet.AddFunctionPage(&text);
    if (bTest)
        sheet.AddFunctionPage(&test);
    if (bExternal)
        sheet.AddFunctionPage(&external);
    if (bInsert)
        sheet.SetWizardMode();

    // A wizard ends with Finish.
    const INT_PTR nResult = sheet.DoModal();
    if (nResult != IDOK && nResult != ID_WIZFINISH)
        return IDCANCEL;
    // Runs before the face fields are copied back, so that any change it makes on the page reaches
    // the action.
    if (bFace)
        face.ValidateFaces();

    m_nFunction = function.m_nFunction;
    if (bJump) {
        m_nJumpBookId = jump.m_nBookId;
        m_JumpPageGuid = jump.m_PageGuid;
        // The jump name serves two pages. With both flags set and FA_TEST chosen, the test's text
        // is written later and replaces this one.
        m_strJumpName = jump.m_strBookName;
        m_nReturnScope = jump.m_nScope;
    }
    if (bTiming) {
        m_nStartTime = timing.m_nStartTime;
        m_nDuration = timing.m_nDuration;
        m_nResetTime = timing.m_nResetTime;
    }
    if (bMedia == 1)
        m_strMediaFile = media.m_strMediaFile;
    // The test jump keeps the chosen test's configuration in the jump name.
    if (bTest && m_nFunction == FA_TEST)
        m_strJumpName = test.m_strTest;
    // Tests the code just stored, not the one the sheet opened with. Switching from a link to a
    // jump leaves the old question and answer in place.
    if (bAnswer && m_nFunction == FA_ANSWER_LINK) {
        m_strQuestion = answer.m_strQuestion;
        m_strAnswer = answer.m_strAnswer;
    }
    if (bText)
        m_RichText = text.m_RichText;
    if (bExternal)
        m_strCommand = external.m_strCommand;
    if (bFace) {
        // Compared before the new size is stored, since afterwards both sides would be equal.
        // Going from 80 by 24 to 100 by 24 gives TRUE.
        m_bSizeChanged = face.m_nWidth != m_nFaceWidth || face.m_nHeight != m_nFaceHeight;
        m_nFaceWidth = face.m_nWidth;
        m_nFaceHeight = face.m_nHeight;
        m_bShowInReader = face.m_bShowInReader;
        m_strFaceImage = face.m_strFaceImage;
        m_nBorderStyle = face.m_nBorder;
        m_strFaceText = face.m_strFaceText;
        m_strRolloverImage = face.m_strRolloverImage;
    }
    return IDOK;
}
