// CAnswerFeedbackPages: how the question editors move one answer's actions
// (the two feedbacks and the jump) between the answer and the Feedback and
// Jump tab pages.
#pragma once

class CPageHost;
class CPageQuestFeedback;
class CPageQuestJump;
class CQuestionAnswer;

class CAnswerFeedbackPages {
public:
    // Shows the answer's actions on the pages; they look pages up in the
    // host's course.
    static void Show(CPageQuestFeedback& feedback, CPageQuestJump& jump, const CQuestionAnswer& answer,
                     CPageHost* pHost);
    // Takes what the pages show back into the answer.
    static void Take(CPageQuestFeedback& feedback, CPageQuestJump& jump, CQuestionAnswer& answer);
};
