/*
 * Checks the path translation and the Windows-style file calls against real files on a
 * case-sensitive Linux file system. Table-driven tests feed a path to one function and compare the
 * resulting text, while the file call tests act on a temporary folder and then look at the result
 * through POSIX calls or plain streams. Error codes are read directly after the failing call,
 * since a later call may replace them. The environment and the current folder belong to the whole
 * process, so the tests that change them save the old value first and put it back at the end.
 */
#include "platform/core/Path.h"
#include "platform/core/Codepage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

// The temporary stream is destroyed at the end of its statement, so the file is closed and its
// content written before the caller goes on. An existing file is emptied first, which lets a test
// call this again to replace content.
void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path) << content;
}

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file is there.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Linux path written the way course data writes paths: backslashes.
std::string Backslashed(std::string s)
{
    // Every slash is changed, the leading one included: "/tmp/a" becomes "\tmp\a". The parameter
    // is a copy, so the caller's string stays as it was.
    for (auto& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// Gives each test a fresh tree. The names differ from the looked-up ones in letter case, in
// encoding, or in having a near twin beside them.
class PathTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::mkdir(dir.file("Media").c_str(), 0755);
        // The folder has to be made first, because an output stream creates a file but not its
        // parent folder.
        Touch(dir.file("Media/Intro.avi"));
        ::mkdir(dir.file("Sub Dir").c_str(), 0755);
        // The literal is split because a hex escape takes in all the hex digits that follow it;
        // without the gap, B and C would become part of the escape.
        Touch(dir.file("Sub Dir/\xC3\x84" "BC.txt")); // "ÄBC.txt" in UTF-8
        ::mkdir(dir.file("twins").c_str(), 0755);
        // These two names can exist side by side only where the file system tells letter case
        // apart. Elsewhere the second call would just reopen the first file.
        Touch(dir.file("twins/a.txt"));
        Touch(dir.file("twins/A.TXT"));
        // The byte E9 followed by "t" is not valid UTF-8, so this name can be found only by
        // reading the name on disk as Windows-1252.
        Touch(dir.file("Sub Dir/old-\xE9t\xE9.txt")); // a Windows-1252 name on disk
    }
    TempDir dir;
};

