// The directory index in memory: against a plain walk of a model directory
// through random changes, and against the entries the store writes.
#include "store/PmtDirIndex.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct ModelEntry {
    int state = 0;
    bool damaged = false;
    std::string name;
    CPmtDirIndex::Fields fields;
};

std::vector<unsigned char> EntryBytes(const ModelEntry& m)
{
    std::vector<unsigned char> e(PMT_DIR_ENTRY_SIZE, 0x55);
    std::memset(e.data() + 8, 0, 256);
    if (m.damaged)
        std::memset(e.data() + 8, 'x', 256);
    else
        std::memcpy(e.data() + 8, m.name.data(), m.name.size());
    storetest::PutLe32(e, 264, static_cast<uint32_t>(m.fields.nRefCount));
    storetest::PutLe32(e, 268, static_cast<uint32_t>(m.fields.nSlot));
    storetest::PutLe32(e, 272, static_cast<uint32_t>(m.fields.nSize));
    storetest::PutLe32(e, 280, static_cast<uint32_t>(m.state));
    storetest::PutLe32(e, 288, static_cast<uint32_t>(m.fields.nTime));
    return e;
}

// What a walk from entry 0 finds for a name: the first in-use entry whose
// whole name matches.
int WalkFind(const std::vector<ModelEntry>& model, const std::string& name)
{
    for (size_t k = 0; k < model.size(); ++k)
        if (model[k].state == PMT_ENTRY_IN_USE && !model[k].damaged && model[k].name == name)
            return static_cast<int>(k);
    return -1;
}

void ExpectSameAsWalk(const CPmtDirIndex& index, const std::vector<ModelEntry>& model,
                      const std::vector<std::string>& names)
{
    ASSERT_EQ(static_cast<int>(model.size()), index.Count());
    int firstDeleted = -1;
    for (size_t k = 0; k < model.size(); ++k) {
        EXPECT_EQ(model[k].state, index.State(static_cast<int>(k))) << k;
        EXPECT_EQ(model[k].damaged, index.IsDamaged(static_cast<int>(k))) << k;
        EXPECT_EQ(model[k].damaged, index.Damaged().count(static_cast<int>(k)) == 1) << k;
        // A deleted entry has given up its slot; one that still names a
        // slot had its state word damaged, and is not reused.
        const bool reusable = model[k].state == PMT_ENTRY_DELETED && model[k].fields.nSlot == -1;
        const bool unknown = (model[k].state != PMT_ENTRY_IN_USE && model[k].state != PMT_ENTRY_DELETED) ||
                             (model[k].state == PMT_ENTRY_DELETED && !reusable);
        EXPECT_EQ(unknown, index.UnknownState().count(static_cast<int>(k)) == 1) << k;
        if (firstDeleted < 0 && reusable)
            firstDeleted = static_cast<int>(k);
    }
    EXPECT_EQ(firstDeleted, index.FirstDeleted());
    for (const std::string& name : names) {
        CPmtDirIndex::Fields fields;
        const int k = index.Find(name, &fields);
        ASSERT_EQ(WalkFind(model, name), k) << name;
        if (k >= 0) {
            const ModelEntry& m = model[static_cast<size_t>(k)];
            EXPECT_EQ(m.fields.nSlot, fields.nSlot);
            EXPECT_EQ(m.fields.nSize, fields.nSize);
            EXPECT_EQ(m.fields.nTime, fields.nTime);
            EXPECT_EQ(m.fields.nRefCount, fields.nRefCount);
        }
    }
}

} // namespace

