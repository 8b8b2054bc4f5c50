// The user's cache folder (and so the working copy) on a disk that is
// full. A save, whether the page fits into the course's store or the store
// has to grow for it, ends with one message that names the course and says
// that the disk is full (never that the course's store is), the course
// file is as it was, and once there is room again the same save goes
// through. The pauses of the author's changes tell once that the working
// copy cannot take them. Writer mode and File New, which need a working
// copy, say why they cannot have one and leave the open course as it was.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/FileFaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

struct DiskCase {
    const char* what;
    int freeSectors; // left free in the course's store; -1: as the sample has them
};

class FullDiskSave : public ::testing::Test {
protected:
    // The sample course as "Übungen/Kürs.QXC", its store with that many
    // sectors free.
    void MakeCourseWithFree(int nFree)
    {
        const std::string folder = user.file("\xC3\x9C"
                                             "bungen");
        ::mkdir(folder.c_str(), 0700);
        path = folder + "/K\xC3\xBCrs.QXC";
        const std::string programPath = platform::ProgramPath(path).str();
        std::remove(path.c_str());
        samplecourse::CourseSpec sample = samplecourse::SampleSpec();
        ASSERT_TRUE(samplecourse::MakeCourse(programPath, sample));
        if (nFree >= 0) {
            CPmtStore store;
            ASSERT_TRUE(store.Open(programPath.c_str(), FALSE));
            ASSERT_TRUE(store.LoadTables());
            sample.storeSectors = store.GetSectorCount() - store.CountFreeSectors() + nFree;
            store.Close();
            std::remove(path.c_str());
            ASSERT_TRUE(samplecourse::MakeCourse(programPath, sample));
        }
        original = WholeFile(path);
    }

    // The cache folder on a small file system of its own; false (the test
    // skips) when none can be mounted.
    bool CacheOnSmallDisk()
    {
        cache = user.file("smallcache");
        if (::mkdir(cache.c_str(), 0700) != 0)
            return false;
        disk = std::make_unique<testsupport::SmallTmpfs>(cache, 4u << 20);
        if (!disk->Available())
            return false;
        cacheHome = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", cache);
        return true;
    }
    bool RoomAgain() { return ::unlink((cache + "/filler").c_str()) == 0; }
    // A pause after a change of the author's (a page renamed), waited for.
    bool PauseAfterAChange(RunningApp& running)
    {
        CNavObjBase* book = running.view()->FindBookById(1);
        if (!book)
            return false;
        lastName = "Renamed " + std::to_string(++nChanges);
        book->SetPageName(1, lastName.c_str());
        book->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
        running.view()->NoteCourseChanged();
        return PumpUntil([&running] { return !running.view()->IsAwaitingPause(); }, 30000);
    }

    IsolatedUser user;
    ModalScript script;
    std::string path, original;
    std::string cache;
    std::unique_ptr<testsupport::SmallTmpfs> disk;
    std::unique_ptr<ScopedEnv> cacheHome;
    int nChanges = 0;
    std::string lastName;
};

TEST_F(FullDiskSave, AWorkingCopyOnAFullDiskSaysSoAndTheSaveGoesThroughOnceThereIsRoom)
{
    const DiskCase cases[] = {
        {"the store has room for the page", -1},
        {"the store must grow for the page", 2},
    };
    int n = 0;
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The working copies live on a small file system of their own.
        const std::string cache = user.file("cache" + std::to_string(++n));
        ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
        testsupport::SmallTmpfs disk(cache, 4u << 20);
        if (!disk.Available())
            GTEST_SKIP() << "no small file system can be mounted here";
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        MakeCourseWithFree(c.freeSectors);

        ScopedMode writer(TRUE);
        RunningApp running({path});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        CMentoraDoc* doc = running.doc();
        ASSERT_TRUE(doc->IsEditing());
        ASSERT_TRUE(disk.FillLeaving(0));
        script.messages.clear();
        doc->SetModifiedFlag(TRUE);
        EXPECT_FALSE(doc->DoFileSave());
        const std::string told = "Can't save file.\n" + platform::ProgramPath(path).str() + "\nThe disk is full.";
        EXPECT_EQ(script.messages, std::vector<std::string>{told});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(WholeFile(path) == original);

        // Room again: the same save goes through, and the course is whole.
        ASSERT_EQ(::unlink((cache + "/filler").c_str()), 0);
        script.messages.clear();
        EXPECT_TRUE(doc->DoFileSave());
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_COURSE_WHOLE(path);
    }
}

