// The view's media cache: the folder that belongs to the course, its
// fallbacks in the user's runtime and cache folders, copies made once, and
// the mouse position pane.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "resources/ids/CopyProgressDlg.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;

// Exercises where a view keeps media copied out of a course, when it copies, and what it leaves
// behind. Tests that need a program call Start, which builds a course holding CLIP.AVI and opens
// it. They then ask the view for the cached path and compare the file system with what is
// expected. The fixture shares one isolated user, one dialog script and one running program within
// a test. The view speaks in program paths, so results go through NativePath before the file
// system is asked.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The cached copy's folder is a fresh one of the program's own, named after
// base ("<base>-XXXXXX").
bool InFreshFolderOf(const CString& cached, const std::string& base, const std::string& name)
{
    const std::filesystem::path file(platform::NativePath(cached.GetString()));
    const std::string folder = file.parent_path().string();
    // The 7 is the dash plus six generated characters. The base name alone fails on length, so a
    // folder without the ending is not accepted. The six characters themselves are not compared.
    return file.filename() == name && folder.size() == base.size() + 7 && folder.rfind(base + "-", 0) == 0;
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MediaCache : public ::testing::Test {
protected:
    // The folder may exist already, since mkdir's result is not looked at; the test with the
    // user's own folder relies on this. Returns void because the ASSERT macros need it.
    void Start(const std::string& folder)
    {
        ::mkdir(folder.c_str(), 0700);
        path = folder + "/Intro.QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        {
            // The inner block ends the store's life before the program opens the same file.
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
            CAppFile file;
            file.SetMode(APPFILE_SUBFILE);
            ASSERT_TRUE(file.OpenFile(&store, "CLIP.AVI", CFile::modeCreate | CFile::modeWrite));
            // 16 is the length of the text without its closing zero, so reading the cached copy
            // back gives exactly this string.
            file.Write("RIFF-video-bytes", 16);
            file.Close();
            store.Flush();
            store.Close();
        }
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        script.messages.clear(); // the display checks of the opening
    }
    // Ends the program while the user's folders and the dialog script still exist. After a test's
    // own running.reset() this does nothing.
    void TearDown() override { running.reset(); }

    IsolatedUser user;
    ModalScript script;
    ScopedMode reader{FALSE};
    std::string path;
    std::unique_ptr<RunningApp> running;
    // Borrowed from running; not to be used once running is reset.
    CMentoraView* v = nullptr;
};

