#include "questions/LoginRecordFile.h"

#include "platform/core/Codepage.h"
#include "tests/questions/CourseStoreFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(LoginRecordFileTest, ALineBuiltFromEightValuesReadsBackFieldByField)
{
    CLoginRecordFile file;
    file.AddRecord("a", "b", "c", "d", "e", "f", "g", "h");
    EXPECT_EQ(file[0], CString("\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\""));
    const char* expected[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(file.GetField(0, i), CString(expected[i]));
    EXPECT_EQ(file.GetField(0, 8), CString(""));
    EXPECT_EQ(file.GetField(1, 0), CString(""));
}

// Any value a user types reads back as it was stored: commas and quotes
// inside a value stay in it, and a value that looks like a formula is kept
// as text.
TEST(LoginRecordFileTest, AnyValueReadsBackAsStored)
{
    const char* values[] = {"Smith, John", "say \"hi\"", "=HYPERLINK(\"http://x.test\",\"y\")", "",
                            "\"", "\"\"", ",", " spaced , \" "};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        CLoginRecordFile file;
        file.AddRecord(value, "b", value, "", value, "f", "g", value);
        const char* expected[] = {value, "b", value, "", value, "f", "g", value};
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(file.GetField(0, i), CString(expected[i])) << i;
    }
    CLoginRecordFile file;
    file.AddRecord("Smith, John", "O\"Brien", "", "", "", "", "", "");
    EXPECT_EQ(file[0], CString("\"Smith, John\", \"O\"\"Brien\", \"\", \"\", \"\", \"\", \"\", \"\""));
}

// Lines as the earlier form wrote them, and as people write them by hand,
// read as they always did.
TEST(LoginRecordFileTest, EarlierAndHandWrittenLinesReadAsBefore)
{
    CLoginRecordFile file;
    file.Add("\"one\", \"two\", \"three\", \"four\"");
    file.Add("  bare , \"quoted\"");
    file.Add("\"unclosed");
    file.Add("\"a\" tail, \"b\"");
    file.Add("\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"");
    // A short line has empty values for the fields it lacks.
    EXPECT_EQ(file.GetField(0, 0), CString("one"));
    EXPECT_EQ(file.GetField(0, 3), CString("four"));
    EXPECT_EQ(file.GetField(0, 4), CString(""));
    EXPECT_EQ(file.GetField(0, 6), CString(""));
    EXPECT_EQ(file.GetField(1, 0), CString("  bare "));
    EXPECT_EQ(file.GetField(1, 1), CString("quoted"));
    EXPECT_EQ(file.GetField(2, 0), CString(""));
    EXPECT_EQ(file.GetField(3, 0), CString("a"));
    EXPECT_EQ(file.GetField(3, 1), CString("b"));
    EXPECT_EQ(file.GetField(4, 3), CString("1"));
    EXPECT_EQ(file.GetField(4, 4), CString(""));
}

TEST(LoginRecordFileTest, SplitsTextAsTheLineReaderDoes)
{
    CLoginRecordFile file;
    const std::string text = "one\r\ntwo\nthree" + std::string("\n") + std::string(600, 'x') + "\n";
    file.SetFromText(text.data(), text.size());
    ASSERT_EQ(file.GetSize(), 5);
    EXPECT_EQ(file[0], CString("one"));
    EXPECT_EQ(file[1], CString("two"));
    EXPECT_EQ(file[2], CString("three"));
    EXPECT_EQ(file[3].GetLength(), 511);
    EXPECT_EQ(file[4].GetLength(), 89);
}

// A line of the longest length, written with its line end, reads back as
// one line: saving and reading again adds no empty line after it.
TEST(LoginRecordFileTest, ALineOfTheLongestLengthReadsBackAsOneLine)
{
    const std::string longest(511, 'u');
    for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
        SCOPED_TRACE(end.size());
        CLoginRecordFile file;
        const std::string text = longest + end + "next" + end;
        file.SetFromText(text.data(), text.size());
        ASSERT_EQ(file.GetSize(), 2);
        EXPECT_EQ(file[0], CString(longest));
        EXPECT_EQ(file[1], CString("next"));
        CLoginRecordFile again;
        const CString written = file.ToText();
        again.SetFromText(written.GetString(), static_cast<size_t>(written.GetLength()));
        ASSERT_EQ(again.GetSize(), 2);
        EXPECT_EQ(again[0], CString(longest));
        EXPECT_EQ(again[1], CString("next"));
    }
}

