// The bookmark file: its byte layout, round trip, damaged files and the
// write that keeps the old file until the new one is whole.
#include "shell/BookMark.h"

#include "platform/core/MemFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order of directory_iterator is unspecified, so without the sort a comparison with a
    // literal list could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}


// Runs WriteAll into memory, so the layout can be compared byte for byte without a file on disk.
std::string Bytes(const std::vector<std::unique_ptr<CBookMark>>& marks)
{
    CMemFile mem;
    CBookMark::WriteAll(mem, marks);
    std::string s(static_cast<size_t>(mem.GetLength()), '\0');
    // Writing leaves the position at the end; a read from there would find nothing.
    mem.SeekToBegin();
    if (!s.empty())
        mem.Read(s.data(), static_cast<UINT>(s.size()));
    return s;
}

// The GUID is the same for every mark and its bytes all differ, so a swapped or shifted byte shows
// in the layout comparison.
std::unique_ptr<CBookMark> Mark(const std::string& book, const std::string& page, int id)
{
    auto m = std::make_unique<CBookMark>();
    m->m_strBookName = book.c_str();
    m->m_strPageName = page.c_str();
    m->m_nBookId = id;
    m->m_PageGuid.Data1 = 0x11223344;
    m->m_PageGuid.Data2 = 0x5566;
    m->m_PageGuid.Data3 = 0x7788;
    for (int i = 0; i < 8; ++i)
        m->m_PageGuid.Data4[i] = static_cast<BYTE>(0xA0 + i);
    return m;
}

TEST(BookMark, FileLayout)
{
    std::vector<std::unique_ptr<CBookMark>> marks;
    // No bookmarks still gives the two-byte count. The explicit length 2 is needed because a plain
    // literal would end at its first zero.
    EXPECT_EQ(std::string("\0\0", 2), Bytes(marks));
    marks.push_back(Mark("Bk", "P", 258));
    // The count 1 is 01 00, each text follows its length byte, and the id 258 (0x102) is 02 01 00
    // 00. The GUID's first three fields go low byte first, Data4 in order. "\x02" and "Bk" stay
    // separate literals because B is a hex digit and would join the escape.
    const std::string expected = std::string("\x01\x00", 2) + "\x02" "Bk" "\x01" "P" + std::string("\x02\x01\x00\x00", 4) +
                                 "\x44\x33\x22\x11\x66\x55\x88\x77\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7";
    EXPECT_EQ(expected, Bytes(marks));
    // A text of 255 characters takes the 0xFF marker and a 16-bit length.
    marks[0]->m_strBookName = CString(std::string(255, 'x').c_str());
    const std::string big = Bytes(marks);
    // Offset 2 skips the count. After the marker, 255 is stored low byte first as FF 00.
    EXPECT_EQ(std::string("\xFF\xFF\x00", 3), big.substr(2, 3));
}

