// Shared piece of the settings tests.
#pragma once

#include "foundation/RegistrySettings.h"

namespace registrytest {

// The setting globals outlive a test's isolated profile: this keeps them
// from writing anywhere when the test program ends.
inline void KeepSettingsFromWriting()
{
    int count = 0;
    const RegistrySettingRow* rows = GetRegistrySettingRows(&count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].pInt)
            rows[i].pInt->SetFlags(0);
        else
            rows[i].pText->SetFlags(0);
    }
}

} // namespace registrytest