TEST_F(PathTranslation, WindowsPathsFindTheFilesOnDisk)
{
    // The temporary folder's own path is part of every non-empty input, so the folders above the
    // test tree pass through the translation as well.
    const std::string root = dir.path();
    const std::string win = Backslashed(root);
    // A drive letter or a "\\?\" prefix is dropped and doubled separators become one, after which
    // each component is looked up on disk. For "\media\New.avi" the folder is found as "Media",
    // while "New.avi" has no match and is kept.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {win + "\\MEDIA\\INTRO.AVI", root + "/Media/Intro.avi"},
        {"C:" + win + "\\media\\intro.avi", root + "/Media/Intro.avi"},
        {"c:" + win + "\\Media\\Intro.avi", root + "/Media/Intro.avi"},
        {root + "//Media\\\\Intro.avi", root + "/Media/Intro.avi"},
        {"\\\\?\\C:" + win + "\\media\\INTRO.avi", root + "/Media/Intro.avi"},
        // Windows-1252 names become UTF-8 and match without regard to case.
        {win + "\\SUB DIR\\\xE4" "bc.TXT", root + "/Sub Dir/\xC3\x84" "BC.txt"},
        {win + "\\SUB DIR\\OLD-\xC9T\xC9.TXT", root + "/Sub Dir/old-\xE9t\xE9.txt"},
        // Missing components are kept as written, and nothing below them is matched.
        {win + "\\media\\New.avi", root + "/Media/New.avi"},
        {win + "\\missing\\MEDIA\\Intro.avi", root + "/missing/MEDIA/Intro.avi"},
        // An exact name wins; a name that differs in letter case from two
        // names matches neither.
        {win + "\\twins\\a.txt", root + "/twins/a.txt"},
        {win + "\\twins\\A.TXT", root + "/twins/A.TXT"},
        {win + "\\twins\\a.TXT", root + "/twins/a.TXT"},
        {"", ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
    // input tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(platform::NativePath(c.in), c.out) << c.in;
}

// A name typed in another letter case finds the file only when exactly one
// name differs from it in letter case alone, compared as Unicode text: the
// bytes of a UTF-8 name read as Windows-1252 are another name, not the same
// one in other letters.
TEST(PathTranslationLetterCase, OnlyOneNameDifferingInLetterCaseAloneMatches)
{
    TempDir dir;
    const std::string root = dir.path();
    // Stored as UTF-8, where each accented letter takes two bytes; the program's own text has the
    // single byte E9 for it.
    Touch(dir.file("\xC3\xA9t\xC3\xA9.jpg")); // "été.jpg"
    // Together with the next file this makes "report.jpg" ambiguous, while either exact spelling
    // still leads to its own file.
    Touch(dir.file("Report.JPG"));
    Touch(dir.file("REPORT.jpg"));
    Touch(dir.file("\xD0\x94\xD0\xBE\xD0\xBA.txt")); // "Док.txt"
    // The name ends in a capital sigma, whose plain lower case is the ordinary sigma, not the
    // final one used in the lookup below. The match therefore needs case folding that treats both
    // small forms as one letter.
    Touch(dir.file("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.txt")); // "ΟΔΟΣ.txt"
    // The last two rows convert only the file name with FromUtf8 and then put the root in front of
    // the result.
    struct Case {
        std::string in; // program text (Windows-1252 with escapes)
        // The expected name is UTF-8. Where nothing matches, each Windows-1252 byte is converted
        // by itself: C3 becomes C3 83, and 89, the per mille sign, becomes E2 80 B0.
        std::string out;
    } cases[] = {
        // "Ã©tÃ©.jpg": the UTF-8 bytes of "été" mistyped as Windows-1252
        // letters is not the file, and stays as written.
        {root + "/\xC3\xA9t\xC3\xA9.jpg", root + "/\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9.jpg"},
        {root + "/\xC3\x89T\xC3\x89.JPG", root + "/\xC3\x83\xE2\x80\xB0T\xC3\x83\xE2\x80\xB0.JPG"},
        // "été.jpg", "ÉTÉ.JPG" in the program's own letters.
        {root + "/\xE9t\xE9.jpg", root + "/\xC3\xA9t\xC3\xA9.jpg"},
        {root + "/\xC9T\xC9.JPG", root + "/\xC3\xA9t\xC3\xA9.jpg"},
        // Two names differ from it in letter case alone: neither is taken.
        {root + "/report.jpg", root + "/report.jpg"},
        {root + "/Report.JPG", root + "/Report.JPG"},
        {root + "/REPORT.jpg", root + "/REPORT.jpg"},
        // Letters beyond the code page ("ДОК.TXT", "οδος.txt" with its final sigma).
        {std::string(platform::FromUtf8("/\xD0\x94\xD0\x9E\xD0\x9A.TXT").str()).insert(0, root),
         root + "/\xD0\x94\xD0\xBE\xD0\xBA.txt"},
        {std::string(platform::FromUtf8("/\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82.txt").str()).insert(0, root),
         root + "/\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NativePath(c.in), c.out) << c.in;
}

// Covers the purely textual part of the translation. "C:\" is the root, but "C:" without a
// separator is relative, so "C:MEDIA" loses only its drive and "C:" alone becomes "." instead of
// an empty path. The two leading separators of a UNC path shrink to one, and ".." is kept, not
// resolved.
TEST(PathTranslationNoMatch, DrivesPrefixesAndUncPaths)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\MEDIA\\INTRO.AVI", "/MEDIA/INTRO.AVI"},
        {"C:MEDIA\\INTRO.AVI", "MEDIA/INTRO.AVI"},
        {"\\\\server\\share\\dir\\x.avi", "/server/share/dir/x.avi"},
        {"\\\\.\\D:\\x", "/x"},
        {"media\\..\\x.avi", "media/../x.avi"},
        {"C:\\", "/"},
        {"C:", "."},
        {"\xE9t\xE9.txt", "\xC3\xA9t\xC3\xA9.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::NativePathNoMatch(c.in), c.out) << c.in;
}

// A refusal is reported as an empty string, so callers have to test for that before using the
// result. Absolute names, drive names, UNC names and the empty name are refused.
TEST(JoinInside, RefusesNamesThatLeaveTheFolder)
{
    EXPECT_EQ(platform::JoinInside("/base", "a\\b.txt"), "/base/a/b.txt");
    EXPECT_EQ(platform::JoinInside("/base/", "./a.txt"), "/base/a.txt");
    // In "a\..\..\x" the first ".." only undoes "a"; the second one would climb above the base,
    // which is why a name with ".." further inside is refused too.
    for (const char* bad : {"..\\x", "a\\..\\..\\x", "C:\\x", "/etc/passwd", "\\x", "", "\\\\server\\share"})
        EXPECT_TRUE(platform::JoinInside("/base", bad).IsEmpty()) << bad;
}

// The extension begins at the last dot after the last separator, so the dot in "\dir.x\name"
// belongs to the folder and ".hidden" is all extension. The folder part keeps its closing
// separator.
TEST(SplitPath, PartsAsTheCLibrarySplitsThem)
{
    // In every row the four parts put together give the input path again, so no character is lost
    // or added.
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    } cases[] = {
        {"C:\\Data\\a.b.txt", "C:", "\\Data\\", "a.b", ".txt"},
        {"C:\\a.txt", "C:", "\\", "a", ".txt"},
        {"C:a.txt", "C:", "", "a", ".txt"},
        {"a.txt", "", "", "a", ".txt"},
        {"C:\\Data\\readme", "C:", "\\Data\\", "readme", ""},
        {"\\dir.x\\name", "", "\\dir.x\\", "name", ""},
        {"/home/user/course.qxc", "", "/home/user/", "course", ".qxc"},
        {"mixed\\dir/name.", "", "mixed\\dir/", "name", "."},
        {".hidden", "", "", "", ".hidden"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // _splitpath takes no buffer sizes, so it relies on the caller providing arrays of these
        // fixed lengths.
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    // Any part may be left out.
    char ext[_MAX_EXT];
    // A null pointer means the part is not wanted, and the extension still has to come out right.
    _splitpath("C:\\x\\y.z", nullptr, nullptr, nullptr, ext);
    EXPECT_STREQ(ext, ".z");
}

TEST(SplitPath, LongPartsAreCutToTheirBuffers)
{
    // The folder is 402 characters long, the name 300 and the extension 301 with its dot, each
    // meant to exceed its buffer.
    const std::string longDir = "\\" + std::string(400, 'd') + "\\";
    const std::string path = "C:" + longDir + std::string(300, 'n') + "." + std::string(300, 'e');
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path.c_str(), drive, dir, fname, ext);
    // One character less than the buffer, because the last byte holds the terminator.
    EXPECT_EQ(std::string(dir).size(), static_cast<size_t>(_MAX_DIR - 1));
    EXPECT_EQ(std::string(fname).size(), static_cast<size_t>(_MAX_FNAME - 1));
    EXPECT_EQ(std::string(ext).size(), static_cast<size_t>(_MAX_EXT - 1));
}

// "D" gets its colon, "\Data" its closing separator and "txt" its dot, while parts that already
// have them are not given a second one. A folder written with slashes is continued with a slash.
// Null and empty parts add nothing, not even a separator.
TEST(MakePath, JoinsPartsAddingWhatIsMissing)
{
    struct Case {
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* out;
    } cases[] = {
        {"C:", "\\Data\\", "a", ".bak", "C:\\Data\\a.bak"},
        {"D", "\\Data", "a", "txt", "D:\\Data\\a.txt"},
        {"", "/tmp", "x", ".bak", "/tmp/x.bak"},
        {nullptr, nullptr, "name", nullptr, "name"},
        {"", "", "", ".ext", ".ext"},
    };
    for (const auto& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.drive, c.dir, c.fname, c.ext);
        EXPECT_STREQ(path, c.out);
    }
    // The full result would be 407 characters: 3 for "C:\", 400 for the name and 4 for ".txt". It
    // is cut so that the terminator still fits.
    char path[_MAX_PATH];
    const std::string longName(400, 'n');
    _makepath(path, "C:", "\\", longName.c_str(), ".txt");
    EXPECT_EQ(std::string(path).size(), static_cast<size_t>(_MAX_PATH - 1));
}

TEST(FullPathName, ResolvesAgainstTheCurrentFolder)
{
    char cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(sizeof cwd, cwd), 0u);
    // In the root folder the current path already is "/", and appending "/b/c.txt" to it would
    // give a doubled slash; an empty base avoids that.
    const std::string base = cwd == std::string("/") ? "" : cwd;

    char buf[1024];
    LPTSTR filePart = nullptr;
    // "a\.." cancels out and "." disappears, leaving "b/c.txt" below the current folder.
    ASSERT_GT(GetFullPathName("a\\..\\b/./c.txt", sizeof buf, buf, &filePart), 0u);
    EXPECT_EQ(std::string(buf), base + "/b/c.txt");
    // The file part points into buf at its last component, so it is valid only as long as buf is.
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "c.txt");

    // The first ".." removes "x" and the second has nothing left to remove, so the path stays at
    // the root.
    GetFullPathName("C:\\x\\..\\..\\y", sizeof buf, buf, nullptr);
    EXPECT_STREQ(buf, "/y");

    // Too small a buffer: the size needed, nothing written.
    char small[4] = "abc";
    // The path has 17 characters and the returned size is 18, since it counts the terminator. A
    // caller can allocate exactly that much and call again.
    const DWORD needed = GetFullPathName("/long/enough/path", sizeof small, small, nullptr);
    EXPECT_EQ(needed, std::string("/long/enough/path").size() + 1);
    EXPECT_STREQ(small, "abc");
}

