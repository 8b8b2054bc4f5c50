// The modal hook every GUI test starts with: a modal step that the test did
// not say it expects (through a ModalScript or a ScopedModalHook) fails the
// test and ends at once with its safe answer, so that no test waits on a
// window nobody closes.
#pragma once

#include "platform/core/Modal.h"

#include <string>

namespace testsupport {

// One line that names the step: its kind, text, caption and template id.
std::string DescribeModalStep(const platform::ModalStep& step);

// The answer that ends a step without doing anything: the default button of
// a message box, Cancel for the rest.
int SafeModalAnswer(const platform::ModalStep& step);

// Installs the failing hook (the GUI test main does this before each test).
void InstallStrictModalHook();

} // namespace testsupport
