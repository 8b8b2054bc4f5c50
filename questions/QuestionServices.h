// What the question windows ask of the view that runs tests: whether a test
// is running, that the course changed, and the editors of Writer mode. The
// shell installs the real services; without them no test runs, nothing is
// marked and the editors end with Cancel.
#pragma once

#include "platform/core/Types.h"

#include <functional>

class CMcQuestionData;
class CFibQuestionData;
class CScoreDisplaySettings;
class CScoreList;

struct QuestionServices {
    std::function<BOOL()> isTestRunning;
    std::function<void()> markModified;
    // The Writer-mode editors on a copy of the data: IDOK with the copy
    // changed; bDelete set when the author asked to delete the question.
    std::function<int(CMcQuestionData& data, int nAnswer, BOOL& bDelete)> editMultipleChoice;
    std::function<int(CFibQuestionData& data, BOOL& bDelete)> editFillInTheBlank;
    std::function<int(CScoreDisplaySettings& settings, BOOL& bDelete)> editScoreDisplay;
    // The score list of the test the view is finishing or reviewing; null
    // when none.
    std::function<CScoreList*()> finishedTestScores;
};

const QuestionServices& GetQuestionServices();
BOOL IsTestRunning();

// Installs services for its own lifetime and puts the previous ones back.
class QuestionServicesInstaller {
public:
    explicit QuestionServicesInstaller(QuestionServices services);
    ~QuestionServicesInstaller();
    QuestionServicesInstaller(const QuestionServicesInstaller&) = delete;
    QuestionServicesInstaller& operator=(const QuestionServicesInstaller&) = delete;

private:
    QuestionServices m_previous;
};
