#include "store/SignedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(SignedFile, ConversionRoundTripScramblesAndRestoresEveryByte)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("results.txt");
    std::string plain = "line one\r\nline two\r\n";
    for (int i = 0; i < 3000; ++i)
        plain += static_cast<char>(i * 7);
    WriteAll(path, plain);

    ASSERT_TRUE(CSignedFile::MakeSigned(path.c_str(), 0x5A, "SIGNED RESULTS"));
    const std::string stored = ReadAll(path);
    EXPECT_EQ(stored.find(plain.substr(0, 8)), std::string::npos) << "content left plain";
    EXPECT_EQ(stored.rfind("SIGNED RESULTS", 0), 0u);
    EXPECT_NE(stored.find('\x1A'), std::string::npos);

    CSignedFile reader;
    ASSERT_TRUE(reader.OpenSigned(path.c_str(), 0, nullptr, 0, "SIGNED RESULTS"));
    EXPECT_TRUE(reader.IsScrambledRead());
    std::string back(plain.size() + 16, '\0');
    const UINT n = reader.Read(back.data(), static_cast<UINT>(back.size()));
    back.resize(n);
    EXPECT_EQ(back, plain);
    reader.Close();

    ASSERT_TRUE(CSignedFile::MakePlain(path.c_str(), "SIGNED RESULTS"));
    EXPECT_EQ(ReadAll(path), plain);
    EXPECT_FALSE(std::ifstream(dir.file("results.TMP")).good()) << "temporary file left behind";
}

TEST(SignedFile, FailedConversionLeavesTheFileAsItWas)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(CSignedFile::MakeSigned(dir.file("missing.txt").c_str(), 1, "SIG"));
    EXPECT_FALSE(std::ifstream(dir.file("missing.TMP")).good());
}
