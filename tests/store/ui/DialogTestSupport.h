// Runs one of the store's dialogs headless: the test acts on the dialog once
// it is up, and a script answers what the dialog asks meanwhile (message
// boxes, file dialogs). Dialogs the dialog opens itself run for real.
#pragma once

#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/Dialog.h"
#include "tests/support/ScopedModalHook.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dialogtest {

inline void EnsureDialogs()
{
    static bool s_ready = [] {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        return true;
    }();
    (void)s_ready;
}

class ModalScript {
public:
    ModalScript()
    {
        EnsureDialogs();
        m_modalHook.emplace([this](platform::ModalStep& step) { return Answer(step); });
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Runs the dialog; act sees it once after its initialisation, then the
    // dialog ends with IDOK.
    template <class Dialog>
    INT_PTR Run(Dialog& dlg, const std::function<void(Dialog&)>& act)
    {
        m_outer = &dlg;
        m_act = [&dlg, act] { act(dlg); };
        INT_PTR result = dlg.DoModal();
        m_outer = nullptr;
        m_act = nullptr;
        return result;
    }

    bool Saw(const std::string& text) const
    {
        for (const std::string& t : messages)
            if (t == text)
                return true;
        return false;
    }

    // Texts of the message boxes, in order.
    std::vector<std::string> messages;
    // The answer to every message box; none: its default button.
    std::optional<int> messageAnswer;
    // Answers to file dialogs in order: a path, or none for Cancel.
    std::deque<std::optional<std::string>> fileAnswers;
    // The proposed names the file dialogs showed, in order.
    std::vector<std::string> fileProposals;
    // Titles of the dialogs the dialog opened itself.
    std::vector<std::string> innerDialogs;
    // Answers those dialogs; none (or no function) lets them run.
    std::function<std::optional<int>(platform::ModalStep&)> onInnerDialog;

private:
    std::optional<int> Answer(platform::ModalStep& step)
    {
        switch (step.kind) {
        case platform::ModalKind::MessageBox:
            messages.emplace_back(step.text.GetString());
            return messageAnswer ? *messageAnswer : platform::DefaultMessageBoxAnswer(step.type);
        case platform::ModalKind::FileDialog: {
            fileProposals.emplace_back(step.text.GetString());
            if (fileAnswers.empty())
                return IDCANCEL;
            std::optional<std::string> answer = fileAnswers.front();
            fileAnswers.pop_front();
            if (!answer)
                return IDCANCEL;
            step.text = answer->c_str();
            return IDOK;
        }
        case platform::ModalKind::Dialog:
            if (step.window == m_outer && m_act) {
                auto act = m_act;
                m_act = nullptr;
                act();
                return IDOK;
            }
            innerDialogs.emplace_back(step.caption.GetString());
            return onInnerDialog ? onInnerDialog(step) : std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::optional<testsupport::ScopedModalHook> m_modalHook;
    void* m_outer = nullptr;
    std::function<void()> m_act;
};

} // namespace dialogtest