class LoginStoreTest : public CourseStoreFixture {
protected:
};

// A course without a configuration reads as the default, and stays without
// one: a written default would ask every learner for four required fields.
TEST_F(LoginStoreTest, ConfigurationFallsBackToTheDefaultAndTheCourseKeepsNone)
{
    CLoginRecordFile config;
    EXPECT_FALSE(config.LoadFromStore(&store, LOGIN_CONFIG_FILE));
    EXPECT_FALSE(config.LoadConfig(&store, TRUE));
    ASSERT_EQ(config.GetSize(), 4);
    EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 0), CString("First Name"));
    EXPECT_EQ(config.GetField(LOGIN_LINE_REQUIRED, 3), CString("1"));
    EXPECT_EQ(config.GetField(LOGIN_LINE_SHOW, 4), CString(""));

    CLoginRecordFile reread;
    EXPECT_FALSE(reread.LoadFromStore(&store, LOGIN_CONFIG_FILE));

    // No users where there were none is nothing to write either.
    CLoginRecordFile noUsers;
    ASSERT_TRUE(noUsers.SaveToStore(&store, LOGIN_USERS_FILE));
    EXPECT_FALSE(reread.LoadFromStore(&store, LOGIN_USERS_FILE));

    // Three lines are not a configuration.
    CLoginRecordFile three;
    three.Add("\"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\"");
    three.Add("");
    three.Add("");
    ASSERT_TRUE(three.SaveToStore(&store, LOGIN_CONFIG_FILE));
    CLoginRecordFile pages;
    EXPECT_FALSE(pages.LoadConfig(&store, FALSE));
    EXPECT_EQ(pages.GetField(LOGIN_LINE_NAMES, 0), CString("Field One"));
}

TEST_F(LoginStoreTest, UserListsRoundTripThroughStoreAndDisk)
{
    CLoginRecordFile users;
    users.AddRecord("ADA", "LOVELACE", "MATHS", "1815", "", "", "", "");
    users.AddRecord("alan", "turing", "cs", "1912", "", "", "", "");
    ASSERT_TRUE(users.SaveToStore(&store, LOGIN_USERS_FILE));
    CLoginRecordFile loaded;
    ASSERT_TRUE(loaded.LoadFromStore(&store, LOGIN_USERS_FILE));
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[1], users[1]);

    const std::string path = dir.file("users.txt");
    ASSERT_TRUE(loaded.Export(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string(users[0]) + "\r\n" + std::string(users[1]) + "\r\n");
    CLoginRecordFile imported;
    ASSERT_TRUE(imported.Import(path.c_str()));
    EXPECT_EQ(imported.GetSize(), 2);
    EXPECT_FALSE(imported.Import(dir.file("missing.txt").c_str()));
    EXPECT_EQ(imported.GetSize(), 2);
}

