/*
 * Checks that records written as text and parsed again come back the same, and that a second dump
 * equals the first. SampleRecords supplies the data for all tests here. One test dumps the records
 * directly, another stores them as a page file and dumps them through CPage, and both parse the
 * text into a new page file in the test store. The last one looks at the text itself, since a
 * writer and a reader that share a mistake could still agree with each other.
 */
#include "exchange/TemplateFileParser.h"
#include "platform/core/MemFile.h"
#include "store/model/Page.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <fstream>

using exchangetest::DumpRecord;
using exchangetest::PageText;
using exchangetest::Records;
using exchangetest::SameRecord;
using exchangetest::TestStore;

namespace {

// Repeatable filler whose bytes wrap at 256: with seed 1 it runs 1, 38, 75 and so on, and the
// eighth byte is 260 - 256 = 4.
std::vector<BYTE> Bytes(int n, int seed)
{
    std::vector<BYTE> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<BYTE>(i * 37 + seed);
    return bytes;
}

// Records as the program writes them: every stored type, ids the tables
// know under another type or not at all, binary blocks of 0, 40, 41 and 82
// bytes, texts that quotes cannot carry, and sub-records two levels deep.
std::vector<std::unique_ptr<CDataChunk>> SampleRecords()
{
    // The order counts: WriterLayout picks the image, the button and the question by their indexes
    // 1, 2 and 4, so new records belong at the end.
    std::vector<std::unique_ptr<CDataChunk>> records;

    auto page = std::make_unique<CDataChunk>();
    page->SetName("PAGEDATA");
    page->SetString(203, "Page one");
    page->SetString(5, "Blank");
    page->SetInt(17002, -5);
    records.push_back(std::move(page));

    auto image = std::make_unique<CDataChunk>();
    image->SetName("IMAGE");
    image->SetInt(0, 10);
    image->SetInt(1, -20);
    image->SetString(25, "PICTURE.BMP");
    image->SetDouble(200000, 0.5);
    // Written under its table name with six decimals, which is enough for 0.7 to read back as the
    // same double. The value under 200099 below needs thirteen and gets a typed name.
    image->SetDouble(200003, 0.7);
    image->SetDouble(200099, 0.1234567890123);
    image->SetInt(200001, 3);
    auto hot = Bytes(82, 1);
    image->SetCharArray(10100, 82, hot.data());
    image->SetString(30001, "say \"hi\"");          // a quote: written as bytes
    // In quotes, the final backslash would keep the closing quote from ending the value.
    image->SetString(30002, "C:\\FOLDER\\");        // ends in a backslash
    image->SetString(30003, "two\r\nlines\ttab");
    const char raw[3] = {'a', 0, 'b'};
    image->SetCharArray(30004, 3, raw);            // no terminating NUL
    image->SetCharArray(30005, 0, raw);
    auto forty = Bytes(40, 3);
    image->SetCharArray(30006, 40, forty.data());
    auto fortyOne = Bytes(41, 4);
    image->SetCharArray(30007, 41, fortyOne.data());

    CDataChunk jump;
    jump.SetName("ACTJMP");
    jump.SetInt(14000, 0);
    jump.SetString(14008, "Chapter 2");            // a string in the owner's record
    auto rich = Bytes(50, 7);
    jump.SetCharArray(1401, 50, rich.data());
    image->SetDataChunk(12400, &jump);

    CDataChunk action;
    action.SetName("ACTION");
    action.SetInt(14000, 5);
    action.SetString(25, "CLIP.AVI");
    // Sub-records are filled from the inside out: the action goes into the marker, and the marker
    // into the image once it is complete.
    CDataChunk marker;
    marker.SetName("MARKER");
    marker.SetInt(1, 7);
    marker.SetDataChunk(19300, &action);
    image->SetDataChunk(19200, &marker);
    records.push_back(std::move(image));

    auto button = std::make_unique<CDataChunk>();
    button->SetName("FCNBT");
    button->SetString(14008, "Book name");
    auto buttonRich = Bytes(5, 9);
    button->SetCharArray(1401, 5, buttonRich.data()); // binary, but no row here
    button->SetString(116, "Press");
    records.push_back(std::move(button));

    auto text = std::make_unique<CDataChunk>();
    text->SetName("TERTEXT");
    text->SetInt(15006, 1);
    CDataChunk link;
    link.SetName("ACTHYPERTXT");
    link.SetString(14008, "Glossary");
    text->SetDataChunk(15500, &link);
    records.push_back(std::move(text));

    auto question = std::make_unique<CDataChunk>();
    question->SetName("MC");
    question->SetString(12200, "Answer A");
    question->SetInt(13024, 77);
    question->SetInt(13025, 78);
    auto font = Bytes(60, 2);
    question->SetCharArray(13016, 60, font.data());
    CDataChunk feedback;
    feedback.SetName("ACTFEED");
    feedback.SetString(14008, "x");
    question->SetDataChunk(12500, &feedback);
    records.push_back(std::move(question));

    auto score = std::make_unique<CDataChunk>();
    score->SetName("SCORE");
    score->SetInt(3, 4);
    // Far beyond the range of a float, which ends near 3.4e38, so the value survives only if it
    // stays a double all the way.
    score->SetDouble(9, -1.0e300);
    records.push_back(std::move(score));
    return records;
}

TEST(TextRoundTrip, DumpReadDumpGivesTheSameTextAndRecords)
{
    TestStore s;
    auto records = SampleRecords();
    std::string first = PageText(records);
    std::string path = s.dir.file("page.kxf");
    // Binary mode keeps the line ends as dumped. The unnamed stream closes at the end of this
    // statement, so the file is complete before the parser opens it.
    std::ofstream(path, std::ios::binary) << first;

    CTemplateFileParser parser;
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store)) << "line " << line << "\n" << first;
    auto read = Records(s.Sub("TEMP.PG"));
    // Stops here on a different count, because the loop below indexes both lists with the same i.
    ASSERT_EQ(records.size(), read.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(SameRecord(*records[i], *read[i])) << i;
    // Dumping the read records again also catches a change in their order or form that would alter
    // the text.
    EXPECT_EQ(first, PageText(read));
}

