/*
 * Walks the question slots of a page in order and builds one entry for each question found, with
 * its id, name, type name and answers. The holder counts answers for the multiple-choice family
 * alone, so other kinds get an entry with an empty answer list.
 */
#include "questions/PageQuestionList.h"

#include "questions/QuestionElement.h"
#include "store/model/Page.h"

std::vector<ActionQuestion> ListPageQuestions(CPage* pPage)
{
    std::vector<ActionQuestion> questions;
    if (pPage == nullptr)
        return questions;
    const int nSlots = pPage->GetCount(PageSlotTable::Questions);
    for (int i = 0; i < nSlots; ++i) {
        auto* pElement = dynamic_cast<CQuestionElement*>(pPage->GetSlot(PageSlotTable::Questions, i));
        // An empty slot, or one with another class of element, is skipped, so an index in the
        // result need not be the slot number.
        if (pElement == nullptr)
            continue;
        const CQuestionHolder& holder = pElement->GetHolder();
        ActionQuestion question;
        question.strId = holder.GetElementId();
        question.strName = holder.GetElementName();
        question.strTypeName = holder.GetElementTypeName();
        for (int n = 0; n < holder.GetAnswerCount(); ++n)
            question.answers.push_back({holder.GetAnswerListText(n, FALSE), holder.GetAnswerListText(n, TRUE)});
        questions.push_back(question);
    }
    return questions;
}
