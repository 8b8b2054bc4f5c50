/*
 * Checks a log file that is shortened from the front when it has grown beyond a maximum. Each test
 * prepares a file in its own temporary folder, sends one message and reads the bytes back. Binary
 * mode on both sides keeps CR LF and the byte positions exact.
 */
#include "foundation/Log.h"

#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(Log, FirstMessageCreatesFileWithOneLine)
{
    testsupport::TempDir dir;
    CLog log(dir.file("a.log").c_str(), 400, 1000);
    log.Message("hello");
    std::string text = ReadAll(dir.file("a.log"));
    ASSERT_GE(text.size(), 8u);
    EXPECT_EQ("hello\r\n", text.substr(text.size() - 7));
    EXPECT_EQ(1u, std::count(text.begin(), text.end(), '\n'));
}

TEST(Log, KeptSizeIsHalvedWhenAboveMaximum)
{
    CLog log("x", 400, 300);
    // A kept size of 400 does not fit below a maximum of 300, so half the maximum, 150, is used.
    EXPECT_EQ(150u, log.GetKeptSize());
    CLog log2("x", 400, 1000);
    EXPECT_EQ(400u, log2.GetKeptSize());
}

TEST(Log, CutsAtFirstLineFeedAfterCutPoint)
{
    testsupport::TempDir dir;
    std::string path = dir.file("b.log");
    // 1001 bytes; the first line feed at or after byte 600 is at 650.
    std::string content(1001, 'x');
    content[100] = '\n';
    content[650] = '\n';
    WriteAll(path, content);
    CLog log(path.c_str(), 400, 1000);
    log.Message("next");
    std::string text = ReadAll(path);
    std::string kept = content.substr(651);
    ASSERT_GE(text.size(), kept.size());
    EXPECT_EQ(kept, text.substr(0, kept.size()));
    EXPECT_EQ("next\r\n", text.substr(text.size() - 6));
}

TEST(Log, CutsAtCutPointWithoutLineFeed)
{
    testsupport::TempDir dir;
    std::string path = dir.file("c.log");
    std::string content(1200, 'y');
    content[10] = 'a';
    content[600] = 'b';
    WriteAll(path, content);
    CLog log(path.c_str(), 400, 1000);
    log.Message("z");
    std::string text = ReadAll(path);
    EXPECT_EQ('b', text[0]);
    // The cut point is the maximum less the kept size, 1000 - 400 = 600, counted from the start of
    // the file. A file of 1200 bytes therefore keeps 600 of them, not 400.
    EXPECT_EQ(content.substr(600), text.substr(0, 600));
}

TEST(Log, FileWithinLimitIsNotCut)
{
    testsupport::TempDir dir;
    std::string path = dir.file("d.log");
    // Exactly 1000 bytes is still within the limit, which is compared before the new line is
    // added.
    WriteAll(path, std::string(1000, 'q'));
    CLog log(path.c_str(), 400, 1000);
    log.Message("m");
    EXPECT_EQ(std::string(1000, 'q'), ReadAll(path).substr(0, 1000));
}

} // namespace
