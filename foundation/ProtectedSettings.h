// Passwords among the settings. Their text is kept in the desktop's secret
// store when one answers, otherwise in a file of the profile folder that
// only the user can read (mode 0600); the shared profile entry holds only a
// mark saying where the text is. A profile entry without the mark (written
// in the clear by an earlier installation) is read as the text and moved
// into protection at once.
#pragma once

#include "platform/core/String.h"

namespace foundation {

// The marks written into the profile entry in place of the text.
extern const char* const kProtectedMarkSecretService;
extern const char* const kProtectedMarkPrivateFile;

// TRUE when the profile entry says the text is in the desktop's secret
// store (reading it then asks the store).
BOOL IsInSecretStore(const CString& strSection, const CString& strEntry);
CString LoadProtectedSetting(const CString& strSection, const CString& strEntry, const CString& strDefault);
BOOL SaveProtectedSetting(const CString& strSection, const CString& strEntry, const CString& strValue);

// FALSE keeps the secret store out of use (tests, headless runs): the private
// file alone holds the texts. On by default.
void EnableSecretService(BOOL bEnable);
// The name of the private file (UTF-8 path) in the current profile folder.
std::string GetPrivateSettingsPath();

} // namespace foundation
