/*
 * Creates the page from its dialog template and adds nothing else.
 */
#include "questions/PageQuestButton.h"

#include "resources/ids/PageQuestButton.h"

CPageQuestButton::CPageQuestButton() : CPropertyPage(IDD_PAGE_QUEST_BUTTON) {}