// The page block of a stored page: its own values from the file's page
// record, then every record in file order; it reads back into the same page
// file and dumps to the same text again.
TEST(TextRoundTrip, StoredPageDumpsAndReadsBack)
{
    TestStore s;
    auto records = SampleRecords();
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&s.store, "P1.PG", CFile::modeCreate | CFile::modeWrite));
        for (auto& record : records)
            ASSERT_TRUE(record->WriteToAppFile(file));
        // Closed before the page is dumped, as dumpPage opens the stored file by name through its
        // own CPage.
        file.Close();
    }
    auto dumpPage = [&s](const char* name) {
        CPage page(nullptr, nullptr, CGuidValue(), name, &s.store, 1);
        CMemFile mem;
        EXPECT_TRUE(page.DumpText(mem, 6, TRUE));
        std::string text(static_cast<size_t>(mem.GetLength()), '\0');
        // Writing leaves the position at the end, where Read would find nothing.
        mem.SeekToBegin();
        if (!text.empty())
            mem.Read(text.data(), static_cast<UINT>(text.size()));
        return text;
    };
    const std::string first = dumpPage("P1.PG");
    // Position 0 means the text begins with this block. The name is string 203 of the PAGEDATA
    // record.
    EXPECT_EQ(0u, first.find("      OBJECT:PAGE\n      {\n            PAGE_NAME = \"Page one\";\r\n"));
    EXPECT_NE(std::string::npos, first.find("        OBJECT:PAGEDATA\r\n"));
    EXPECT_NE(std::string::npos, first.find("        OBJECT:SCORE\r\n"));
    // The searched ending is ten characters long: six spaces, a brace, a semicolon and two line
    // feeds. Finding it last at size - 10 proves that nothing follows it.
    EXPECT_EQ(first.size() - 10, first.rfind("      };\n\n"));

    std::string path = s.dir.file("stored.kxf");
    // The dump is only a page block, and a page cannot stand at the top level, so a book is put
    // around it.
    std::ofstream(path, std::ios::binary) << "  OBJECT:BOOK\n    {\n" << first << "  };\n";
    CTemplateFileParser parser;
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "P2.PG", &s.store)) << "line " << line;
    auto read = Records(s.Sub("P2.PG"));
    // The text holds the page name twice, in the page block and in its PAGEDATA object. Equal
    // counts show that the block's own values do not come back as an extra record.
    ASSERT_EQ(records.size(), read.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(SameRecord(*records[i], *read[i])) << i;
    EXPECT_EQ(first, dumpPage("P2.PG"));

    // A page whose file is missing writes an empty block and says so.
    std::vector<std::string> messages;
    // Answers each message with IDOK so that the test does not wait for a user, and keeps the text
    // for counting.
    testsupport::ScopedModalHook hook([&messages](platform::ModalStep& step) -> std::optional<int> {
        messages.emplace_back(step.text.GetString());
        return IDOK;
    });
    EXPECT_EQ("      OBJECT:PAGE\n      {\n      };\n\n", [&] {
        CPage page(nullptr, nullptr, CGuidValue(), "NONE.PG", &s.store, 1);
        CMemFile mem;
        // The call reports failure, yet the opening and closing lines are written, so the text
        // around the block stays balanced.
        EXPECT_FALSE(page.DumpText(mem, 6, TRUE));
        std::string text(static_cast<size_t>(mem.GetLength()), '\0');
        mem.SeekToBegin();
        mem.Read(text.data(), static_cast<UINT>(text.size()));
        return text;
    }());
    EXPECT_EQ(1u, messages.size());
}

