// Saving under faults of the file system: a size limit on files (the way a
// full disk refuses a write), met while the changes go into the working
// copy and while the copy is put in place. Every failed save is reported,
// keeps the program, the course and the modified mark, and leaves the
// course file as it was.
#include "tests/road/ui/AuthorRoad.h"

#include "tests/support/FileSizeLimit.h"

#include <filesystem>

namespace {

using namespace road;

using testsupport::FileSizeLimit;

class SaveFaults : public AuthorRoad {
protected:
    // A saved course with one text element, open in Writer mode.
    void MakeCourse()
    {
        Start(TRUE);
        NewCourse();
        path = user.file("Faults.QXC");
        ASSERT_TRUE(SaveAs(path));
        text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        Type(text, "Saved before");
        ASSERT_TRUE(Save());
        bytes = FileBytes(path);
        answers.messages.clear();
    }
    // Enough new text to need sectors the working copy does not have yet.
    void TypeALot()
    {
        Click(text, POINT{20, 20});
        std::string words;
        for (int i = 0; i < 700; ++i)
            words += "abcdefghij ";
        // Pasted as one block: typing it key by key would take long.
        InsertTerText(text, words.c_str(), -1, -1, TRUE);
        AfxPumpPendingMessages();
        ASSERT_TRUE(Doc()->IsModified());
    }
    long long Size(const std::string& file) const
    {
        struct stat st;
        return ::stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    }

    std::string path;
    std::string bytes;
    HWND text = nullptr;
};

TEST_F(SaveFaults, AWriteRefusedInsideTheWorkingCopyFailsTheSaveAndKeepsEverything)
{
    MakeCourse();
    TypeALot();
    const long long nWorking = Size(Doc()->GetWorkingPath().GetString());
    ASSERT_GT(nWorking, 0);
    {
        FileSizeLimit limit(static_cast<rlim_t>(nWorking + 512));
        EXPECT_FALSE(Save());
    }
    // Told, still running, still modified, the course file untouched.
    ASSERT_FALSE(answers.messages.empty());
    // The last message names the working copy's folder, where the write
    // was refused (not the course file, which was not touched), and says
    // why, whatever step met the limit first.
    const std::string working = Doc()->GetWorkingPath().GetString();
    EXPECT_EQ(answers.messages.back(),
              "Can't save file.\nThe changes cannot be kept in the working copy of the course in\n" +
                  working.substr(0, working.rfind('/')) +
                  "\nThe file would be larger than this system lets the program write.");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(Contains(Doc()->GetTitle().GetString(), " *"));
    EXPECT_TRUE(FileBytes(path) == bytes);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->IsPageShown());

    // Once there is room the same save goes through with every word.
    answers.messages.clear();
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.front());
    EXPECT_FALSE(FileBytes(path) == bytes);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(HoldsText(pages.begin()->second, "abcdefghij abcdefghij"));
}

TEST_F(SaveFaults, ACopyRefusedBesideTheCourseFailsTheSaveAndLeavesTheFile)
{
    MakeCourse();
    Click(text, POINT{20, 20});
    Type(text, " plus");
    // The working copy takes the change; the copy made beside the course
    // file meets the limit.
    const rlim_t nLimit = static_cast<rlim_t>(Size(path) / 2);
    CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    auto copyWithProgress = ops.copyWithProgress;
    auto copy = ops.copy;
    ops.copyWithProgress = [&](CMentoraDoc& d, const CString& from, const CString& to) {
        FileSizeLimit limit(nLimit);
        return copyWithProgress(d, from, to);
    };
    ops.copy = [&](const CString& from, const CString& to) {
        FileSizeLimit limit(nLimit);
        return copy(from, to);
    };
    CMentoraDoc::SetSaveFileOps(ops);
    EXPECT_FALSE(Save());
    CMentoraDoc::SetSaveFileOps(CMentoraDoc::DefaultSaveFileOps());
    // One message, with the cause.
    EXPECT_EQ(answers.messages, std::vector<std::string>{"Can't save file.\n" + path +
                                                         "\nThe file would be larger than this system lets the "
                                                         "program write."});
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(FileBytes(path) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(user.file("")))
        EXPECT_NE(entry.path().filename().string().rfind("Faults.TMP", 0), 0u) << "left behind: " << entry.path();

    answers.messages.clear();
    ASSERT_TRUE(Save());
    EXPECT_EQ(PageRecords(path).size(), 1u);
    EXPECT_TRUE(HoldsText(PageRecords(path).begin()->second, "plus"));
}

TEST_F(SaveFaults, ACourseThatCannotBeCopiedForEditingIsRead)
{
    MakeCourse();
    Quit();
    // No room for the working copy: the course opens to be read.
    {
        FileSizeLimit limit(static_cast<rlim_t>(Size(path) / 2));
        Start(TRUE, path);
    }
    EXPECT_TRUE(answers.Saw("Can't make a working copy of the course."));
    EXPECT_FALSE(IsWriterMode());
    EXPECT_FALSE(Doc()->IsEditing());
    Quit();
    EXPECT_TRUE(FileBytes(path) == bytes);
}

} // namespace
