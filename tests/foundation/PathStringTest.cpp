/*
 * Exercises a path text object: writing it to a file, splitting it into parts, creating and
 * finding files on disk, and printing. Questions to the user and the printer are replaced by a
 * modal hook and by installed services, so that the tests run unattended and can see what was
 * asked or printed. The disk test is one long sequence in which each step relies on the folders
 * and files left by the one before.
 */
#include "foundation/PathString.h"

#include "foundation/FoundationServices.h"
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Written(const CPathString& text, bool line)
{
    CMemFile file;
    if (line)
        text.WriteLineTo(file);
    else
        text.WriteTo(file);
    // The memory file's position stands at its end after writing, so it has to be rewound before
    // the bytes can be read back.
    std::string bytes(file.GetLength(), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

TEST(PathString, Writes)
{
    CPathString empty;
    EXPECT_EQ("\r\n", Written(empty, true));
    EXPECT_EQ("", Written(empty, false));
    CPathString longText;
    longText.SetFromString(CString('a', 300));
    EXPECT_EQ(std::string(300, 'a'), Written(longText, false));
    EXPECT_EQ(std::string(300, 'a') + "\r\n", Written(longText, true));
    EXPECT_STREQ("x", CPathString().SetText("x").GetText());
}

TEST(PathString, Parts)
{
    struct Case {
        const char* text;
        const char* extension;
        const char* title;
        const char* parent;
        const char* drive;
    } cases[] = {
        {"C:\\Data\\Sub\\a.b.txt", "txt", "a", "\\Sub", "C:"},
        {"C:\\a.txt", "txt", "a", "", "C:"},
        {"readme", "", "readme", "", ""},
        {"/home/u/course.qxc", "qxc", "course", "/u", ""},
    };
    for (const Case& c : cases) {
        CPathString p;
        p.SetText(c.text);
        EXPECT_STREQ(c.extension, p.GetExtension()) << c.text;
        // The title ends at the first dot but the extension starts after the last one, so
        // "a.b.txt" gives "a" and "txt". The parent is only the nearest folder, with its leading
        // separator, and is empty for a file directly below the drive.
        EXPECT_STREQ(c.title, p.GetFileTitle()) << c.text;
        EXPECT_STREQ(c.parent, p.GetParentName()) << c.text;
        EXPECT_STREQ(c.drive, p.GetDrive()) << c.text;
    }
}

TEST(PathString, MakePathAsksAndCreatesEveryFolder)
{
    testsupport::TempDir dir;
    std::optional<int> answer = IDNO;
    CString asked;
    // The hook holds the answer by reference, so the later change to IDYES takes effect without
    // installing another hook.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        asked = step.text;
        return answer;
    });
    CPathString path;
    path.SetText((dir.path() + "/one/two/three").c_str());
    EXPECT_FALSE(path.MakePath(1));
    EXPECT_EQ(0, asked.Find("Confirm make this:"));
    // A refusal must leave no folder behind.
    EXPECT_FALSE(path.Exists());
    answer = IDYES;
    EXPECT_TRUE(path.MakePath(1));
    EXPECT_TRUE(path.Exists());
    // Clearing the text first makes sure that an old question is not taken for a new one.
    asked.Empty();
    EXPECT_TRUE(path.MakePath(1)); // exists: no question
    EXPECT_TRUE(asked.IsEmpty());

    CPathString file;
    file.SetText((dir.path() + "/one/two/three/f.txt").c_str());
    EXPECT_FALSE(file.DeleteIfExists());
    { CMemFile unused; }
    FILE* f = std::fopen(dir.file("one/two/three/f.txt").c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    EXPECT_TRUE(file.Exists());
    CPathString pattern;
    pattern.SetText((dir.path() + "/one/two/three/*.txt").c_str());
    EXPECT_TRUE(pattern.Exists());
    std::set<std::string> found;
    // The search state lives in the pattern object: FindFirst starts it, FindNext continues it,
    // and an empty string ends it.
    for (CString p = pattern.FindFirst(); !p.IsEmpty(); p = pattern.FindNext())
        found.insert(p.GetString());
    EXPECT_EQ(1u, found.size());
    EXPECT_TRUE(file.DeleteIfExists());
    EXPECT_FALSE(file.Exists());
}

TEST(PathString, PrintWithoutAPrinterPrintsNothing)
{
    const FoundationServicesInstaller none {FoundationServices()};
    CPathString text;
    text.SetText("x");
    // Services without a printLine function leave Print nothing to call, so it reports failure.
    EXPECT_FALSE(text.Print());
    std::vector<std::string> printed;
    FoundationServices services;
    services.printLine = [&](const CString& line) {
        printed.push_back(line.GetString());
        return TRUE;
    };
    const FoundationServicesInstaller installed(services);
    EXPECT_TRUE(text.Print());
    EXPECT_EQ(printed, std::vector<std::string>{"x"});
}

} // namespace
