// The store tells its owner of every change to a named sub-file, whatever
// wrote it (a new file, new bytes, a shorter file, a file replaced, renamed
// or deleted, a file copied in by a worker thread), and of nothing else: a
// file read, or written again with the bytes it held, is no change.
#include "tests/store/StoreTestSupport.h"

#include "store/PmtSubFile.h"

#include <thread>

namespace {

using namespace storetest;

struct SubFileStep {
    const char* name;
    void (*step)(CPmtStore& store);
    bool bChange;
};

void PrintTo(const SubFileStep& step, std::ostream* os)
{
    *os << step.name;
}

// Writes the bytes into an existing sub-file in place, from its start,
// then cuts it to their length (as the course settings are written).
void WriteInPlace(CPmtStore& store, const char* name, const std::string& bytes)
{
    CPmtSubFile sub(&store);
    ASSERT_TRUE(sub.Open(name));
    ASSERT_EQ(sub.Write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_TRUE(sub.SetLength(static_cast<int>(bytes.size())));
    sub.Close();
}

const std::string kHeld = "Erster Test\r\nBuch 1\r\n";
// Longer than a sector and a compare block, so that the comparison covers
// more than one of each.
const std::string kLong = std::string(70000, 'x') + "end";

const SubFileStep kSteps[] = {
    {"ReadOnly", [](CPmtStore& store) { EXPECT_EQ(ReadSubFile(store, "A.TST"), kHeld); }, false},
    {"WrittenAgainAsItWas", [](CPmtStore& store) { WriteSubFile(store, "A.TST", kHeld); }, false},
    {"LongFileWrittenAgainAsItWas", [](CPmtStore& store) { WriteSubFile(store, "LONG.PG", kLong); }, false},
    {"WrittenInPlaceAsItWas", [](CPmtStore& store) { WriteInPlace(store, "A.TST", kHeld); }, false},
    {"NewFile", [](CPmtStore& store) { WriteSubFile(store, "B.TST", "Zweiter Test\r\n"); }, true},
    {"NewEmptyFile", [](CPmtStore& store) { WriteSubFile(store, "EMPTY.TST", ""); }, true},
    {"OtherBytes", [](CPmtStore& store) { WriteSubFile(store, "A.TST", "Erster Test\r\nBuch 2\r\n"); }, true},
    {"LastByteOfALongFile",
     [](CPmtStore& store) { WriteSubFile(store, "LONG.PG", std::string(70000, 'x') + "enD"); }, true},
    {"Shorter", [](CPmtStore& store) { WriteSubFile(store, "A.TST", "Erster Test\r\n"); }, true},
    {"OtherBytesInPlace", [](CPmtStore& store) { WriteInPlace(store, "A.TST", "Erster Test\r\nBuch 3\r\n"); }, true},
    {"CutInPlace", [](CPmtStore& store) { WriteInPlace(store, "A.TST", "Erster"); }, true},
    {"Deleted", [](CPmtStore& store) { EXPECT_TRUE(CPmtSubFile(&store).Delete("A.TST")); }, true},
    {"CopiedInByAWorkerThread",
     [](CPmtStore& store) {
         std::thread worker([&store] { WriteSubFile(store, "C.TST", "vom Arbeiter"); });
         worker.join();
     },
     true},
};

class StoreChangeListener : public ::testing::TestWithParam<SubFileStep> {};

TEST_P(StoreChangeListener, TellsOfEveryChangeOfANamedSubFileAndOfNothingElse)
{
    ScratchCourse course(512, 2048);
    WriteSubFile(course.store, "A.TST", kHeld);
    WriteSubFile(course.store, "LONG.PG", kLong);
    int nTold = 0;
    course.store.SetChangeListener([&nTold] { ++nTold; });
    GetParam().step(course.store);
    if (GetParam().bChange)
        EXPECT_GE(nTold, 1);
    else
        EXPECT_EQ(nTold, 0);
}

INSTANTIATE_TEST_SUITE_P(SubFileSteps, StoreChangeListener, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<SubFileStep>& info) { return info.param.name; });

// A write that fails changes nothing and tells nothing: the old sub-file
// stays.
TEST(StoreChangeListenerFull, AWriteThatDoesNotFitTellsNothing)
{
    ScratchCourse course(16, 2048);
    WriteSubFile(course.store, "A.TST", kHeld);
    int nTold = 0;
    course.store.SetChangeListener([&nTold] { ++nTold; });
    MessageRecorder boxes;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&course.store, "A.TST", CFile::modeCreate | CFile::modeWrite));
        const std::string big(64 * 2048, 'y');
        file.Write(big.data(), static_cast<UINT>(big.size()));
        file.Close();
    } catch (CException* e) {
        e->Delete();
    }
    EXPECT_EQ(nTold, 0);
    EXPECT_EQ(course.Sub("A.TST"), kHeld);
}

