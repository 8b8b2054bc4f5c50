// A mend keeps what it cannot place: seeded random damages of the sample
// course and of a media sample (the sample course with pictures, films and
// a sound in it), mended for writing, a page added and the course closed.
// Every sub-file is then the sound course's, byte for byte, or a message
// names it; no sub-file holds a sector of another's bytes; or the mend
// says what it could not decide and changes nothing.
#include "store/PmtStoreCheck.h"

#include "platform/core/StringArray.h"
#include "store/PmtSubFile.h"
#include "tests/store/MendCourse.h"
#include "tests/store/MendDamages.h"
#include "tests/store/MendRun.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace storetest;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every sub-file of a course, by name.
std::map<std::string, std::string> SubFiles(const std::string& path)
{
    std::map<std::string, std::string> files;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return files;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i)
        files[names->GetAt(i).GetString()] = storetest::ReadSubFile(store, names->GetAt(i).GetString());
    store.Close();
    return files;
}

// The media sample's files: stored under these names in a copy of the
// sample course.
const std::pair<const char*, const char*> kMedia[] = {
    {"TITLE.BMP", MEND_TEST_DATA "/mediasample/TITLE.BMP"},
    {"HOTSPOT.BMP", MEND_TEST_DATA "/mediasample/HOTSPOT.BMP"},
    {"ALPHA.PNG", MEND_TEST_DATA "/mediasample/ALPHA.PNG"},
    {"ANIM.GIF", MEND_TEST_DATA "/mediasample/ANIM.GIF"},
    {"PHOTO.JPG", SAMPLE_MEDIA_DIR "/effects-sunrise.jpg"},
    {"NARRATE.WAV", SAMPLE_MEDIA_DIR "/media-chime.wav"},
    {"CLIP.AVI", MEDIA_TEST_DATA "/rgb-sound.avi"},
    {"CLIP.MPG", MEDIA_TEST_DATA "/rgb-sound.mpg"},
};

class MendKeeps : public ::testing::Test {
public:
    void SetUp() override
    {
        sample = ReadBytes(SAMPLE_COURSE_FILE);
        ASSERT_GT(sample.size(), 96u);
        const std::string path = dir.file("media.qxc");
        WriteBytes(path, sample);
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
            for (const auto& [name, file] : kMedia) {
                const std::string bytes = FileText(file);
                ASSERT_GT(bytes.size(), 1000u) << file;
                WriteSubFile(store, name, bytes);
            }
            ASSERT_TRUE(store.Close());
        }
        media = ReadBytes(path);
        ASSERT_TRUE(StoreProblems(path).empty());
    }

    // Damages the course by the seed, mends it and adds a page; what broke
    // the rule, if anything. *pRefused: the mend could not decide.
    std::vector<std::string> MendSeed(const std::vector<unsigned char>& sound, uint64_t seed, std::string& what,
                                      bool* pRefused = nullptr)
    {
        const std::string path = dir.file("damaged.qxc");
        std::vector<unsigned char> bytes = sound;
        what = menddamage::Damage(bytes, seed);
        WriteBytes(path, bytes);
        WriteBytes(dir.file("sound.qxc"), sound);
        const std::map<std::string, std::string> before = SubFiles(dir.file("sound.qxc"));
        MessageRecorder boxes;
        std::vector<CString> told;
        BOOL bMended = FALSE;
        std::vector<CString> undecided;
        {
            CPmtStore store;
            if (!store.Open(path.c_str(), TRUE) || !CPmtStoreCheck::LoadTablesToMend(store))
                return {"the damaged course does not load for mending"};
            CPmtStoreCheck check(store);
            bMended = check.Mend(told);
            undecided = check.Undecided();
            if (bMended)
                WriteSubFile(store, "ADDED.PG", PageFile(77, 78, 900));
            store.Close();
        }
        if (pRefused)
            *pRefused = !bMended;
        if (!bMended) {
            if (undecided.empty()) {
                std::string text;
                for (const CString& line : told)
                    text += std::string(line.GetString()) + "\n";
                CPmtStore store;
                if (store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store))
                    for (const CString& line : CPmtStoreCheck(store).Check())
                        text += std::string("still: ") + line.GetString() + "\n";
                return {"the mend failed without saying what it could not decide", text};
            }
            return {};
        }
        const std::vector<int> kept = StoreKept(path);
        std::vector<std::string> problems = StoreProblems(path, std::set<int>(kept.begin(), kept.end()));
        // What holds data is in a sub-file the author is told of.
        for (const std::string& p : menddamage::LooseDataProblems(ReadBytes(path), kept))
            problems.push_back(p);
        std::string text;
        for (const CString& line : told)
            text += std::string(line.GetString()) + "\n";
        std::map<std::string, std::string> after = SubFiles(path);
        if (after.count("ADDED.PG") == 0 || after.at("ADDED.PG") != PageFile(77, 78, 900))
            problems.push_back("the page added after the mend does not read back");
        after.erase("ADDED.PG");
        const Layout lay(sound);
        for (const std::string& p : menddamage::KeptProblems(before, after, text, static_cast<size_t>(lay.sectorSize)))
            problems.push_back(p);
        if (!problems.empty())
            problems.push_back("told:\n" + text);
        return problems;
    }
    using Layout = menddamage::Layout;

    testsupport::TempDir dir;
    std::vector<unsigned char> sample, media;
};

} // namespace

