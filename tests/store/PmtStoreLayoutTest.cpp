// How the page store lays out its bytes must never change: a course written
// by this program is read by every other copy of it. A fixed run of
// creates, rewrites, writes at offsets, truncations, deletes, staged
// replacements and reopenings, on a store whose directory spans many
// sectors, must leave exactly the bytes it has always left (their hash was
// recorded once). Reads at random offsets of long and short sub-files,
// between changes of their chains, must give back what was written.
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The size and FNV-1a hash of the bytes the fixed sequence leaves.
constexpr size_t kGoldenSize = 829648;
constexpr uint64_t kGoldenHash = 16892023835646179934ull;

uint64_t Fnv1a(const std::vector<unsigned char>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

std::string Bytes(std::mt19937& rng, size_t n)
{
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>('A' + rng() % 26);
    return s;
}

std::string Name(unsigned n)
{
    char name[32];
    std::snprintf(name, sizeof name, "F%04u.PG", n);
    return name;
}

// Writes data at an offset of the named sub-file (made when missing), with
// a fixed time so that the entry's bytes do not depend on the clock.
void WriteAt(CPmtStore& store, const std::string& name, const std::string& data, int nOffset, bool bCreate)
{
    CPmtSubFile sub(&store);
    if (bCreate) {
        ASSERT_TRUE(sub.Create(name.c_str())) << name;
    } else {
        ASSERT_TRUE(sub.Open(name.c_str())) << name;
    }
    sub.Seek(nOffset, 0);
    if (!data.empty()) {
        ASSERT_EQ(static_cast<int>(data.size()), sub.Write(data.data(), static_cast<int>(data.size()))) << name;
    }
    sub.SetTime(1000 + nOffset);
    sub.Close();
}

std::string ReadAt(CPmtStore& store, const std::string& name, int nOffset, int nCount)
{
    CPmtSubFile sub(&store);
    if (!sub.Open(name.c_str()))
        return "<missing>";
    sub.Seek(nOffset, 0);
    std::string out(static_cast<size_t>(nCount), '\0');
    out.resize(static_cast<size_t>(std::max(sub.Read(out.data(), nCount), 0)));
    sub.Close();
    return out;
}

// The fixed run, checked against a model of every sub-file's bytes.
void RunFixedSequence(CPmtStore& store, const std::string& path, std::map<std::string, std::string>& model)
{
    std::mt19937 rng(29);
    for (unsigned i = 0; i < 400; ++i) {
        std::string data = Bytes(rng, rng() % 3000);
        WriteAt(store, Name(i), data, 0, true);
        model[Name(i)] = data;
    }
    for (int step = 0; step < 400; ++step) {
        const std::string name = Name(rng() % 450);
        const bool bExists = model.count(name) != 0;
        switch (rng() % 6) {
        case 0: { // rewrite from the start
            std::string data = Bytes(rng, rng() % 5000);
            WriteAt(store, name, data, 0, true);
            model[name] = data;
            break;
        }
        case 1: { // delete
            CPmtSubFile sub(&store);
            EXPECT_EQ(bExists, sub.Delete(name.c_str()) == TRUE) << name;
            model.erase(name);
            break;
        }
        case 2: { // write inside or past the end
            if (!bExists)
                break;
            std::string& have = model[name];
            const int nOffset = static_cast<int>(rng() % (have.size() + 1));
            std::string data = Bytes(rng, rng() % 2000);
            WriteAt(store, name, data, nOffset, false);
            if (have.size() < nOffset + data.size())
                have.resize(nOffset + data.size());
            have.replace(static_cast<size_t>(nOffset), data.size(), data);
            break;
        }
        case 3: { // cut shorter
            if (!bExists)
                break;
            std::string& have = model[name];
            const int nLength = static_cast<int>(rng() % (have.size() + 1));
            CPmtSubFile sub(&store);
            ASSERT_TRUE(sub.Open(name.c_str()));
            ASSERT_TRUE(sub.SetLength(nLength));
            sub.SetTime(7);
            sub.Close();
            have.resize(static_cast<size_t>(nLength));
            break;
        }
        case 4: { // staged replacement
            std::string data = Bytes(rng, rng() % 4000);
            const CString strStaging = CPmtSubFile::StagingName(name.c_str());
            CPmtSubFile sub(&store);
            ASSERT_TRUE(sub.Create(strStaging.GetString()));
            if (!data.empty()) {
                ASSERT_EQ(static_cast<int>(data.size()), sub.Write(data.data(), static_cast<int>(data.size())));
            }
            sub.SetTime(9);
            ASSERT_TRUE(sub.CommitOver(name.c_str()));
            model[name] = data;
            break;
        }
        default: { // read back somewhere
            if (!bExists)
                break;
            const std::string& have = model[name];
            const int nOffset = static_cast<int>(rng() % (have.size() + 1));
            const int nCount = static_cast<int>(rng() % 3000);
            EXPECT_EQ(have.substr(static_cast<size_t>(nOffset), static_cast<size_t>(nCount)),
                      ReadAt(store, name, nOffset, nCount))
                << name;
            break;
        }
        }
        if (step == 200) {
            ASSERT_TRUE(store.Close());
            ASSERT_TRUE(store.Open(path.c_str(), TRUE));
            ASSERT_TRUE(store.LoadTables());
        }
    }
}

} // namespace

