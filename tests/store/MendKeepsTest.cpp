// A mend keeps what it cannot place: seeded random damages of the sample
// course and of a media sample (the sample course with pictures, films and
// a sound in it), mended for writing, a page added and the course closed.
// Every sub-file is then the sound course's, byte for byte, or a message
// names it; no sub-file holds a sector of another's bytes; or the mend
// says what it could not decide and changes nothing.
#include "store/PmtStoreCheck.h"

#include "platform/core/StringArray.h"
#include "store/PmtSubFile.h"
#include "tests/store/MendDamages.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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
// many more.
TEST_F(MendKeeps, EverySubFileIsItsOwnOrNamedAfterSeededDamages)
{
    int nRefused = 0, nSeeds = 0;
    const char* pszOnly = std::getenv("MEND_SEED");
    for (const auto* course : {&sample, &media}) {
        for (uint64_t seed = 1; seed <= 150; ++seed) {
            if (pszOnly && std::strtoull(pszOnly, nullptr, 10) != seed)
                continue;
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