TEST_F(FullDiskSave, PausesOnAFullDiskTellItOnceAndTheChangesStayToBeSaved)
{
    if (!CacheOnSmallDisk())
        GTEST_SKIP() << "no small file system can be mounted here";
    MakeCourseWithFree(-1);
    ScopedMode writer(TRUE);
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CMentoraDoc* doc = running.doc();
    ASSERT_TRUE(doc->IsEditing());
    const std::string working = doc->GetWorkingPath().GetString();
    const std::string folder = working.substr(0, working.rfind('/'));
    const std::string told = "The changes cannot be kept in the working copy of the course in\n" + folder +
                             "\nThe disk is full.\nThey stay in the course open here; save it once the working "
                             "copy can be written again.";

    ASSERT_TRUE(disk->FillLeaving(0));
    script.messages.clear();
    doc->SetModifiedFlag(TRUE);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(PauseAfterAChange(running)) << i;
    EXPECT_EQ(script.messages, std::vector<std::string>{told});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsEditing());
    EXPECT_TRUE(running.view()->IsPageShown());
    EXPECT_TRUE(WholeFile(path) == original);

    // Room again: the next pause writes quietly. A write refused after that
    // (here by a limit on file sizes, which refuses also where the copy
    // has its room) is told again, once.
    ASSERT_TRUE(RoomAgain());
    script.messages.clear();
    ASSERT_TRUE(PauseAfterAChange(running));
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    {
        testsupport::FileSizeLimit limit(1);
        ASSERT_TRUE(limit.Set());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(PauseAfterAChange(running)) << i;
    }
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"The changes cannot be kept in the working copy of the course in\n" + folder +
                                       "\nThe file would be larger than this system lets the program write.\nThey "
                                       "stay in the course open here; save it once the working copy can be written "
                                       "again."});

    // A save once writes go through keeps everything.
    script.messages.clear();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_COURSE_WHOLE(path);
    // With the author's last change.
    const CString strBookFile = running.view()->FindBookById(1)->GetFileName();
    CPmtStore check;
    ASSERT_TRUE(check.Open(platform::ProgramPath(path), FALSE) && check.LoadTables());
    CNavObjBase book(&check, -1);
    book.SetFileName(strBookFile);
    ASSERT_TRUE(book.Load(1));
    EXPECT_EQ(book.GetPageName(1), lastName.c_str());
    check.Close();
}

// Writer mode and File New, each from a course open for reading and File
// New also from one being edited, on a cache disk that is full.
struct CopyCase {
    const char* what;
    BOOL bStartAsWriter;
    bool bFileNew;
};

TEST_F(FullDiskSave, NoWorkingCopyOnAFullDiskSaysWhyAndTheOpenCourseStays)
{
    if (!CacheOnSmallDisk())
        GTEST_SKIP() << "no small file system can be mounted here";
    MakeCourseWithFree(-1);
    const CopyCase cases[] = {
        {"Writer mode asked for while reading", FALSE, false},
        {"File New while reading", FALSE, true},
        {"File New while editing", TRUE, true},
    };
    const std::string told = "Can't make a working copy of the course.\n" + cache +
                             "/Brevalincoursia/work\nThe disk is full.";
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMode mode(c.bStartAsWriter);
        RunningApp running({path});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        CMentoraDoc* doc = running.doc();
        ASSERT_EQ(doc->IsEditing(), c.bStartAsWriter);
        const CString title = doc->GetTitle();
        const CString working = doc->GetWorkingPath();
        const int nPage = running.view()->GetShownPageIndex();

        ASSERT_TRUE(disk->FillLeaving(0));
        script.messages.clear();
        if (c.bFileNew)
            running.frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        else
            running.view()->OnReaderMode();
        AfxPumpPendingMessages();
        EXPECT_EQ(script.messages, std::vector<std::string>{told});
        // The course open before is open as it was, in the mode it was.
        EXPECT_EQ(IsWriterMode(), c.bStartAsWriter);
        EXPECT_EQ(doc->IsEditing(), c.bStartAsWriter);
        EXPECT_FALSE(doc->IsNewCourse());
        EXPECT_EQ(doc->GetCoursePath(), platform::ProgramPath(path));
        EXPECT_EQ(doc->GetWorkingPath(), working);
        EXPECT_TRUE(platform::PathExists(platform::NativePath(working.GetString())));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_TRUE(running.view()->IsPageShown());
        EXPECT_EQ(running.view()->GetShownPageIndex(), nPage);

        // Room again: the same command goes through.
        ASSERT_TRUE(RoomAgain());
        script.messages.clear();
        if (c.bFileNew) {
            running.frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
            AfxPumpPendingMessages();
            EXPECT_TRUE(doc->IsNewCourse());
        } else {
            running.view()->OnReaderMode();
            AfxPumpPendingMessages();
            EXPECT_TRUE(doc->IsEditing());
        }
        EXPECT_TRUE(IsWriterMode());
        // (A new course may speak of the screen's size.)
        for (const std::string& m : script.messages)
            EXPECT_EQ(m.find("working copy"), std::string::npos) << m;
    }
    EXPECT_TRUE(WholeFile(path) == original);
}

} // namespace
