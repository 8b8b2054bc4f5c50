#include "questions/QuestionServices.h"

#include <utility>

namespace {
QuestionServices g_services;
}

const QuestionServices& GetQuestionServices()
{
    return g_services;
}

BOOL IsTestRunning()
{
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
