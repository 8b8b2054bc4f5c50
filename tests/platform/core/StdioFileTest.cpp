/*
 * Checks the line-based file class by writing exact bytes with plain streams and reading them
 * through the class, or the other way round. In text mode a line feed is written as CR LF, and
 * reading turns the pair back into one line end. Files written through the class are closed by
 * leaving an inner block before the disk content is compared, so that buffered data has arrived.
 */
#include "platform/core/StdioFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteDisk(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadDisk(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects lines until ReadString reports the end. The flags are added to read mode, so the same
// helper serves text and binary mode.
std::vector<std::string> Lines(const std::string& path, UINT flags)
{
    CStdioFile f(path.c_str(), CFile::modeRead | flags);
    std::vector<std::string> out;
    CString line;
    while (f.ReadString(line))
        out.push_back(line.GetString());
    return out;
}

} // namespace

TEST(StdioFile, ReadStringDropsLineEnds)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("t.txt");
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    };
    // A last line without a line end still counts, but a line end at the very end does not start
    // another, empty line.
    const Case cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo", {"one", "two"}},
        {"empty lines", "\r\n\nx", {"", "", "x"}},
        {"lone CR stays", "a\rb\r\n", {"a\rb"}},
        {"Ctrl-Z ends the text", "a\r\nb\x1A" "c\r\n", {"a", "b"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDisk(name, c.content);
        EXPECT_EQ(Lines(name, 0), c.lines);
    }
    // Binary mode keeps Ctrl-Z but still drops CR LF in ReadString.
    WriteDisk(name, "a\r\nb\x1A");
    EXPECT_EQ(Lines(name, CFile::typeBinary), (std::vector<std::string>{"a", "b\x1A"}));
}

TEST(StdioFile, ReadStringIntoBufferKeepsTheLineFeed)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("b.txt");
    WriteDisk(name, "abc\r\ndefgh\r\n");
    CStdioFile f(name.c_str(), CFile::modeRead | CFile::typeText);
    // Room for four characters and the terminator. "abc" and its line feed fit exactly, while
    // "defgh" needs two calls, and the missing line feed in the first tells the caller that the
    // line goes on.
    char buf[5];
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "abc\n");
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "defg"); // nMax - 1 bytes
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "h\n");
    EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
}

TEST(StdioFile, TextModeWritesCrLf)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("w.txt");
    {
        CStdioFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("a\nb\n");
        f.WriteString("c");
        // Two lines of three bytes each plus "c" make 7. The file is still open, so the length has
        // to include what was just written.
        EXPECT_EQ(f.GetLength(), 7u);
    }
    EXPECT_EQ(ReadDisk(name), "a\r\nb\r\nc");
    {
        CStdioFile f(name.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        f.WriteString("a\nb");
    }
    EXPECT_EQ(ReadDisk(name), "a\nb");
}

TEST(StdioFile, WritingWithoutCreateAppends)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("log.txt");
    WriteDisk(name, "old\r\n");
    {
        CStdioFile f(name.c_str(), CFile::modeWrite);
        f.WriteString("new\n");
    }
    {
        CStdioFile f(name.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        // Moving to the start does not affect where the text goes: without truncation, writes are
        // added at the end, and "old" survives.
        f.SeekToBegin();
        f.WriteString("last\n");
    }
    EXPECT_EQ(ReadDisk(name), "old\r\nnew\r\nlast\r\n");
}

TEST(StdioFile, MissingFileThrowsFromTheConstructor)
{
    testsupport::TempDir dir;
    try {
        CStdioFile f(dir.file("none.txt").c_str(), CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (CFileException* e) {
        // The exception arrives as a pointer, and the handler has to release it with Delete once
        // the cause is read.
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
}

TEST(StdioFile, ReadThenWriteInOneOpen)
{
    testsupport::TempDir dir;
    const std::string name = dir.file("rw.txt");
    WriteDisk(name, "first\r\nsecond\r\n");
    {
        CStdioFile f(name.c_str(), CFile::modeReadWrite | CFile::typeText);
        CString line;
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line, "first");
        // The first line took 7 bytes, so writing starts at offset 7 even if more was read ahead.
        // "SECOND" with CR LF is 8 bytes, exactly as long as the old line, so nothing of it
        // remains.
        f.WriteString("SECOND\n"); // overwrites from the read position
        f.SeekToBegin();
        ASSERT_TRUE(f.ReadString(line));
        ASSERT_TRUE(f.ReadString(line));
        EXPECT_EQ(line, "SECOND");
    }
    EXPECT_EQ(ReadDisk(name), "first\r\nSECOND\r\n");
}
