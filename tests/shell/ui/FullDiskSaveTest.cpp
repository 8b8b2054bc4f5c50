// A save whose working copy lies on a disk that is full: whether the page
// fits into the course's store or the store has to grow for it, the save
// ends with one message that names the course and says that the disk is
// full (never that the course's store is), the course file is as it was,
// and once there is room again the same save goes through.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "store/PmtStore.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/FileFaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

    IsolatedUser user;
    ModalScript script;
    std::string path, original;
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
        ASSERT_FALSE(script.messages.empty());
        EXPECT_EQ(script.messages.back(), told);
        for (const std::string& m : script.messages)
            EXPECT_EQ(m.find("File is Full"), std::string::npos) << m;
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

} // namespace
