#include "exchange/TemplateCollection.h"
#include "exchange/TemplateGroupFile.h"
#include "exchange/TemplateLibrary.h"
#include "platform/core/Modal.h"
#include "tests/exchange/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using exchangetest::ReadAll;
using exchangetest::WriteAll;

// A template root "TEMPLATE" with a sibling folder "outside" holding a file
// and a folder that no operation on the root may touch.
struct Library {
    testsupport::TempDir top;
    std::string root = top.file("TEMPLATE");
    Library()
    {
        fs::create_directory(root);
        fs::create_directory(top.file("outside"));
        fs::create_directory(top.file("outside/victim"));
        WriteAll(top.file("outside/victim.KXF"), "keep");
        WriteAll(top.file("outside/victim/inner.txt"), "keep");
        WriteAll(top.file("outside/victim.BMP"), "keep");
    }
    bool OutsideIntact() const
    {
        return fs::exists(top.file("outside/victim.KXF")) && fs::exists(top.file("outside/victim/inner.txt")) &&
               fs::exists(top.file("outside/victim.BMP"));
    }
};

// Answers the read error boxes of the group loader and keeps their texts.
struct QuietBoxes {
    platform::ModalHook previous;
    std::string texts;
    QuietBoxes()
    {
        previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            texts += step.text.GetString();
            texts += "\n";
            return IDOK;
        });
    }
    ~QuietBoxes() { platform::SetModalHook(previous); }
};

} // namespace

TEST(TemplateLibrary, GroupAddedScannedAndDeleted)
{
    Library lib;
    QuietBoxes quiet;
    EXPECT_FALSE(CTemplateLibrary::HasMainGroup(lib.root.c_str()));
    CString message;
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Main", "Main", "The first group", message));
    EXPECT_TRUE(CTemplateLibrary::HasMainGroup(lib.root.c_str()));
    EXPECT_EQ(ReadAll(lib.root + "/Main/GROUP.DAT"), "Main\r\nThe first group");
    EXPECT_EQ(ReadAll(lib.root + "/Main/BLANK.KXF"),
              "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"Blank\"; };\n    };\n};\n");
    // Again over the existing folder: no message, both files written anew.
    WriteAll(lib.root + "/Main/GROUP.DAT", "old");
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Main", "Main", "again", message));
    EXPECT_EQ(ReadAll(lib.root + "/Main/GROUP.DAT"), "Main\r\nagain");

    CTemplateGroupFile group;
    ASSERT_TRUE(group.Load(CTemplateLibrary::NormalizeRoot(lib.root.c_str()), "Main", FALSE)) << quiet.texts;
    EXPECT_STREQ(group.GetGroupName(), "Main");
    ASSERT_EQ(group.GetFileNames().GetCount(), 1);
    EXPECT_STREQ(group.GetFileNames().GetHead(), "BLANK.KXF");
    EXPECT_TRUE(fs::exists(lib.root + "/Main/CACHE.DAT"));

    // The template with its pictures and picture folder goes.
    WriteAll(lib.root + "/Main/BLANK.BMP", "x");
    WriteAll(lib.root + "/Main/BLANK.JPG", "x");
    fs::create_directory(lib.root + "/Main/BLANK");
    WriteAll(lib.root + "/Main/BLANK/page.png", "x");
    ASSERT_TRUE(CTemplateLibrary::DeleteTemplate(lib.root.c_str(), "Main", "BLANK.KXF", message));
    for (const char* gone : {"BLANK.KXF", "BLANK.BMP", "BLANK.JPG", "BLANK"})
        EXPECT_FALSE(fs::exists(lib.root + "/Main/" + gone)) << gone;

    // A sub-folder makes the group's removal fail with the message.
    fs::create_directory(lib.root + "/Main/sub");
    EXPECT_FALSE(CTemplateLibrary::DeleteGroup(lib.root.c_str(), "Main", "Main", message));
    EXPECT_STREQ(message, "Can't remove group 'Main'");
    EXPECT_FALSE(fs::exists(lib.root + "/Main/GROUP.DAT"));
    fs::remove(lib.root + "/Main/sub");
    EXPECT_TRUE(CTemplateLibrary::DeleteGroup(lib.root.c_str(), "Main", "Main", message));
    EXPECT_FALSE(fs::exists(lib.root + "/Main"));
    EXPECT_TRUE(fs::exists(lib.root));
}

