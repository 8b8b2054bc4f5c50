/*
 * Exercises CFile against real files in a temporary folder that each test makes for itself.
 * WriteDisk and ReadDisk use plain streams instead of CFile, so what is set up or found on the
 * disk does not depend on the code under test. Failures come in two forms: Open returns FALSE and
 * fills in the CFileException it was given, while throwing calls raise a CFileException pointer
 * that ExpectFileError catches and compares. Files are closed, by Close or by leaving their scope,
 * before a check that relies on written content being on the disk.
 */
#include "platform/core/File.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteDisk(const std::string& path, const std::string& content)
{
    // The unnamed stream dies at the end of this statement, which flushes and closes the file
    // before the caller goes on. Content already there is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadDisk(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expects a CFileException* with the cause from f.
void ExpectFileError(int cause, const std::function<void()>& f)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, cause);
        // The exception was thrown by pointer, so whoever catches it has to release it, and does
        // so through Delete.
        e->Delete();
    }
}

} // namespace

TEST(FileOpen, FailuresReportTheirCause)
{
    testsupport::TempDir dir;
    WriteDisk(dir.file("exists.bin"), "x");
    struct Case {
        const char* what;
        std::string name;
        UINT flags;
        int cause;
        LONG osError;
    };
    // A missing last name is told apart from a missing folder before it: missing.bin gives
    // fileNotFound, nofolder/x.bin gives badPath. modeCreate makes a file but no folders, so it
    // changes nothing there, and a path that runs through an ordinary file counts as badPath too.
    const Case cases[] = {
        {"missing file", dir.file("missing.bin"), CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"missing folder", dir.file("nofolder/x.bin"), CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"create in missing folder", dir.file("nofolder/x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"folder", dir.path(), CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"folder for writing", dir.path(), CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {"file as folder", dir.file("exists.bin") + "/x", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {"empty name", "", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both objects are new for each case, so no handle or cause is carried over from the case
        // before.
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.name.c_str(), c.flags, &e));
        EXPECT_EQ(e.m_cause, c.cause);
        EXPECT_EQ(e.m_lOsError, c.osError);
        EXPECT_EQ(e.m_strFileName, CString(c.name.c_str()));
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
}

TEST(FileOpen, ReadOnlyFileRefusesWriting)
{
    // Root may write to a file whatever its mode bits say, so the refusals below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    testsupport::TempDir dir;
    const std::string name = dir.file("ro.bin");
    WriteDisk(name, "keep");
    chmod(name.c_str(), 0444);
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(name.c_str(), CFile::modeReadWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    // modeCreate would empty the file, so the content check after it shows that the refusal comes
    // before any truncation.
    EXPECT_FALSE(f.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(ReadDisk(name), "keep");
}

TEST(FileOpen, ThrowingConstructor)
{
    testsupport::TempDir dir;
    ExpectFileError(CFileException::fileNotFound, [&] { CFile f(dir.file("none").c_str(), CFile::modeRead); });
}

TEST(FileOpen, CreateTruncatesUnlessNoTruncate)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("t.bin");
    WriteDisk(name, "abcdef");
    {
        CFile f(name.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(f.GetLength(), 6u);
        // A file opens at position 0, where the write would replace the "a"; moving to position 6
        // first makes it append.
        f.SeekToEnd();
        f.Write("g", 1);
    }
    EXPECT_EQ(ReadDisk(name), "abcdefg");
    {
        CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(f.GetLength(), 0u);
    }
    EXPECT_EQ(ReadDisk(name), "");
}

TEST(FileOpen, ExclusiveShareRefusesASecondOpenAndKeepsTheContent)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("s.bin");
    WriteDisk(name, "data");
    CFile first(name.c_str(), CFile::modeReadWrite | CFile::shareExclusive);
    CFile second;
    CFileException e;
    // This open asks to truncate as well, so the sharing rule has to be tested before the file is
    // cut; otherwise the open would fail and "data" would still be lost.
    EXPECT_FALSE(second.Open(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(ReadDisk(name), "data");
    // Opens that ask for no sharing rule are not stopped.
    EXPECT_TRUE(second.Open(name.c_str(), CFile::modeRead | CFile::shareDenyNone));
    // Both objects still hold the file open here. Closing them leaves no other holder for the
    // exclusive open that follows, and also lets second be opened again.
    first.Close();
    second.Close();
    EXPECT_TRUE(second.Open(name.c_str(), CFile::modeRead | CFile::shareExclusive));
}

TEST(FileIo, ReadWriteSeekAndLength)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("io.bin");
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_EQ(f.Write("0123456789", 10), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    // Four back from the end of ten bytes is position 6, so the next read finds "6789".
    EXPECT_EQ(f.Seek(-4, CFile::end), 6);
    // Zero-filled, so the four bytes read are followed by a terminator and can be compared as a
    // string.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u); // fewer at the end
    EXPECT_STREQ(buf, "6789");
    // Reading at the end is no error: it returns 0 and throws nothing.
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_EQ(f.Seek(2, CFile::begin), 2);
    EXPECT_EQ(f.Seek(3, CFile::current), 5);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    ExpectFileError(CFileException::badSeek, [&] { f.Seek(-1, CFile::begin); });
    EXPECT_EQ(f.Seek(20, CFile::begin), 20); // past the end is allowed
    // The seek to 20 moved only the position; this call sets the length, cutting ten bytes to
    // three and leaving "012".
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    f.Flush();
    f.Close();
    EXPECT_EQ(ReadDisk(name), "012");
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    ExpectFileError(CFileException::invalidFile, [&] { f.Read(buf, 1); });

    // Writing through a handle opened for reading is refused, not lost.
    CFile r(name.c_str(), CFile::modeRead);
    ExpectFileError(CFileException::accessDenied, [&] { r.Write("x", 1); });
    EXPECT_EQ(ReadDisk(name), "012");
}

// Positioned reads and writes leave the file's own position where it was,
// write past the end (the gap reads as zeros) and report errors as Read and
// Write do.
TEST(FileIo, ReadAtAndWriteAtKeepThePosition)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("at.bin");
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    f.Write("0123456789", 10);
    f.Seek(3, CFile::begin);
    EXPECT_EQ(f.WriteAt(5, "ab", 2), 2u);
    // The file ends at 10, so writing at 12 leaves bytes 10 and 11 as a gap of zeros and makes the
    // length 13.
    EXPECT_EQ(f.WriteAt(12, "Z", 1), 1u);
    EXPECT_EQ(f.GetPosition(), 3u);
    char buf[16] = {};
    EXPECT_EQ(f.ReadAt(4, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "4ab7");
    EXPECT_EQ(f.ReadAt(9, buf, 16), 4u); // fewer at the end
    // The length is passed because the text holds zero bytes; without it the string would stop
    // after the "9".
    EXPECT_EQ(std::string(buf, 4), std::string("9\0\0Z", 4));
    EXPECT_EQ(f.ReadAt(40, buf, 4), 0u);
    EXPECT_EQ(f.Read(buf, 2), 2u); // the position Seek set
    EXPECT_EQ(std::string(buf, 2), "34");
    f.Close();
    EXPECT_EQ(ReadDisk(name), std::string("01234ab789\0\0Z", 13));

    CFile r(name.c_str(), CFile::modeRead);
    ExpectFileError(CFileException::accessDenied, [&] { r.WriteAt(0, "x", 1); });
    r.Close();
    ExpectFileError(CFileException::invalidFile, [&] { r.ReadAt(0, buf, 1); });
    EXPECT_EQ(ReadDisk(name).size(), 13u);
}

TEST(FileNames, PathNameAndTitle)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("Course.Part.QXC");
    CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(f.GetFilePath(), CString(name.c_str()));
    EXPECT_EQ(f.GetFileName(), "Course.Part.QXC");
    // Only the last extension is dropped; the earlier dot stays in the title.
    EXPECT_EQ(f.GetFileTitle(), "Course.Part");

    // Relative names become absolute, with "." and ".." resolved.
    char cwd[4096];
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    mkdir("sub", 0755);
    CFile g("./sub/../rel.bin", CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(g.GetFilePath(), CString(dir.file("rel.bin").c_str()));
    // ".." after a folder link climbs from where the link leads.
    mkdir("deep", 0755);
    mkdir("real", 0755);
    // The link's target counts from deep, so dl leads to sub in the temporary folder, and ".."
    // from there is the temporary folder itself. Striking out "dl/.." as text would give
    // deep/real/linked.bin instead.
    ASSERT_EQ(symlink("../sub", "deep/dl"), 0);
    CFile h("deep/dl/../real/linked.bin", CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(h.GetFilePath(), CString(dir.file("real/linked.bin").c_str()));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(FileNames, Windows1252NamesReachTheDiskAsUtf8)
{
    testsupport::TempDir dir;
    // E9 is the single Windows-1252 byte for an e with acute accent; in UTF-8 the same letter is
    // the two bytes C3 A9.
    const std::string name = dir.path() + "/caf\xE9.txt";
    {
        CFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
    }
    EXPECT_EQ(ReadDisk(dir.path() + "/caf\xC3\xA9.txt"), "x");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), st));
    // The status gives the name back in Windows-1252, as the caller passed it, not in the UTF-8
    // form used on the disk.
    EXPECT_STREQ(st.m_szFullName, name.c_str());
}

TEST(FileStatus, SizeTimesAndAttributes)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("st.bin");
    WriteDisk(name, "12345");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_attribute & CFile::directory, 0);
    EXPECT_NE(st.m_attribute & CFile::archive, 0);
    EXPECT_GT(st.m_mtime.GetTime(), 0);

    chmod(name.c_str(), 0444);
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), st));
    EXPECT_NE(st.m_attribute & CFile::readOnly, 0);

    ASSERT_TRUE(CFile::GetStatus(dir.path().c_str(), st));
    EXPECT_NE(st.m_attribute & CFile::directory, 0);
    EXPECT_FALSE(CFile::GetStatus(dir.file("none").c_str(), st));

    CFile f(name.c_str(), CFile::modeRead);
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(st.m_size, 5u);

    CFileStatus set = st;
    set.m_mtime = CTime(2001, 2, 3, 4, 5, 6);
    // The file still has mode 0444 and st carries readOnly, so this zero is what makes SetStatus
    // lift the write protection.
    set.m_attribute = 0;
    CFile::SetStatus(name.c_str(), set);
    ASSERT_TRUE(CFile::GetStatus(name.c_str(), st));
    EXPECT_EQ(st.m_mtime, CTime(2001, 2, 3, 4, 5, 6));
    EXPECT_EQ(st.m_attribute & CFile::readOnly, 0);
}

TEST(FileManage, RenameRemoveAndReplace)
{
    testsupport::TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
    WriteDisk(a, "A");
    WriteDisk(b, "B");
    // Rename does not overwrite: an existing target is refused and both files stay, which is why a
    // can still be renamed to c below.
    ExpectFileError(CFileException::accessDenied, [&] { CFile::Rename(a.c_str(), b.c_str()); });
    EXPECT_EQ(ReadDisk(b), "B");
    CFile::Rename(a.c_str(), c.c_str());
    EXPECT_EQ(ReadDisk(c), "A");
    ExpectFileError(CFileException::fileNotFound, [&] { CFile::Rename(a.c_str(), dir.file("d").c_str()); });
    // The first argument supplies the new content, the second names the file whose place it takes;
    // unlike Rename, this accepts an existing target.
    CFile::ReplaceFile(c.c_str(), b.c_str());
    EXPECT_EQ(ReadDisk(b), "A");
    CFile::Remove(b.c_str());
    ExpectFileError(CFileException::fileNotFound, [&] { CFile::Remove(b.c_str()); });
    ExpectFileError(CFileException::accessDenied, [&] { CFile::Remove(dir.path().c_str()); });
}