// A few hundred seeds over both courses; the fuzz target store_mendkeep runs
// many more. MEND_SEED=n runs only seed n (of both courses).
TEST_F(MendKeeps, EverySubFileIsItsOwnOrNamedAfterSeededDamages)
{
    int nRefused = 0, nSeeds = 0;
    const char* pszOnly = std::getenv("MEND_SEED");
    for (const auto* course : {&sample, &media}) {
        const uint64_t nOnly = pszOnly ? std::strtoull(pszOnly, nullptr, 10) : 0;
        for (uint64_t seed = pszOnly ? nOnly : 1; seed <= (pszOnly ? nOnly : 150); ++seed) {
            std::string what;
            bool bRefused = false;
            const std::vector<std::string> problems = MendSeed(*course, seed, what, &bRefused);
            ++nSeeds;
            nRefused += bRefused;
            std::string text;
            for (const std::string& p : problems)
                text += "\n  " + p;
            EXPECT_TRUE(problems.empty()) << (course == &media ? "media" : "sample") << " seed " << seed << ": " << what
                                          << text;
        }
    }
    // Most damages are mended; only where nothing tells is the course left
    // for reading.
    EXPECT_LT(nRefused, nSeeds / 4) << nRefused << " of " << nSeeds << " refused";
}

namespace {

// The page files of the table: book 1, of about these lengths.
const std::string kBigPage = "0000000100000AAA00000BBB.PG";
const std::string kOtherPage = "0000000100000CCC00000DDD.PG";
const std::string kAlignedPage = "0000000100000EEE00000FFF.PG";

// A page of two records whose first ends exactly at the end of its second
// sector (of nSector bytes), as a page whose elements start in a new
// sector is.
std::string AlignedPageFile(int nSector)
{
    std::string first = PageFile(0xEEE, 0xFFF, 3000);
    const long long nWant = 2LL * nSector - static_cast<long long>(first.size());
    first = PageFile(0xEEE, 0xFFF, static_cast<size_t>(3000 + nWant));
    EXPECT_EQ(first.size(), 2u * static_cast<size_t>(nSector));
    CDataChunk text;
    text.SetName("TERTEXT");
    text.SetCharArray(1, 2500, std::string(2500, 't').data());
    text.UpdateCRC(TRUE);
    const std::vector<unsigned char> second = StoredRecord(text);
    return first + std::string(second.begin(), second.end());
}

// What a row of the table does to the media sample (after MAIN.NAV, the
// big page and its neighbour are written into it, last, so that their
// chains are walked before the media's).
struct KeepCase {
    std::string what;
    std::function<void(std::vector<unsigned char>&, const menddamage::Layout&)> damage;
    std::string told; // a line that must be told ("" for none)
};

const menddamage::Layout::Entry& Named(const menddamage::Layout& lay, const std::string& name)
{
    for (const auto& e : lay.entries)
        if (e.name == name)
            return e;
    static const menddamage::Layout::Entry none;
    ADD_FAILURE() << name << " is not in the course";
    return none;
}

} // namespace

