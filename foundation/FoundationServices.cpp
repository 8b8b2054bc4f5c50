/*
 * Holds one process-wide set of service callbacks, which an installer object replaces for its
 * lifetime and a wait cursor object calls in matching pairs.
 */
#include "foundation/FoundationServices.h"

#include <utility>

namespace {
FoundationServices& Installed()
{
    // Created on first use, so it is ready even for callers that run during static initialisation.
    static FoundationServices services;
    return services;
}
} // namespace

const FoundationServices& GetFoundationServices() { return Installed(); }

FoundationServicesInstaller::FoundationServicesInstaller(FoundationServices services)
    : m_previous(std::exchange(Installed(), std::move(services)))
{
}

// Puts back what the constructor found, so nested installers must end in reverse order.
FoundationServicesInstaller::~FoundationServicesInstaller() { Installed() = std::move(m_previous); }

FoundationWaitCursor::FoundationWaitCursor()
{
    const FoundationServices& services = GetFoundationServices();
    // Begins only when an end exists too, so no wait cursor is left on.
    if (services.beginWaitCursor && services.endWaitCursor) {
        services.beginWaitCursor();
        // The end that matches this begin, even if the services change meanwhile.
        m_end = services.endWaitCursor;
    }
}

FoundationWaitCursor::~FoundationWaitCursor()
{
    if (m_end)
        m_end();
}
