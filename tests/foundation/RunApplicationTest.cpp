/*
 * Checks how RunApplication turns a command line into a started program, a call of xdg-open or a
 * message box. The fixture puts a recorder in place of the process launcher, answers message boxes
 * itself and narrows PATH to a folder of its own, so only programs made by the test can be found.
 * Run passes the command in and keeps what is left in the buffer. A result of 32 or more means
 * success, a smaller one failure. One test removes the recorder to start real scripts, and the
 * last test covers the text helpers alone.
 */
#include "foundation/RunApplication.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Argv = std::vector<std::string>;

class RunApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Returning 0 reports a successful start, so the tests see the argument list without any
        // process running. An error number such as ENOENT reports a failed start.
        m_launcher.emplace(foundation::SetProcessLauncher, [this](const Argv& argv) {
            m_runs.push_back(argv);
            return 0;
        });
        // Copied into a string before setenv, because changing the variable can invalidate the
        // pointer that getenv returned.
        m_savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::mkdir(m_dir.file("bin").c_str(), 0700);
        ::setenv("PATH", m_dir.file("bin").c_str(), 1); // nothing but our own programs
        // Answers every box with IDOK and keeps its text, so a test can check both the wording and
        // the number of boxes.
        m_modalHook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            m_messages.push_back(step.text.str());
            return IDOK;
        });
    }
    void TearDown() override
    {
        ::setenv("PATH", m_savedPath.c_str(), 1);
    }
    std::string MakeProgram(const std::string& name)
    {
        const std::string path = m_dir.file("bin/" + name);
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before its mode is changed. With no commands in it, it would exit with 0.
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), 0700);
        return path;
    }
    std::string MakeFile(const std::string& name)
    {
        const std::string path = m_dir.file(name);
        std::ofstream(path) << "text";
        return path;
    }
    int Run(std::string command)
    {
        std::vector<char> buffer(command.begin(), command.end());
        // RunApplication works on the buffer in place. The 600 extra zero bytes end the text and
        // leave room for it to grow.
        buffer.resize(command.size() + 600, '\0');
        const int result = RunApplication(buffer.data(), 0);
        // Reads up to the first NUL, so this is the command as RunApplication left it, not as it
        // was passed.
        m_after = buffer.data();
        return result;
    }

    testsupport::TempDir m_dir;
    std::optional<testsupport::ScopedOverride> m_launcher;
    std::optional<testsupport::ScopedModalHook> m_modalHook;
    std::string m_savedPath;
    std::vector<Argv> m_runs;
    std::vector<std::string> m_messages;
    std::string m_after;
};

TEST_F(RunApplicationTest, ProgramWithParametersGetsAnArgumentList)
{
    const std::string tool = MakeProgram("tool.exe");
    EXPECT_GE(Run(tool + " readme.txt \"two words\" a;rm -rf x"), 32);
    ASSERT_EQ(m_runs.size(), 1u);
    // No shell takes part: the semicolon stays inside "a;rm" as plain text, and the quotes only
    // hold "two words" together.
    EXPECT_EQ(m_runs[0], (Argv{tool, "readme.txt", "two words", "a;rm", "-rf", "x"}));
    EXPECT_EQ(m_after, tool); // cut after the extension
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(RunApplicationTest, ProgramsAreFoundByTheirNameWithoutExtension)
{
    const std::string gedit = MakeProgram("gedit");
    // The lookup must drop the extension and ignore the case to get from GEDIT.EXE to the file
    // gedit.
    EXPECT_GE(Run("GEDIT.EXE notes.txt"), 32);
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0], (Argv{gedit, "notes.txt"}));
}

TEST_F(RunApplicationTest, AddressesAndDocumentsOpenWithTheDesktop)
{
    // An address stays one argument even with a space in it. The same holds for the unquoted
    // document path below.
    EXPECT_GE(Run("http://example.com/a page?x=1&y=2"), 32);
    EXPECT_GE(Run("mailto:someone@example.com"), 32);
    const std::string doc = MakeFile("My Notes.txt");
    EXPECT_GE(Run(doc), 32);
    ASSERT_EQ(m_runs.size(), 3u);
    EXPECT_EQ(m_runs[0], (Argv{"xdg-open", "http://example.com/a page?x=1&y=2"}));
    EXPECT_EQ(m_runs[1], (Argv{"xdg-open", "mailto:someone@example.com"}));
    EXPECT_EQ(m_runs[2], (Argv{"xdg-open", doc}));
}

