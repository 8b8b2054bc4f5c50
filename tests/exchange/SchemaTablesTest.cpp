/*
 * Pins down the tables that describe object types and their variables, and the small text helpers
 * of the dump format. The table tests build a CTextCourseParser and reach the tables through it: a
 * type name leads to a variable table, and that table is searched by id or by name. The helper
 * tests call the textform functions directly on fixed input and need no parser.
 */
#include "exchange/TextCourseParser.h"
#include "exchange/schema/TextDumpFormat.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(SchemaTables, TypeTableHasNineteenTypesWithTheirRowCounts)
{
    CTextCourseParser parser;
    CObjectTypeTable& types = parser.GetObjectTypeTable();
    ASSERT_EQ(19, types.GetCount());
    struct Case {
        const char* type;
        int rows;
    } cases[] = {{"NULL", 1},   {"FCNBT", 20},    {"MC", 62},       {"TF", 62},       {"MMC", 62},
                 {"ORDER", 62}, {"FIB", 190},     {"TERTEXT", 11},  {"ACTFEED", 16},  {"ACTJMP", 16},
                 {"BOOK", 4},   {"VIDEO", 8},     {"ACTHYPERTXT", 16}, {"PAGEDATA", 4}, {"PAGE", 3},
                 {"IMAGE", 22}, {"IMGBKG", 22},   {"BKGIMG", 22},   {"GRADIENT", 1}};
    for (int i = 0; i < 19; ++i) {
        // The order of the entries is checked too, not just their presence.
        EXPECT_STREQ(cases[i].type, types.GetEntry(i)->typeName);
        // An unknown type yields the NULL table with its single row, so a wrong name in the list
        // shows up as a wrong count rather than a null pointer.
        EXPECT_EQ(cases[i].rows, types.FindVariableTable(cases[i].type)->GetCount()) << cases[i].type;
    }
    EXPECT_EQ(1, parser.GetCourseTable().GetCount());
    EXPECT_EQ(4, parser.GetBookTable().GetCount());
    EXPECT_EQ(3, parser.GetPageTable().GetCount());
}

TEST(SchemaTables, UnknownOrLowerCaseTypesGiveNullTable)
{
    CTextCourseParser parser;
    CObjectTypeTable& types = parser.GetObjectTypeTable();
    CVariableTable* nullTable = types.FindVariableTable("NULL");
    EXPECT_EQ(nullTable, types.FindVariableTable("image"));
    EXPECT_EQ(nullTable, types.FindVariableTable("SCORE"));
    EXPECT_EQ(nullTable, types.FindVariableTable(nullptr));
    // The fallback table is usable in its own right: it holds a row with id 0.
    ASSERT_NE(nullptr, nullTable->FindById(0));
    EXPECT_STREQ("NULL", nullTable->FindById(0)->textName);
}

TEST(SchemaTables, FirstRowWinsForSharedIds)
{
    CTextCourseParser parser;
    CVariableTable* mc = parser.GetObjectTypeTable().FindVariableTable("MC");
    // Two rows carry id 12200. The search by id stops at the first, DC_DB_MC_BTN_TEXT, while
    // DC_MC_ANSWER0 can still be reached by its name.
    EXPECT_STREQ("DC_DB_MC_BTN_TEXT", mc->FindById(12200)->constantName);
    const VariableDescriptor* answer0 = mc->FindByName("ANSWER0");
    ASSERT_NE(nullptr, answer0);
    EXPECT_STREQ("DC_MC_ANSWER0", answer0->constantName);
    EXPECT_EQ(12200, answer0->id);
    EXPECT_STREQ("DC_MC_ANSWER23", mc->FindByName("ANSWER23")->constantName);
    // The answers are numbered upwards from 12200, so ANSWER23 has 12200 + 23 = 12223.
    EXPECT_EQ(12223, mc->FindByName("ANSWER23")->id);
    EXPECT_STREQ("DC_QUEST_GUID1", mc->FindById(13022)->constantName);
    // Names are case-sensitive, and a miss here gives a null pointer, unlike FindVariableTable
    // with its fallback table.
    EXPECT_EQ(nullptr, mc->FindByName("answer0"));

    CVariableTable* fib = parser.GetObjectTypeTable().FindVariableTable("FIB");
    EXPECT_STREQ("QUEST_GUID2", fib->FindById(13023)->textName);
    EXPECT_STREQ("RAND31", fib->FindById(9931)->textName);
    EXPECT_STREQ("DC_DB_FIB_ANSWER_DATE5", fib->FindById(9805)->constantName);
    EXPECT_EQ(TVT_BYTEARRAY, fib->FindById(13016)->type);
}

