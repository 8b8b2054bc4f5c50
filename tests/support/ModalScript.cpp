/*
 * Keeps a queue of expected modal steps and answers each step the hook delivers from the front of
 * it. The Expect functions append entries, each with its matching conditions and an action that
 * produces the answer. A step that does not match fails the test and gets the safe answer, while
 * its expectation stays queued.
 */
#include "tests/support/ModalScript.h"

#include "tests/support/StrictModalHook.h"

#include <gtest/gtest.h>

namespace testsupport {

ModalScript::ModalScript()
{
    // The hook holds a plain pointer to this object, so the destructor has to put the previous
    // hook back.
    m_previous = platform::SetModalHook([this](platform::ModalStep& step) { return Answer(step); });
}

ModalScript::~ModalScript()
{
    for (const Expectation& e : m_expected)
        ADD_FAILURE() << "expected modal step never came: " << e.what;
    platform::SetModalHook(std::move(m_previous));
}

ModalScript& ModalScript::ExpectMessageBox(const std::string& textPart, std::optional<int> answer)
{
    Expectation e {platform::ModalKind::MessageBox, textPart, 0, nullptr, "message box \"" + textPart + "\""};
    // The default button is worked out from the step's type only when the box comes up.
    e.action = [answer](platform::ModalStep& step) -> std::optional<int> {
        return answer ? *answer : platform::DefaultMessageBoxAnswer(step.type);
    };
    m_expected.push_back(std::move(e));
    return *this;
}

ModalScript& ModalScript::ExpectDialog(UINT templateId, Action action)
{
    m_expected.push_back({platform::ModalKind::Dialog, std::string(), templateId, std::move(action),
                          "dialog (template " + std::to_string(templateId) + ")"});
    return *this;
}

ModalScript& ModalScript::ExpectFileDialog(std::optional<std::string> path)
{
    Action action = [path](platform::ModalStep& step) -> std::optional<int> {
        if (!path)
            return IDCANCEL;
        // The chosen path travels back to the caller in the step's own text field.
        step.text = path->c_str();
        return IDOK;
    };
    m_expected.push_back({platform::ModalKind::FileDialog, std::string(), 0, std::move(action),
                          "file dialog (" + path.value_or("Cancel") + ")"});
    return *this;
}

ModalScript& ModalScript::ExpectTracking(int answer)
{
    m_expected.push_back({platform::ModalKind::Tracking, std::string(), 0,
                          [answer](platform::ModalStep&) -> std::optional<int> { return answer; }, "tracking loop"});
    return *this;
}

ModalScript& ModalScript::Expect(platform::ModalKind kind, Action action)
{
    // The probe carries just the kind, so failure messages use the same wording as for real steps.
    platform::ModalStep probe;
    probe.kind = kind;
    m_expected.push_back({kind, std::string(), 0, std::move(action), DescribeModalStep(probe)});
    return *this;
}

std::optional<int> ModalScript::Answer(platform::ModalStep& step)
{
    // Recorded before matching, so Seen() lists unexpected steps too.
    m_seen.push_back(DescribeModalStep(step));
    if (m_expected.empty()) {
        ADD_FAILURE() << "unexpected " << m_seen.back() << " (the script has no more steps)";
        return SafeModalAnswer(step);
    }
    // A copy, because pop_front destroys the queued entry before its action runs.
    Expectation e = m_expected.front();
    // A chooser that may be answered as a file dialog runs as its own
    // dialog when the script expects that dialog.
    if (step.kind == platform::ModalKind::FileDialog && step.templateId
        && e.kind == platform::ModalKind::Dialog && e.templateId == step.templateId) {
        // The record is dropped and the expectation kept, so that both are left for the dialog's
        // own step.
        m_seen.pop_back();
        return std::nullopt;
    }
    // Template 0 and an empty text part match anything.
    bool matches = e.kind == step.kind && (!e.templateId || e.templateId == step.templateId)
        && (e.textPart.empty() || std::string(step.text.GetString()).find(e.textPart) != std::string::npos);
    if (!matches) {
        ADD_FAILURE() << "unexpected " << m_seen.back() << " (expected " << e.what << ")";
        return SafeModalAnswer(step);
    }
    // Removed before the action runs, so a modal step raised inside the action meets the next
    // expectation.
    m_expected.pop_front();
    return e.action ? e.action(step) : std::nullopt;
}

} // namespace testsupport
