/*
 * Keeps one shared set of service callbacks; an installer swaps its own set in and its destructor
 * restores the previous one, so installers must nest.
 */
#include "store/model/ModelServices.h"

#include <utility>

namespace {
ModelServices& Installed()
{
    static ModelServices services;
    return services;
}
} // namespace

const ModelServices& GetModelServices() { return Installed(); }

ModelServicesInstaller::ModelServicesInstaller(ModelServices services)
    : m_previous(std::exchange(Installed(), std::move(services)))
{
}

ModelServicesInstaller::~ModelServicesInstaller() { Installed() = std::move(m_previous); }
