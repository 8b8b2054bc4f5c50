/*
 * Keeps texts in the desktop's secret store, found again by application, section and entry. Store,
 * Lookup and Clear ask IsAvailable first, which also opens the library through OpenLibrary, and
 * only then use its function table. Two process-wide flags gate them: the caller's switch and a
 * mark left by the first error the library reports. Without BREVAL_HAVE_LIBSECRET the three calls
 * refuse at once.
 */
#include "foundation/SecretService.h"

#include <atomic>
#include <cstdlib>

#ifdef BREVAL_HAVE_LIBSECRET
#include "platform/core/SystemLibrary.h"

#include <libsecret/secret.h>

#include <mutex>
#endif

namespace foundation::secretservice {

namespace {
std::atomic<bool> g_enabled{true};
// Set by Failed and reset nowhere here, so SetEnabled(true) does not bring the store back after an
// error.
std::atomic<bool> g_failed{false};

#ifdef BREVAL_HAVE_LIBSECRET
// libsecret (with GLib's D-Bus and its cryptography) is opened at the first
// call that reaches the store, not linked: most sessions never read or
// write a password, and the program starts without it.
struct Library {
    // decltype takes the exact signature from the header, variadic arguments included, without
    // making the linker look for the symbol.
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
};

// F is deduced from the field passed in. Nothing checks that the name belongs to that field, so
// the two must be kept in step.
template <class F>
void Find(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(platform::LibrarySymbol(library, name));
}

// The library's calls, or nullptr when it cannot be opened.
const Library* OpenLibrary()
{
    static Library library;
    static bool opened = false;
    static std::once_flag once;
    // Threads arriving together wait for one attempt. A failed attempt returns normally, so it
    // counts as done and is not repeated.
    std::call_once(once, [] {
        std::string error;
        void* handle = platform::OpenSystemLibrary(BREVAL_LIBSECRET_FILE_NAME, error);
        if (handle == nullptr)
            return;
        Find(handle, "secret_password_store_sync", library.store);
        Find(handle, "secret_password_lookup_sync", library.lookup);
        Find(handle, "secret_password_clear_sync", library.clear);
        Find(handle, "secret_password_free", library.freePassword);
        Find(handle, "g_error_free", library.freeError);
        // One missing symbol rejects the whole library, so callers need not test single pointers.
        opened = library.store && library.lookup && library.clear && library.freePassword && library.freeError;
    });
    return opened ? &library : nullptr;
}

const SecretSchema* Schema()
{
    // The null name ends the attribute list. The names must match those in the variadic calls
    // below, and changing them or the schema name would leave entries stored earlier unfound.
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

// Frees the error, so the caller must not touch it afterwards. A null error is no failure and
// leaves the store in use.
bool Failed(const Library& library, GError* error)
{
    if (!error)
        return false;
    library.freeError(error);
    g_failed = true;
    return true;
}
#endif
} // namespace

bool IsBuiltIn()
{
#ifdef BREVAL_HAVE_LIBSECRET
    return true;
#else
    return false;
#endif
}

bool IsAvailable()
{
#ifdef BREVAL_HAVE_LIBSECRET
    // Without a session bus there is no store to ask, and asking would try
    // to start one.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The cheap tests come first, so the library stays unopened while the store is switched off,
    // has failed or has no bus. An empty address counts as none.
    return g_enabled && !g_failed && bus && *bus && OpenLibrary() != nullptr;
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
    // Not null here: IsAvailable has just opened the library, and OpenLibrary's answer stays the
    // same after its first call.
    const Library& library = *OpenLibrary();
    GError* error = nullptr;
    // Only a readable title, as in "App Mail/Password"; Lookup and Clear search by the attributes
    // instead.
    const std::string label = application + " " + section + "/" + entry;
    const gboolean ok = library.store(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                   nullptr, &error, "application", application.c_str(), "section",
                                                   section.c_str(), "entry", entry.c_str(), nullptr);
    if (Failed(library, error))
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
    const Library& library = *OpenLibrary();
    GError* error = nullptr;
    gchar* password = library.lookup(Schema(), nullptr, &error, "application", application.c_str(),
                                                  "section", section.c_str(), "entry", entry.c_str(), nullptr);
    // A null password without an error means no entry matched; the store stays in use.
    if (Failed(library, error) || !password)
        return std::nullopt;
    // Copied before the buffer goes back to the library's own free function, which must release
    // it.
    std::string result(password);
    library.freePassword(password);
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
    const Library& library = *OpenLibrary();
    GError* error = nullptr;
    const gboolean ok = library.clear(Schema(), nullptr, &error, "application", application.c_str(),
                                                   "section", section.c_str(), "entry", entry.c_str(), nullptr);
    if (Failed(library, error))
        return false;
    // Also false when nothing matched, so false alone does not prove an error.
    return ok != 0;
#else
    return false;
#endif
}

} // namespace foundation::secretservice
