/*
 * Checks how CTestConfig turns settings text into fields and book entries, and back again. The
 * first line of the text is a version GUID that decides which lines follow; three such layouts are
 * accepted here, and FormatText writes the third. The reading cases pass literal text through Read
 * and then look at the public members and GetEntry. The round trip fills one object, formats it
 * and parses the result into a second, so reader and writer must agree on the order of lines. The
 * last case repeats writing and reading of the percentage under a locale with a decimal comma.
 */
#include "store/model/TestConfig.h"
#include "tests/support/DecimalCommaLocale.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Hands over an explicit byte count, so the text ends where the string does. The optional error
// argument is left out; callers that need the error text call ReadFromText themselves.
BOOL Read(CTestConfig& config, const std::string& text)
{
    return config.ReadFromText(text.data(), static_cast<int>(text.size()));
}

TEST(TestConfig, Version1Defaults)
{
    CTestConfig config;
    // This layout has no line for the percentage, so a preset value shows that reading leaves the
    // member alone instead of resetting it.
    config.m_dMinPercent = 42.0;
    // After the title come the restrict flag 0 and the entry count 1. The one entry then takes six
    // lines: include 1, file, name, question total 7, questions to ask 3 and order 1.
    ASSERT_TRUE(Read(config, "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\r\nQuiz\r\n0\r\n1\r\n1\r\nA.NAV\r\nBook A\r\n7\r\n3\r\n1\r\n"));
    EXPECT_STREQ("Quiz", config.GetTitle());
    EXPECT_EQ(0, config.m_bRestrictUsers);
    EXPECT_EQ(1, config.m_bShowScore);
    EXPECT_EQ(1, config.m_bAllowReview);
    EXPECT_EQ(0, config.m_bShowCertificate);
    EXPECT_EQ(-1, config.m_nCertBookId);
    EXPECT_TRUE(config.m_CertPageGuid.IsNull());
    EXPECT_DOUBLE_EQ(42.0, config.m_dMinPercent); // keeps its value
    ASSERT_EQ(1, config.GetSize());
    CTestBookEntry e = config.GetEntry(0);
    EXPECT_EQ(1, e.GetInclude());
    EXPECT_STREQ("A.NAV", e.GetBookFile());
    EXPECT_STREQ("Book A", e.GetBookName());
    EXPECT_EQ(7, e.GetQuestionTotal());
    EXPECT_EQ(3, e.GetQuestionsToAsk());
    EXPECT_EQ(TEST_ORDER_RANDOM, e.GetOrder());
}

