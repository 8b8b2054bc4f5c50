/*
 * Checks that a test configuration survives a save and a load through a course store, and that
 * loads which cannot succeed leave it empty and unnamed. Each configuration needs its m_pStore set
 * before Load or Save can reach the sub-file.
 */
#include "store/model/TestConfig.h"

#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class TestFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(path.c_str(), 64, 256, 512));
        ASSERT_TRUE(m_store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
    }
    void TearDown() override { m_store.Close(); }

    testsupport::TempDir m_dir;
    CPmtStore m_store;
};

TEST_F(TestFileFixture, SaveLoadAndSaveUnderTheLoadedName)
{
    CTestConfig config;
    config.m_pStore = &m_store;
    config.SetTitle("Quiz");
    CTestBookEntry entry;
    entry.SetBookFile("MAIN.NAV");
    entry.SetInclude(1);
    config.Add(entry);
    ASSERT_TRUE(config.Save("QUIZ.TST"));
    EXPECT_STREQ("QUIZ.TST", config.m_strFileName);

    CTestConfig back;
    back.m_pStore = &m_store;
    ASSERT_TRUE(back.Load("QUIZ.TST"));
    EXPECT_STREQ("Quiz", back.GetTitle());
    ASSERT_EQ(1, back.GetSize());
    EXPECT_STREQ("MAIN.NAV", back.GetEntry(0).GetBookFile());

    back.SetTitle("Renamed");
    // An empty name saves under the one kept from Load, so QUIZ.TST is overwritten.
    ASSERT_TRUE(back.Save(""));
    // A third object reads the file, so the title comes from the store and not from memory.
    CTestConfig again;
    again.m_pStore = &m_store;
    ASSERT_TRUE(again.Load("QUIZ.TST"));
    EXPECT_STREQ("Renamed", again.GetTitle());
}

TEST_F(TestFileFixture, LoadFailures)
{
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, "OLD.TST", CFile::modeCreate | CFile::modeWrite));
        const char text[] = "{459FD4D0-B21E-11d2-8AED-204C4F4F5020}\r\nOld\r\n";
        // Leaves out the terminating zero of the literal.
        file.Write(text, sizeof text - 1);
        file.Close();
    }
    CTestConfig config;
    EXPECT_FALSE(config.Load("OLD.TST")); // no store
    config.m_pStore = &m_store;
    // Added so that the size of 0 below shows that the failed Load emptied the list.
    config.Add(CTestBookEntry());
    EXPECT_FALSE(config.Load("OLD.TST"));
    EXPECT_EQ(0, config.GetSize());
    EXPECT_FALSE(config.Load("MISSING.TST"));
    EXPECT_FALSE(config.Load("../course.qxc"));
    EXPECT_TRUE(config.m_strFileName.IsEmpty());
    // No load has succeeded, so there is no name to fall back on.
    EXPECT_FALSE(config.Save(""));
}

} // namespace