// Each damage the mend once answered by throwing away what the course
// still held: after the mend every sub-file is the sound course's, byte for
// byte, and what was mended is told by its name.
TEST_F(MendKeeps, TableOfCasesTheMendKeeps)
{
    // MAIN.NAV: one sector of records; the big page: 18688 bytes or so.
    const std::string path = dir.file("table.qxc");
    WriteBytes(path, media);
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        WriteSubFile(store, kOtherPage.c_str(), PageFile(0xCCC, 0xDDD, 5000));
        WriteSubFile(store, kBigPage.c_str(), PageFile(0xAAA, 0xBBB, 18600));
        CDataChunk nav;
        nav.SetName("NAV_CHK");
        nav.SetCharArray(1, 1600, std::string(1600, 'n').data());
        nav.UpdateCRC(TRUE);
        const std::vector<unsigned char> navBytes = StoredRecord(nav);
        WriteSubFile(store, "MAIN.NAV", std::string(navBytes.begin(), navBytes.end()));
        WriteSubFile(store, kAlignedPage.c_str(), AlignedPageFile(Layout(ReadBytes(path)).sectorSize));
        ASSERT_TRUE(store.Close());
    }
    const std::vector<unsigned char> sound = ReadBytes(path);
    const std::map<std::string, std::string> soundFiles = SubFiles(path);
    const menddamage::Layout lay(sound);
    const int S = lay.sectorSize;
    ASSERT_EQ(lay.Chain(sound, Named(lay, "MAIN.NAV").slot).size(), 1u);

    std::vector<KeepCase> cases;
    // A book chain that runs into the middle of each medium's chain.
    for (const char* medium : {"TITLE.BMP", "HOTSPOT.BMP", "ALPHA.PNG", "ANIM.GIF", "PHOTO.JPG", "NARRATE.WAV",
                               "CLIP.AVI", "CLIP.MPG"})
        cases.push_back({medium,
                         [medium](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                             const std::vector<int> m = l.Chain(b, Named(l, medium).slot);
                             const std::vector<int> nav = l.Chain(b, Named(l, "MAIN.NAV").slot);
                             menddamage::PutLe32(b, l.LinkAt(nav[0]), static_cast<uint32_t>(m[m.size() / 2]));
                         },
                         "MAIN.NAV ran into the sectors of \"" + std::string(medium) + "\"; it ends before them now."});
    cases.push_back({"HOTSPOT.BMP and ALPHA.PNG run into TITLE.BMP",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> t = l.Chain(b, Named(l, "TITLE.BMP").slot);
                         const std::vector<int> h = l.Chain(b, Named(l, "HOTSPOT.BMP").slot);
                         const std::vector<int> a = l.Chain(b, Named(l, "ALPHA.PNG").slot);
                         menddamage::PutLe32(b, l.LinkAt(h[3]), static_cast<uint32_t>(t[11]));
                         menddamage::PutLe32(b, l.LinkAt(a[10]), static_cast<uint32_t>(t[30]));
                     },
                     ""});
    // Found by the fuzz target (seed 167772160): a page's slot starts in
    // the last sectors of the sound, and the sound's sector before them runs
    // into the first sector of another page. The sectors the page's slot
    // names hold no page records, and its own loose chain is whole as it.
    cases.push_back({"a page's slot starts in the sound's last sectors, and the sound runs into another page",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> wav = l.Chain(b, Named(l, "NARRATE.WAV").slot);
                         const std::vector<int> big = l.Chain(b, Named(l, kBigPage).slot);
                         menddamage::PutLe32(b, l.SlotAt(Named(l, kOtherPage).slot), static_cast<uint32_t>(wav[wav.size() - 2]));
                         menddamage::PutLe32(b, l.LinkAt(wav[wav.size() - 3]), static_cast<uint32_t>(big[0]));
                     },
                     kOtherPage + " named the sectors of another sub-file; its own sectors were found and are its own again."});
    // Found by the fuzz target too (seed 8795998126328): a page's slot
    // starts in the sound's last sectors and the page's second sector runs
    // into a picture.
    cases.push_back({"a page's slot starts in the sound's last sectors, and the page runs into a picture",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> wav = l.Chain(b, Named(l, "NARRATE.WAV").slot);
                         const std::vector<int> png = l.Chain(b, Named(l, "ALPHA.PNG").slot);
                         menddamage::PutLe32(b, l.SlotAt(Named(l, kOtherPage).slot), static_cast<uint32_t>(wav[wav.size() - 3]));
                         menddamage::PutLe32(b, l.LinkAt(wav[wav.size() - 2]), static_cast<uint32_t>(png[png.size() / 2]));
                     },
                     ""});
    // Found by the fuzz target (seed 4401017588829): a page's sector runs
    // into the picture's last two sectors while the picture ends before
    // them. The page's records break off where the picture's bytes begin,
    // the picture's header needs just those two more sectors, and the
    // page's own last sectors lie loose.
    cases.push_back({"a page runs into the last sectors of a picture that ends before them",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> hot = l.Chain(b, Named(l, "HOTSPOT.BMP").slot);
                         const std::vector<int> big = l.Chain(b, Named(l, kBigPage).slot);
                         menddamage::PutLe32(b, l.LinkAt(big[5]), static_cast<uint32_t>(hot[hot.size() - 2]));
                         menddamage::PutLe32(b, l.LinkAt(hot[hot.size() - 3]), 0xFFFFFFFEu);
                     },
                     "HOTSPOT.BMP ended before its last byte, and the rest of its sectors ran on from \"" + kBigPage +
                         "\"; they are its own again"});
    // Found by the fuzz target (seed 1099496161115): a page's chain runs
    // into the first sector of another page, and a page before it in the
    // directory names its slot while its own chain lies loose. The sectors
    // before the meeting are the page's whose record names them, and its
    // loose rest reads whole with them.
    cases.push_back({"a page runs into another page's first sector, and a page before it names its slot",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> big = l.Chain(b, Named(l, kBigPage).slot);
                         const std::vector<int> aligned = l.Chain(b, Named(l, kAlignedPage).slot);
                         menddamage::PutLe32(b, l.LinkAt(big[3]), static_cast<uint32_t>(aligned[0]));
                         l.PutWord(b, Named(l, kOtherPage).index, 268, static_cast<uint32_t>(Named(l, kBigPage).slot));
                     },
                     kBigPage + " shared sectors with \"" + kAlignedPage + "\"; its own sectors were found and are its own again."});
    // A page whose records end at a sector's end, spliced there onto the
    // first sector of another page or of the book whose slot is marked
    // free: the records on are whole, but they name another file.
    for (const std::string& other : {kOtherPage, std::string("MAIN.NAV")})
        cases.push_back({"a page whose records end at a sector's end runs into the first sector of " + other +
                             ", whose slot is free",
                         [other](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                             const std::vector<int> aligned = l.Chain(b, Named(l, kAlignedPage).slot);
                             const std::vector<int> into = l.Chain(b, Named(l, other).slot);
                             menddamage::PutLe32(b, l.LinkAt(aligned[1]), static_cast<uint32_t>(into[0]));
                             menddamage::PutLe32(b, l.SlotAt(Named(l, other).slot), 0xFFFFFFFFu);
                         },
                         kAlignedPage + " ran on into sectors that hold "});
    auto sizeCase = [&](const char* what, int size) {
        cases.push_back({what,
                         [size](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                             l.PutWord(b, Named(l, kBigPage).index, 272, static_cast<uint32_t>(size));
                         },
                         kBigPage + " was " + std::to_string(size) + " bytes long by its entry, but its own bytes run whole to " +
                             std::to_string(soundFiles.at(kBigPage).size()) + "; it keeps them all."});
    };
    sizeCase("a page's size reads -5", -5);
    sizeCase("a page's size reads 3000", 3000);
    sizeCase("a page's size reads 0", 0);
    cases.push_back({"a page's entry in an unknown state",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         l.PutWord(b, Named(l, kBigPage).index, 280, 3);
                     },
                     kBigPage + " had a damaged state; it is kept in the course."});
    cases.push_back({"a page's entry deleted, keeping its slot",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         l.PutWord(b, Named(l, kBigPage).index, 280, 2);
                     },
                     kBigPage + " was marked as deleted while it still named its sectors; it is kept in the course."});
    cases.push_back({"a page's entry deleted as the store deletes, its slot and chain kept",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const auto& e = Named(l, kBigPage);
                         l.PutWord(b, e.index, 280, 2);
                         b[l.EntryAt(e.index, 8)] = 0;
                     },
                     "Sectors that a deleted directory entry still named are kept in the course as \"" + kBigPage + "\"."});
    cases.push_back({"a page's entry names another's slot; its own loose chain lies beside a stale copy with a false "
                     "check sum",
                     [&](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         // The seed of the damage makes the stale copy.
                         (void)l;
                         (void)b;
                     },
                     kBigPage + " named the sectors of \"" + kOtherPage + "\"; its own sectors were found and are its own again."});
    cases.push_back({"a page's entry has the name of another page",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         l.PutName(b, Named(l, kBigPage).index, kOtherPage);
                     },
                     "Two entries of the course were named \"" + kOtherPage + "\"; the one that is not is kept as \"" +
                         kBigPage + "\"."});
    // Found by the fuzz target (seed 14077623255800429363): a film runs
    // into the first sector of a picture whose slot starts inside a page.
    // The film's last sectors read whole as the picture, and its own rest
    // lies loose.
    cases.push_back({"a film runs into the whole of a picture whose slot starts inside a page",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> avi = l.Chain(b, Named(l, "CLIP.AVI").slot);
                         const std::vector<int> gif = l.Chain(b, Named(l, "ANIM.GIF").slot);
                         const std::vector<int> big = l.Chain(b, Named(l, kBigPage).slot);
                         menddamage::PutLe32(b, l.LinkAt(avi[avi.size() / 2]), static_cast<uint32_t>(gif[0]));
                         menddamage::PutLe32(b, l.SlotAt(Named(l, "ANIM.GIF").slot), static_cast<uint32_t>(big[1]));
                     },
                     "CLIP.AVI ran on into the sectors of \"ANIM.GIF\"; each has its own sectors again."});
    cases.push_back({"a page's chain cut after its first sector",
                     [](std::vector<unsigned char>& b, const menddamage::Layout& l) {
                         const std::vector<int> c = l.Chain(b, Named(l, kBigPage).slot);
                         menddamage::PutLe32(b, l.LinkAt(c[0]), 0xFFFFFFFEu);
                     },
                     kBigPage + " ended before its last byte; the rest of its sectors were found and are its own again."});

    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = sound;
        if (c.what.rfind("a page's entry names another's slot", 0) == 0) {
            // The stale copy: a loose chain of the page's bytes with one
            // byte changed, beside its own chain.
            const auto& big = Named(lay, kBigPage);
            const std::vector<int> own = lay.Chain(bytes, big.slot);
            std::vector<int> free;
            for (int s = 0; s < lay.sectors && free.size() < own.size(); ++s)
                if (menddamage::Le32(bytes, lay.LinkAt(s)) == 0xFFFFFFFFu && lay.SectorAt(s) >= bytes.size())
                    free.push_back(s);
            ASSERT_EQ(free.size(), own.size());
            bytes.resize(lay.SectorAt(free.back()) + static_cast<size_t>(S), 0);
            for (size_t k = 0; k < own.size(); ++k) {
                std::copy(sound.begin() + static_cast<long>(lay.SectorAt(own[k])),
                          sound.begin() + static_cast<long>(lay.SectorAt(own[k]) + static_cast<size_t>(S)),
                          bytes.begin() + static_cast<long>(lay.SectorAt(free[k])));
                menddamage::PutLe32(bytes, lay.LinkAt(free[k]),
                                    k + 1 < free.size() ? static_cast<uint32_t>(free[k + 1]) : 0xFFFFFFFEu);
            }
            bytes[lay.SectorAt(free[0]) + 200] ^= 0x20;
            menddamage::PutLe32(bytes, 50, static_cast<uint32_t>(free.back()));
            lay.PutWord(bytes, big.index, 268, static_cast<uint32_t>(Named(lay, kOtherPage).slot));
            menddamage::PutLe32(bytes, lay.SlotAt(big.slot), 0xFFFFFFFFu);
        }
        c.damage(bytes, lay);
        WriteBytes(path, bytes);
        MessageRecorder boxes;
        std::vector<CString> told;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store));
            CPmtStoreCheck check(store);
            EXPECT_TRUE(check.Mend(told)) << (check.Undecided().empty() ? "" : check.Undecided().front().GetString());
            store.Close();
        }
        std::string text;
        for (const CString& line : told)
            text += std::string(line.GetString()) + "\n";
        if (!c.told.empty())
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
        const std::map<std::string, std::string> after = SubFiles(path);
        for (const auto& [name, content] : soundFiles) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone; told:\n" << text;
            EXPECT_TRUE(after.at(name) == content) << name << " is not its own; told:\n" << text;
        }
        const std::vector<int> kept = StoreKept(path);
        EXPECT_TRUE(StoreProblems(path, std::set<int>(kept.begin(), kept.end())).empty());
    }
}

