// A working copy is trusted only once its store is checked, and no save
// writes a course whose store fails its own check:
//   - the program killed just before any file call into its working copy
//     (a save, the write after the author's pause, a pause that grows the
//     store): the next run offers the changes back, takes them (Yes) and
//     saves a course that is sound, store and content;
//   - a course file whose directory is damaged (a slot marked free that an
//     entry names, two entries on one slot, an entry longer than its chain),
//     edited and saved: the author is told once what was mended, and the
//     saved course is sound.
// The killed runs are the probe, started like the program; the course is
// "Übungen/Kürs.QXC".
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageNames.h"
#include "store/PmtStore.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/DiskFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace shelltest;
using storetest::Le32;
using storetest::PutLe32;
using testsupport::WriteAll;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

class TornWorkingCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = user.file("\xC3\x9C"
                           "bungen");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        path = folder + "/K\xC3\xBCrs.QXC";
    }
    void MakeCourse()
    {
        std::remove(path.c_str());
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
        original = WholeFile(path);
    }
    std::string Probe(const std::string& how, const std::string& cache)
    {
        ScopedEnv save("BREVAL_PROBE_SAVE", how);
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        return testsupport::ProgramOutput(
            {"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"status=$?\"", SHELL_PROBE_PATH, path});
    }
    // A page of the first book renamed, as the author renames it.
    static void RenameAPage(RunningApp& running)
    {
        CNavObjBase* book = running.view()->FindBookById(1);
        ASSERT_TRUE(book);
        book->SetPageName(1, "Umbenannt");
        book->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
    }

    IsolatedUser user;
    ModalScript script;
    std::string folder, path, original;
};

struct KillCase {
    const char* what;
    const char* how; // what the probe is killed in (BREVAL_PROBE_SAVE "work-kill:<how>:N")
    bool bKeeps = false; // the course holds space that nothing names, which it keeps
    bool bFull = false;  // the course file holds every sector its header gives (as
                         // other makers write it), to its last byte
    int nUsed = 0;       // sectors in use before the kills (a medium fills the
                         // course to them), as in a larger course
    // The course's store made again in another shape first, as another
    // maker's course may be: nSectors sectors (0: as it is), every slot in
    // use (bSlotsFull: a new sub-file grows the slot table), and nFreeLeft
    // sectors left free (-1: as it is), the highest ones.
    int nSectors = 0;
    bool bSlotsFull = false;
    int nFreeLeft = -1;
    int nSlots = 0; // with bSlotsFull: this many slots, short notes filling them
};

// The course's store made again with nSectors sectors and, with bSlotsFull,
// no more slots than its sub-files and those still to come take: its
// sub-files copied into it, byte for byte.
void Reshape(const std::string& path, int nSectors, bool bSlotsFull, int nMoreSlots, int nSlotsAsked)
{
    CPmtStore old;
    ASSERT_TRUE(old.Open(platform::ProgramPath(path), FALSE) && old.LoadTables());
    std::unique_ptr<CStringArray> names(old.GetSubFileNames());
    const int nNeeded = static_cast<int>(names->GetSize()) + 1 + nMoreSlots;
    const int nSlots = nSlotsAsked > 0 ? nSlotsAsked : bSlotsFull ? nNeeded : old.GetSlotCount();
    const std::string made = path + ".shaped";
    CPmtStore shaped;
    ASSERT_TRUE(shaped.CreateFile(platform::ProgramPath(made), nSlots, nSectors > 0 ? nSectors : old.GetSectorCount(),
                                  old.GetSectorSize()));
    ASSERT_TRUE(shaped.Open(platform::ProgramPath(made), TRUE) && shaped.LoadTables());
    for (int i = 0; i < names->GetSize(); ++i)
        ASSERT_TRUE(CAppFile::CopyFile(&old, names->GetAt(i), APPFILE_SUBFILE, &shaped, names->GetAt(i), APPFILE_SUBFILE));
    for (int i = 0; bSlotsFull && i < nSlots - nNeeded; ++i)
        storetest::WriteSubFile(shaped, ("N" + std::to_string(1000 + i) + ".TXT").c_str(), "n");
    ASSERT_TRUE(shaped.Close());
    old.Close();
    ASSERT_EQ(std::rename(made.c_str(), path.c_str()), 0);
}