TEST_F(MediaCache, AMediumIsCopiedOnceIntoTheFolderNamedAfterTheCourse)
{
    Start(user.file("courses"));
    // The folder is the course path without its extension: courses/Intro.QXC gives courses/Intro.
    EXPECT_EQ(v->GetMediaCacheFolder(), platform::ProgramPath(user.file("courses/Intro")));
    CString cached;
    ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", cached), 1);
    EXPECT_EQ(platform::NativePath(cached.GetString()), user.file("courses/Intro/CLIP.AVI"));
    std::ifstream in(platform::NativePath(cached.GetString()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF-video-bytes");
    // Copying shows a progress dialog, so an unchanged count means the second request was answered
    // from the cache.
    const size_t dialogs = script.dialogs.size();
    CString again;
    ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", again), 1);
    EXPECT_EQ(again, cached);
    EXPECT_EQ(script.dialogs.size(), dialogs); // no second copy

    // A name the course does not hold: 0, nothing copied.
    CString missing;
    EXPECT_EQ(v->GetCachedMediaPath("NOPE.AVI", missing), 0);
    EXPECT_TRUE(script.messages.empty());

    // Closing removes the cached files and the folder.
    v->CloseMediaCache();
    EXPECT_FALSE(IsFolder(user.file("courses/Intro")));
}

TEST_F(MediaCache, ACopyThatDoesNotCompleteIsReportedAndTriedAgainNextTime)
{
    Start(user.file("courses"));
    struct Case {
        const char* name;
        bool cancel;         // the user cancels the copy dialog
        bool targetIsFolder; // the copy cannot be written
    };
    const Case cases[] = {{"cancelled", true, false}, {"cannot write", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = user.file("courses/Intro/CLIP.AVI");
        if (c.targetIsFolder) {
            // The cache is opened ahead of the request so that its folder exists and a folder can
            // be put where the copy has to go. The view is asked for the place instead of assuming
            // it.
            v->OpenMediaCache();
            ASSERT_TRUE(v->IsMediaCacheOpen());
            target = platform::NativePath(v->GetMediaCache().GetCacheFolder().GetString()) + "/CLIP.AVI";
            ::mkdir(target.c_str(), 0700);
        }
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (c.cancel && step.templateId == IDD_COPY_PROGRESS)
                return IDCANCEL;
            return std::nullopt;
        };
        CString cached;
        EXPECT_EQ(v->GetCachedMediaPath("CLIP.AVI", cached), 0);
        // On Linux a folder can be opened for reading, so good() alone could take the planted
        // folder for a finished copy.
        EXPECT_FALSE(std::ifstream(target).good() && !IsFolder(target));
        // The hook refers to this round's variables and would cancel the retry too, so it goes
        // first.
        script.onDialog = nullptr;
        if (c.targetIsFolder)
            ::rmdir(target.c_str());
        // Nothing was registered: the next request copies the medium.
        CString again;
        ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", again), 1);
        std::ifstream in(platform::NativePath(again.GetString()), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF-video-bytes");
        // Without this the next case would find the medium cached and never reach the copy that
        // has to fail.
        v->CloseMediaCache();
    }
}

TEST_F(MediaCache, ACourseInAFolderThatCannotHoldTheCacheUsesTheRuntimeFolder)
{
    Start(user.file("courses"));
    // The cache folder's place is taken by a file: nothing can be made there.
    std::ofstream(user.file("courses/Intro")) << "not a folder";
    CString cached;
    ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", cached), 1);
    EXPECT_TRUE(InFreshFolderOf(cached, user.file("runtime/Brevalincoursia-Intro"), "CLIP.AVI")) << cached.GetString();
    EXPECT_TRUE(script.messages.empty());
}

// A folder of the course's name that is already there is the user's, not
// the cache: the user's own files in it keep their content when a medium
// of the course is played from the cache and when the program ends.
TEST_F(MediaCache, TheUsersFolderOfTheCoursesNameKeepsItsFiles)
{
    const std::string folder = user.file("courses/Intro");
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/CLIP.AVI", std::ios::binary) << "the user's own clip"; }
    { std::ofstream(folder + "/notes.txt", std::ios::binary) << "the user's notes"; }
    Start(user.file("courses"));
    CString cached;
    ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", cached), 1);
    EXPECT_TRUE(InFreshFolderOf(cached, user.file("runtime/Brevalincoursia-Intro"), "CLIP.AVI")) << cached.GetString();
    EXPECT_EQ(Content(platform::NativePath(cached.GetString())), "RIFF-video-bytes");
    EXPECT_EQ(Content(folder + "/CLIP.AVI"), "the user's own clip");
    // Noted before the program ends, to check afterwards that this folder is gone.
    const std::string cacheFolder = std::filesystem::path(platform::NativePath(cached.GetString())).parent_path();
    running.reset(); // the program ends
    EXPECT_EQ(Content(folder + "/CLIP.AVI"), "the user's own clip");
    EXPECT_EQ(Content(folder + "/notes.txt"), "the user's notes");
    EXPECT_FALSE(IsFolder(cacheFolder)); // the program's own folder goes
}

TEST_F(MediaCache, AFolderOthersCanChangeIsNotUsedAndNothingIsWrittenThroughLinks)
{
    Start(user.file("courses"));
    const std::string victim = user.file("victim.txt");
    const std::string elsewhere = user.file("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    struct Case {
        const char* name;
        // Prepares the place the cache would normally take; it is given that folder's path.
        std::function<void(const std::string& folder)> plant;
    };
    // The modes are set with chmod because mkdir's are cut by the umask: with 022, asking for 0777
    // would give 0755.
    const Case cases[] = {
        {"open to everyone", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0777); }},
        {"open to the group", [](const std::string& f) { ::mkdir(f.c_str(), 0700); ::chmod(f.c_str(), 0770); }},
        {"a link to another folder", [&](const std::string& f) { ::symlink(elsewhere.c_str(), f.c_str()); }},
        {"a link at the staging name",
         [&](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::symlink(victim.c_str(), (f + "/CLIP.AVI.copying").c_str());
         }},
    };
    const std::string folder = user.file("courses/Intro");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(victim, std::ios::binary) << "someone else's"; }
        c.plant(folder);
        CString cached;
        ASSERT_EQ(v->GetCachedMediaPath("CLIP.AVI", cached), 1);
        EXPECT_TRUE(InFreshFolderOf(cached, user.file("runtime/Brevalincoursia-Intro"), "CLIP.AVI"))
            << cached.GetString();
        std::ifstream in(platform::NativePath(cached.GetString()), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "RIFF-video-bytes");
        std::ifstream kept(victim, std::ios::binary);
        // The victim's text shows a write through the staging link; the empty folder below shows
        // one through the folder link.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        EXPECT_TRUE(script.messages.empty());
        // The next case needs the folder chosen anew, not the one already open.
        v->CloseMediaCache();
        // For a link this removes the link only, so elsewhere is still there for the next round.
        std::filesystem::remove_all(folder);
    }
}

