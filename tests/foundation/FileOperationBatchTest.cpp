/*
 * Runs copy, move, rename and delete batches on real files in a temporary folder and checks both
 * the result code and what is left on disk. A batch is either filled with AddPath and SetFlags and
 * then started, or built by the long constructor, which runs the operation at once and stores its
 * code in the last argument. Questions go through a modal hook that supplies the answer. The
 * fixture redirects XDG_DATA_HOME, so recycled files land inside the same temporary folder.
 */
#include "foundation/FileOperationBatch.h"

#include "platform/core/Modal.h"
#include "tests/support/DiskFiles.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

using Batch = CFileOperationBatch;
using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;

CString P(const std::string& s)
{
    return CString(s.c_str());
}

// A temporary folder with its own XDG_DATA_HOME, so the trash is ours.
class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is copied into a string because the setenv call below may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            m_saved = old;
            m_hadSaved = true;
        }
        ::setenv("XDG_DATA_HOME", m_dir.file("data").c_str(), 1);
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was not set before is removed, not set to an empty string.
    void TearDown() override
    {
        if (m_hadSaved)
            ::setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string F(const std::string& name) const { return m_dir.file(name); }

    // The test framework builds a new fixture for each test, so files from one test are not seen
    // by the next.
    testsupport::TempDir m_dir;
    std::string m_saved;
    bool m_hadSaved = false;
};

// Paths are stored one after another, each with its own NUL, and one more NUL closes the list. The
// used count leaves out that closing NUL while the capacity includes it.
TEST(FileOperationLists, DoubleNulFormAndExactGrowth)
{
    Batch batch;
    EXPECT_EQ(batch.GetSourceList(), nullptr);
    ASSERT_TRUE(batch.AddPath(FALSE, "ab"));
    // Two letters, their NUL and the closing NUL make 4. Adding "cde" brings the used count to 3 +
    // 4 = 7 and the capacity to 8.
    EXPECT_EQ(batch.GetSourceCapacity(), 4);
    ASSERT_TRUE(batch.AddPath(FALSE, "cde"));
    EXPECT_EQ(batch.GetSourceCapacity(), 8);
    EXPECT_EQ(batch.GetSourceUsed(), 7);
    // The length is given explicitly because a plain C string comparison would stop at the first
    // embedded NUL.
    EXPECT_EQ(std::string(batch.GetSourceList(), 8), std::string("ab\0cde\0\0", 8));

    // An empty path is still an entry: its own NUL followed by the closing one.
    ASSERT_TRUE(batch.AddPath(TRUE, ""));
    EXPECT_EQ(std::string(batch.GetDestinationList(), 2), std::string("\0\0", 2));

    batch.ClearList(FALSE);
    EXPECT_EQ(batch.GetSourceList(), nullptr);
    EXPECT_EQ(batch.GetSourceUsed(), 0);
    // Reserve adds room for the closing NUL, hence 101. The short path added next fits, so the
    // buffer is not resized to the exact need.
    ASSERT_TRUE(batch.Reserve(FALSE, 100));
    EXPECT_EQ(batch.GetSourceCapacity(), 101);
    ASSERT_TRUE(batch.AddPath(FALSE, "x"));
    EXPECT_EQ(batch.GetSourceCapacity(), 101);
    EXPECT_EQ(std::string(batch.GetSourceList(), 3), std::string("x\0\0", 3));
}

TEST_F(FileOperationTest, CopyIntoAFolderToANameAndByWildcard)
{
    WriteAll(F("a.txt"), "A");
    WriteAll(F("b.txt"), "B");
    WriteAll(F("c.dat"), "C");
    ::mkdir(F("out").c_str(), 0700);

    Batch intoFolder;
    intoFolder.AddPath(FALSE, P(F("a.txt")));
    intoFolder.AddPath(FALSE, P(F("c.dat")));
    // The destination is an existing folder, so both sources keep their names inside it.
    intoFolder.AddPath(TRUE, P(F("out")));
    intoFolder.SetFlags(Batch::FOF_NOCONFIRMATION);
    EXPECT_EQ(intoFolder.Copy(), 0);
    EXPECT_EQ(ReadAll(F("out/a.txt")), "A");
    EXPECT_EQ(ReadAll(F("out/c.dat")), "C");
    EXPECT_TRUE(Exists(F("a.txt")));

    // Starting from -1 shows that the 0 checked below was written by the constructor.
    int result = -1;
    Batch toName(nullptr, Batch::FO_COPY, P(F("b.txt")), P(F("renamed.txt")), Batch::FOF_NOCONFIRMATION, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(F("renamed.txt")), "B");

    // The pattern also matches renamed.txt, which the batch before it has just created, so three
    // files are expected. The folder "wild" does not exist until this copy makes it.
    Batch wild(nullptr, Batch::FO_COPY, P(F("*.txt")), P(F("wild")), Batch::FOF_NOCONFIRMATION, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Exists(F("wild/a.txt")));
    EXPECT_TRUE(Exists(F("wild/b.txt")));
    EXPECT_TRUE(Exists(F("wild/renamed.txt")));
    EXPECT_FALSE(Exists(F("wild/c.dat")));

    // A code outside 1 to 4 runs nothing and leaves the result alone.
    result = 77;
    Batch none(nullptr, 9, P(F("a.txt")), P(F("zzz")), 0, "", result);
    EXPECT_EQ(result, 77);
    EXPECT_FALSE(Exists(F("zzz")));
}