// Space that nothing names put into the course file, as another program may
// leave it: a chain in a free slot and a sector in use in no chain, their
// bytes written. Gives their sectors.
std::set<int> PutUnnamedSpace(const std::string& path)
{
    std::vector<unsigned char> b = storetest::ReadBytes(path);
    const int slots = static_cast<int>(Le32(b, 54));
    const int sectors = static_cast<int>(Le32(b, 58));
    const int sectorSize = static_cast<int>(Le32(b, 62));
    const size_t tables = 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors));
    int slot = slots - 1;
    while (slot >= 0 && Le32(b, 96 + 4 * static_cast<size_t>(slot)) != 0xFFFFFFFFu)
        --slot;
    std::vector<int> free;
    for (int s = 0; s < sectors && free.size() < 3; ++s)
        if (Le32(b, 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(s))) == 0xFFFFFFFFu)
            free.push_back(s);
    if (slot < 0 || free.size() < 3)
        return {};
    b.resize(std::max(b.size(), tables + (static_cast<size_t>(free.back()) + 1) * static_cast<size_t>(sectorSize)));
    auto link = [&](int s, int next) {
        PutLe32(b, 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(s)), static_cast<uint32_t>(next));
    };
    PutLe32(b, 96 + 4 * static_cast<size_t>(slot), static_cast<uint32_t>(free[0]));
    link(free[0], free[1]);
    link(free[1], -2);
    link(free[2], -2);
    for (int s : free)
        for (size_t i = 0; i < static_cast<size_t>(sectorSize); ++i)
            b[tables + static_cast<size_t>(s) * static_cast<size_t>(sectorSize) + i] = static_cast<unsigned char>('k' + s % 7);
    storetest::WriteBytes(path, b);
    return std::set<int>(free.begin(), free.end());
}

// Each kind of write a case of its own: every one kills the program at each
// of its file calls in turn, and the cases run side by side.
class TornWorkingCopyKill : public TornWorkingCopy, public ::testing::WithParamInterface<KillCase> {};

const KillCase kKillCases[] = {
    {"a save", "save"},
    {"a pause", "pause"},
    {"a pause that grows the store", "grow"},
    {"the first pause after the store grew", "after-grow"},
    {"the first pause after a store written to its end grew", "after-grow", false, true},
    // A course of some two hundred sectors in use, grown and typed into.
    {"the first pause after a store of two hundred sectors grew", "after-grow", false, false, 200},
    // What the killed write left is freed; what the course kept stays, under
    // a recovered name.
    {"a save of a course that keeps space nothing names", "save", true},
    // Another maker's course of 210 sectors, written to its end, with no
    // room left: the typing grows it.
    {"typing into a full course written to its end", "type", false, true, 0, 210, false, 0},
    {"typing into a course written to its end with its last sector free", "type", false, true, 0, 210, false, 1},
    {"typing into a full course whose last sub-file ends the file", "type", false, false, 0, 210, false, 0},
    {"typing into a course whose slots are all in use", "type", false, true, 0, 210, true, 4},
    {"typing into a full course whose slots are all in use", "type", false, true, 0, 210, true, 0},
    {"the first pause after a full course written to its end grew", "after-grow", false, true, 0, 210, false, 0},
    {"the first pause after a course whose slots are all in use grew", "after-grow", false, true, 0, 210, true, 1},
    {"a pause in a full course written to its end", "pause", false, true, 0, 210, false, 0},
    // Its 512 slots all in use: the slot table grows by a sector's length.
    {"typing into a course whose 512 slots are all in use", "type", false, true, 0, 720, true, 4, 512},
    {"the first pause after a course whose 512 slots are all in use grew", "after-grow", false, true, 0, 720, true, 1, 512},
};