TEST(BookMark, RoundTripAndDamage)
{
    testsupport::TempDir dir;
    const CString path = dir.file("c.bmk").c_str();
    std::vector<std::unique_ptr<CBookMark>> marks;
    marks.push_back(Mark("Introduction", "Welcome", 1));
    // One record covers both a text longer than a single length byte can tell and an empty one.
    marks.push_back(Mark(std::string(300, 'b'), "", 2));
    ASSERT_TRUE(CBookMark::SaveFile(path, marks));
    std::vector<std::unique_ptr<CBookMark>> read;
    ASSERT_TRUE(CBookMark::LoadFile(path, read));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("Welcome", read[0]->m_strPageName);
    EXPECT_EQ(300, read[1]->m_strBookName.GetLength());
    EXPECT_TRUE(read[0]->m_PageGuid == marks[0]->m_PageGuid);
    EXPECT_EQ(2, read[1]->m_nBookId);

    // A file cut short gives the bookmarks before the cut.
    std::string whole;
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The GUID ends each record and takes 16 bytes, so losing 5 cuts into the second bookmark and
    // leaves the first whole. The temporary stream closes at the end of the statement, before the
    // file is loaded.
    std::ofstream(dir.file("cut.bmk"), std::ios::binary) << whole.substr(0, whole.size() - 5);
    read.clear();
    EXPECT_FALSE(CBookMark::LoadFile(dir.file("cut.bmk").c_str(), read));
    // A false result can still come with bookmarks, so it doesn't mean an empty list.
    EXPECT_EQ(1u, read.size());
    // A count larger than the file: no huge allocation, the same end.
    std::ofstream(dir.file("count.bmk"), std::ios::binary) << std::string("\xFF\xFF\x01x", 4);
    read.clear();
    EXPECT_FALSE(CBookMark::LoadFile(dir.file("count.bmk").c_str(), read));
    // The count says 65535, but the data ends after the one-letter book name, before any record is
    // complete.
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(CBookMark::LoadFile(dir.file("missing.bmk").c_str(), read));
    EXPECT_FALSE(CBookMark::LoadFile("", read));
}

TEST(BookMark, AFailedSaveKeepsTheOldFile)
{
    testsupport::TempDir dir;
    const CString path = dir.file("c.bmk").c_str();
    std::vector<std::unique_ptr<CBookMark>> marks;
    marks.push_back(Mark("Old", "One", 1));
    ASSERT_TRUE(CBookMark::SaveFile(path, marks));
    // The second mark makes the new content differ from the old, so the count read back tells
    // which one is on disk.
    marks.push_back(Mark("New", "Two", 2));
    {
        // The disk takes no more than a few bytes of the new file.
        testsupport::FileSizeLimit full(4);
        // Both marks need 58 bytes, 2 for the count and 28 for each record, so a limit of 4 stops
        // the write early.
        EXPECT_FALSE(CBookMark::SaveFile(path, marks));
    }
    std::vector<std::unique_ptr<CBookMark>> read;
    EXPECT_TRUE(CBookMark::LoadFile(path, read));
    EXPECT_EQ(1u, read.size());
    // The failed save must also leave no partial file in the folder.
    EXPECT_EQ(std::vector<std::string>{"c.bmk"}, Names(dir.path()));
    EXPECT_FALSE(CBookMark::SaveFile(dir.file("no/such/folder.bmk").c_str(), marks));
    EXPECT_FALSE(CBookMark::SaveFile("", marks));
}

TEST(BookMark, ASaveWritesNothingThroughWhatWasPlantedBesideTheFile)
{
    testsupport::TempDir dir;
    const CString path = dir.file("c.bmk").c_str();
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim, std::ios::binary) << "someone else's";
    std::vector<std::unique_ptr<CBookMark>> marks;
    marks.push_back(Mark("Old", "One", 1));
    ASSERT_TRUE(CBookMark::SaveFile(path, marks));
    // A link and a folder at the names a new file could take beside it.
    ASSERT_EQ(0, ::symlink(victim.c_str(), dir.file("c.bmk.new").c_str()));
    ::mkdir(dir.file("c.bmk.tmp").c_str(), 0700);
    marks.push_back(Mark("New", "Two", 2));
    // Both planted names are taken, yet the save has to succeed.
    EXPECT_TRUE(CBookMark::SaveFile(path, marks));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ("someone else's", std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::unique_ptr<CBookMark>> read;
    EXPECT_TRUE(CBookMark::LoadFile(path, read));
    EXPECT_EQ(2u, read.size());
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and report a regular file even if
    // c.bmk had become one.
    ASSERT_EQ(0, ::lstat(dir.file("c.bmk").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The planted link and folder are still there, and the save has added no other name.
    EXPECT_EQ((std::vector<std::string>{"c.bmk", "c.bmk.new", "c.bmk.tmp", "victim.txt"}), Names(dir.path()));
}

} // namespace
