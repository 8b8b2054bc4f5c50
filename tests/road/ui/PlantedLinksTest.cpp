// Saving beside links a stranger planted: a link at any name the save could
// use beside the course (the temporary copy, its staging file, the folder
// the old course passes through on its way to the trash) is neither
// followed nor written through. The linked file keeps its bytes and the
// course file is saved as a file of its own.
#include "tests/road/ui/AuthorRoad.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace road;

class PlantedLinks : public AuthorRoad {};

TEST_F(PlantedLinks, ASaveWritesNothingThroughALinkBesideTheCourse)
{
    struct Case {
        const char* label;
        std::string name;  // the link beside the course
        bool toFolder;     // pointing at a folder rather than a file
        const char* typed; // the edit saved with it
    };
    const std::string backup = ".Faults.QXC.backup-" + std::to_string(::getpid());
    const Case cases[] = {
        {"temporary copy", "Faults.TMP", false, "alpha"},
        {"its staging file", "Faults.TMP.copying", false, "bravo"},
        {"the course's own staging file", "Faults.QXC.copying", false, "charlie"},
        {"the trash's holding folder", backup, true, "delta"},
    };
    Start(TRUE);
    NewCourse();
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Faults.QXC");
    ASSERT_TRUE(SaveAs(path));
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    const std::string victim = user.file("victim.txt");
    const std::string victimFolder = user.file("victims");
    const std::string kept = "belongs to someone else\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            std::ofstream out(victim, std::ios::binary | std::ios::trunc);
            out << kept;
        }
        ::mkdir(victimFolder.c_str(), 0700);
        const std::string link = user.file("courses/" + c.name);
        ASSERT_EQ(::symlink(c.toFolder ? victimFolder.c_str() : victim.c_str(), link.c_str()), 0);

        Click(text, POINT{20, 20});
        Type(text, c.typed);
        answers.messages.clear();
        EXPECT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.front());

        EXPECT_EQ(FileBytes(victim), kept);
        EXPECT_TRUE(std::filesystem::is_empty(victimFolder));
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the course path is no longer a file of its own";
        const auto pages = PageRecords(path);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(HoldsText(pages.begin()->second, c.typed));
        ::unlink(link.c_str());
    }
}

} // namespace