INSTANTIATE_TEST_SUITE_P(Writes, TornWorkingCopyKill, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             std::string name = std::string(info.param.how) + (info.param.bKeeps ? "_KeepingSpace" : "") +
                                                (info.param.bFull ? "_WrittenToItsEnd" : "") +
                                                (info.param.nUsed ? "_Of" + std::to_string(info.param.nUsed) + "Sectors" : "") +
                                                (info.param.nSectors ? "_In" + std::to_string(info.param.nSectors) + "Sectors" : "") +
                                                (info.param.bSlotsFull ? "_SlotsFull" + (info.param.nSlots ? std::to_string(info.param.nSlots) : std::string()) : "") +
                                                (info.param.nFreeLeft >= 0 ? "_Free" + std::to_string(info.param.nFreeLeft) : "");
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_P(TornWorkingCopyKill, AKillAtAnyFileCallIsOfferedBackAndSavedAsASoundCourse)
{
    int nRun = 0;
    {
        const KillCase& c = GetParam();
        SCOPED_TRACE(c.what);
        MakeCourse();
        if (c.nSectors > 0 || c.bSlotsFull)
            Reshape(path, c.nSectors, c.bSlotsFull, c.nFreeLeft >= 0 ? 1 : 0, c.nSlots);
        if (c.nFreeLeft >= 0) {
            // The lowest free sectors filled, the last one half: the file
            // ends inside it unless it is written to its end below.
            CPmtStore store;
            ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE) && store.LoadTables());
            const int nSectorSize = store.GetSectorSize();
            const int nFree = store.GetFreeBytes() / nSectorSize;
            ASSERT_GT(nFree, c.nFreeLeft);
            std::string fill;
            for (int i = 0; fill.size() < static_cast<size_t>(nFree - c.nFreeLeft - 1) * static_cast<size_t>(nSectorSize) + 700; ++i)
                fill += "Band " + std::to_string(i) + " ";
            storetest::WriteSubFile(store, "FILL.BIN", fill);
            ASSERT_EQ(store.GetFreeBytes() / nSectorSize, c.nFreeLeft);
            ASSERT_TRUE(store.Close());
        }
        if (c.bFull) {
            std::vector<unsigned char> b = storetest::ReadBytes(path);
            const size_t tables = 96 + 4 * (static_cast<size_t>(Le32(b, 54)) + Le32(b, 58));
            b.resize(tables + static_cast<size_t>(Le32(b, 58)) * Le32(b, 62), 0);
            // Every sector written: the highest is the last one.
            PutLe32(b, 50, Le32(b, 58) - 1);
            storetest::WriteBytes(path, b);
            original = WholeFile(path);
        }
        if (c.nUsed > 0) {
            CPmtStore store;
            ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE) && store.LoadTables());
            const int nSectorSize = store.GetSectorSize();
            const int nInUse = store.GetSectorCount() - store.GetFreeBytes() / nSectorSize;
            ASSERT_LT(nInUse, c.nUsed);
            std::string fill;
            for (int i = 0; fill.size() < static_cast<size_t>(c.nUsed - nInUse - 1) * static_cast<size_t>(nSectorSize); ++i)
                fill += "Bild " + std::to_string(i) + " ";
            storetest::WriteSubFile(store, "FILL.BIN", fill);
            ASSERT_TRUE(store.Close());
            original = WholeFile(path);
        }
        std::set<int> kept;
        if (c.bKeeps) {
            kept = PutUnnamedSpace(path);
            ASSERT_EQ(kept.size(), 3u);
            original = WholeFile(path);
        }
        bool bThrough = false;
        for (int nCall = 1; nCall <= 200 && !bThrough; ++nCall) {
            SCOPED_TRACE("killed before file call " + std::to_string(nCall));
            WriteAll(path, original);
            // Each killed run with a cache of its own.
            const std::string cache = user.file("cache" + std::to_string(++nRun));
            ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
            const std::string out = Probe(std::string("work-kill:") + c.how + ":" + std::to_string(nCall), cache);
            bThrough = out.find("calls=") != std::string::npos;
            if (bThrough)
                break;
            ASSERT_NE(out.find("killed=" + std::to_string(nCall) + " "), std::string::npos) << out;

            // The next run: Writer mode offers what the killed run left
            // (Yes takes it), and File > Save writes it.
            {
                ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
                ScopedMode writer(TRUE);
                script.messages.clear();
                RunningApp running({path});
                ASSERT_TRUE(running.started);
                ASSERT_TRUE(running.WaitForFirstPage());
                CMentoraDoc* doc = running.doc();
                ASSERT_TRUE(doc->IsEditing());
                if (doc->IsModified()) {
                    EXPECT_TRUE(doc->DoFileSave()) << out << Joined(script.messages);
                }
            }
            const std::vector<std::string> problems = storetest::StoreProblems(path, kept);
            EXPECT_TRUE(problems.empty()) << out << Joined(problems) << "\nmessages:" << Joined(script.messages);
            // Nothing follows the sectors the header gives (a course may end
            // before its last sectors, which hold nothing yet).
            {
                const std::string saved = WholeFile(path);
                ASSERT_GE(saved.size(), 96u);
                const std::vector<unsigned char> head(saved.begin(), saved.begin() + 96);
                const size_t tables = 96 + 4 * (static_cast<size_t>(Le32(head, 54)) + Le32(head, 58));
                EXPECT_LE(saved.size(), tables + static_cast<size_t>(Le32(head, 58)) * Le32(head, 62))
                    << "bytes that follow the tables against what the header gives" << out
                    << "\nmessages:" << Joined(script.messages);
                // The file ends with the highest sector written, as the
                // header gives it.
                EXPECT_LE(saved.size(), tables + (static_cast<size_t>(Le32(head, 50)) + 1) * Le32(head, 62))
                    << "bytes that follow the tables against the highest sector the header gives" << out
                    << "\nmessages:" << Joined(script.messages);
            }
            // Data the course held that nothing named is reachable after
            // the save under a recovered name, byte for byte; nothing is
            // left that no sub-file reaches.
            const std::vector<int> unnamed = storetest::StoreKept(path);
            EXPECT_TRUE(unnamed.empty()) << out << "\nmessages:" << Joined(script.messages);
            if (!kept.empty()) {
                CPmtStore store;
                ASSERT_TRUE(store.Open(platform::ProgramPath(path), FALSE));
                ASSERT_TRUE(store.LoadTables());
                std::string recovered;
                for (const char* name : {"RECOVERED-0001.BIN", "RECOVERED-0002.BIN"})
                    recovered += storetest::ReadSubFile(store, name, "<missing>");
                const std::string sound = WholeFile(path);
                const std::vector<unsigned char> top(sound.begin(), sound.begin() + 96);
                const size_t tablesEnd = 96 + 4 * (static_cast<size_t>(Le32(top, 54)) + Le32(top, 58));
                const size_t sector = Le32(top, 62);
                for (int s : kept)
                    EXPECT_NE(recovered.find(original.substr(tablesEnd + static_cast<size_t>(s) * sector, sector)),
                              std::string::npos)
                        << "sector " << s << out << "\nmessages:" << Joined(script.messages);
            }
            if (kept.empty()) {
                EXPECT_COURSE_WHOLE(path);
            } else {
                const std::string now = WholeFile(path);
                const std::vector<unsigned char> head(original.begin(), original.begin() + 96);
                const size_t tables = 96 + 4 * (static_cast<size_t>(Le32(head, 54)) + Le32(head, 58));
                const size_t sectorSize = Le32(head, 62);
                for (int s : kept)
                    EXPECT_EQ(now.substr(tables + static_cast<size_t>(s) * sectorSize, sectorSize),
                              original.substr(tables + static_cast<size_t>(s) * sectorSize, sectorSize))
                        << "sector " << s;
            }
        }
        EXPECT_TRUE(bThrough);
    }
}