// Folder and file names come from "CACHE.DAT" or the author: the ones that
// would leave the root used to delete files there.
TEST(TemplateLibrary, HostileNamesAreRefused)
{
    const char* folders[] = {"..",         "../outside",  "..\\outside", "Main/../../outside",
                             "/tmp",       "\\outside",   "C:\\outside", ""};
    for (const char* folder : folders) {
        Library lib;
        CString message;
        EXPECT_FALSE(CTemplateLibrary::DeleteGroup(lib.root.c_str(), "G", folder, message)) << folder;
        EXPECT_NE(message.Find("outside the template folder"), -1) << folder;
        EXPECT_FALSE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "G", folder, "", message)) << folder;
        EXPECT_TRUE(lib.OutsideIntact()) << folder;
        EXPECT_TRUE(fs::exists(lib.root)) << folder;
    }
    const char* files[] = {"../../outside/victim.KXF", "..\\..\\outside\\victim.KXF",
                           "/etc/../outside/victim.KXF", "", ".KXF", "sub\\.KXF", "...KXF"};
    for (const char* file : files) {
        Library lib;
        fs::create_directory(lib.root + "/Main");
        CString message;
        EXPECT_FALSE(CTemplateLibrary::DeleteTemplate(lib.root.c_str(), "Main", file, message)) << file;
        EXPECT_FALSE(message.IsEmpty()) << file;
        EXPECT_FALSE(CTemplateLibrary::DeleteTemplate(lib.root.c_str(), "../outside", "victim.KXF", message));
        EXPECT_TRUE(lib.OutsideIntact()) << file;
        EXPECT_TRUE(fs::exists(lib.root + "/Main")) << file;
    }
}

// The folder made when no main group exists lies beside the root, whatever
// the current folder is.
TEST(TemplateLibrary, TemplateFolderIsMadeBesideTheRoot)
{
    testsupport::TempDir top;
    testsupport::TempDir elsewhere;
    const fs::path saved = fs::current_path();
    fs::current_path(elsewhere.path());
    const std::string root = top.file("lib/templates");
    fs::create_directories(root);
    CString made;
    EXPECT_TRUE(CTemplateLibrary::MakeTemplateFolder((root + "/").c_str(), made));
    fs::current_path(saved);
    EXPECT_TRUE(fs::is_directory(top.file("lib/TEMPLATE")));
    EXPECT_FALSE(fs::exists(elsewhere.file("TEMPLATE")));
    EXPECT_STREQ(made, top.file("lib/TEMPLATE").c_str());
}

TEST(TemplateLibrary, NormalizeRoot)
{
    EXPECT_STREQ(CTemplateLibrary::NormalizeRoot("/a/b"), "/a/b/");
    EXPECT_STREQ(CTemplateLibrary::NormalizeRoot("C:\\a\\"), "C:\\a\\");
    EXPECT_STREQ(CTemplateLibrary::NormalizeRoot(""), "");
    EXPECT_STREQ(CTemplateLibrary::InsideRoot("", "x"), "");
}

