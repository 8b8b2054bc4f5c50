#include "foundation/SecretService.h"

#include <atomic>
#include <cstdlib>

#ifdef BREVAL_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace foundation::secretservice {

namespace {
std::atomic<bool> g_enabled{true};
std::atomic<bool> g_failed{false};

#ifdef BREVAL_HAVE_LIBSECRET
const SecretSchema* Schema()
{
    static const SecretSchema schema = {
        "org.veldran.Brevalincoursia.Setting",
        SECRET_SCHEMA_NONE,
        {
            {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"section", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

bool Failed(GError* error)
{
    if (!error)
        return false;
    g_error_free(error);
    g_failed = true;
    return true;
}
#endif
} // namespace

bool IsAvailable()
{
#ifdef BREVAL_HAVE_LIBSECRET
    // Without a session bus there is no store to ask, and asking would try
    // to start one.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return g_enabled && !g_failed && bus && *bus;
#else
    return false;
#endif
}

void SetEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool Store(const std::string& application, const std::string& section, const std::string& entry,
           const std::string& value)
{
#ifdef BREVAL_HAVE_LIBSECRET
    if (!IsAvailable())
        return false;
    GError* error = nullptr;
    const std::string label = application + " " + section + "/" + entry;
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                   nullptr, &error, "application", application.c_str(), "section",
                                                   section.c_str(), "entry", entry.c_str(), nullptr);
    if (Failed(error))
        return false;
    return ok != 0;
#else
    return false;
#endif
}

std::optional<std::string> Lookup(const std::string& application, const std::string& section,
                                  const std::string& entry)
{
#ifdef BREVAL_HAVE_LIBSECRET
    if (!IsAvailable())
        return std::nullopt;
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(Schema(), nullptr, &error, "application", application.c_str(),
                                                  "section", section.c_str(), "entry", entry.c_str(), nullptr);
    if (Failed(error) || !password)
        return std::nullopt;
    std::string result(password);
    secret_password_free(password);
    return result;
#else
    return std::nullopt;
#endif
}

bool Clear(const std::string& application, const std::string& section, const std::string& entry)
{
#ifdef BREVAL_HAVE_LIBSECRET
    if (!IsAvailable())
        return false;
    GError* error = nullptr;
    const gboolean ok = secret_password_clear_sync(Schema(), nullptr, &error, "application", application.c_str(),
                                                   "section", section.c_str(), "entry", entry.c_str(), nullptr);
    if (Failed(error))
        return false;
    return ok != 0;
#else
    return false;
#endif
}

} // namespace foundation::secretservice
