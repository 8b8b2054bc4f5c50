/*
 * Holds the one set of service callbacks shared by the question windows and lets an installer
 * object swap it for a while. Each installer restores what it replaced, so nested installers must
 * be destroyed in reverse order.
 */
#include "questions/QuestionServices.h"

#include "questions/FibOptionsDlg.h"
#include "questions/MatchQuestionDlg.h"
#include "questions/McQuestionDlg.h"

#include <utility>

namespace {
QuestionServices g_services;
}

// The reference is to the live set, so later installs show through it.
const QuestionServices& GetQuestionServices()
{
    return g_services;
}

BOOL IsTestRunning()
{
    // Calling an empty std::function would throw, hence the test.
    return g_services.isTestRunning ? g_services.isTestRunning() : FALSE;
}

QuestionServicesInstaller::QuestionServicesInstaller(QuestionServices services)
    : m_previous(std::exchange(g_services, std::move(services)))
{
}

QuestionServicesInstaller::~QuestionServicesInstaller()
{
    g_services = std::move(m_previous);
}

int RunMcQuestionEditor(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete)
{
    return CMcQuestionDlg::Edit(pHost, data, nAnswer, bDelete);
}

int RunFibQuestionEditor(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete)
{
    return CFibOptionsDlg::Edit(pHost, data, bDelete);
}

int RunMatchQuestionEditor(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete)
{
    return CMatchQuestionDlg::Edit(pHost, data, bDelete);
}
