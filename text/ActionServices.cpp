/*
 * Keeps one process-wide set of action services that an ActionServicesInstaller replaces for its
 * lifetime and then restores, so nested installers must end in reverse order.
 */
#include "text/ActionServices.h"

namespace {

ActionServices& Installed()
{
    static ActionServices services;
    return services;
}

} // namespace

const ActionServices& GetActionServices()
{
    return Installed();
}

ActionServicesInstaller::ActionServicesInstaller(ActionServices services)
    : m_previous(Installed())
{
    Installed() = std::move(services);
}

ActionServicesInstaller::~ActionServicesInstaller()
{
    Installed() = std::move(m_previous);
}
