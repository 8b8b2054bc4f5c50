// Messages held back while a write that reports as a whole runs: each step
// of a save tells its own failure ("Can't save page file ..."), but the
// author is to hear one message that says what failed and why. While an
// object lives, every plain message (one OK button) is kept instead of
// shown; questions go on to the user (or to the hook that was installed).
// The owner then tells one message of its own, or shows what was held.
#pragma once

#include "platform/core/Modal.h"
#include "platform/core/String.h"

#include <optional>
#include <utility>
#include <vector>

class CHeldMessages {
public:
    CHeldMessages()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (m_bHolding && step.kind == platform::ModalKind::MessageBox && (step.type & MB_TYPEMASK) == MB_OK) {
                m_Held.push_back(step);
                return IDOK;
            }
            return m_previous ? m_previous(step) : std::nullopt;
        });
    }
    ~CHeldMessages() { Release(); }
    CHeldMessages(const CHeldMessages&) = delete;
    CHeldMessages& operator=(const CHeldMessages&) = delete;

    // Puts the previous hook back: what comes now is shown again.
    void Release()
    {
        if (!m_bHolding)
            return;
        m_bHolding = false;
        platform::SetModalHook(std::move(m_previous));
    }
    bool Empty() const { return m_Held.empty(); }
    // The texts held, each once, one a line.
    CString Texts() const
    {
        CString text;
        std::vector<CString> seen;
        for (const platform::ModalStep& step : m_Held) {
            bool bSeen = false;
            for (const CString& s : seen)
                bSeen = bSeen || s == step.text;
            if (bSeen)
                continue;
            seen.push_back(step.text);
            if (!text.IsEmpty())
                text += "\n";
            text += step.text;
        }
        return text;
    }
    // Shows what was held, as it would have been shown.
    void Show()
    {
        Release();
        for (const platform::ModalStep& step : std::exchange(m_Held, {}))
            AfxMessageBox(step.text, step.type);
    }

private:
    platform::ModalHook m_previous;
    std::vector<platform::ModalStep> m_Held;
    bool m_bHolding = true;
};
