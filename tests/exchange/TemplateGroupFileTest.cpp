/*
 * Tests how one template group is loaded from its folder and how its cache is written and read.
 * Load takes the name and description from GROUP.DAT and the templates from the KXF files, then
 * leaves a CACHE.DAT that the next Load uses. Errors reach the user as message boxes, which
 * Messages intercepts, so it has to exist before a Load that may report one. ReadCache and
 * WriteCache are also driven directly with damaged and valid texts.
 */
#include "exchange/TemplateGroupFile.h"
#include "platform/core/Modal.h"
#include "tests/exchange/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using exchangetest::ReadAll;
using exchangetest::WriteAll;

// GetNext returns the current item and moves the position on, which becomes null after the last
// one and ends the loop.
std::vector<std::string> Items(const CStringList& list)
{
    std::vector<std::string> items;
    POSITION pos = list.GetHeadPosition();
    while (pos)
        items.emplace_back(list.GetNext(pos).GetString());
    return items;
}

// Answers message boxes and keeps their texts.
struct Messages {
    std::vector<std::string> texts;
    platform::ModalHook previous;
    Messages()
    {
        // The hook captures `this`, so the object must stay where it is until its destructor puts
        // the previous hook back.
        previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            // An empty result leaves other kinds of modal step unanswered by this hook.
            if (step.kind != platform::ModalKind::MessageBox)
                return std::nullopt;
            texts.emplace_back(step.text.GetString());
            return IDOK;
        });
    }
    ~Messages() { platform::SetModalHook(previous); }
};

// A temporary root with one group folder, "Main". `root` is declared before `folder` because the
// constructor derives the folder's path from it.
struct Group {
    testsupport::TempDir root;
    std::string folder;
    Group() : folder(root.file("Main"))
    {
        std::filesystem::create_directory(folder);
        // The first line is the group's name; all the rest, line breaks included, is its
        // description.
        WriteAll(folder + "/GROUP.DAT", "Main\r\nThe first group\r\nsecond line\r\n");
        // TEMPLATE_NAME appears twice on purpose: the first value, "Blank", is the one that gets
        // listed.
        WriteAll(folder + "/BLANK.KXF", "OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Blank\";TEMPLATE_NAME=\"Later\";};};\n");
    }
};

TEST(TemplateGroupFile, LoadListsTemplatesAndWritesTheCache)
{
    Group g;
    Messages messages;
    CTemplateGroupFile group;
    ASSERT_TRUE(group.Load(g.root.path().c_str(), "Main", FALSE));
    EXPECT_STREQ("Main", group.GetGroupName());
    EXPECT_STREQ("The first group\r\nsecond line\r\n", group.GetDescription());
    EXPECT_EQ((std::vector<std::string> {"Blank"}), Items(group.GetTemplateNames()));
    EXPECT_EQ((std::vector<std::string> {""}), Items(group.GetThumbnails()));
    EXPECT_EQ((std::vector<std::string> {"BLANK.KXF"}), Items(group.GetFileNames()));
    // The lone `@` is the empty thumbnail of "Blank", kept so that the three series stay equally
    // long.
    EXPECT_EQ("***** Don't edit this file! *****\r\n\r\n1.0\r\n\r\n#Main\r\n#Main\r\n%Blank\r\n@\r\n&BLANK.KXF\r\n\r\n",
              ReadAll(g.folder + "/CACHE.DAT"));
    EXPECT_TRUE(messages.texts.empty());

    // The next load takes the template from the cache without reading it.
    WriteAll(g.folder + "/BLANK.KXF", "broken");
    CTemplateGroupFile again;
    ASSERT_TRUE(again.Load(g.root.path().c_str(), "Main", FALSE));
    EXPECT_EQ((std::vector<std::string> {"Blank"}), Items(again.GetTemplateNames()));
    EXPECT_TRUE(messages.texts.empty());
}

