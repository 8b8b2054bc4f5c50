// The name a disk file gets in the course: its own file name when that is
// free or holds its bytes, else a name of its own that no stored member has.
#include "tests/store/StoreTestSupport.h"

#include "store/MediaMember.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace storetest;

void WriteDisk(const std::string& path, const std::string& bytes)
{
    WriteBytes(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// Each case stores members, puts one file on disk and asks for its name. Candidates run from the
// plain name through (2) and (3) until one is free or holds the same bytes: "grn" meets "red" in
// same.png and "blu" in same(2).png, so it gets same(3).png. The number goes before the extension,
// or at the end where there is none.
TEST(MediaMember, AFileKeepsItsNameUnlessAnotherFileHoldsIt)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, std::string>> stored;
        const char* file;
        std::string bytes;
        const char* name;
        // True when the chosen member already has the file's bytes, false when the name is still
        // free.
        bool held;
    } cases[] = {
        {"a new name", {}, "same.png", "red", "same.png", false},
        {"the same bytes under the name", {{"same.png", "red"}}, "same.png", "red", "same.png", true},
        {"other bytes of the same length", {{"same.png", "red"}}, "same.png", "blu", "same(2).png", false},
        {"other bytes of another length", {{"same.png", "red"}}, "same.png", "blue!", "same(2).png", false},
        {"the bytes of the second member", {{"same.png", "red"}, {"same(2).png", "blu"}}, "same.png", "blu",
         "same(2).png", true},
        {"a third file", {{"same.png", "red"}, {"same(2).png", "blu"}}, "same.png", "grn", "same(3).png", false},
        {"a name without extension", {{"notes", "a"}}, "notes", "b", "notes(2)", false},
        {"a name the course uses itself", {{"NAV.LST", "books"}}, "NAV.LST", "picture", "NAV(2).LST", false},
        {"an empty file over an empty member", {{"empty.wav", ""}}, "empty.wav", "", "empty.wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new course for each case, as members left from an earlier one would take names and
        // shift the numbers.
        ScratchCourse course(256, 512);
        for (const auto& [name, bytes] : c.stored)
            WriteSubFile(course.store, name, bytes);
        const std::string folder = course.dir.file("folder");
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + c.file;
        WriteDisk(path, c.bytes);
        // The path leads through a folder, yet the expected names carry no part of it.
        const MediaMemberChoice choice = ChooseMediaMember(&course.store, path.c_str());
        EXPECT_EQ(std::string(c.name), choice.strName.GetString());
        EXPECT_EQ(c.held, choice.bHeld != FALSE);
        // Nothing stored changed.
        for (const auto& [name, bytes] : c.stored)
            EXPECT_EQ(bytes, course.Sub(name)) << name;
    }
}

TEST(MediaMember, WithoutAStoreOrAFileTheNameIsTheFileName)
{
    // With no store there is nothing to clash with, so the name is what follows the last
    // separator, even in a path that mixes both kinds.
    EXPECT_EQ(CString("same.png"), ChooseMediaMember(nullptr, "/a/b\\c/same.png").strName);
    ScratchCourse course(64, 512);
    WriteSubFile(course.store, "gone.png", "x");
    // The member is stored but no such file was written to disk. With no bytes to compare, the
    // plain name comes back although it is taken, and it does not count as held.
    const MediaMemberChoice choice = ChooseMediaMember(&course.store, course.dir.file("gone.png").c_str());
    EXPECT_EQ(CString("gone.png"), choice.strName);
    EXPECT_FALSE(choice.bHeld);
}

} // namespace
