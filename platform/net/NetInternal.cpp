// Loads the network module (see NetInternal.h) at the first transfer or
// secured connection.
#include "platform/net/NetInternal.h"

#include "platform/core/ModuleLoader.h"

#include <mutex>

namespace platform::net {

namespace {

std::once_flag g_once;
// Written inside g_once and constant afterwards; null after the load means that it failed and
// g_why holds the reason.
const NetApi* g_api = nullptr;
std::string g_why;

void Load()
{
    std::string error;
    g_api = LoadModuleApi<NetApi>(BREVAL_NET_MODULE_NAME, BREVAL_NET_MODULE_PATH, "BrevalNetApi", error);
    if (g_api == nullptr)
        g_why = "The network module (" BREVAL_NET_MODULE_NAME ") could not be loaded: " +
                (error.empty() ? std::string("it offers no network functions") : error);
}

} // namespace

const NetApi* LoadNet(std::string* why)
{
    // Callers that arrive during the load wait for it. A failed load also counts as done, so it is
    // not tried again and later callers get the same reason.
    std::call_once(g_once, Load);
    if (g_api == nullptr && why != nullptr)
        *why = g_why;
    return g_api;
}

bool NetLoaded()
{
    return g_api != nullptr;
}

} // namespace platform::net
