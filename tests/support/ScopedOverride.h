// Replaces a service that code under test reaches through a static setter
// (a clock, a process launcher, a help viewer, a test resource script...)
// for as long as the object lives, and restores it on scope exit, also when
// an assertion ends the test early.
//
//   testsupport::ScopedOverride clock(CPU::SetClockSource, &counter);
//
// A setter that returns the previous service gets it back; a setter that
// returns nothing gets the empty value of its parameter type (no service),
// or the restore value given as the third argument.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace testsupport {

class ScopedOverride {
public:
    template <class R, class P, class V>
    ScopedOverride(R (*setter)(P), V&& value)
    {
        using Param = std::decay_t<P>;
        if constexpr (std::is_void_v<R>) {
            setter(Param(std::forward<V>(value)));
            m_restore = [setter] { setter(Param()); };
        } else {
            auto previous = std::make_shared<std::decay_t<R>>(setter(Param(std::forward<V>(value))));
            m_restore = [setter, previous] { setter(Param(std::move(*previous))); };
        }
    }

    template <class R, class P, class V, class W>
    ScopedOverride(R (*setter)(P), V&& value, W&& restoreValue)
    {
        using Param = std::decay_t<P>;
        setter(Param(std::forward<V>(value)));
        auto restore = std::make_shared<Param>(std::forward<W>(restoreValue));
        m_restore = [setter, restore] { setter(Param(std::move(*restore))); };
    }

    ~ScopedOverride()
    {
        if (m_restore)
            m_restore();
    }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::function<void()> m_restore;
};

} // namespace testsupport