TEST(FolderCalls, TempFolderHasATrailingSeparator)
{
    TempDir dir;
    const char* old = std::getenv("TMPDIR");
    // The value is copied because the pointer from getenv may no longer be good after setenv.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", (dir.path() + "/").c_str(), 1);
    char buf[MAX_PATH];
    // TMPDIR already ends in a slash here and must not get another. On success the length leaves
    // out the terminator.
    const DWORD n = GetTempPath(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), dir.path() + "/");
    EXPECT_EQ(n, dir.path().size() + 1);
    char tiny[2];
    // When the buffer is too small the size does count the terminator: the folder, one slash and
    // one zero byte.
    EXPECT_EQ(GetTempPath(sizeof tiny, tiny), dir.path().size() + 2);

    // Temporary names are made unique by creating the file.
    char a[MAX_PATH], b[MAX_PATH];
    // Only the first three letters of the prefix are used, so "QXTEMP" shows up as "QXT" in the
    // name checked below.
    ASSERT_NE(GetTempFileName(buf, "QXTEMP", 0, a), 0u);
    ASSERT_NE(GetTempFileName(buf, "QX", 0, b), 0u);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(::access(a, F_OK), 0);
    EXPECT_EQ(std::string(a).find(dir.path() + "/QXT"), 0u);
    EXPECT_EQ(std::string(a).substr(std::string(a).size() - 4), ".TMP");
    // With a number given the name is only made.
    EXPECT_EQ(GetTempFileName(dir.path().c_str(), "abc", 0x1F, a), 0x1Fu);
    // The number appears in the name as hex digits, 0x1F as "1F", and is also the return value.
    // The folder was passed without a closing slash, so one is added.
    EXPECT_EQ(std::string(a), dir.path() + "/abc1F.TMP");
    EXPECT_NE(::access(a, F_OK), 0);

    // A variable that was not set before is removed, since setting it to an empty string would
    // leave a different environment for later tests.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(FolderCalls, CurrentFolderRoundTrip)
{
    TempDir dir;
    char before[PATH_MAX];
    // Taken with the POSIX call, so that the way back does not depend on the functions being
    // tested.
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ::mkdir(dir.file("Work").c_str(), 0755);
    // The folder on disk is "Work"; the call has to undo both the backslashes and the capitals
    // before it can change to it.
    EXPECT_TRUE(SetCurrentDirectory(Backslashed(dir.path() + "/WORK").c_str()));
    char now[MAX_PATH];
    GetCurrentDirectory(sizeof now, now);
    EXPECT_EQ(std::string(now), dir.path() + "/Work");
    EXPECT_FALSE(SetCurrentDirectory(dir.file("none").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Leaves the temporary folder before dir goes out of scope, so later tests do not start in a
    // folder that belonged to this one.
    ASSERT_EQ(::chdir(before), 0);
}

TEST(FolderCalls, OwnExecutable)
{
    char expected[PATH_MAX] = {};
    // readlink writes no terminator. The zeroed array and the one byte held back provide it.
    ASSERT_GT(::readlink("/proc/self/exe", expected, sizeof expected - 1), 0);
    char buf[PATH_MAX];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), std::string(expected).size());
    EXPECT_STREQ(buf, expected);
    // Cut to the buffer, the size returned, the error set.
    char small[5];
    // Four characters and the terminator fill the five bytes. A return value equal to the buffer
    // size is how a caller recognises a cut path, as a complete one returns less.
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), std::string(expected).substr(0, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Every test gets its own empty folder, and F turns a short name into a full path inside it.
class FileCalls : public ::testing::Test {
protected:
    TempDir dir;
    std::string F(const char* name) { return dir.file(name); }
};

TEST_F(FileCalls, AttributesOfFilesAndFolders)
{
    Touch(F("file.txt"));
    Touch(F(".dot"));
    ::mkdir(F("folder").c_str(), 0755);
    // Compared for equality, so a plain folder must carry no other attribute bit; the dot file
    // below is tested for one bit only.
    EXPECT_EQ(GetFileAttributes(F("folder").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes(Backslashed(F("FILE.TXT")).c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(GetFileAttributes(F(".dot").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes(F("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(SetFileAttributes(F("file.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    struct stat st;
    ::stat(F("file.txt").c_str(), &st);
    // 0222 covers the write bits of owner, group and others; read-only has to clear all three.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    if (::geteuid() != 0) { // root may write anything
        EXPECT_TRUE(GetFileAttributes(F("file.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    }
    // Setting the normal attribute must make the file writable again, which undoes the step above.
    ASSERT_TRUE(SetFileAttributes(F("file.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(GetFileAttributes(F("file.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileCalls, DirectoriesAndDeletion)
{
    EXPECT_TRUE(CreateDirectory(F("d").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectory(F("D").c_str(), nullptr)); // same folder, other case
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(platform::oserr::ERROR_ALREADY_EXISTS));
    // A missing parent gives the path error, not the file error that a missing last component
    // gives.
    EXPECT_FALSE(CreateDirectory(F("none/d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    Touch(F("d/x"));
    // The folder still holds "x". It can be removed only after that file is deleted, as the last
    // line of the test shows.
    EXPECT_FALSE(RemoveDirectory(F("d").c_str()));
    EXPECT_FALSE(DeleteFile(F("d").c_str())); // a folder is not a file
    EXPECT_TRUE(DeleteFile(F("D/X").c_str()));
    EXPECT_FALSE(DeleteFile(F("d/x").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectory(F("d").c_str()));
}

TEST_F(FileCalls, CopyKeepsContentAndRefusesWhenAsked)
{
    Touch(F("src"), "content");
    ::chmod(F("src").c_str(), 0640);
    // Access and modification time are set to a fixed moment in the past, so finding it on the
    // copy proves that the time was carried over and is not that of the copying.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, F("src").c_str(), old, 0);

    // TRUE asks the call to fail if the target exists. It does not exist yet, so the copy
    // succeeds, and "SRC" has to find "src".
    ASSERT_TRUE(CopyFile(F("SRC").c_str(), F("dst").c_str(), TRUE));
    EXPECT_EQ(ReadFile(F("dst")), "content");
    struct stat st;
    ::stat(F("dst").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    // Different content makes visible whether the refused copy touched the target.
    Touch(F("src"), "newer");
    EXPECT_FALSE(CopyFile(F("src").c_str(), F("dst").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(platform::oserr::ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile(F("dst")), "content");
    EXPECT_TRUE(CopyFile(F("src").c_str(), F("dst").c_str(), FALSE));
    EXPECT_EQ(ReadFile(F("dst")), "newer");

    // Onto itself: refused, the file intact.
    EXPECT_FALSE(CopyFile(F("src").c_str(), F("SRC").c_str(), FALSE));
    // Both names lead to the same file, and opening it as a target with truncation would have
    // emptied it before anything was read.
    EXPECT_EQ(ReadFile(F("src")), "newer");
    EXPECT_FALSE(CopyFile(F("missing").c_str(), F("x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileCalls, MoveRefusesAnExistingTargetUnlessReplacing)
{
    Touch(F("a"), "A");
    Touch(F("b"), "B");
    // A plain POSIX rename would silently replace "b", so the existing target has to be detected.
    EXPECT_FALSE(MoveFile(F("a").c_str(), F("b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(platform::oserr::ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFile(F("b")), "B");
    EXPECT_TRUE(MoveFileEx(F("a").c_str(), F("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadFile(F("b")), "A");
    EXPECT_NE(::access(F("a").c_str(), F_OK), 0);
    EXPECT_TRUE(MoveFile(F("b").c_str(), F("c").c_str()));
    EXPECT_EQ(ReadFile(F("c")), "A");
    // "b" was moved away to "c" just before, so there is no source left.
    EXPECT_FALSE(MoveFile(F("b").c_str(), F("d").c_str()));
}

TEST_F(FileCalls, DiskFreeSpace)
{
    ULARGE_INTEGER avail{}, total{}, freeBytes{};
    ASSERT_TRUE(GetDiskFreeSpaceEx(dir.path().c_str(), &avail, &total, &freeBytes));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, total.QuadPart);
    DWORD spc, bps, freeClusters, totalClusters;
    ASSERT_TRUE(GetDiskFreeSpace(dir.path().c_str(), &spc, &bps, &freeClusters, &totalClusters));
    // The older call reports sizes as 32-bit counts, and the product must stay within 2147483647
    // bytes however large the disk is. The cast makes the multiplication 64-bit, so it cannot wrap
    // and pass by accident.
    EXPECT_LE(static_cast<ULONGLONG>(spc) * bps * totalClusters, 0x7FFFFFFFull);
    EXPECT_FALSE(GetDiskFreeSpaceEx(F("missing").c_str(), &avail, nullptr, nullptr));
}

} // namespace
