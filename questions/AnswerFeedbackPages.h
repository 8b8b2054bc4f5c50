// CAnswerFeedbackPages: how the question editors move one answer's actions
// (the two feedbacks and the jump) between the answer and the Feedback and
// Jump tab pages.
#pragma once

#include <memory>

class CAppTabCtrl;
class CPageHost;
class CPageQuestFeedback;
class CPageQuestJump;
class CQuestionAnswer;

class CAnswerFeedbackPages {
public:
    // Makes the Feedback and Jump pages for the document and view, shows
    // the answer's actions on them and adds their tabs.
    static void AddPages(CAppTabCtrl& tabs, std::unique_ptr<CPageQuestFeedback>& feedback,
                         std::unique_ptr<CPageQuestJump>& jump, CPageHost* pDocument, CPageHost* pView,
                         const CQuestionAnswer& answer);
    // Shows the answer's actions on the pages; they look pages up in the
    // host's course.
    static void Show(CPageQuestFeedback& feedback, CPageQuestJump& jump, const CQuestionAnswer& answer,
                     CPageHost* pHost);
    // Takes what the pages show back into the answer.
    static void Take(CPageQuestFeedback& feedback, CPageQuestJump& jump, CQuestionAnswer& answer);
};
