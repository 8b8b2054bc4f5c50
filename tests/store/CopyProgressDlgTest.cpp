/*
 * Copies queued pairs of files on disk and checks what is left in the folder afterwards. Both
 * tests set the two modes and add the pairs before calling CopyFiles, whose false result stands
 * for a failed pair as well as for a cancelled run.
 */
#include "store/CopyProgressDlg.h"

#include "store/AppFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CopyProgressDlg, DiskCopyStopsAtFailureAndLeavesThatDestinationAsItWas)
{
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    WriteFile(dir.file("a.bin"), std::string(128001, 'a'));
    ::mkdir(dir.file("broken").c_str(), 0700); // opens, but cannot be read
    WriteFile(dir.file("c.bin"), "ccc");
    WriteFile(dir.file("out-b"), "previous content");

    CCopyProgressDlg dlg(nullptr);
    dlg.m_nSourceMode = APPFILE_DISK;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(dir.file("a.bin").c_str(), dir.file("out-a").c_str());
    dlg.AddFilePair(dir.file("broken").c_str(), dir.file("out-b").c_str());
    dlg.AddFilePair(dir.file("c.bin").c_str(), dir.file("out-c").c_str());
    EXPECT_FALSE(dlg.CopyFiles());
    EXPECT_TRUE(dlg.HadError());
    // The pair finished before the failure stays copied; the failure does not undo it.
    EXPECT_EQ(ReadFile(dir.file("out-a")), std::string(128001, 'a'));
    EXPECT_EQ(ReadFile(dir.file("out-b")), "previous content");
    struct stat st;
    // The third pair was never begun. A non-zero result from stat means that the path does not
    // exist.
    EXPECT_NE(::stat(dir.file("out-c").c_str(), &st), 0);
    // No partial file may remain beside the destination that failed.
    EXPECT_NE(::stat(dir.file("out-b.copying").c_str(), &st), 0);
}

TEST(CopyProgressDlg, CancelledCopyWritesNothing)
{
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    WriteFile(dir.file("a.bin"), "data");
    CCopyProgressDlg dlg(nullptr);
    dlg.m_nSourceMode = APPFILE_DISK;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(dir.file("a.bin").c_str(), dir.file("out-a").c_str());
    // Cancelling comes before CopyFiles, so not even an empty destination may appear.
    dlg.RequestCancel();
    EXPECT_FALSE(dlg.CopyFiles());
    struct stat st;
    EXPECT_NE(::stat(dir.file("out-a").c_str(), &st), 0);
}

} // namespace