// What was told adds up: a sub-file made and deleted again (a copy taken in
// for a picture that was then refused) leaves the store as it was, while
// one held before and changed, or deleted and made again, does not; a
// worker's copy counts as any other, and ForgetChanges starts afresh.
struct ChangeSum {
    const char* name;
    void (*steps)(CPmtStore& store);
    bool bNet;
};

void PrintTo(const ChangeSum& sum, std::ostream* os)
{
    *os << sum.name;
}

void Delete(CPmtStore& store, const char* name)
{
    EXPECT_TRUE(CPmtSubFile(&store).Delete(name));
}

const ChangeSum kSums[] = {
    {"NewFileDeletedAgain",
     [](CPmtStore& store) {
         WriteSubFile(store, "BILD.BMP", "BM....");
         Delete(store, "BILD.BMP");
     },
     false},
    {"NewFileWrittenTwiceThenDeleted",
     [](CPmtStore& store) {
         WriteSubFile(store, "BILD.BMP", "BM....");
         WriteSubFile(store, "BILD.BMP", "BM.......");
         Delete(store, "BILD.BMP");
     },
     false},
    {"NewFileOfAWorkerDeletedAgain",
     [](CPmtStore& store) {
         std::thread worker([&store] { WriteSubFile(store, "FILM.AVI", "RIFF"); });
         worker.join();
         Delete(store, "FILM.AVI");
     },
     false},
    {"NewFileKept", [](CPmtStore& store) { WriteSubFile(store, "BILD.BMP", "BM...."); }, true},
    {"HeldFileChanged", [](CPmtStore& store) { WriteSubFile(store, "A.TST", "Anders\r\n"); }, true},
    {"HeldFileDeletedAndMadeAgain",
     [](CPmtStore& store) {
         Delete(store, "A.TST");
         WriteSubFile(store, "A.TST", kHeld);
     },
     true},
    {"NewFileDeletedBesideAHeldFileChanged",
     [](CPmtStore& store) {
         WriteSubFile(store, "BILD.BMP", "BM....");
         WriteSubFile(store, "A.TST", "Anders\r\n");
         Delete(store, "BILD.BMP");
     },
     true},
    {"ChangesForgottenThenTheNewFileDeleted",
     [](CPmtStore& store) {
         WriteSubFile(store, "BILD.BMP", "BM....");
         store.ForgetChanges();
         Delete(store, "BILD.BMP");
     },
     true},
};

class StoreChangeSum : public ::testing::TestWithParam<ChangeSum> {};

TEST_P(StoreChangeSum, ASubFileMadeAndDeletedAgainLeavesNoChange)
{
    ScratchCourse course(512, 2048);
    WriteSubFile(course.store, "A.TST", kHeld);
    course.store.ForgetChanges();
    int nTold = 0;
    course.store.SetChangeListener([&nTold] { ++nTold; });
    EXPECT_FALSE(course.store.HasNetChanges());
    GetParam().steps(course.store);
    EXPECT_GE(nTold, 1);
    EXPECT_EQ(course.store.HasNetChanges() != FALSE, GetParam().bNet);
}

INSTANTIATE_TEST_SUITE_P(ChangeSums, StoreChangeSum, ::testing::ValuesIn(kSums),
                         [](const ::testing::TestParamInfo<ChangeSum>& info) { return info.param.name; });

} // namespace