// Seeds the fuzz target store_mendkeep found, replayed on its own course:
// each makes two damages (said here as the seed makes them), and the mend
// gives every sub-file back whole. Pages spliced onto another's chain, a
// page under a picture's, sound's or book's name, pages that name each
// other's slots, a chain cut inside a page's record, a size that ends
// before what a sub-file's own header or record says while its chain is
// cut, a slot that starts inside another's chain while its entry is
// marked as not in use or its bytes are another's, a size made longer
// than the chain while another's cut chain lies loose, a picture's slot
// that starts inside a page that runs into another, a picture's size that
// ends on a byte that looks like its end mark inside its coded data, a
// picture run into by another while its size is no size, a picture that
// runs into the last sector of a sound whose entry is in a state of no
// meaning, where only the store's fill tells whose that sector is, a film
// that runs into the whole of a picture whose slot starts inside a page.
TEST_F(MendKeeps, SeedsTheFuzzTargetFoundKeepEverySubFile)
{
    const std::string path = dir.file("fuzz-course.qxc");
    mendcourse::MakeCourse(path);
    const std::vector<unsigned char> course = ReadBytes(path);
    const std::string p201 = "000000010000010100000201.PG", p202 = "000000010000010200000202.PG",
                      p203 = "000000010000010300000203.PG", p204 = "000000010000010400000204.PG",
                      p205 = "000000010000010500000205.PG";
    // refused: the mend says what it cannot decide and changes nothing (a
    // medium's entry renamed to another's name while it names a page's
    // slot: its own name is nowhere in the course).
    const struct {
        uint64_t seed;
        std::string what;
        bool refused = false;
    } seeds[] = {
        {1099496161115ull, p203 + " sector 3 runs into " + p204 + " sector 0; " + p202 + " names the slot of " + p203},
        {575232ull, p202 + " cut after its sector 1; " + p202 + " named ALPHA.PNG"},
        {623086253119995741ull, p201 + " cut after its sector 0; " + p201 + " named NARRATE.WAV"},
        {13228477796843528ull, p204 + " named HOTSPOT.BMP; HOTSPOT.BMP cut after its sector 1"},
        {67460389320645981ull, p201 + " named NARRATE.WAV; NARRATE.WAV state 2"},
        {33989ull, p204 + " named NAV.LST; NAV.LST state 3"},
        {4187ull, p201 + " names the slot of " + p202 + "; " + p202 + " names the slot of " + p203},
        {18374685556239707839ull, p201 + " names the slot of " + p204 + "; " + p201 + " named ANIM.GIF"},
        {38797276929ull, p201 + " names the slot of " + p204 + "; " + p204 + " cut after its sector 1"},
        {39858034714881ull, "NARRATE.WAV sector 6 runs into " + p201 + " sector 0; " + p201 + " names the slot of " +
                                p204 + ", a stale copy beside its own"},
        {45114369441793ull, "HOTSPOT.BMP sector 1 runs into " + p203 + " sector 0; " + p203 + " names the slot of " + p201},
        {2954361741061914625ull, p204 + " named MAIN.NAV; MAIN.NAV slot marked free"},
        {4540009926678609918ull, "NARRATE.WAV size 10663; NARRATE.WAV cut after its sector 5"},
        {34947465344ull, p202 + " size 1336; " + p202 + " cut after its sector 2"},
        {4284481787ull, p201 + " size 0; " + p201 + " cut after its sector 0"},
        {17246617273484800ull, p203 + " sector 3 runs into " + p202 + " sector 0; " + p202 +
                                   " names the slot of TITLE.BMP, a stale copy beside its own"},
        {1751128419361947653ull, "MAIN.NAV names the slot of CLIP.AVI, a stale copy beside its own; "
                                 "000000010000010500000205.PG named MAIN.NAV"},
        {15597919488ull, "MAIN.NAV slot starts in " + p201 + "; " + p201 + " state 3"},
        {16606887936ull, "ALPHA.PNG size 94852; " + p203 + " cut after its sector 2"},
        {58274120812544ull, "ALPHA.PNG slot starts in MAIN.NAV; ALPHA.PNG state 2"},
        {60435730943ull, "ALPHA.PNG slot starts in " + p203 + "; ALPHA.PNG state 2"},
        {8888769517276037047ull, p202 + " cut after its sector 0; ALPHA.PNG size 94852"},
        {18086559861474001407ull,
         "TITLE.BMP slot starts in " + p203 + "; " + p203 + " sector 1 runs into " + p201 + " sector 0"},
        {4852285440ull, "NARRATE.WAV names the slot of " + p205 + "; NARRATE.WAV named PHOTO.JPG", true},
        {8808978263847ull, "TITLE.BMP slot starts in " + p205 + "; " + p205 + " sector 0 runs into NAV.LST sector 0"},
        {17457078248868415730ull, "HOTSPOT.BMP names the slot of " + p201 + "; HOTSPOT.BMP named ALPHA.PNG", true},
        {5202784843923128320ull, "CLIP.AVI slot starts in " + p202 + "; " + p202 + " sector 1 runs into " + p205 +
                                     " sector 1"},
        {41326178009089ull, "ANIM.GIF size 1178; " + p202 + " sector 0 runs into CLIP.AVI sector 24"},
        {3732992ull, "ALPHA.PNG size -5; HOTSPOT.BMP sector 9 runs into ALPHA.PNG sector 38"},
        // Only the store's fill told whose the sound's last sector is: a
        // likeness, no proof. Refused.
        {1801439850932010757ull, "TITLE.BMP sector 42 runs into NARRATE.WAV sector 25; NARRATE.WAV state 3", true},
        {14077623255800429363ull, "CLIP.AVI sector 32 runs into ANIM.GIF sector 0; ANIM.GIF slot starts in " + p202},
        {71851981792816799ull, "MAIN.NAV names the slot of " + p204 + ", a stale copy beside its own; MAIN.NAV named "
                               "NARRATE.WAV"},
    };
    for (const auto& c : seeds) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::string what;
        bool bRefused = true;
        const std::vector<std::string> problems = MendSeed(course, c.seed, what, &bRefused);
        EXPECT_EQ(c.what, what);
        EXPECT_EQ(c.refused, bRefused);
        for (const std::string& p : problems)
            ADD_FAILURE() << p;
    }
}

