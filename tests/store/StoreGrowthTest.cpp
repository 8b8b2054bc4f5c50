// A store that grows when full (the working copy of a course being edited):
// whatever fills it (one large write, many sub-files, a rewrite of a large
// sub-file beside its old content) goes on in a larger store, with every
// sub-file as it was, open sub-files still open, and a sound file on disk
// that reopens. A growth the file system refuses leaves the file as it was.
#include "platform/core/ErrorCodes.h"
#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using storetest::MessageRecorder;

std::string Pattern(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// A small store (16 slots, 64 sectors of 512 bytes) that grows when full.
struct GrowingStore {
    testsupport::TempDir dir;
    std::string path = dir.file("course.QXC");
    CPmtStore store;
    // What every sub-file is to hold.
    std::map<std::string, std::string> model;

    GrowingStore()
    {
        EXPECT_TRUE(store.CreateFile(path.c_str(), 16, 64, 512));
        store.SetGrowsWhenFull(TRUE);
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        storetest::WriteSubFile(store, name.c_str(), bytes);
        model[name] = bytes;
    }
    // Every sub-file holds what it is to hold, and no other is there.
    void ExpectModel(CPmtStore& s)
    {
        std::unique_ptr<CStringArray> names(s.GetSubFileNames());
        ASSERT_TRUE(names);
        EXPECT_EQ(static_cast<INT_PTR>(model.size()), names->GetSize());
        for (const auto& [name, bytes] : model)
            EXPECT_TRUE(storetest::ReadSubFile(s, name.c_str(), "<missing>") == bytes) << name;
    }
};

struct FillCase {
    const char* what;
    std::function<void(GrowingStore&)> fill;
};

TEST(StoreGrowth, AStoreThatGrowsWhenFullTakesWhateverFillsItAndStaysSound)
{
    const FillCase cases[] = {
        {"one write of three times the capacity",
         [](GrowingStore& g) {
             g.Put("small", Pattern(700, 1));
             g.Put("big", Pattern(3 * 64 * 512, 2));
         }},
        {"more sub-files than slots",
         [](GrowingStore& g) {
             for (int i = 0; i < 40; ++i)
                 g.Put("page" + std::to_string(i) + ".PG", Pattern(300 + 10 * i, 10 + i));
         }},
        {"a sub-file written on while another fills the store",
         [](GrowingStore& g) {
             CPmtSubFile open(&g.store);
             ASSERT_TRUE(open.Create("open"));
             const std::string head = Pattern(5000, 3), tail = Pattern(9000, 4);
             ASSERT_EQ(5000, open.Write(head.data(), 5000));
             g.Put("filler", Pattern(40000, 5));
             ASSERT_EQ(9000, open.Write(tail.data(), 9000));
             ASSERT_TRUE(open.Close());
             g.model["open"] = head + tail;
         }},
        {"a large sub-file written anew beside its old content",
         [](GrowingStore& g) {
             g.Put("page.PG", Pattern(20000, 6));
             CAppFile file;
             file.SetMode(APPFILE_SUBFILE);
             ASSERT_TRUE(file.OpenFile(&g.store, "page.PG", CFile::modeCreate | CFile::modeWrite));
             const std::string again = Pattern(30000, 7);
             file.Write(again.data(), static_cast<UINT>(again.size()));
             file.Close();
             g.model["page.PG"] = again;
         }},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        MessageRecorder boxes;
        GrowingStore g;
        c.fill(g);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_GT(static_cast<long long>(g.store.GetSectorCount()) * g.store.GetSlotCount(), 64LL * 16);
        EXPECT_EQ(512, g.store.GetSectorSize());
        g.ExpectModel(g.store);
        ASSERT_TRUE(g.store.Close());
        EXPECT_EQ(std::vector<std::string>{"course.QXC"}, FolderEntries(g.dir.path()));
        EXPECT_TRUE(storetest::StoreProblems(g.path).empty()) << storetest::StoreProblems(g.path).front();
        CPmtStore again;
        ASSERT_TRUE(again.Open(g.path.c_str(), FALSE));
        ASSERT_TRUE(again.LoadTables());
        g.ExpectModel(again);
    }
}

TEST(StoreGrowth, AStoreThatDoesNotGrowIsFullAsBefore)
{
    MessageRecorder boxes;
    GrowingStore g;
    g.store.SetGrowsWhenFull(FALSE);
    CPmtSubFile sub(&g.store);
    ASSERT_TRUE(sub.Create("big"));
    const std::string big = Pattern(2 * 64 * 512, 1);
    EXPECT_EQ(0, sub.Write(big.data(), static_cast<int>(big.size())));
    EXPECT_TRUE(boxes.Saw("File is Full"));
    EXPECT_EQ(64, g.store.GetSectorCount());
}

// The file system refuses the grown copy (a file-size limit, as a full disk
// would): the write fails, the reason is left for the caller to tell rather
// than "File is Full", nothing stays beside the store, and the store keeps
// working as it was.
TEST(StoreGrowth, AGrowthTheFileSystemRefusesLeavesTheStoreAsItWas)
{
    MessageRecorder boxes;
    GrowingStore g;
    g.Put("one", Pattern(20000, 1));
    ASSERT_TRUE(g.store.Flush());
    const auto bytes = storetest::ReadBytes(g.path);
    CPmtSubFile sub(&g.store);
    ASSERT_TRUE(sub.Create("two"));
    const std::string big = Pattern(30000, 2);
    platform::TakeLastWriteError();
    {
        testsupport::FileSizeLimit limit(bytes.size());
        ASSERT_TRUE(limit.Set());
        EXPECT_EQ(0, sub.Write(big.data(), static_cast<int>(big.size())));
    }
    EXPECT_EQ(ERROR_FILE_TOO_LARGE, platform::TakeLastWriteError());
    EXPECT_FALSE(boxes.Saw("File is Full"));
    EXPECT_EQ(64, g.store.GetSectorCount());
    sub.DeleteOpen();
    ASSERT_TRUE(g.store.Flush());
    EXPECT_EQ(std::vector<std::string>{"course.QXC"}, FolderEntries(g.dir.path()));
    g.ExpectModel(g.store);
    // Once the file system lets it, the store grows and takes the write.
    g.Put("two", big);
    g.ExpectModel(g.store);
    ASSERT_TRUE(g.store.Close());
    EXPECT_TRUE(storetest::StoreProblems(g.path).empty());
}

} // namespace