// A directory read whole, then appends, rewrites (to another name,
// deleted, damaged, an unknown state) and cuts, with few names so that entries share names and the table's
// runs of places grow, shrink and wrap; after every step the index answers
// as a walk of the entries would.
TEST(PmtDirIndex, AnswersAsAWalkThroughRandomChanges)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("P" + std::to_string(i) + ".PG");
    names.push_back("");
    names.push_back("p0.pg"); // another name: case counts
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CPmtDirIndex index;
        std::vector<ModelEntry> model;
        auto randomEntry = [&](int step) {
            ModelEntry m;
            const unsigned kind = rng() % 10;
            m.state = kind < 7 ? PMT_ENTRY_IN_USE : kind < 9 ? PMT_ENTRY_DELETED : 7;
            m.damaged = m.state == PMT_ENTRY_IN_USE && rng() % 25 == 0;
            m.name = m.state == PMT_ENTRY_IN_USE && !m.damaged ? names[rng() % 40] : std::string();
            m.fields = {static_cast<int>(rng() % 1000), static_cast<int>(rng() % 100000), step,
                        static_cast<int>(rng() % 5) - 1};
            if (m.state == PMT_ENTRY_DELETED && rng() % 4 != 0)
                m.fields.nSlot = -1;
            return m;
        };
        // A directory read whole when the store is loaded (the table is
        // built at the end, from a guess of its size that falls short).
        index.BeginWalk(50);
        for (int i = 0; i < 300; ++i) {
            model.push_back(randomEntry(i));
            index.Append(EntryBytes(model.back()).data());
        }
        index.EndWalk();
        ExpectSameAsWalk(index, model, names);
        for (int step = 0; step < 3000; ++step) {
            const ModelEntry m = randomEntry(step);
            const std::vector<unsigned char> bytes = EntryBytes(m);
            const unsigned action = rng() % 20;
            if (model.empty() || action < 9) {
                index.Append(bytes.data());
                model.push_back(m);
            } else if (action < 19) {
                const int k = static_cast<int>(rng() % model.size());
                index.Set(k, bytes.data());
                model[static_cast<size_t>(k)] = m;
            } else {
                const int k = static_cast<int>(rng() % model.size());
                index.CutAt(k);
                model.resize(static_cast<size_t>(k));
            }
            ExpectSameAsWalk(index, model, names);
            if (HasFailure())
                return;
        }
        index.Clear();
        model.clear();
        ExpectSameAsWalk(index, model, names);
    }
}

// A sub-file opened by name takes its slot, size, time and reference
// count from the index: after every kind of change of its entry they are
// what the entry in the file says.
TEST(PmtDirIndex, OpenSeesWhatTheEntryHolds)
{
    storetest::MessageRecorder boxes;
    storetest::ScratchCourse c(256, 512);
    const struct {
        const char* what;
        void (*change)(CPmtStore&);
    } cases[] = {
        {"written", [](CPmtStore&) {}},
        {"rewritten longer",
         [](CPmtStore& s) { storetest::WriteSubFile(s, "A.PG", std::string(1500, 'b')); }},
        {"a reference added",
         [](CPmtStore& s) {
             CPmtSubFile sub(&s);
             sub.ResetReferenceCounts();
             sub.AddReference("A.PG");
             sub.AddReference("A.PG");
         }},
        {"its time set",
         [](CPmtStore& s) {
             CPmtSubFile sub(&s);
             ASSERT_TRUE(sub.Open("A.PG"));
             sub.SetTime(12345);
             sub.Write("x", 1);
             sub.SetTime(12345);
             sub.Close();
         }},
        {"replaced through a staging file",
         [](CPmtStore& s) {
             CPmtSubFile staging(&s);
             ASSERT_TRUE(staging.Create(CPmtSubFile::StagingName("A.PG").GetString()));
             staging.Write("new", 3);
             ASSERT_TRUE(staging.CommitOver("A.PG"));
         }},
        {"deleted and made again",
         [](CPmtStore& s) {
             CPmtSubFile(&s).Delete("A.PG");
             storetest::WriteSubFile(s, "A.PG", "again");
         }},
    };
    storetest::WriteSubFile(c.store, "A.PG", "first");
    storetest::WriteSubFile(c.store, "B.PG", "other");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.change(c.store);
        CPmtSubFile entry(&c.store);
        const int nIndex = entry.FindEntry("A.PG");
        ASSERT_GE(nIndex, 0);
        CPmtSubFile opened(&c.store);
        ASSERT_TRUE(opened.Open("A.PG"));
        EXPECT_EQ(nIndex, opened.GetEntryIndex());
        EXPECT_EQ(entry.EntrySlot(), opened.GetSlot());
        EXPECT_EQ(entry.EntrySize(), opened.GetSize());
        EXPECT_EQ(entry.EntryTime(), opened.GetTime());
        EXPECT_EQ(entry.EntryRefCount(), opened.GetReferenceCount());
        EXPECT_STREQ("A.PG", opened.GetName());
        opened.Close();
        EXPECT_EQ("other", storetest::ReadSubFile(c.store, "B.PG"));
    }
}
