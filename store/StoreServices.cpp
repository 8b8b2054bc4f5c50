/*
 * Holds one program-wide set of services, created on first use. Installers swap it in and out, so
 * nested ones must end in reverse order.
 */
#include "store/StoreServices.h"

#include <utility>

namespace {
StoreServices& Installed()
{
    static StoreServices services;
    return services;
}
} // namespace

const StoreServices& GetStoreServices() { return Installed(); }

StoreServicesInstaller::StoreServicesInstaller(StoreServices services)
    : m_previous(std::exchange(Installed(), std::move(services)))
{
}

StoreServicesInstaller::~StoreServicesInstaller() { Installed() = std::move(m_previous); }
