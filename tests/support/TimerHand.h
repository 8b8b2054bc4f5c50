// Test input that arrives while a loop of the program waits (a placement
// loop, a menu, a modal dialog), as a hand's does: the actions run from a
// timer of a small window once the running handler has returned to a loop.
#pragma once

#include "platform/ui/Wnd.h"

#include <deque>
#include <functional>

namespace testsupport {

class TimerHand : public CWnd {
public:
    TimerHand() { CreateEx(0, nullptr, "hand", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
    ~TimerHand() override { DestroyWindow(); }
    bool Pending() const { return !m_actions.empty(); }
    void Post(std::function<void()> action)
    {
        m_actions.push_back(std::move(action));
        SetTimer(7, 1, nullptr);
    }

protected:
    void OnTimer(UINT_PTR nIDEvent) override
    {
        KillTimer(nIDEvent);
        while (!m_actions.empty()) {
            auto action = std::move(m_actions.front());
            m_actions.pop_front();
            action();
        }
    }

private:
    std::deque<std::function<void()>> m_actions;
};

} // namespace testsupport
