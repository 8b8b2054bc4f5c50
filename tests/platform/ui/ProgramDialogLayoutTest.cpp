// The program's dialog templates as the user sees them: no button, check box
// or radio button that is shown lies on another, where one of the two could
// neither be read nor clicked.
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/resources/ResourceScript.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

namespace {

bool IsShownButton(const platform::DialogItemTemplate& item)
{
    constexpr DWORD kGroupBox = 7;
    return item.className == "BUTTON" && (item.style & 0xF) != kGroupBox && (item.style & WS_VISIBLE) != 0;
}

TEST(ProgramDialogs, NoTwoShownButtonsOfADialogLieOnEachOther)
{
    RegisterEmbeddedResources();
    const platform::ResourceScript& script = platform::GetResourceScript();
    ASSERT_FALSE(script.AllDialogs().empty());
    for (const platform::DialogTemplate& dialog : script.AllDialogs()) {
        for (size_t i = 0; i < dialog.items.size(); ++i) {
            const auto& a = dialog.items[i];
            if (!IsShownButton(a))
                continue;
            for (size_t j = i + 1; j < dialog.items.size(); ++j) {
                const auto& b = dialog.items[j];
                if (!IsShownButton(b))
                    continue;
                const bool overlap =
                    a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
                EXPECT_FALSE(overlap) << "dialog " << dialog.id.ToString() << ": \"" << a.text.GetString()
                                      << "\" (line " << a.line << ") and \"" << b.text.GetString() << "\" (line "
                                      << b.line << ")";
            }
        }
    }
}

} // namespace