// Books the list of books names whose entries were renamed and pointed at
// a page's sectors, their own sectors left loose and whole: one such book
// gets its name and sectors back; two leave nothing to tell which record is
// which book, and the mend says so naming both, changing nothing.
TEST_F(MendKeeps, ABookTheListNamesWhoseEntryWasLostIsItsLooseRecordOrNamed)
{
    const std::string path = dir.file("books.qxc");
    mendcourse::MakeCourse(path);
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        CDataChunk nav;
        nav.SetName("NAV_CHK");
        nav.SetCharArray(1, 900, std::string(900, 's').data());
        nav.UpdateCRC(TRUE);
        const std::vector<unsigned char> navBytes = StoredRecord(nav);
        WriteSubFile(store, "SECOND.NAV", std::string(navBytes.begin(), navBytes.end()));
        WriteSubFile(store, "NAV.LST", "MAIN.NAV~SECOND.NAV");
        ASSERT_TRUE(store.Close());
    }
    const std::vector<unsigned char> sound = ReadBytes(path);
    const std::map<std::string, std::string> soundFiles = SubFiles(path);
    const menddamage::Layout lay(sound);
    const struct {
        std::vector<std::string> books;
        bool refused;
    } cases[] = {{{"MAIN.NAV"}, false}, {{"SECOND.NAV"}, false}, {{"MAIN.NAV", "SECOND.NAV"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.books.size() == 1 ? c.books.front() : "both books");
        std::vector<unsigned char> bytes = sound;
        const char* pages[] = {"000000010000010100000201.PG", "000000010000010200000202.PG"};
        for (size_t i = 0; i < c.books.size(); ++i) {
            const auto& book = Named(lay, c.books[i]);
            lay.PutName(bytes, book.index, "NARRATE.WAV");
            lay.PutWord(bytes, book.index, 268, static_cast<uint32_t>(Named(lay, pages[i]).slot));
        }
        WriteBytes(path, bytes);
        MessageRecorder boxes;
        std::vector<CString> told;
        std::vector<CString> undecided;
        BOOL bMended = FALSE;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store));
            CPmtStoreCheck check(store);
            bMended = check.Mend(told);
            undecided = check.Undecided();
            store.Close();
        }
        std::string text;
        for (const CString& line : told)
            text += std::string(line.GetString()) + "\n";
        EXPECT_EQ(!bMended, c.refused) << text;
        if (c.refused) {
            ASSERT_EQ(undecided.size(), 1u) << text;
            const std::string said = undecided.front().GetString();
            for (const std::string& book : c.books)
                EXPECT_NE(said.find("\"" + book + "\""), std::string::npos) << said;
            continue;
        }
        EXPECT_NE(text.find("\"" + c.books.front() + "\", which the list of books names, had lost its entry"),
                  std::string::npos)
            << text;
        const std::map<std::string, std::string> after = SubFiles(path);
        for (const auto& [name, content] : soundFiles) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone; told:\n" << text;
            EXPECT_TRUE(after.at(name) == content) << name << " is not its own; told:\n" << text;
        }
    }
}