// User lists written by hand: read as UTF-8 when the file is UTF-8, else as
// Windows-1252; a line of fewer fields leaves the others empty; a line
// longer than one user may take (in the bytes the course keeps) refuses
// the whole file and leaves the list as it was.
TEST_F(LoginStoreTest, ImportedUserListsReadAsTheirAuthorsWroteThem)
{
    const std::string seventy(70, 'v');
    std::string eightLong;
    for (int i = 0; i < 8; ++i)
        eightLong += (i ? ", \"" : "\"") + seventy + "\"";
    std::string eightAccented; // 8 values of 60 "é": 990 bytes in UTF-8, 510 kept
    for (int i = 0; i < 8; ++i) {
        std::string value;
        for (int k = 0; k < 60; ++k)
            value += "\xC3\xA9";
        eightAccented += (i ? ", \"" : "\"") + value + "\"";
    }
    const std::string longest = "\"" + std::string(509, 'w') + "\""; // 511 bytes
    const struct Case {
        const char* name;
        std::string bytes;
        int longLine;                        // 0: read
        std::vector<std::vector<std::string>> fields; // program text of each line's eight fields
    } cases[] = {
        {"utf8", "\"Zo\xC3\xAB\", \"M\xC3\xBCller\", \"\", \"\", \"\", \"\", \"\", \"\"\r\n", 0,
         {{"Zo\xEB", "M\xFCller", "", "", "", "", "", ""}}},
        {"utf8 with mark", "\xEF\xBB\xBF\"Zo\xC3\xAB\", \"A\"\n", 0, {{"Zo\xEB", "A", "", "", "", "", "", ""}}},
        {"windows-1252", "\"Zo\xEB\", \"M\xFCller\"\r\n", 0, {{"Zo\xEB", "M\xFCller", "", "", "", "", "", ""}}},
        {"beyond the code page", "\"\xD0\x94\xD0\xB0\", \"x\"\n", 0,
         {{platform::FromUtf8("\xD0\x94\xD0\xB0").GetString(), "x", "", "", "", "", "", ""}}},
        {"fewer fields", "\"Ada\", \"Lovelace\", \"1815\"\r\n\"Alan\"\r\n", 0,
         {{"Ada", "Lovelace", "1815", "", "", "", "", ""}, {"Alan", "", "", "", "", "", "", ""}}},
        // Written by hand: blanks around a value without quotes go, those
        // inside quotes stay.
        {"blanks around bare values", "Ada, secret ,\tx\t, \"  kept \" ,y z\r\n  Alan ,\"\"\r\n", 0,
         {{"Ada", "secret", "x", "  kept ", "y z", "", "", ""}, {"Alan", "", "", "", "", "", "", ""}}},
        {"longest line", longest + "\r\n", 0, {{std::string(509, 'w'), "", "", "", "", "", "", ""}}},
        {"accented, short as kept", eightAccented + "\r\n", 0,
         {std::vector<std::string>(8, std::string(60, '\xE9'))}},
        {"eight values of 70", "\"Ada\"\r\n" + eightLong + "\r\n", 2, {}},
        {"one byte too long", longest.substr(0, 510) + "w\"\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("import.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        CLoginRecordFile users;
        users.AddRecord("before", "", "", "", "", "", "", "");
        int nLongLine = -1;
        const BOOL bRead = users.Import(path.c_str(), &nLongLine);
        EXPECT_EQ(nLongLine, c.longLine);
        if (c.longLine) {
            EXPECT_FALSE(bRead);
            ASSERT_EQ(users.GetSize(), 1);
            EXPECT_EQ(users.GetField(0, 0), CString("before"));
            continue;
        }
        ASSERT_TRUE(bRead);
        ASSERT_EQ(users.GetSize(), static_cast<int>(c.fields.size()));
        for (size_t line = 0; line < c.fields.size(); ++line)
            for (unsigned field = 0; field < LOGIN_FIELD_COUNT; ++field)
                EXPECT_EQ(std::string(users.GetField(static_cast<unsigned>(line), field).GetString()),
                          c.fields[line][field])
                    << line << " " << field;
        // Kept in the course and read back by a login, every user is whole.
        ASSERT_TRUE(users.SaveToStore(&store, LOGIN_USERS_FILE));
        CLoginRecordFile kept;
        ASSERT_TRUE(kept.LoadFromStore(&store, LOGIN_USERS_FILE));
        EXPECT_EQ(kept.GetSize(), users.GetSize());
    }
}

} // namespace