// The groups that come with the program: found beside the program's folder,
// copied into a root that has no main group, never over what the root has.
TEST(TemplateLibrary, ShippedGroupsAreFoundWhereTheProgramIsAndCopiedOnce)
{
    testsupport::TempDir top;
    fs::create_directories(top.file("installed/bin"));
    fs::create_directories(top.file("installed/share/brevalincoursia/TEMPLATE/Main/TITLE"));
    fs::create_directories(top.file("built/app"));
    fs::create_directories(top.file("built/TEMPLATE"));
    fs::create_directories(top.file("bare/bin"));
    struct Where {
        std::string exe;
        std::string found;
    };
    const Where places[] = {
        {top.file("installed/bin/brevalincoursia"), top.file("installed/share/brevalincoursia/TEMPLATE")},
        {top.file("built/app/brevalincoursia"), top.file("built/TEMPLATE")},
        {top.file("bare/bin/brevalincoursia"), ""},
        {"brevalincoursia", ""},
    };
    for (const Where& w : places)
        EXPECT_EQ(CTemplateLibrary::ShippedFolder(w.exe.c_str()), CString(w.found.c_str())) << w.exe;

    const std::string shipped = top.file("installed/share/brevalincoursia/TEMPLATE");
    WriteAll(shipped + "/Main/GROUP.DAT", "Main\r\nLayouts");
    WriteAll(shipped + "/Main/TITLE.KXF", "title");
    WriteAll(shipped + "/Main/TITLE/LOGO.PNG", "logo");
    WriteAll(shipped + "/Main/CACHE.DAT", "cache");
    fs::create_directories(shipped + "/Extra");
    WriteAll(shipped + "/Extra/GROUP.DAT", "Extra");
    WriteAll(shipped + "/Extra/ONE.KXF", "shipped one");

    struct RootCase {
        const char* name;
        std::map<std::string, std::string> before; // files of the root
        std::map<std::string, std::string> after;  // files the root then holds among these
    };
    const RootCase cases[] = {
        {"a root not made yet",
         {},
         {{"Main/TITLE.KXF", "title"}, {"Main/TITLE/LOGO.PNG", "logo"}, {"Extra/ONE.KXF", "shipped one"}}},
        {"a root with a group of the same folder",
         {{"Extra/ONE.KXF", "the author's"}},
         {{"Main/GROUP.DAT", "Main\r\nLayouts"}, {"Extra/ONE.KXF", "the author's"}}},
        {"a root with its main group", {{"Main/GROUP.DAT", "Main\r\nMine"}}, {{"Main/GROUP.DAT", "Main\r\nMine"}}},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string root = dir.file("user/TEMPLATE");
        for (const auto& [file, text] : c.before) {
            fs::create_directories(fs::path(root + "/" + file).parent_path());
            WriteAll(root + "/" + file, text);
        }
        EXPECT_TRUE(CTemplateLibrary::AddShippedGroups(root.c_str(), shipped.c_str()));
        for (const auto& [file, text] : c.after)
            EXPECT_EQ(text, ReadAll(root + "/" + file)) << file;
        if (c.before.count("Main/GROUP.DAT")) {
            EXPECT_FALSE(fs::exists(root + "/Extra"));
        }
    }
}

// The installed template folder is copied as it stands: a symbolic link in
// it, to a file, a folder or a whole group outside it, is left out, and no
// content from outside the installed folder reaches the library.
TEST(TemplateLibrary, ShippedGroupsAreCopiedWithoutFollowingALink)
{
    testsupport::TempDir top;
    const std::string shipped = top.file("installed/TEMPLATE");
    fs::create_directories(top.file("private/folder"));
    fs::create_directories(shipped + "/Main/TITLE");
    WriteAll(top.file("private/secret.KXF"), "secret");
    WriteAll(top.file("private/folder/inner.BMP"), "secret picture");
    WriteAll(shipped + "/Main/GROUP.DAT", "Main");
    WriteAll(shipped + "/Main/TITLE.KXF", "title");
    WriteAll(shipped + "/Main/TITLE/LOGO.PNG", "logo");
    struct LinkCase {
        const char* what;
        std::string link;   // in the installed folder
        std::string target; // where it leads
        std::string copy;   // where a copy would stand in the library
    };
    const LinkCase links[] = {
        {"a template linked to a file outside", shipped + "/Main/PRIVATE.KXF", top.file("private/secret.KXF"),
         "Main/PRIVATE.KXF"},
        {"a picture folder linked to a folder outside", shipped + "/Main/PRIVATE", top.file("private/folder"),
         "Main/PRIVATE"},
        {"a group linked to a folder outside", shipped + "/Linked", top.file("private"), "Linked"},
        {"a file inside linked beside itself", shipped + "/Main/AGAIN.KXF", shipped + "/Main/TITLE.KXF",
         "Main/AGAIN.KXF"},
        {"a dangling link", shipped + "/Main/GONE.KXF", top.file("nowhere.KXF"), "Main/GONE.KXF"},
    };
    for (const LinkCase& l : links)
        fs::create_symlink(l.target, l.link);

    testsupport::TempDir dir;
    const std::string root = dir.file("user/TEMPLATE");
    CTemplateLibrary::AddShippedGroups(root.c_str(), shipped.c_str());
    // The plain files are there, as they were installed.
    EXPECT_EQ(ReadAll(root + "/Main/TITLE.KXF"), "title");
    EXPECT_EQ(ReadAll(root + "/Main/TITLE/LOGO.PNG"), "logo");
    for (const LinkCase& l : links) {
        SCOPED_TRACE(l.what);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/" + l.copy))) << l.copy;
    }
    // Nothing of the private folder's content anywhere in the library.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadAll(entry.path().string());
        EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path();
    }
}