TEST_F(MediaCache, FallbacksAreTheUsersFoldersNeverAFixedDriveOrTheTemporaryFolder)
{
    EnsureGui();
    EXPECT_EQ(CMentoraView::FallbackCacheFolder("/somewhere/Intro"),
              platform::ProgramPath(user.file("runtime/Brevalincoursia-Intro")));
    {
        // Holds for this block only. The fallback then is a subfolder per course in the cache
        // folder, where the runtime folder has a joined name.
        ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(CMentoraView::FallbackCacheFolder("/somewhere/Intro"),
                  platform::ProgramPath(user.file("cache/Brevalincoursia/Intro")));
    }
    // Without a document the cache belongs in the user's cache folder.
    CMentoraView lone;
    EXPECT_EQ(lone.GetMediaCacheFolder(), platform::ProgramPath(user.file("cache/Brevalincoursia/BADCACHE")));
}

TEST_F(MediaCache, MousePositionGoesToItsPane)
{
    Start(user.file("courses"));
    // Each number is padded to three places but not cut: 7 becomes "  7", 1234 stays whole.
    EXPECT_EQ(CMentoraView::FormatMousePosition(CPoint(7, 1234)), "  7,1234");
    v->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 345));
    EXPECT_EQ(running->frame()->GetPaneTextById(ID_INDICATOR_POSITION), " 12,345");
}

TEST_F(MediaCache, TheRightAltKeyInReaderModeWritesNothingAndStartsNothing)
{
    const std::string here = user.file("cwd");
    ::mkdir(here.c_str(), 0700);
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof(old)), nullptr);
    // A file written under a relative name would land in this empty folder, where the test can see
    // it.
    ASSERT_EQ(::chdir(here.c_str()), 0);
    Start(user.file("courses"));
    v->SendMessage(WM_KEYUP, 18, 0xC1380001);
    // Without the pump the checks below could pass merely because posted work had not run yet.
    AfxPumpPendingMessages(); // what the key posted has run
    EXPECT_FALSE(IsFolder(here + "/TEST.BMP"));
    // IsFolder is false for a plain file too, so opening the name is what rules out a written
    // picture.
    std::ifstream probe(here + "/TEST.BMP");
    EXPECT_FALSE(probe.good());
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(::chdir(old), 0);
}

} // namespace
