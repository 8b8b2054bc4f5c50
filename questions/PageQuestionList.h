// The question elements of a page as the function property sheet's Answer
// page lists them (the application installs this as an action service).
#pragma once

#include "text/ActionServices.h"

#include <vector>

class CPage;

// Every question holder of the page in slot order, with its answers; none
// without a page.
std::vector<ActionQuestion> ListPageQuestions(CPage* pPage);