TEST(TextRoundTrip, WriterLayout)
{
    auto records = SampleRecords();
    std::string image = DumpRecord(*records[1], 0);
    // Table names where the row reads the value back, typed names otherwise.
    EXPECT_NE(std::string::npos, image.find("    XPOS = 10;\r\n"));
    EXPECT_NE(std::string::npos, image.find("    TRANSITION_DURATION = 0.700000;\r\n"));
    EXPECT_NE(std::string::npos, image.find("    ?DOUBLE_200099 = 0.1234567890123;\r\n"));
    // The hex digits spell the eight characters, with 22 for each quote. The 0 after them is where
    // the 00 of a terminating NUL begins.
    EXPECT_NE(std::string::npos, image.find("    ?BYTEARRAY_30001 = \"73617920226869220"));
    EXPECT_NE(std::string::npos, image.find("    ?BYTEARRAY_30005 = \"\";\r\n"));
    EXPECT_NE(std::string::npos, image.find("    ?PCH_30003 = \"two\r\nlines\ttab\";\r\n"));
    // The id under which the owner holds the sub-record, 12400, comes first, on the line of the
    // brace.
    EXPECT_NE(std::string::npos, image.find("    OBJECT:ACTJMP\r\n    {   SUBCHUNK_ID = 12400;\r\n"));
    EXPECT_NE(std::string::npos, image.find("        NAV_OBJECT = \"Chapter 2\";\r\n"));
    EXPECT_NE(std::string::npos, image.find("        TERTEXT = \""));
    std::string button = DumpRecord(*records[2], 0);
    EXPECT_NE(std::string::npos, button.find("    NAV_OBJECT = \"Book name\";\r\n"));
    // The same id 1401 is written as TERTEXT inside the jump, so the choice of name depends on the
    // record type as well as the id.
    EXPECT_NE(std::string::npos, button.find("    ?BYTEARRAY_1401 = \""));
    std::string question = DumpRecord(*records[4], 0);
    EXPECT_NE(std::string::npos, question.find("    DC_DB_MC_BTN_TEXT = \"Answer A\";\r\n"));
    EXPECT_NE(std::string::npos, question.find("    DC_QUEST_GUID3 = 77;\r\n"));
}

} // namespace
