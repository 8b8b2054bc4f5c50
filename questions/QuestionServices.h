// What the question windows ask of the view that runs tests: whether a test
// is running, that the course changed, and the editors of Writer mode. The
// shell installs the real services; without them no test runs and nothing
// is marked. The editors are the built-in dialogs unless a caller puts
// others in their place.
#pragma once

#include "platform/core/Types.h"

#include <functional>

class CMcQuestionData;
class CFibQuestionData;
class CMatchQuestionData;
class CPageHost;
class CScoreDisplaySettings;
class CScoreList;

// The built-in editors of Writer mode.
int RunMcQuestionEditor(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete);
int RunFibQuestionEditor(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete);
int RunMatchQuestionEditor(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete);
int RunScoreDisplayConfig(CScoreDisplaySettings& settings, BOOL& bDelete);

struct QuestionServices {
    std::function<BOOL()> isTestRunning;
    std::function<void()> markModified;
    // The Writer-mode editors on a copy of the data, over the view that
    // shows the question: IDOK with the copy changed; bDelete set when the
    // author asked to delete the question.
    std::function<int(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete)> editMultipleChoice =
        RunMcQuestionEditor;
    std::function<int(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete)> editFillInTheBlank =
        RunFibQuestionEditor;
    std::function<int(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete)> editMatching =
        RunMatchQuestionEditor;
    std::function<int(CScoreDisplaySettings& settings, BOOL& bDelete)> editScoreDisplay = RunScoreDisplayConfig;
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