TEST(PmtStoreLayout, FixedSequenceWritesTheSameBytesAsAlways)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("layout.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), 700, 12000, 256));
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    std::map<std::string, std::string> model;
    RunFixedSequence(store, path, model);
    ASSERT_TRUE(store.Close());

    const std::vector<unsigned char> bytes = storetest::ReadBytes(path);
    EXPECT_EQ(kGoldenSize, bytes.size());
    EXPECT_EQ(kGoldenHash, Fnv1a(bytes));

    // Everything reads back after reopening, at every offset asked.
    ASSERT_TRUE(store.Open(path.c_str(), FALSE));
    ASSERT_TRUE(store.LoadTables());
    std::mt19937 rng(5);
    for (const auto& [name, data] : model) {
        EXPECT_EQ(data, ReadAt(store, name, 0, static_cast<int>(data.size()) + 10)) << name;
        const int nOffset = static_cast<int>(rng() % (data.size() + 1));
        EXPECT_EQ(data.substr(static_cast<size_t>(nOffset)), ReadAt(store, name, nOffset, 6000)) << name;
    }
}

// A long sub-file read backwards and at random places, while another one
// grows and shrinks between the reads (their chains interleave).
TEST(PmtStoreLayout, LongChainsReadAtAnyOffsetWhileOthersChange)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("long.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(path.c_str(), 32, 4000, 64));
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    std::mt19937 rng(3);
    std::string longData, otherData;
    for (int round = 0; round < 40; ++round) {
        std::string more = Bytes(rng, 500 + rng() % 500);
        WriteAt(store, "LONG", more, static_cast<int>(longData.size()), round == 0);
        longData += more;
        otherData = Bytes(rng, rng() % 3000);
        WriteAt(store, "OTHER", otherData, 0, true);
        if (round % 5 == 4) { // the long one loses its tail and grows again
            const int nLength = static_cast<int>(longData.size() / 2);
            CPmtSubFile sub(&store);
            ASSERT_TRUE(sub.Open("LONG"));
            ASSERT_TRUE(sub.SetLength(nLength));
            sub.Close();
            longData.resize(static_cast<size_t>(nLength));
        }
        for (int k = 0; k < 8; ++k) {
            const int nOffset = static_cast<int>(rng() % (longData.size() + 1));
            EXPECT_EQ(longData.substr(static_cast<size_t>(nOffset), 200), ReadAt(store, "LONG", nOffset, 200))
                << "round " << round << " offset " << nOffset;
        }
        EXPECT_EQ(otherData, ReadAt(store, "OTHER", 0, 4000));
    }
    EXPECT_EQ(static_cast<int>((longData.size() + 63) / 64), [&] {
        CPmtSubFile sub(&store);
        sub.Open("LONG");
        return store.GetChainLength(sub.GetSlot());
    }());
}
