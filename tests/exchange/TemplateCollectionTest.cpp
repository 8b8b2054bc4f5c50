/*
 * Exercises a collection of template groups in memory and its cache file on disk. Groups are added
 * from three parallel lists (names, thumbnails, files), and entries are then read back by group
 * and template index. The second test saves a collection, loads it into a fresh one, and then
 * feeds hand-written cache texts to LoadCache to see which are refused and how many groups remain.
 */
#include "exchange/TemplateCollection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The caller owns the returned list; the tests wrap it in a unique_ptr at once.
CStringList* List(std::initializer_list<const char*> items)
{
    auto* list = new CStringList;
    for (const char* item : items)
        list->AddTail(item);
    return list;
}

TEST(TemplateCollection, GroupsAndTheirTemplates)
{
    CTemplateCollection c;
    EXPECT_FALSE(c.SetRoot(nullptr));
    EXPECT_TRUE(c.SetRoot("/templates/"));
    std::unique_ptr<CStringList> names(List({"Blank", "Title"}));
    // The lists pair up by position, so a template without a thumbnail still needs its empty
    // entry.
    std::unique_ptr<CStringList> thumbs(List({"", "t.bmp"}));
    std::unique_ptr<CStringList> files(List({"BLANK.KXF", "TITLE.KXF"}));
    // A null name is refused without taking an index, as the next group gets 0.
    EXPECT_EQ(-1, c.AddGroup(nullptr, "d", "F", nullptr, nullptr, nullptr));
    EXPECT_EQ(0, c.AddGroup("Main", "first", "Main", names.get(), thumbs.get(), files.get()));
    EXPECT_EQ(1, c.AddGroup("Empty", "", "Empty", nullptr, nullptr, nullptr));
    names->RemoveAll(); // the collection keeps copies
    EXPECT_EQ(2, c.GetTemplateCount(0));
    // An empty group counts 0, while an index past the end gives -1.
    EXPECT_EQ(0, c.GetTemplateCount(1));
    EXPECT_EQ(-1, c.GetTemplateCount(2));
    EXPECT_EQ(nullptr, c.GetGroupName(2));
    EXPECT_STREQ("Title", c.GetTemplateName(0, 1));
    EXPECT_STREQ("t.bmp", c.GetTemplateThumbnail(0, 1));
    EXPECT_STREQ("TITLE.KXF", c.GetTemplateFile(0, 1));
    EXPECT_EQ(nullptr, c.GetTemplateName(0, 2));
    EXPECT_EQ(nullptr, c.GetTemplateName(5, 0));

    std::unique_ptr<CStringList> one(List({"Only"}));
    EXPECT_EQ(1, c.ReplaceGroup(1, "Other", "desc", "Other", one.get(), one.get(), one.get()));
    EXPECT_STREQ("Other", c.GetGroupName(1));
    EXPECT_EQ(1, c.GetTemplateCount(1));
    EXPECT_EQ(-1, c.ReplaceGroup(3, "x", "x", "x", nullptr, nullptr, nullptr));
    EXPECT_TRUE(c.RemoveGroup(0));
    // The groups close up after a removal: the former group 1 is now group 0, and index 1 no
    // longer exists.
    EXPECT_FALSE(c.RemoveGroup(1));
    EXPECT_STREQ("Other", c.GetGroupName(0));
    EXPECT_STREQ("Only", c.GetTemplateFile(0, 0));
}

TEST(TemplateCollection, CacheRoundTripAndDamagedCaches)
{
    testsupport::TempDir dir;
    std::string path = dir.file("CACHE.DAT");
    CTemplateCollection c;
    std::unique_ptr<CStringList> names(List({"Blank", "Title"}));
    std::unique_ptr<CStringList> thumbs(List({"", "t.bmp"}));
    std::unique_ptr<CStringList> files(List({"BLANK.KXF", "TITLE.KXF"}));
    c.AddGroup("Main", "not written", "Main", names.get(), thumbs.get(), files.get());
    std::unique_ptr<CStringList> one(List({"X"}));
    c.AddGroup("Second", "", "Sec", one.get(), one.get(), one.get());
    ASSERT_TRUE(c.SaveCache(path.c_str()));

    CTemplateCollection back;
    ASSERT_TRUE(back.LoadCache(path.c_str()));
    ASSERT_EQ(2, back.GetGroupCount());
    EXPECT_STREQ("Main", back.GetGroupName(0));
    EXPECT_STREQ("Main", back.GetGroupFolder(0));
    // The description "not written" does not survive the round trip; it comes back empty.
    EXPECT_STREQ("", back.GetGroupDescription(0));
    EXPECT_STREQ("Sec", back.GetGroupFolder(1));
    EXPECT_STREQ("TITLE.KXF", back.GetTemplateFile(0, 1));
    EXPECT_STREQ("X", back.GetTemplateThumbnail(1, 0));

    const std::string head = "***** Don't edit this file! *****\n\n";
    struct Case {
        std::string text;
        bool read;
        int groups;
    } cases[] = {
        {head + "2.0\n\n#G\n#F\n", false, 0},
        {head + "1.0\n", false, 0},
        {head + "1.0\n\n", true, 0},
        {head + "1.0\n\n#G\n#F\n%a\n@\n&A\n\n#H\n", true, 1},
        {head + "1.0\n\n#G\n#F\n%a\n@\n&A\n\n#H\n#I\n!x\n", false, 1},
        {head + "1.0\n\n#G\n#F\n%a\n&A\n\n", false, 0},
    };
    // A refused text may still leave groups behind: the bad line `!x` makes the load fail, yet the
    // finished group G stays. A trailing `#H` with nothing after it is dropped without failure.
    for (const Case& k : cases) {
        // Binary mode keeps the bare line feeds as written, and truncation removes what a longer
        // earlier case left.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << k.text;
        CTemplateCollection d;
        EXPECT_EQ(k.read, d.LoadCache(path.c_str()) != FALSE) << k.text;
        EXPECT_EQ(k.groups, d.GetGroupCount()) << k.text;
    }
}

} // namespace
