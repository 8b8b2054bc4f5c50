// Courses in folders named in any language: opened from the command line
// and through File > Open, saved in place with the old file in the trash,
// saved under another name in another such folder,
// edited in a working copy under a cache folder with such a name, remembered
// in the recent files, and a page exported to HTML into such a folder. Each
// road runs through the table of names in tests/support/SystemNames.h.
#include "tests/shell/ui/ShellTestSupport.h"
#include "tests/support/CourseCheck.h"

#include "platform/core/Codepage.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "resources/ids/ViewCommands.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/SystemNames.h"

#include <sys/stat.h>

namespace {

using namespace shelltest;
using testsupport::Entries;
using testsupport::SystemName;

bool Exists(const std::string& nativePath)
{
    struct stat st;
    return ::stat(nativePath.c_str(), &st) == 0;
}

std::string PercentDecoded(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Runs a program and gives back what it printed.
std::string RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::ProgramOutput(all);
}

// The sample course as "<name>/<name>.QXC" below the user's folder, with the
// cache and data folders (working copy, trash) below "<name>" too.
class NamedFolders : public ::testing::TestWithParam<SystemName> {
protected:
    void SetUp() override
    {
        name = GetParam().name;
        folder = user.file(name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        path = folder + "/" + name + ".QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(Held(path).str(), samplecourse::SampleSpec()));
        original = WholeFile(path);
        cache = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", user.file(name + " cache"));
        data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", user.file(name + " data"));
    }
    void TearDown() override { running.reset(); }
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    // What the program holds for a name from the system.
    static CString Held(const std::string& nativeName) { return platform::ProgramPath(nativeName); }

    IsolatedUser user;
    ModalScript script;
    ScopedMode writer{TRUE};
    std::string name, folder, path, original;
    std::unique_ptr<ScopedEnv> cache, data;
    std::unique_ptr<RunningApp> running;
};

TEST_P(NamedFolders, TheProgramStartedOnTheCourseOpensIt)
{
    ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
    const std::string out = RunProgram(SHELL_PROBE_PATH, {path});
    EXPECT_NE(out.find("started=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("title=" + std::string(Held(name).GetString()) + " - Welcome\n"), std::string::npos) << out;
    EXPECT_NE(out.find("book=Introduction\npage=0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("message: "), std::string::npos) << out;
}

TEST_P(NamedFolders, SaveWritesInPlaceTrashesTheOldFileAndEditsAWorkingCopy)
{
    running = std::make_unique<RunningApp>(std::vector<std::string>{path});
    ASSERT_TRUE(running->started);
    ASSERT_TRUE(running->WaitForFirstPage());
    CMentoraDoc* doc = running->doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(platform::ToUtf8(doc->GetPathName().str()), path);
    EXPECT_EQ(doc->GetTitle(), Held(name) + " - Welcome");
    script.messages.clear(); // the display checks of the opening

    // The working copy lives in the cache folder named by the system.
    const std::string working = platform::NativePath(doc->GetWorkingPath().str());
    EXPECT_EQ(working.rfind(user.file(name + " cache/Brevalincoursia/work/"), 0), 0u) << working;
    EXPECT_TRUE(Exists(working));

    CNavObjBase* book = running->view()->FindBookById(1);
    book->SetPageName(1, "Renamed Page");
    book->SetModified(TRUE);
    doc->SetModifiedFlag(TRUE);
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(doc->IsModified());

    // The course file itself changed; nothing else appeared beside it.
    EXPECT_NE(WholeFile(path), original);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{name + ".QXC"});
    EXPECT_COURSE_WHOLE(path);
    CPmtStore check;
    ASSERT_TRUE(check.Open(Held(path), FALSE) && check.LoadTables());
    CNavObjBase saved(&check, -1);
    saved.SetFileName("BOOK0001.NAV");
    ASSERT_TRUE(saved.Load(1));
    EXPECT_EQ(saved.GetPageName(1), "Renamed Page");
    check.Close();
    // The old file is in the trash under its own name, with its own path.
    const std::string trash = user.file(name + " data/Trash");
    EXPECT_EQ(Entries(trash + "/files"), std::vector<std::string>{name + ".QXC"});
    EXPECT_TRUE(WholeFile(trash + "/files/" + name + ".QXC") == original);
    // Its description names the course's own path: Restore puts it back
    // there, and nothing else was made beside the course.
    const std::string info = WholeFile(trash + "/info/" + name + ".QXC.trashinfo");
    EXPECT_NE(PercentDecoded(info).find("Path=" + path + "\n"), std::string::npos) << info;
    EXPECT_EQ(Entries(folder), std::vector<std::string>{name + ".QXC"});

    // Closing throws the working copy away.
    running.reset();
    EXPECT_FALSE(Exists(working));
}

TEST_P(NamedFolders, SaveAsWritesTheCourseUnderTheChosenNameInAnotherFolder)
{
    running = std::make_unique<RunningApp>(std::vector<std::string>{path});
    ASSERT_TRUE(running->started);
    ASSERT_TRUE(running->WaitForFirstPage());
    script.messages.clear();
    const std::string other = folder + "/" + name + " 2/" + name + " copy.QXC";
    ASSERT_EQ(::mkdir((folder + "/" + name + " 2").c_str(), 0700), 0);
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::FileDialog)
            return previous ? previous(step) : std::nullopt;
        step.text = Held(other);
        return IDOK;
    });
    Command(ID_FILE_SAVE_AS);
    platform::SetModalHook(previous);
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_EQ(platform::ToUtf8(running->doc()->GetPathName().str()), other);
    EXPECT_EQ(running->doc()->GetTitle(), Held(name + " copy") + " - Welcome");
    EXPECT_EQ(Entries(folder + "/" + name + " 2"), std::vector<std::string>{name + " copy.QXC"});
    EXPECT_TRUE(WholeFile(path) == original);
    EXPECT_FALSE(CourseSubFiles(Held(other).str()).empty());
    EXPECT_COURSE_WHOLE(other);
}

TEST_P(NamedFolders, FileOpenTakesTheChosenCourseAndTheRecentListKeepsIt)
{
    running = std::make_unique<RunningApp>(std::vector<std::string>{});
    ASSERT_TRUE(running->started);
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::FileDialog)
            return previous ? previous(step) : std::nullopt;
        // The dialog hands the chosen file over as the program holds names.
        step.text = Held(path);
        return IDOK;
    });
    Command(ID_FILE_OPEN);
    platform::SetModalHook(previous);
    ASSERT_TRUE(running->WaitForFirstPage());
    ASSERT_NE(running->doc(), nullptr);
    EXPECT_EQ(platform::ToUtf8(running->doc()->GetPathName().str()), path);
    EXPECT_EQ(platform::ToUtf8(running->app->GetRecentFile(0).str()), path);

    // A later run finds the course in its recent files and opens it again.
    running->app->ExitInstance();
    running = std::make_unique<RunningApp>(std::vector<std::string>{});
    ASSERT_TRUE(running->started);
    EXPECT_EQ(platform::ToUtf8(running->app->GetRecentFile(0).str()), path);
    Command(ID_FILE_MRU_FIRST);
    ASSERT_TRUE(running->WaitForFirstPage());
    EXPECT_EQ(platform::ToUtf8(running->doc()->GetPathName().str()), path);
}