TEST_F(RunApplicationTest, MissingNotesProgramOpensTheNotesFile)
{
    const std::string notes = MakeFile("course.txt");
    // No such program is in the PATH folder, so its parameter is opened as a document instead.
    EXPECT_GE(Run("Notepad.exe " + notes), 32);
    ASSERT_EQ(m_runs.size(), 1u);
    EXPECT_EQ(m_runs[0], (Argv{"xdg-open", notes}));
}

TEST_F(RunApplicationTest, NothingToRunIsReported)
{
    EXPECT_LT(Run("nothing.exe here"), 32);
    EXPECT_TRUE(m_runs.empty());
    ASSERT_EQ(m_messages.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The command shown has lost "here", since the buffer was cut after the extension.
    EXPECT_EQ(m_messages[0].rfind("Can't Run Application...\n\nCmd Line: [nothing.exe]\nFile Not Found.", 0), 0u)
        << m_messages[0];

    // A launcher that fails is reported too: the desktop's opener is missing.
    foundation::SetProcessLauncher([](const Argv&) { return ENOENT; });
    EXPECT_LT(Run("http://example.com"), 32);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_messages[1].find("xdg-open"), std::string::npos) << m_messages[1];
}

// The real launcher with a stand-in opener on PATH (or none at all): an
// opener that cannot open the document is told once, with the file and
// what would open it; one that opens it says nothing.
TEST_F(RunApplicationTest, TheDesktopOpenerIsWatchedAndItsFailureToldOnce)
{
    m_launcher.reset(); // programs start for real
    struct Case {
        const char* name;
        const char* opener; // the script's body; nullptr: no opener on PATH
        const char* document;
        std::vector<std::string> told; // what the one box says; empty: no box
    };
    // The box repeats what the opener printed and adds a hint that fits the document: a web
    // browser for the .html page, a text editor for the .txt file. An opener that prints nothing
    // leads to a hint naming xdg-mime.
    const Case cases[] = {
        {"no method", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", "Seite 1.html",
         {"Seite 1.html", "xdg-open: no method available", "web browser", "BROWSER"}},
        {"terminal missing", "echo 'x-terminal-emulator: not found' >&2\nexit 4\n", "Kurs.txt",
         {"Kurs.txt", "x-terminal-emulator: not found", "text editor"}},
        {"fails quietly", "exit 1\n", "notes.txt", {"notes.txt", "xdg-mime"}},
        {"no opener", nullptr, "page.htm", {"page.htm", "xdg-utils", "web browser"}},
        {"opens it", "exit 0\n", "fine.html", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        // The script of the previous case must go first, otherwise the case without an opener
        // would still find one.
        const std::string opener = m_dir.file("bin/xdg-open");
        ::unlink(opener.c_str());
        if (c.opener) {
            // The bodies use only echo and exit, which are built into the shell, because PATH
            // leads to no other programs.
            std::ofstream(opener) << "#!/bin/sh\n" << c.opener;
            ::chmod(opener.c_str(), 0700);
        }
        const std::string doc = MakeFile(c.document);
        const int result = Run(doc);
        if (c.told.empty()) {
            EXPECT_GE(result, 32);
            EXPECT_TRUE(m_messages.empty());
            continue;
        }
        EXPECT_LT(result, 32);
        ASSERT_EQ(m_messages.size(), 1u);
        for (const std::string& part : c.told)
            EXPECT_NE(m_messages[0].find(part), std::string::npos) << part << " in " << m_messages[0];
    }
}

TEST(CommandLines, InsertAtFrontAndSplitting)
{
    char buffer[64] = "world";
    EXPECT_EQ(InsertAtFront(buffer, "hello "), 1);
    EXPECT_STREQ(buffer, "hello world");
    // The result tells whether the buffer was changed: 0 for an empty text or a null buffer, 1
    // after an insertion.
    EXPECT_EQ(InsertAtFront(buffer, ""), 0);
    EXPECT_EQ(InsertAtFront(nullptr, "x"), 0);
    char empty[8] = "";
    EXPECT_EQ(InsertAtFront(empty, "ab"), 1);
    EXPECT_STREQ(empty, "ab");

    // The input reads: a, "b c", d\"e, "". Runs of spaces separate once, a backslash makes the
    // quote literal, and an empty pair of quotes still counts as an argument.
    EXPECT_EQ(foundation::SplitCommandLine("  a  \"b c\" d\\\"e \"\""), (Argv{"a", "b c", "d\"e", ""}));
    EXPECT_TRUE(foundation::SplitCommandLine("   ").empty());
}

} // namespace