TEST_F(FileOperationTest, ReplacingAsksUnlessToldNotTo)
{
    WriteAll(F("src.txt"), "new");
    WriteAll(F("dst.txt"), "old");
    int asked = 0;
    int answer = IDNO;
    // The answer is captured by reference, so assigning to it below changes the reply for the next
    // batch.
    testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
        ++asked;
        return answer;
    });
    int result = -1;
    // Answering No skips the file but counts as success, so the result is 0. Only Cancel, tested
    // next, gives an error code and marks the batch as aborted.
    Batch no(nullptr, Batch::FO_COPY, P(F("src.txt")), P(F("dst.txt")), 0, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(F("dst.txt")), "old");

    answer = IDCANCEL;
    Batch cancel(nullptr, Batch::FO_COPY, P(F("src.txt")), P(F("dst.txt")), 0, "", result);
    EXPECT_EQ(result, Batch::ERROR_CANCELLED);
    EXPECT_TRUE(cancel.WasAborted());

    answer = IDYES;
    Batch yes(nullptr, Batch::FO_COPY, P(F("src.txt")), P(F("dst.txt")), 0, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(F("dst.txt")), "new");
    EXPECT_EQ(asked, 3);

    // With this flag the clash is settled by a new name, without a question, so the count stays at
    // 3.
    Batch renameOnCollision(nullptr, Batch::FO_COPY, P(F("src.txt")), P(F("dst.txt")), Batch::FOF_RENAMEONCOLLISION,
                            "", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(F("Copy of dst.txt")), "new");
    EXPECT_EQ(asked, 3);
}

TEST_F(FileOperationTest, MoveRenameAndPlainDelete)
{
    WriteAll(F("m.txt"), "M");
    ::mkdir(F("dir").c_str(), 0700);
    WriteAll(F("dir/inner.txt"), "I");
    int result = -1;
    Batch move(nullptr, Batch::FO_MOVE, P(F("m.txt")), P(F("moved.txt")), Batch::FOF_NOCONFIRMATION, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Exists(F("m.txt")));
    EXPECT_EQ(ReadAll(F("moved.txt")), "M");

    // Renaming a folder takes its content along.
    Batch rename(nullptr, Batch::FO_RENAME, P(F("dir")), P(F("dir2")), 0, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(F("dir2/inner.txt")), "I");

    WriteAll(F("taken"), "T");
    // Renaming onto an existing name fails and leaves the file there untouched. The test only
    // requires a nonzero code.
    Batch clash(nullptr, Batch::FO_RENAME, P(F("moved.txt")), P(F("taken")), 0, "", result);
    EXPECT_NE(result, 0);
    EXPECT_EQ(ReadAll(F("taken")), "T");

    // This delete takes the folder with its content and bypasses the trash, which is why the trash
    // path is checked too.
    Batch remove(nullptr, Batch::FO_DELETE, P(F("dir2")), "", Batch::FOF_NOCONFIRMATION, "", result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Exists(F("dir2")));
    EXPECT_FALSE(Exists(foundation::GetHomeTrashFolder() + "/files/dir2"));

    Batch missing(nullptr, Batch::FO_MOVE, P(F("nothing")), P(F("x")), Batch::FOF_NOCONFIRMATION, "", result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
}

TEST_F(FileOperationTest, RecycleBinIsTheFreedesktopTrash)
{
    WriteAll(F("old course.qxc"), "v1");
    ASSERT_TRUE(MoveFileToRecycleBin(P(F("old course.qxc"))));
    EXPECT_FALSE(Exists(F("old course.qxc")));
    const std::string trash = foundation::GetHomeTrashFolder();
    EXPECT_EQ(trash, F("data") + "/Trash");
    // The stored file keeps the space in its name, while the Path entry in the info file has it
    // encoded as %20.
    EXPECT_EQ(ReadAll(trash + "/files/old course.qxc"), "v1");
    const std::string info = ReadAll(trash + "/info/old course.qxc.trashinfo");
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(info.find("old%20course.qxc\n"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

    // A second file of the same name gets a name of its own.
    WriteAll(F("old course.qxc"), "v2");
    // The number goes after the whole name, extension included, and the info file uses the same
    // name so that the two stay paired.
    ASSERT_TRUE(MoveFileToRecycleBin(P(F("old course.qxc"))));
    EXPECT_EQ(ReadAll(trash + "/files/old course.qxc"), "v1");
    EXPECT_EQ(ReadAll(trash + "/files/old course.qxc.2"), "v2");
    EXPECT_TRUE(Exists(trash + "/info/old course.qxc.2.trashinfo"));

    EXPECT_FALSE(MoveFileToRecycleBin(P(F("not there.qxc"))));
    EXPECT_FALSE(MoveFileToRecycleBin(""));
}

} // namespace
