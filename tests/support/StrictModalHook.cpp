/*
 * Turns any modal step that reaches the strict hook into a test failure that describes the step,
 * then answers it at once so that it does not run.
 */
#include "tests/support/StrictModalHook.h"

#include <gtest/gtest.h>

namespace testsupport {

// Empty parts are left out: a message box with caption Save, text Keep? and no template gives:
// message box "Save": Keep?
std::string DescribeModalStep(const platform::ModalStep& step)
{
    std::string kind;
    switch (step.kind) {
    case platform::ModalKind::MessageBox:
        kind = "message box";
        break;
    case platform::ModalKind::Dialog:
        kind = "dialog";
        break;
    case platform::ModalKind::Tracking:
        kind = "tracking loop";
        break;
    case platform::ModalKind::FileDialog:
        kind = "file dialog";
        break;
    }
    std::string text = kind;
    if (!step.caption.IsEmpty())
        text += " \"" + std::string(step.caption.GetString()) + "\"";
    if (step.templateId)
        text += " (template " + std::to_string(step.templateId) + ")";
    if (!step.text.IsEmpty())
        text += ": " + std::string(step.text.GetString());
    return text;
}

int SafeModalAnswer(const platform::ModalStep& step)
{
    if (step.kind == platform::ModalKind::MessageBox)
        return platform::DefaultMessageBoxAnswer(step.type);
    return IDCANCEL;
}

void InstallStrictModalHook()
{
    // The hook captures nothing and the previous one is not kept, so it stays in place until
    // another is set.
    platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
        ADD_FAILURE() << "unexpected " << DescribeModalStep(step);
        return SafeModalAnswer(step);
    });
}

} // namespace testsupport