namespace {

// The kind a sub-file's name says it is, where the program knows it by its
// bytes: "PG" a page (whose record names it), "REC" the program's other
// records, a picture's, film's or sound's kind; "" a name that says
// nothing of its bytes.
std::string KindOfName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == "JPEG")
        ext = "JPG";
    if (ext == "NAV" || ext == "CFG")
        return "REC";
    for (const char* known : {"PG", "BMP", "PNG", "GIF", "JPG", "WAV", "AVI", "MPG"})
        if (ext == known)
            return ext;
    return "";
}

// The kind a sub-file's bytes are, as KindOfName names it; "" none known.
std::string KindOfBytes(const std::string& b)
{
    auto starts = [&](const char* p, size_t n, size_t at = 0) { return b.size() >= at + n && b.compare(at, n, p, n) == 0; };
    if (starts("CHK", 3))
        return "REC";
    if (starts("BM", 2))
        return "BMP";
    if (starts("\x89PNG", 4))
        return "PNG";
    if (starts("GIF8", 4))
        return "GIF";
    if (starts("\xFF\xD8\xFF", 3))
        return "JPG";
    if (starts("RIFF", 4) && starts("WAVE", 4, 8))
        return "WAV";
    if (starts("RIFF", 4) && starts("AVI ", 4, 8))
        return "AVI";
    if (starts("\0\0\1\xBA", 4))
        return "MPG";
    return "";
}

// Whether a name on another's bytes is told by them: a page's record names
// its page, and a name of a known kind says what its bytes must be.
bool Contradicts(const std::string& name, const std::string& bytes)
{
    const std::string kind = KindOfName(name);
    if (kind == "PG")
        return true;
    return !kind.empty() && kind != KindOfBytes(bytes) && !(kind == "REC" && KindOfBytes(bytes) == "REC");
}