TEST(TestConfig, Version2CertificateGuidHasTwoWords)
{
    CTestConfig config;
    // Lines after the title: restrict 1, certificate 1, percentage 80.5, show score 0, an empty
    // review flag, certificate book 12, GUID words 7 and 9, page name and entry count 0. Only two
    // GUID words are stored here, so the other two must come out as 0.
    ASSERT_TRUE(Read(config, "{459FD4D2-B21F-11d3-8AEE-204C4F4F5021}\nT\n1\n1\n80.5\n0\n\n12\n7\n9\nCert\n0\n"));
    DWORD d[4];
    config.m_CertPageGuid.GetDWords(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(7u, d[0]);
    EXPECT_EQ(9u, d[1]);
    EXPECT_EQ(0u, d[2]);
    EXPECT_EQ(0u, d[3]);
    EXPECT_EQ(1, config.m_bShowCertificate);
    EXPECT_DOUBLE_EQ(80.5, config.m_dMinPercent);
    EXPECT_EQ(0, config.m_bShowScore);
    EXPECT_EQ(1, config.m_bAllowReview); // an empty flag line reads as 1
    EXPECT_EQ(12, config.m_nCertBookId);
    EXPECT_STREQ("Cert", config.m_strCertPageName);
}

TEST(TestConfig, UnknownVersionsAreRefused)
{
    // The first string differs from the accepted third header only in letter case, so the
    // comparison has to be exact.
    const char* firstLines[] = {
        "{459fd4d3-b21f-11d4-8aee-204c4f4f5022}", // letter case differs
        "{459FD4D4-B21F-11d4-8AEE-204C4F4F5023}", // a later version
        "",
        "garbage",
    };
    for (const char* first : firstLines) {
        CTestConfig config;
        // An entry is present before the read, so a size of 0 afterwards proves that a refused
        // text also drops the old entries.
        config.Add(CTestBookEntry());
        CString error;
        std::string text = std::string(first) + "\r\nT\r\n0\r\n";
        EXPECT_FALSE(config.ReadFromText(text.data(), static_cast<int>(text.size()), &error)) << first;
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ(0, config.GetSize());
    }
}

TEST(TestConfig, FlagsNumbersAndMissingLines)
{
    CTestConfig config;
    // Ends after the entry count 3: three empty entries.
    ASSERT_TRUE(Read(config, "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\nT\n2\n3"));
    EXPECT_EQ(1, config.m_bRestrictUsers); // "2" reads as 1
    ASSERT_EQ(3, config.GetSize());
    for (int i = 0; i < 3; ++i) {
        // A missing include line gives 0, whereas the empty review flag line in the version 2 case
        // gives 1.
        EXPECT_EQ(0, config.GetEntry(i).GetInclude());
        EXPECT_STREQ("", config.GetEntry(i).GetBookFile());
        EXPECT_EQ(0, config.GetEntry(i).GetOrder());
    }
}

TEST(TestConfig, DamagedCountsAreRefusedOrIgnored)
{
    CTestConfig config;
    // Missing lines normally become empty entries, so a count of two billion has to be refused
    // before entries are made for it. A negative count, by contrast, is accepted and means no
    // entries.
    EXPECT_FALSE(Read(config, "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\nT\n0\n2000000000\n"));
    EXPECT_EQ(0, config.GetSize());
    ASSERT_TRUE(Read(config, "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\nT\n0\n-5\n"));
    EXPECT_EQ(0, config.GetSize());
}

TEST(TestConfig, LongNamesAreCut)
{
    std::string longName(300, 'N');
    CTestConfig config;
    // Both names are 300 characters long and are cut to 256. The file name's surplus must not
    // spill into the next line, or the book name would be read from the wrong place.
    ASSERT_TRUE(Read(config, "{459FD4D1-B21E-11d2-8AED-204C4F4F5020}\nT\n0\n1\n1\n" + longName + "\n" + longName + "\n"));
    EXPECT_EQ(256u, std::string(config.GetEntry(0).GetBookFile()).size());
    EXPECT_EQ(256u, std::string(config.GetEntry(0).GetBookName()).size());
}

TEST(TestConfig, RoundTripThroughText)
{
    CTestConfig config;
    config.SetTitle("Final exam");
    config.m_bRestrictUsers = 1;
    config.m_bShowCertificate = 5; // anything but 1 is written as 0
    // Six decimals are written, so 66.6666666 becomes 66.666667, and the value read back is
    // compared with the rounded number.
    config.m_dMinPercent = 66.6666666;
    config.m_bShowScore = 1;
    config.m_bAllowReview = 0;
    config.m_nCertBookId = 321;
    // Two of the words have the top bit set, which checks that the full unsigned 32-bit range
    // survives the text form.
    config.m_CertPageGuid.SetDWords(0xFFFFFFFFu, 2, 0x80000000u, 4);
    config.m_strCertPageName = "Certificate";
    for (int i = 0; i < 3; ++i) {
        CTestBookEntry e;
        e.SetInclude(i != 1);
        CString name;
        name.Format("B%d.NAV", i);
        e.SetBookFile(name);
        // A line break inside a value would shift the lines after it. CR and LF each become one
        // space, hence the two spaces expected below.
        e.SetBookName("Line\r\nbreak");
        e.SetQuestionTotal(10 + i);
        e.SetQuestionsToAsk(i);
        e.SetOrder(i);
        config.Add(e);
    }
    CString text = config.FormatText();
    // Position 0 means that the text begins with this block. Its fourth line shows the certificate
    // flag 5 written as 0.
    EXPECT_EQ(0, text.Find("{459FD4D3-B21F-11d4-8AEE-204C4F4F5022}\r\nFinal exam\r\n1\r\n0\r\n66.666667\r\n"));

    CTestConfig back;
    ASSERT_TRUE(back.ReadFromText(text, text.GetLength()));
    EXPECT_STREQ("Final exam", back.GetTitle());
    EXPECT_EQ(1, back.m_bRestrictUsers);
    EXPECT_EQ(0, back.m_bShowCertificate);
    EXPECT_DOUBLE_EQ(66.666667, back.m_dMinPercent);
    EXPECT_EQ(321, back.m_nCertBookId);
    EXPECT_TRUE(back.m_CertPageGuid == config.m_CertPageGuid);
    EXPECT_STREQ("Certificate", back.m_strCertPageName);
    ASSERT_EQ(3, back.GetSize());
    EXPECT_EQ(0, back.GetEntry(1).GetInclude());
    EXPECT_STREQ("B2.NAV", back.GetEntry(2).GetBookFile());
    EXPECT_STREQ("Line  break", back.GetEntry(2).GetBookName()); // one line per value
    EXPECT_EQ(12, back.GetEntry(2).GetQuestionTotal());
    EXPECT_EQ(2, back.GetEntry(2).GetOrder());
    EXPECT_EQ(2, back.FindEntryByFile("B2.NAV"));
    // The lookup distinguishes letter case and answers -1 when nothing matches.
    EXPECT_EQ(-1, back.FindEntryByFile("b2.nav"));
}

TEST(TestConfig, NumbersAreWrittenAndReadWithAPointUnderAnyLocale)
{
    testsupport::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    CTestConfig config;
    config.m_dMinPercent = 75.5;
    const CString text = config.FormatText();
    // The line breaks on both sides make sure that the whole line is the number, with a point and
    // six decimals.
    EXPECT_NE(text.Find("\r\n75.500000\r\n"), -1) << text.GetString();

    struct ReadCase {
        const char* line;
        double percent;
    };
    // The last line is what earlier builds wrote under such a locale.
    const ReadCase cases[] = {{"75.5", 75.5}, {"80", 80.0}, {"12.25xyz", 12.25}, {"75,500000", 75.5}};
    // Only the percentage line varies. Text after the number is ignored, and a comma is taken as
    // the decimal point, so files with either sign give the same value.
    for (const ReadCase& c : cases) {
        CTestConfig back;
        ASSERT_TRUE(Read(back, std::string("{459FD4D2-B21F-11d3-8AEE-204C4F4F5021}\nT\n1\n1\n") + c.line +
                                   "\n0\n\n12\n7\n9\nCert\n0\n"));
        EXPECT_DOUBLE_EQ(c.percent, back.m_dMinPercent) << c.line;
    }
}

} // namespace