// Killed just before each file call of the first pause's write into the
// working copy (a page renamed): the next run that edits the course offers
// the change back only where taking it back gives it back; one offered and
// taken (Yes) shows the renamed page and marks the course changed, and
// where nothing is offered the course is as it was saved.
TEST_F(TornWorkingCopy, ATakeBackThatIsOfferedGivesBackWhatWasChanged)
{
    const std::string offer = "This course has changes that were never saved: the program ended while they were being "
                              "made.\nDo you want to take them back?";
    MakeCourse();
    bool bThrough = false;
    int nOffered = 0;
    for (int nCall = 1; nCall <= 200 && !bThrough; ++nCall) {
        SCOPED_TRACE("killed before file call " + std::to_string(nCall));
        WriteAll(path, original);
        const std::string cache = user.file("taken" + std::to_string(nCall));
        ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
        const std::string out = Probe("work-kill:pause:" + std::to_string(nCall), cache);
        bThrough = out.find("calls=") != std::string::npos;
        if (bThrough)
            break;
        ASSERT_NE(out.find("killed=" + std::to_string(nCall) + " "), std::string::npos) << out;
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        ScopedMode writer(TRUE);
        script.messages.clear();
        script.messageAnswers = {IDYES};
        RunningApp running({path});
        script.messageAnswers.clear();
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        ASSERT_TRUE(running.doc()->IsEditing());
        const bool bOffered =
            std::find(script.messages.begin(), script.messages.end(), offer) != script.messages.end();
        nOffered += bOffered ? 1 : 0;
        const bool bRenamed = PageNamed(running.view()->FindBookById(1), "Renamed Page") == 1;
        EXPECT_EQ(bRenamed, bOffered) << out << "\nmessages:" << Joined(script.messages);
        EXPECT_EQ(running.doc()->IsModified() != FALSE, bOffered) << out;
    }
    EXPECT_TRUE(bThrough);
    // Some kills leave the change in the copy whole: those are offered.
    EXPECT_GT(nOffered, 0);
}