TEST(SchemaTables, SubchunkIdOnlyInActionTables)
{
    CTextCourseParser parser;
    CObjectTypeTable& types = parser.GetObjectTypeTable();
    for (int i = 0; i < types.GetCount(); ++i) {
        const char* name = types.GetEntry(i)->typeName;
        // strcmp returns 0 for equal strings, hence the negations.
        bool action = !std::strcmp(name, "ACTFEED") || !std::strcmp(name, "ACTJMP") || !std::strcmp(name, "ACTHYPERTXT");
        EXPECT_EQ(action, types.FindVariableTable(name)->FindById(50) != nullptr) << name;
    }
    EXPECT_STREQ("AUTO_CHAPTER_NAMING", parser.GetBookTable().FindById(50005)->textName);
}

TEST(TextDumpFormat, HexTextPieces)
{
    // 82 bytes make exactly two pieces of 41, the size at which the hex text breaks.
    BYTE bytes[82];
    for (int i = 0; i < 82; ++i)
        bytes[i] = static_cast<BYTE>(i);
    EXPECT_STREQ("\"\"", textform::BytesToHexText(bytes, 0));
    EXPECT_STREQ("\"000102\"", textform::BytesToHexText(bytes, 3));
    CString forty = textform::BytesToHexText(bytes, 40);
    // 40 bytes give 80 digits and two quotes, still on one line.
    EXPECT_EQ(82, forty.GetLength());
    EXPECT_EQ(-1, forty.Find("\r\n"));
    CString fortyOne = textform::BytesToHexText(bytes, 41);
    // 84 characters for the full piece, a line break and two quotes make 88, so the break is found
    // at 88 - 5 = 83.
    EXPECT_EQ(fortyOne.GetLength() - 5, fortyOne.Find("\"\r\n\"")); // one piece, then an empty one
    CString twoPieces = textform::BytesToHexText(bytes, 82);
    EXPECT_EQ(twoPieces.GetLength() - 4, twoPieces.ReverseFind('\r'));
    // The second piece starts with byte 41, which is 29 in hexadecimal.
    EXPECT_NE(-1, twoPieces.Find("\"\r\n\"292A"));
}

TEST(TextDumpFormat, IndentsNamesAndFileNames)
{
    EXPECT_EQ(0, textform::HeaderIndent(0).GetLength());
    EXPECT_EQ(49, textform::HeaderIndent(80).GetLength());
    EXPECT_EQ(10, textform::VariableIndent(6).GetLength());
    EXPECT_EQ(49, textform::VariableIndent(47).GetLength());
    // The first argument picks the word in the name (0 to 3), and the number follows with its
    // sign.
    EXPECT_STREQ("?INT_5", textform::TypedName(0, 5));
    EXPECT_STREQ("?PCH_-2", textform::TypedName(1, -2));
    EXPECT_STREQ("?SUBCHUNK_9", textform::TypedName(2, 9));
    EXPECT_STREQ("?DOUBLE_1", textform::TypedName(3, 1));
    // Both kinds of slash separate folders, and a name without either comes back whole.
    EXPECT_STREQ("INTRO.AVI", textform::FileNamePart("C:\\MEDIA\\INTRO.AVI"));
    EXPECT_STREQ("a.wav", textform::FileNamePart("dir/a.wav"));
    EXPECT_STREQ("x.bmp", textform::FileNamePart("x.bmp"));
    EXPECT_TRUE(textform::IsOmittedInteger(7));
    EXPECT_FALSE(textform::IsOmittedInteger(13019)) << "the question edition is kept";
    EXPECT_TRUE(textform::IsBinaryVariable(10100));
}

} // namespace
