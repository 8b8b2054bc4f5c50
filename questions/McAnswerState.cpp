/*
 * Decides what a click on an answer button means for each question style and keeps the shuffled
 * order, the picks and the collected points between clicks. A click is turned from a button into
 * an answer, scored by the style's own rule, and reported back as flags for the window to act on.
 * Tries and points go to the score record passed in, while the last answer set here tells the
 * window whose actions to run.
 */
#include "questions/McAnswerState.h"

#include "foundation/GlobalHelpers.h"
#include "store/model/QuestionScore.h"

#include <algorithm>

CMcAnswerState::CMcAnswerState(const CMcQuestionData& data) : m_Data(data)
{
    for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
        m_nOrder[b] = b;
        m_bEnabled[b] = TRUE;
    }
}

void CMcAnswerState::ShuffleAnswers(int nCount, BOOL bWriterMode)
{
    nCount = std::clamp(nCount, 0, MC_MAX_ANSWERS);
    if (m_Data.m_bRandomized == 0 || bWriterMode) {
        for (int b = 0; b < MC_MAX_ANSWERS; ++b)
            m_nOrder[b] = b;
        return;
    }
    // The search below covers all of the first nCount slots, so they must not hold old numbers:
    // with the previous order still there every draw would be found and the loop would not end.
    std::fill(std::begin(m_nOrder), std::end(m_nOrder), -1);
    for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
        if (b >= nCount) {
            // Buttons past the count keep their own number, which lies outside the drawn range and
            // so cannot repeat one of it.
            m_nOrder[b] = b;
            continue;
        }
        int r = 0;
        do {
            r = RandomNumber(nCount);
        } while (std::find(m_nOrder, m_nOrder + nCount, r) != m_nOrder + nCount);
        m_nOrder[b] = r;
    }
}

void CMcAnswerState::ResetAnswers(BOOL bWriterMode)
{
    if (m_Data.m_bRandomized == 1)
        ShuffleAnswers(m_Data.m_nAnswerCount, bWriterMode);
    EnableAll(TRUE);
    m_nPicks = 0;
    m_nCollected = 0;
}

void CMcAnswerState::EnableAll(BOOL bEnabled)
{
    std::fill(std::begin(m_bEnabled), std::end(m_bEnabled), bEnabled);
}

// Every order set here is a permutation over all 24 buttons, so at most one button matches.
int CMcAnswerState::FindButtonOfAnswer(int nAnswer) const
{
    for (int b = 0; b < MC_MAX_ANSWERS; ++b)
        if (m_nOrder[b] == nAnswer)
            return b;
    return -1;
}

McClickResult CMcAnswerState::OnAnswerClicked(int nButton, BOOL bMapped, CQuestionScore& score)
{
    McClickResult result;
    if (nButton < 0 || nButton >= MC_MAX_ANSWERS)
        return result;
    const int a = bMapped ? m_nOrder[nButton] : nButton;
    if (a < 0 || a >= MC_MAX_ANSWERS)
        return result;
    const CQuestionAnswer& answer = m_Data.m_Answers[a];

    switch (m_Data.m_nStyle) {
    case MC_STYLE_ORDERED: {
        // A pick is right when it is the answer stored at this position.
        const int nDue = m_nPicks++;
        // After answers 0 and 1 were picked in turn, nDue is 2, so only answer 2 is right now; a
        // click on answer 3 is a wrong pick.
        if (a == nDue) {
            m_bEnabled[nButton] = FALSE;
            m_nCollected += answer.m_nPoints;
            if (m_nPicks >= m_Data.m_nAnswerCount) {
                score.Award(m_nCollected);
                result.bStore = TRUE;
                m_nLastAnswer = a;
            }
        } else if (score.GetRemainingTries() <= 1) {
            // On the last try the points of the right picks so far still count: two right picks
            // worth 1 each and then a wrong one award 2.
            score.Award(m_nCollected);
            result.bStore = TRUE;
            result.bLock = TRUE;
        } else if (score.CountTry() > 0) {
            // The actions of the answer that was due run; the order starts
            // over.
            m_nLastAnswer = nDue;
            result.bRestartMessage = TRUE;
            EnableAll(TRUE);
            m_nPicks = 0;
            m_nCollected = 0;
        } else {
            result.bStore = TRUE;
            result.bLock = TRUE;
        }
        break;
    }

    case MC_STYLE_MULTIPLE_MULTIPLE:
        m_bEnabled[nButton] = FALSE;
        // A value of -1 means not counted yet. The number of correct answers is the number of
        // picks that completes the question.
        if (m_nRequiredPicks == -1) {
            m_nRequiredPicks = 0;
            for (int i = 0; i < m_Data.m_nAnswerCount; ++i)
                if (m_Data.m_Answers[i].m_nType == ANSWER_CORRECT)
                    ++m_nRequiredPicks;
        }
        m_nLastAnswer = a;
        if (answer.m_nType == ANSWER_CORRECT) {
            ++m_nPicks;
            m_nCollected += answer.m_nPoints;
            if (m_nPicks == m_nRequiredPicks) {
                result.bLock = TRUE;
                score.Award(m_nCollected);
                result.bStore = TRUE;
            }
        } else {
            // A wrong pick costs just a try until CountTry returns 0; then it also fills one of
            // the required places and adds its own points. With 3 correct answers, two right picks
            // and one such wrong pick complete the question.
            if (score.CountTry() == 0) {
                m_nCollected += answer.m_nPoints;
                ++m_nPicks;
            }
            if (m_nPicks == m_nRequiredPicks) {
                result.bLock = TRUE;
                score.Award(m_nCollected);
            }
            result.bStore = TRUE;
        }
        break;

    default: // multiple choice and true/false
        switch (answer.m_nType) {
        case ANSWER_INCORRECT: {
            // A wrong answer is recorded even while tries remain, but its actions become due only
            // when none are left, because m_nLastAnswer is left alone until then.
            const int nLeft = score.CountTry();
            score.SetChosenAnswer(a);
            score.SetValue(answer.GetText());
            result.bStore = TRUE;
            if (nLeft <= 0) {
                result.bLock = TRUE;
                m_nLastAnswer = a;
            } else {
                result.bRetryMessage = TRUE;
            }
            break;
        }
        case ANSWER_CORRECT:
            score.Award(answer.m_nPoints);
            score.SetChosenAnswer(a);
            score.SetValue(answer.GetText());
            result.bStore = TRUE;
            result.bLock = TRUE;
            m_nLastAnswer = a;
            break;
        case ANSWER_SURVEY:
            // A survey answer has no right or wrong: it uses a try, awards no points and closes
            // the question at once, whatever tries remain.
            score.CountTry();
            score.SetChosenAnswer(a);
            score.SetValue(answer.GetText());
            result.bStore = TRUE;
            result.bLock = TRUE;
            m_nLastAnswer = a;
            break;
        default: // a try, the actions, and the question stays open
            score.CountTry();
            result.bStore = TRUE;
            m_nLastAnswer = a;
            break;
        }
        break;
    }
    return result;
}