// Where a named sub-file of a course file is: its directory entry's place in
// the file, and the slot and size it gives.
struct Layout {
    explicit Layout(const std::vector<unsigned char>& b)
    {
        slots = static_cast<int>(Le32(b, 54));
        sectors = static_cast<int>(Le32(b, 58));
        sectorSize = static_cast<int>(Le32(b, 62));
        dirSlot = static_cast<int>(Le32(b, 66));
        tables = 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors));
        for (int s = static_cast<int>(Le32(b, SlotAt(dirSlot))); s >= 0; s = static_cast<int>(Le32(b, LinkAt(s))))
            dirSectors.push_back(s);
    }
    size_t SlotAt(int slot) const { return 96 + 4 * static_cast<size_t>(slot); }
    size_t LinkAt(int sector) const { return 96 + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sector)); }
    size_t EntryAt(int k) const
    {
        const size_t inDir = static_cast<size_t>(k) * 320;
        const size_t sector = static_cast<size_t>(dirSectors[inDir / static_cast<size_t>(sectorSize)]);
        return tables + sector * static_cast<size_t>(sectorSize) + inDir % static_cast<size_t>(sectorSize);
    }
    // The entries in use whose names end with the text, in directory order.
    std::vector<size_t> Entries(const std::vector<unsigned char>& b, const std::string& ending) const
    {
        std::vector<size_t> found;
        for (int k = 0; (static_cast<size_t>(k) + 1) * 320 <= dirSectors.size() * static_cast<size_t>(sectorSize); ++k) {
            const size_t e = EntryAt(k);
            const int state = static_cast<int>(Le32(b, e + 280));
            if (state == 0)
                break;
            const std::string name(reinterpret_cast<const char*>(b.data() + e + 8));
            if (state == 1 && name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                found.push_back(e);
        }
        return found;
    }
    int slots = 0, sectors = 0, sectorSize = 0, dirSlot = 0;
    size_t tables = 0;
    std::vector<int> dirSectors;
};

struct DamageCase {
    const char* what;
    // Damages the course's bytes; returns the name of the sub-file told of.
    std::function<std::string(std::vector<unsigned char>&, const Layout&)> damage;
    const char* told;  // what the message says of it
    bool bWholeAfter;  // the course's content is whole after the mend
    bool bKeepsSpace = false; // the damage leaves space that nothing names, kept as it was
};

std::string NameAt(const std::vector<unsigned char>& b, size_t entry)
{
    return std::string(reinterpret_cast<const char*>(b.data() + entry + 8));
}

