/*
 * Checks a cache of preview windows, looked up by file name and number, with fakes in place of
 * real windows. UseFakes gives the cache a maker, so a miss in Get ends in a FakeWindow, and both
 * the maker and the fakes record into a shared Log. The tests compare that record with what the
 * cache reports about its slots. The maker is set before the first Get.
 */
#include "exchange/PreviewWindowCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Declared before the cache in both tests, because a FakeWindow keeps a reference to it and writes
// to it from its destructor, which can run as late as the cache's own.
struct Log {
    std::vector<std::string> made;
    std::vector<std::string> destroyed;
    std::vector<std::string> hidden;
};

class FakeWindow : public CPreviewWindow {
public:
    FakeWindow(Log& log, CString file, int key) : m_log(log), m_file(std::move(file)), m_key(key) {}
    ~FakeWindow() override { m_log.destroyed.push_back(Name()); }
    CString GetFileName() const override { return m_file; }
    void Hide() override { m_log.hidden.push_back(Name()); }
    std::string Name() const { return m_file.str() + "#" + std::to_string(m_key); }

private:
    Log& m_log;
    CString m_file;
    int m_key;
};

void UseFakes(CPreviewWindowCache& cache, Log& log)
{
    cache.SetMaker([&log](const CString& file, int key) -> std::unique_ptr<CPreviewWindow> {
        // A refused file returns before the entry in `made`, so that list counts only windows that
        // were really created.
        if (file.Find("unreadable") >= 0)
            return nullptr;
        log.made.push_back(file.str() + "#" + std::to_string(key));
        return std::make_unique<FakeWindow>(log, file, key);
    });
}

} // namespace

TEST(PreviewWindowCache, ReusesByFileAndKey)
{
    Log log;
    CPreviewWindowCache cache;
    UseFakes(cache, log);
    CPreviewWindow* a = cache.Get("a.bmp", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.Get("a.bmp", 0), a);
    EXPECT_NE(cache.Get("a.bmp", 1), a); // same file, another item
    EXPECT_NE(cache.Get("A.bmp", 0), a); // names compare exactly
    EXPECT_EQ(cache.Get("unreadable.bmp", 2), nullptr);
    EXPECT_EQ(cache.GetCount(), 3);
    EXPECT_EQ(log.made.size(), 3u);

    cache.Hide(1);
    EXPECT_EQ(log.hidden, std::vector<std::string>{"a.bmp#1"});
    cache.Remove(1);
    EXPECT_EQ(log.destroyed, std::vector<std::string>{"a.bmp#1"});
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.GetKey(1), 0); // the gap is closed
    EXPECT_STREQ(cache.GetSlot(1)->GetFileName(), "A.bmp");
    cache.Remove(7);
    EXPECT_EQ(cache.GetCount(), 2);
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0);
    // One window went through Remove and two through Clear.
    EXPECT_EQ(log.destroyed.size(), 3u);
}

TEST(PreviewWindowCache, EvictsTheOldestWhenFull)
{
    // Outlives the inner block so the windows destroyed with the cache are still recorded. In all
    // 102 are made (100, then t100, then t0 again); t0, t1 and the removed one go early, and 99
    // are left for the end.
    Log log;
    {
        CPreviewWindowCache cache;
        UseFakes(cache, log);
        for (int i = 0; i < CPreviewWindowCache::kSlots; ++i)
            ASSERT_NE(cache.Get(("t" + std::to_string(i) + ".bmp").c_str(), i), nullptr);
        EXPECT_TRUE(log.destroyed.empty());
        EXPECT_EQ(cache.GetCount(), 100);

        // The 101st window pushes out the first one made.
        ASSERT_NE(cache.Get("t100.bmp", 100), nullptr);
        EXPECT_EQ(log.destroyed, std::vector<std::string>{"t0.bmp#0"});
        EXPECT_EQ(cache.GetCount(), 100);
        // The slots move down on eviction: key 1 takes slot 0 and the new key 100 takes slot 99.
        EXPECT_EQ(cache.GetKey(0), 1);
        EXPECT_EQ(cache.GetKey(99), 100);

        // The first item painted again is made again, evicting the next oldest.
        const size_t before = log.made.size();
        ASSERT_NE(cache.Get("t0.bmp", 0), nullptr);
        EXPECT_EQ(log.made.size(), before + 1);
        EXPECT_EQ(log.destroyed.back(), "t1.bmp#1");
        EXPECT_EQ(cache.GetKey(99), 0);

        // Removing from a full cache empties its last slot.
        cache.Remove(50);
        EXPECT_EQ(cache.GetCount(), 99);
        EXPECT_EQ(cache.GetSlot(99), nullptr);
    }
    // The cache's end destroys every window it still holds, once.
    EXPECT_EQ(log.destroyed.size(), 3u + 99u);
}