TEST(TemplateGroupFile, DamagedTemplateIsReportedAndNotListed)
{
    Group g;
    WriteAll(g.folder + "/BAD.KXF", "OBJECT:BOOK{\nOBJECT:PAGE{XPOS=1;};};");
    WriteAll(g.folder + "/THUMB.KXF", "OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"T\";TEMPLATE_THUMBNAIL=\"t.bmp\";};};");
    Messages messages;
    CTemplateGroupFile group;
    // One bad template does not fail the load; the others are still listed.
    ASSERT_TRUE(group.Load(g.root.path().c_str(), "Main", FALSE));
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_EQ("Template '" + g.folder + "/BAD.KXF', line 2, error:\nUnknown variable", messages.texts[0]);
    std::vector<std::string> files = Items(group.GetFileNames());
    // Sorted because the order in which a folder's files are found is not fixed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string> {"BLANK.KXF", "THUMB.KXF"}), files);
    auto names = Items(group.GetTemplateNames());
    auto thumbs = Items(group.GetThumbnails());
    // Name and thumbnail are compared at the same index, which holds in whatever order the files
    // were found.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i] == "T" ? "t.bmp" : "", thumbs[i]);
}

TEST(TemplateGroupFile, MissingGroupFileFails)
{
    testsupport::TempDir root;
    // The folder exists but has no GROUP.DAT, and that alone makes Load fail, with one message.
    std::filesystem::create_directory(root.file("Empty"));
    Messages messages;
    CTemplateGroupFile group;
    EXPECT_FALSE(group.Load(root.path().c_str(), "Empty", FALSE));
    EXPECT_EQ(1u, messages.texts.size());
}

TEST(TemplateGroupFile, DamagedCaches)
{
    testsupport::TempDir dir;
    std::string path = dir.file("CACHE.DAT");
    const std::string head = "***** Don't edit this file! *****\n\n";
    struct Case {
        std::string text;
        bool read;
        size_t templates;
    } cases[] = {
        {head + "1.0\n\n#G\n#F\n#desc\n%a\n%b\n@\n@x\n&A.KXF\n&B.KXF\n\n", true, 2},
        {head + "1.00\n\n#G\n#F\n%a\n@\n&A.KXF\n", true, 1},
        {head + "01.0\n\n#G\n#F\n%a\n@\n&A.KXF\n", true, 1},
        {head + "2.0\n\n#G\n#F\n%a\n@\n&A.KXF\n", false, 0},
        {head + "1\n\n#G\n#F\n%a\n@\n&A.KXF\n", false, 0},
        {head + "1.0\n\n#G\n#F\n\n", false, 0},   // a group without templates
        {head + "1.0\n\n#G\n", false, 0},
        {head + "1.0\n\nG\n#F\n%a\n", false, 0},
        {head + "1.0\n\n#G\n#F\n%a\n@\n&A.KXF\n!x\n", false, 1}, // stops, keeps what it read
        {head + "1.0\n\n#G\n#F\n%a\n%b\n@\n&A.KXF\n", false, 0},  // series that do not pair up
        {"", false, 0},
    };
    // The version is not compared as plain text: "1.00" and "01.0" are accepted like "1.0", but
    // "1" is refused. Two names with one thumbnail and one file leave no template at all.
    for (const Case& c : cases) {
        WriteAll(path, c.text);
        CTemplateGroupFile group;
        EXPECT_EQ(c.read, group.ReadCache(path.c_str()) != FALSE) << c.text;
        EXPECT_EQ(c.templates, static_cast<size_t>(group.GetTemplateNames().GetCount())) << c.text;
    }
    // The loop ended with an empty file, so the first case is written again. It has two templates
    // and a description line.
    WriteAll(path, cases[0].text);
    CTemplateGroupFile group;
    ASSERT_TRUE(group.ReadCache(path.c_str()));
    EXPECT_STREQ("G", group.GetGroupName());
    EXPECT_STREQ("F", group.GetFolderName());
    EXPECT_STREQ("desc", group.GetDescription());
    // Written back, the cache reads the same.
    std::string copy = dir.file("COPY.DAT");
    ASSERT_TRUE(group.WriteCache(copy.c_str()));
    // Read into a new object, so nothing from the first one can hide a value the written cache
    // lacks.
    CTemplateGroupFile back;
    ASSERT_TRUE(back.ReadCache(copy.c_str()));
    EXPECT_EQ(Items(group.GetTemplateNames()), Items(back.GetTemplateNames()));
    EXPECT_EQ(Items(group.GetThumbnails()), Items(back.GetThumbnails()));
    EXPECT_EQ(Items(group.GetFileNames()), Items(back.GetFileNames()));
    EXPECT_STREQ("", back.GetDescription()) << "the group file holds the description";
}

} // namespace
