// The desktop's secret store (the freedesktop Secret Service), reached
// through libsecret when the program was built with it. Every call fails
// quietly when no store answers; after the first failure the store is left
// alone for the rest of the session, so nothing waits on it twice.
#pragma once

#include <optional>
#include <string>

namespace foundation::secretservice {

// True when the program was built to use the store (libsecret, opened at
// the first call that reaches the store).
bool IsBuiltIn();
// All texts are UTF-8.
bool IsAvailable();
void SetEnabled(bool enabled);
bool Store(const std::string& application, const std::string& section, const std::string& entry,
           const std::string& value);
std::optional<std::string> Lookup(const std::string& application, const std::string& section,
                                  const std::string& entry);
bool Clear(const std::string& application, const std::string& section, const std::string& entry);

} // namespace foundation::secretservice
