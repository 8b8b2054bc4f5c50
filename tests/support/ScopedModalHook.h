// Answers modal steps with a test's own function for as long as it lives,
// then puts back the hook that was there before (also when an assertion
// ends the test early). The steps it sees count as expected; a step it
// gives no answer to runs as usual.
#pragma once

#include "platform/core/Modal.h"

namespace testsupport {

class ScopedModalHook {
public:
    explicit ScopedModalHook(platform::ModalHook hook) : m_previous(platform::SetModalHook(std::move(hook))) {}
    ~ScopedModalHook() { platform::SetModalHook(std::move(m_previous)); }
    ScopedModalHook(const ScopedModalHook&) = delete;
    ScopedModalHook& operator=(const ScopedModalHook&) = delete;

private:
    platform::ModalHook m_previous;
};

} // namespace testsupport