TEST_P(NamedFolders, APageExportedToHtmlLandsInTheChosenFolder)
{
    running = std::make_unique<RunningApp>(std::vector<std::string>{path});
    ASSERT_TRUE(running->started);
    ASSERT_TRUE(running->WaitForFirstPage());
    const std::string target = folder + "/" + name + " html/" + name + ".htm";
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::FileDialog)
            return previous ? previous(step) : std::nullopt;
        step.text = Held(target);
        return IDOK;
    });
    script.messageAnswers = {IDNO}; // not shown afterwards
    Command(ID_EXPORT_PAGE_HTML);
    platform::SetModalHook(previous);
    const std::string html = WholeFile(target);
    EXPECT_NE(html.find("<TITLE>Welcome</TITLE>"), std::string::npos);
    // Beside it, the page its Next goes to, under that page's own name.
    const std::vector<std::string> written = Entries(folder + "/" + name + " html");
    EXPECT_NE(std::find(written.begin(), written.end(), name + ".htm"), written.end());
    EXPECT_EQ(written.size(), 2u);
}

// A name longer held than the platform's fixed path buffers (five bytes a
// letter outside the code page): the course opens under its title and the
// recent files keep its whole path.
TEST(NamedFoldersLong, ACourseInALongNamedFolderOpensAndIsRemembered)
{
    // "Очень длинное имя папки для учебных курсов английского языка"
    const std::string name = "\xD0\x9E\xD1\x87\xD0\xB5\xD0\xBD\xD1\x8C\x20"
                             "\xD0\xB4\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xBE\xD0\xB5\x20"
                             "\xD0\xB8\xD0\xBC\xD1\x8F\x20"
                             "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB8\x20"
                             "\xD0\xB4\xD0\xBB\xD1\x8F\x20"
                             "\xD1\x83\xD1\x87\xD0\xB5\xD0\xB1\xD0\xBD\xD1\x8B\xD1\x85\x20"
                             "\xD0\xBA\xD1\x83\xD1\x80\xD1\x81\xD0\xBE\xD0\xB2\x20"
                             "\xD0\xB0\xD0\xBD\xD0\xB3\xD0\xBB\xD0\xB8\xD0\xB9\xD1\x81\xD0\xBA\xD0\xBE\xD0\xB3\xD0\xBE\x20"
                             "\xD1\x8F\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0";
    IsolatedUser user;
    ModalScript script;
    ScopedMode writer{TRUE};
    const std::string folder = user.file(name);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/" + name + ".QXC";
    ASSERT_GT(platform::ProgramPath(path).GetLength(), _MAX_PATH);
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    EXPECT_EQ(running.doc()->GetTitle(), platform::ProgramPath(name) + " - Welcome");
    EXPECT_EQ(platform::ToUtf8(running.app->GetRecentFile(0).str()), path);
}

