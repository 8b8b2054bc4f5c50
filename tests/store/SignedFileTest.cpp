/*
 * Checks CSignedFile against real files in a temporary folder. The tests convert a plain file to
 * the signed form and back, compare the stored bytes with a chain worked out by hand, and read
 * both signed and plain files through OpenSigned. ReadAll and WriteAll go around the class, so the
 * expected bytes do not depend on the code being tested. Each test makes its own TempDir and
 * shares no state with the others.
 */
#include <filesystem>
#include "store/SignedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Whether a file whose name begins with the prefix is in the folder (the
// temporary files beside a target carry a fresh ending).
bool AnyBeginningWith(const std::string& folder, const std::string& prefix)
{
    // With the error code, a folder that cannot be opened gives an empty range, so the answer is
    // false and the constructor does not throw.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}


// Binary mode keeps "\r\n" and 0x1A as stored; a file that cannot be opened reads as "".
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // Opening cuts an existing file to nothing, and the stream closes on return, so the bytes are
    // written out before the caller opens the path again.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace

TEST(SignedFile, ConversionRoundTripScramblesAndRestoresEveryByte)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("results.txt");
    std::string plain = "line one\r\nline two\r\n";
    // 7 and 256 share no factor, so 256 steps give each byte value once; 3000 steps cover them
    // all, 0 and 0x1A included.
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
    // The 16 spare bytes let a read that delivers too much show up as a longer string.
    std::string back(plain.size() + 16, '\0');
    const UINT n = reader.Read(back.data(), static_cast<UINT>(back.size()));
    back.resize(n);
    EXPECT_EQ(back, plain);
    // Releases the file before MakePlain converts the same path.
    reader.Close();

    ASSERT_TRUE(CSignedFile::MakePlain(path.c_str(), "SIGNED RESULTS"));
    EXPECT_EQ(ReadAll(path), plain);
    EXPECT_FALSE(AnyBeginningWith(dir.path(), "results.TMP")) << "temporary file left behind";
}

TEST(SignedFile, FailedConversionLeavesTheFileAsItWas)
{
    testsupport::TempDir dir;
    // The source was never created, so the conversion has to fail, and it must not leave a
    // temporary file either.
    EXPECT_FALSE(CSignedFile::MakeSigned(dir.file("missing.txt").c_str(), 1, "SIG"));
    EXPECT_FALSE(AnyBeginningWith(dir.path(), "missing.TMP"));
}

TEST(SignedFile, ScrambledLayoutChainsEachByteToTheOneStoredBefore)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("scores.dat");
    const BYTE key = 0x37;
    {
        CSignedFile out;
        ASSERT_TRUE(out.OpenSigned(path.c_str(), CFile::modeCreate | CFile::modeWrite, nullptr, key, "SCORES V1"));
        EXPECT_TRUE(out.IsScrambledWrite());
        out.Write("ab", 2); // the running key carries over between calls
        out.Write("c", 1);
        out.Close();
    }
    // Each stored byte is the plain byte XORed with the stored byte before it, starting from the
    // key: 0x61 ^ 0x37 = 0x56, then 0x56 ^ 0x62 = 0x34, then 0x34 ^ 0x63 = 0x57.
    const char c1 = static_cast<char>('a' ^ key);
    const char c2 = static_cast<char>(c1 ^ 'b');
    const char c3 = static_cast<char>(c2 ^ 'c');
    // The whole file is 14 bytes: nine of signature, 0x1A, the key byte and three of content.
    EXPECT_EQ(ReadAll(path), std::string("SCORES V1\x1A") + static_cast<char>(key) + c1 + c2 + c3);

    // The stored key byte is used, whatever the reader passes; a read of 10
    // bytes with 3 left delivers 3, and the next one none.
    for (BYTE readerKey : {BYTE{0}, key, BYTE{0xFF}}) {
        CSignedFile in;
        ASSERT_TRUE(in.OpenSigned(path.c_str(), 0, nullptr, readerKey, "SCORES V1"));
        char buf[10] = {};
        EXPECT_EQ(3u, in.Read(buf, 10));
        EXPECT_EQ(std::string(buf, 3), "abc");
        EXPECT_EQ(0u, in.Read(buf, 10));
        EXPECT_EQ(0u, in.Read(buf, 0));
    }
}

TEST(SignedFile, FilesWithoutTheSignatureReadPlain)
{
    testsupport::TempDir dir;
    const struct {
        const char* what;
        std::string content;
        const char* signature;
    } cases[] = {
        {"another signature", "TEMPLATE V2\x1A\x05xyz", "SCORES V1"},
        {"plain text", "just text\r\n", "SCORES V1"},
        {"shorter than the signature", "SCO", "SCORES V1"},
        {"no signature asked", "SCORES V1\x1A\x05xyz", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("plain.txt");
        WriteAll(path, c.content);
        CSignedFile in;
        // The key 9 must have no effect here: without a matching signature the content comes back
        // from its first byte, header-like bytes included.
        ASSERT_TRUE(in.OpenSigned(path.c_str(), 0, nullptr, 9, c.signature));
        EXPECT_FALSE(in.IsScrambledRead());
        std::string back(c.content.size() + 4, '\0');
        back.resize(in.Read(back.data(), static_cast<UINT>(back.size())));
        EXPECT_EQ(back, c.content);
    }
    CSignedFile missing;
    CFileException error;
    EXPECT_FALSE(missing.OpenSigned(dir.file("none.txt").c_str(), 0, &error, 0, "SIG"));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
}

TEST(SignedFile, LinesKeepTheirEndingsAndAnUnendedLastLineIsNotDelivered)
{
    testsupport::TempDir dir;
    // The cast gives both list elements the type const char*, without which the list's type could
    // not be deduced.
    for (const char* signature : {static_cast<const char*>(nullptr), "TPL"}) {
        SCOPED_TRACE(signature ? "signed" : "plain");
        const std::string path = dir.file("lines.txt");
        {
            // The block ends the writer's life before the reader opens the same path; there is no
            // explicit Close.
            CSignedFile out;
            ASSERT_TRUE(out.OpenSigned(path.c_str(), CFile::modeCreate, nullptr, 0x21, signature));
            out.Write("one\r\ntwo", 8);
        }
        CSignedFile in;
        // The unsigned file is also opened with "TPL"; it does not begin with that, so it is read
        // as plain.
        ASSERT_TRUE(in.OpenSigned(path.c_str(), 0, nullptr, 0, signature ? signature : "TPL"));
        CString line;
        EXPECT_TRUE(in.ReadLine(line));
        EXPECT_STREQ(line.GetString(), "one\r\n");
        // "two" has no line ending, so the call reports failure and also empties line, which still
        // held "one\r\n".
        EXPECT_FALSE(in.ReadLine(line));
        EXPECT_TRUE(line.IsEmpty());
    }
}
