/*
 * Checks what answers a message box or file dialog when no user is there. Each question goes
 * through platform::ShowMessageBox or platform::AskModalHook to the hook in force: the strict one,
 * which fails the test, a scoped one, or a script of expected steps. Failures that are meant to
 * happen are caught by EXPECT_NONFATAL_FAILURE, so those checks pass only when the expected words
 * are reported.
 */
#include "tests/support/ModalScript.h"

#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

int Box(const char* text, UINT type = MB_YESNO)
{
    return platform::ShowMessageBox(nullptr, text, "Test", type);
}

TEST(StrictModalHook, FailsAMessageBoxNobodyExpectedAndGivesItsDefault)
{
    int answer = 0;
    // The box still returns after the failure, with its second button, No, as the default.
    EXPECT_NONFATAL_FAILURE(answer = Box("Surprise?", MB_YESNO | MB_DEFBUTTON2), "unexpected message box");
    EXPECT_EQ(answer, IDNO);
}

TEST(StrictModalHook, ComesBackAfterAScopedHook)
{
    {
        testsupport::ScopedModalHook hook([](platform::ModalStep&) -> std::optional<int> { return IDYES; });
        EXPECT_EQ(Box("Asked"), IDYES);
    }
    EXPECT_NONFATAL_FAILURE(Box("Again"), "unexpected message box");
}

TEST(ModalScript, AnswersTheExpectedStepsInOrder)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox("first", IDNO).ExpectFileDialog(std::string("/tmp/x.txt")).ExpectMessageBox("");
    EXPECT_EQ(Box("the first question"), IDNO);
    platform::ModalStep file;
    file.kind = platform::ModalKind::FileDialog;
    file.text = "proposed.txt";
    EXPECT_EQ(platform::AskModalHook(file), std::optional<int>(IDOK));
    EXPECT_EQ(file.text, "/tmp/x.txt");
    EXPECT_EQ(Box("any text"), IDYES); // the default button
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Seen().size(), 3u);
}

TEST(ModalScript, FailsAStepOutOfOrderOrBeyondTheScript)
{
    testsupport::ModalScript script;
    script.ExpectFileDialog(std::nullopt);
    EXPECT_NONFATAL_FAILURE(Box("not a file dialog"), "expected file dialog");
    platform::ModalStep file;
    file.kind = platform::ModalKind::FileDialog;
    // The mismatched box did not use up the step: the dialog still gets its scripted nullopt, as
    // IDCANCEL.
    EXPECT_EQ(platform::AskModalHook(file), std::optional<int>(IDCANCEL));
    EXPECT_NONFATAL_FAILURE(Box("one too many"), "no more steps");
}

TEST(ModalScript, FailsWhenAnExpectedStepNeverCame)
{
    // The script must end inside the statement, as its end reports the step left over.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ModalScript script;
            script.ExpectMessageBox("never shown");
        },
        "expected modal step never came: message box \"never shown\"");
}

} // namespace