// What the author reads of a course saved in "<letters>/Kurs/<letters>.QXC",
// whatever the letters: the window's caption, the save question, the recent
// files of the File menu, each naming the folders as they are on the disk.
struct Letters {
    const char* label;
    const char* name;
};
const Letters kLetters[] = {
    {"Latin1", "\xC3\x9C" "bungen"},                                   // Übungen
    {"Cyrillic", "\xD0\x9A\xD1\x83\xD1\x80\xD1\x81"},            // Курс
    {"CJK", "\xE8\xAA\xB2\xE7\xA8\x8B"},                           // 課程
    {"Emoji", "B\xC3\xBC" "cher \xF0\x9F\x93\x9A"},                // Bücher 📚
    {"CombiningMarks", "Cafe\xCC\x81 \xD0\xB8\xCC\x86"},           // Café й, decomposed
};

class ShownNames : public ::testing::TestWithParam<Letters> {};

TEST_P(ShownNames, CaptionSaveQuestionAndRecentFilesNameTheFoldersAsTheyAre)
{
    const std::string name = GetParam().name;
    IsolatedUser user;
    ModalScript script;
    ScopedMode writer{TRUE};
    const std::string folder = user.file(name + "/Kurs");
    ASSERT_TRUE(platform::MakeDirectories(folder, 0700));
    const std::string path = folder + "/" + name + ".QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    script.messages.clear();

    CString caption;
    running.frame()->GetWindowText(caption);
    EXPECT_EQ(platform::ToUtf8(caption.str()).rfind(name + " - Welcome", 0), 0u) << platform::ToUtf8(caption.str());

    running.doc()->SetModifiedFlag(TRUE);
    script.messageAnswers = {IDCANCEL};
    EXPECT_FALSE(running.doc()->SaveModified());
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(platform::ToUtf8(script.messages[0]), "Save changes to " + path + "?");

    CMenu file;
    ASSERT_TRUE(file.CreatePopupMenu());
    file.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
    running.frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&file), 0);
    CString item;
    file.GetMenuString(0, item, MF_BYPOSITION);
    EXPECT_EQ(platform::ToUtf8(item.str()), "&1 " + path);
    running.doc()->SetModifiedFlag(FALSE);
}

INSTANTIATE_TEST_SUITE_P(Letters, ShownNames, ::testing::ValuesIn(kLetters),
                         [](const ::testing::TestParamInfo<Letters>& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(Names, NamedFolders, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

} // namespace