// One generated damage: what it is, the directory words it writes and the
// sub-files it changes.
struct Generated {
    std::string what;
    std::vector<std::pair<int, std::pair<int, uint32_t>>> words; // entry, offset, value
    std::vector<std::string> changed;
    std::vector<std::pair<int, uint32_t>> links; // sector, the link it gets
};

// Every record boundary of every sub-file of records as its size; a chain
// of records (a page's, a book's) that runs into the rest of a picture's,
// film's, sound's or other medium's chain while that one ends before it
// (from the first, a middle and the last sector of the one into the second
// and the last of the other); and the
// exchange of slot, of size and of both between every pair of entries;
// left out are exchanges that change nothing, and those that nothing in
// the course can tell from a sound course: two sub-files whose names do
// not say what their bytes must be (of one kind, neither a page, or of a
// kind the program does not know) exchanging slot and size together, or
// their slots while their sizes are the same, and two of kinds that state
// no length exchanging slots or sizes each within the other's sectors.
std::vector<Generated> GeneratedDamages(const std::vector<unsigned char>& sound,
                                        const std::map<std::string, std::string>& files)
{
    const menddamage::Layout lay(sound);
    std::vector<Generated> out;
    for (const auto& e : lay.entries) {
        const auto it = files.find(e.name);
        if (it == files.end())
            continue;
        for (int end : storetest::RecordEnds(it->second))
            out.push_back({e.name + " size " + std::to_string(end) + ", the end of a record before its last",
                           {{e.index, {272, static_cast<uint32_t>(end)}}},
                           {e.name}});
    }
    for (const auto& x : lay.entries)
        for (const auto& y : lay.entries) {
            const std::vector<int> xc = lay.Chain(sound, x.slot), yc = lay.Chain(sound, y.slot);
            // (From a chain of records: a page's, a book's, the settings';
            // into one that is not. Two chains of records spliced where a
            // record ends at a sector's end read whole either way.)
            const auto records = [](const std::string& b) { return b.compare(0, 3, "CHK") == 0 || b.compare(0, 1, "!") == 0; };
            if (x.index == y.index || xc.empty() || yc.size() < 2 || !records(files.at(x.name)) || records(files.at(y.name)))
                continue;
            for (size_t from : std::set<size_t> {0, xc.size() / 2, xc.size() - 1})
                for (size_t into : std::set<size_t> {1, yc.size() - 1})
                    out.push_back({x.name + " sector " + std::to_string(from) + " runs into " + y.name + " sector " +
                                       std::to_string(into) + ", and " + y.name + " ends before it",
                                   {},
                                   {x.name, y.name},
                                   {{xc[from], static_cast<uint32_t>(yc[into])}, {yc[into - 1], 0xFFFFFFFEu}}});
        }
    for (size_t i = 0; i < lay.entries.size(); ++i)
        for (size_t j = i + 1; j < lay.entries.size(); ++j) {
            const auto& x = lay.entries[i];
            const auto& y = lay.entries[j];
            // Each name on the other's bytes: nothing tells where neither
            // name says what its bytes must be.
            const bool bSameKind = !Contradicts(x.name, files.at(y.name)) && !Contradicts(y.name, files.at(x.name));
            const auto sw = [&](int off, uint32_t vx, uint32_t vy) {
                return std::vector<std::pair<int, std::pair<int, uint32_t>>> {{x.index, {off, vx}}, {y.index, {off, vy}}};
            };
            const std::string pair = x.name + " and " + y.name;
            // Two sub-files of kinds that state no length of their own,
            // each as long as the other's sectors hold: the course is as
            // whole after their slots or sizes are exchanged as before, and
            // nothing in it tells (what follows their bytes may read like
            // the store's fill, which proves nothing).
            const long long S = lay.sectorSize;
            const std::vector<int> xc = lay.Chain(sound, x.slot), yc = lay.Chain(sound, y.slot);
            auto sectorsFor = [&](long long n) { return std::max<long long>(1, (n + S - 1) / S); };
            if (KindOfName(x.name).empty() && KindOfName(y.name).empty() &&
                sectorsFor(x.size) == static_cast<long long>(yc.size()) &&
                sectorsFor(y.size) == static_cast<long long>(xc.size()))
                continue;
            if (!(bSameKind && x.size == y.size))
                out.push_back({pair + " exchange their slots", sw(268, static_cast<uint32_t>(y.slot), static_cast<uint32_t>(x.slot)),
                               {x.name, y.name}});
            if (x.size != y.size)
                out.push_back({pair + " exchange their sizes", sw(272, static_cast<uint32_t>(y.size), static_cast<uint32_t>(x.size)),
                               {x.name, y.name}});
            if (!bSameKind) {
                auto both = sw(268, static_cast<uint32_t>(y.slot), static_cast<uint32_t>(x.slot));
                const auto sizes = sw(272, static_cast<uint32_t>(y.size), static_cast<uint32_t>(x.size));
                both.insert(both.end(), sizes.begin(), sizes.end());
                out.push_back({pair + " exchange their slots and sizes", both, {x.name, y.name}});
            }
        }
    return out;
}

} // namespace

// The media sample damaged in every way GeneratedDamages makes, one shard of
// them per test (by their place in the list): after the mend and a page
// added, every sub-file is the sound course's, byte for byte; or the mend
// is refused and what it could not decide names every sub-file the damage
// changed. Being told is not enough for a changed sub-file, except after a
// chain ran into another's rest: there a sub-file may be cut and told, but
// none holds a sector of another's bytes.
class MendKeepsGenerated : public MendKeeps, public ::testing::WithParamInterface<int> {};

