// Answers the modal steps a test expects, in order: each expectation names
// the kind of step (and what the step must show) and how to answer it. A
// step out of order or beyond the script fails the test; expectations not
// met when the script goes out of scope fail it too. The previous hook
// comes back on scope exit.
//
//   testsupport::ModalScript script;
//   script.ExpectMessageBox("Delete the page?", IDYES).ExpectFileDialog("/tmp/a.txt");
#pragma once

#include "platform/core/Modal.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ModalScript {
public:
    // Acts on the step (a dialog through step.window, say) and gives its
    // answer; none lets the step run as usual.
    using Action = std::function<std::optional<int>(platform::ModalStep& step)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // A message box whose text contains textPart (empty: any text); the
    // answer, or none for the box's default button.
    ModalScript& ExpectMessageBox(const std::string& textPart, std::optional<int> answer = std::nullopt);
    // A modal dialog made from templateId (0: any dialog).
    ModalScript& ExpectDialog(UINT templateId, Action action);
    // A file dialog: the chosen path, or none for Cancel.
    ModalScript& ExpectFileDialog(std::optional<std::string> path);
    // A mouse-tracking loop, ended with answer (IDOK: button up, IDCANCEL:
    // Escape).
    ModalScript& ExpectTracking(int answer);
    // Any step of the kind, acted on by action.
    ModalScript& Expect(platform::ModalKind kind, Action action);

    // Descriptions of the steps seen, in order.
    const std::vector<std::string>& Seen() const { return m_seen; }
    // True when every expectation was met.
    bool Done() const { return m_expected.empty(); }

private:
    struct Expectation {
        platform::ModalKind kind;
        std::string textPart;
        UINT templateId = 0;
        Action action;
        std::string what;
    };
    std::optional<int> Answer(platform::ModalStep& step);

    std::deque<Expectation> m_expected;
    std::vector<std::string> m_seen;
    platform::ModalHook m_previous;
};

} // namespace testsupport