TEST_F(TornWorkingCopy, ADamagedDirectoryIsMendedOnceToldAndSavedSound)
{
    const DamageCase cases[] = {
        {"a slot marked free while its entry names it, its sectors kept",
         [](std::vector<unsigned char>& b, const Layout& l) {
             const size_t e = l.Entries(b, ".PG").front();
             PutLe32(b, l.SlotAt(static_cast<int>(Le32(b, e + 268))), 0xFFFFFFFFu);
             return NameAt(b, e);
         },
         "they are its own again", true},
        {"a slot marked free while its entry names it, its sectors free too",
         [](std::vector<unsigned char>& b, const Layout& l) {
             const size_t e = l.Entries(b, ".PG").front();
             const size_t slot = l.SlotAt(static_cast<int>(Le32(b, e + 268)));
             for (int s = static_cast<int>(Le32(b, slot)); s >= 0;) {
                 const int next = static_cast<int>(Le32(b, l.LinkAt(s)));
                 PutLe32(b, l.LinkAt(s), 0xFFFFFFFFu);
                 s = next;
             }
             PutLe32(b, slot, 0xFFFFFFFFu);
             return NameAt(b, e);
         },
         "it is left out", false},
        {"two entries on one slot",
         [](std::vector<unsigned char>& b, const Layout& l) {
             const std::vector<size_t> pages = l.Entries(b, ".PG");
             PutLe32(b, pages[1] + 268, Le32(b, pages[0] + 268));
             PutLe32(b, pages[1] + 272, Le32(b, pages[0] + 272));
             return NameAt(b, pages[1]);
         },
         // The second entry's own chain, in the slot it named before,
         // holds its record whole: it is the entry's again, at its length.
         "its own sectors were found", true},
        {"an entry longer than its chain",
         [](std::vector<unsigned char>& b, const Layout& l) {
             const size_t e = l.Entries(b, ".PG").front();
             PutLe32(b, e + 272, Le32(b, e + 272) + 5u * static_cast<uint32_t>(l.sectorSize));
             return NameAt(b, e);
         },
         "it is cut to the", false},
    };
    MakeCourse();
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes(original.begin(), original.end());
        const Layout layout(bytes);
        const std::string file = c.damage(bytes, layout);
        // A page is told by its book and page name.
        std::string name = file;
        {
            WriteAll(path, original);
            CPmtStore sound;
            if (sound.Open(platform::ProgramPath(path), FALSE) && sound.LoadTables()) {
                const CString shown = PageNamer(sound)(file.c_str());
                if (!shown.IsEmpty())
                    name = shown.Mid(1).GetString();
            }
        }
        WriteAll(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_FALSE(storetest::StoreProblems(path).empty());
        // What nothing names before the mend (a chain cut off from its
        // slot is named again by it).
        const std::vector<int> unnamed = c.bKeepsSpace ? storetest::StoreKept(path) : std::vector<int>();
        ASSERT_EQ(unnamed.empty(), !c.bKeepsSpace);
        {
            ScopedMode writer(TRUE);
            script.messages.clear();
            RunningApp running({path});
            ASSERT_TRUE(running.started);
            running.WaitForFirstPage();
            CMentoraDoc* doc = running.doc();
            ASSERT_TRUE(doc && doc->IsEditing());
            // One message names the sub-file and says what was done.
            int nTold = 0;
            for (const std::string& m : script.messages)
                if (m.find(name) != std::string::npos && m.find(c.told) != std::string::npos &&
                    m.find("mended") != std::string::npos)
                    ++nTold;
            EXPECT_EQ(nTold, 1) << Joined(script.messages);
            RenameAPage(running);
            script.messages.clear();
            EXPECT_TRUE(doc->DoFileSave()) << Joined(script.messages);
            EXPECT_TRUE(script.messages.empty()) << Joined(script.messages);
        }
        const std::set<int> kept(unnamed.begin(), unnamed.end());
        const std::vector<std::string> problems = storetest::StoreProblems(path, kept);
        EXPECT_TRUE(problems.empty()) << Joined(problems);
        EXPECT_EQ(storetest::StoreKept(path), unnamed);
        if (c.bWholeAfter) {
            EXPECT_COURSE_WHOLE(path);
        }
    }
}

} // namespace