constexpr int kShards = 32;

TEST_P(MendKeepsGenerated, EverySubFileIsItsOwnOrRefusedByNameAfterEveryBoundaryAndExchange)
{
    const std::string soundPath = dir.file("sound.qxc");
    WriteBytes(soundPath, media);
    const std::map<std::string, std::string> before = SubFiles(soundPath);
    const std::vector<Generated> all = GeneratedDamages(media, before);
    ASSERT_GT(all.size(), 1000u);
    const menddamage::Layout lay(media);
    int nRefused = 0, nRun = 0;
    // MEND_EVERY_FAILURE=1 goes on after a failing damage.
    const bool bEvery = std::getenv("MEND_EVERY_FAILURE") != nullptr;
    int nFailed = 0, nPartsBefore = 0;
    for (size_t k = static_cast<size_t>(GetParam()); k < all.size(); k += kShards) {
        const Generated& g = all[k];
        SCOPED_TRACE(g.what);
        std::vector<unsigned char> bytes = media;
        for (const auto& [index, word] : g.words)
            lay.PutWord(bytes, index, word.first, word.second);
        for (const auto& [sector, link] : g.links)
            menddamage::PutLe32(bytes, lay.LinkAt(sector), link);
        const std::string path = dir.file("damaged.qxc");
        WriteBytes(path, bytes);
        MessageRecorder boxes;
        const MendRun run = MendAndAddAPage(path);
        ASSERT_TRUE(run.bLoaded) << "the damaged course does not load for mending";
        ++nRun;
        const bool bMended = run.bMended;
        const std::string& undecided = run.undecided;
        const std::string& text = run.told;
        if (!bMended) {
            ++nRefused;
            EXPECT_FALSE(undecided.empty()) << "refused without saying why; told:\n" << text;
            for (const std::string& name : g.changed)
                EXPECT_NE(undecided.find(name), std::string::npos) << name << " is not named:\n" << undecided;
            continue;
        }
        std::map<std::string, std::string> after = SubFiles(path);
        EXPECT_TRUE(after.count("ADDED.PG") && after.at("ADDED.PG") == PageFile(77, 78, 900));
        after.erase("ADDED.PG");
        if (!g.links.empty()) {
            // Chains that run into another's rest: where nothing in the
            // sectors tells whose they are, a sub-file may be cut (and
            // told), but none keeps another's bytes.
            for (const std::string& p :
                 menddamage::KeptProblems(before, after, text, static_cast<size_t>(lay.sectorSize)))
                ADD_FAILURE() << p << "; told:\n" << text;
        }
        for (const auto& [name, content] : g.links.empty() ? before : std::map<std::string, std::string>()) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == content)
                << name << (it == after.end() ? " is gone" : " is not its own bytes") << "; told:\n" << text;
        }
        for (const auto& [name, content] : g.links.empty() ? after : std::map<std::string, std::string>())
            EXPECT_EQ(before.count(name), 1u) << name << " is new; told:\n" << text;
        const std::vector<int> kept = StoreKept(path);
        const std::vector<std::string> problems = StoreProblems(path, std::set<int>(kept.begin(), kept.end()));
        EXPECT_TRUE(problems.empty()) << problems.front();
        if (HasFailure() && !bEvery)
            break; // one damage's failures are enough to read
        const int nParts = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        nFailed += nParts > nPartsBefore;
        nPartsBefore = nParts;
    }
    EXPECT_GT(nRun, 100);
    std::printf("%d of %d damages refused, %d failed\n", nRefused, nRun, nFailed);
}

INSTANTIATE_TEST_SUITE_P(Shards, MendKeepsGenerated, ::testing::Range(0, kShards));

// A picture's entry given a page's name: the page keeps the name, and the
// picture is kept under a recovered name whose extension is its bytes'.
TEST_F(MendKeeps, ARecoveredNameTakesTheExtensionOfItsBytes)
{
    const std::string path = dir.file("named.qxc");
    WriteBytes(path, media);
    const std::map<std::string, std::string> sound = SubFiles(path);
    const Layout lay(media);
    std::string page;
    for (const auto& e : lay.entries)
        if (page.empty() && e.name.size() > 3 && e.name.compare(e.name.size() - 3, 3, ".PG") == 0)
            page = e.name;
    ASSERT_FALSE(page.empty());
    std::vector<unsigned char> bytes = media;
    lay.PutName(bytes, Named(lay, "PHOTO.JPG").index, page);
    WriteBytes(path, bytes);
    MessageRecorder boxes;
    std::vector<CString> told;
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store));
        ASSERT_TRUE(CPmtStoreCheck(store).Mend(told));
        store.Close();
    }
    std::string text;
    for (const CString& line : told)
        text += std::string(line.GetString()) + "\n";
    const std::map<std::string, std::string> after = SubFiles(path);
    EXPECT_TRUE(after.count(page) && after.at(page) == sound.at(page));
    std::string recovered;
    for (const auto& [name, content] : after)
        if (name.rfind("RECOVERED-", 0) == 0)
            recovered = name;
    ASSERT_FALSE(recovered.empty()) << text;
    EXPECT_EQ(recovered.substr(recovered.size() - 4), ".JPG") << recovered;
    EXPECT_TRUE(after.at(recovered) == sound.at("PHOTO.JPG"));
    EXPECT_NE(text.find("\"" + recovered + "\""), std::string::npos) << text;
}
