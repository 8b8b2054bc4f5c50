// The rule a mend keeps, over many more seeded damages than the store tests
// run: a course of pages, a book, an index and the media sample's pictures,
// films and sound (tests/store/data/mediasample and the program's own
// sample media) is damaged by the seed an input gives (its first eight
// bytes; see tests/store/MendDamages.h), mended for writing and a page
// added. Every sub-file is then the sound course's, byte for byte, or a
// message names it, and none holds a sector of another's bytes; or the
// mend says what it could not decide.
//
// Seeds: one per kind of damage.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "store/PmtStore.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"
#include "tests/store/MendCourse.h"
#include "tests/store/MendDamages.h"
#include "tests/store/PageRecordFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> SubFiles(const std::string& path)
{
    std::map<std::string, std::string> files;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return files;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        CPmtSubFile sub(&store);
        if (!sub.Open(names->GetAt(i).GetString()))
            continue;
        std::string bytes(static_cast<size_t>(std::max(sub.GetSize(), 0)), '\0');
        bytes.resize(static_cast<size_t>(std::max(0, sub.Read(bytes.data(), static_cast<int>(bytes.size())))));
        sub.Close();
        files[names->GetAt(i).GetString()] = bytes;
    }
    store.Close();
    return files;
}

std::vector<unsigned char> s_sound;
std::map<std::string, std::string> s_soundFiles;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    const std::string path = fuzzseeds::ScratchDir() + "/sound.qxc";
    mendcourse::MakeCourse(path);
    std::ifstream in(path, std::ios::binary);
    s_sound.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    s_soundFiles = SubFiles(path);
    if (fuzzseeds::SeedDir())
        for (uint64_t seed = 1; seed <= 12; ++seed)
            fuzzseeds::WriteSeed(("seed-" + std::to_string(seed)).c_str(), &seed, sizeof seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_path = fuzzseeds::ScratchDir() + "/course.qxc";
    uint64_t seed = 0;
    for (size_t k = 0; k < 8 && k < size; ++k)
        seed |= static_cast<uint64_t>(data[k]) << (8 * k);
    std::vector<unsigned char> bytes = s_sound;
    const std::string what = menddamage::Damage(bytes, seed);
    if (!fuzzseeds::WriteInputFile(s_path, bytes.data(), bytes.size()))
        return 0;
    std::vector<CString> told;
    BOOL bMended = FALSE;
    bool bUndecided = false;
    try {
        CPmtStore store;
        if (!store.Open(s_path.c_str(), TRUE) || !CPmtStoreCheck::LoadTablesToMend(store))
            return 0;
        CPmtStoreCheck check(store);
        bMended = check.Mend(told);
        bUndecided = !check.Undecided().empty();
        if (bMended)
            mendcourse::Put(store, "ADDED.PG", storetest::PageFile(77, 78, 900));
        if (!store.Close())
            bMended = FALSE;
    } catch (CException* e) {
        e->Delete();
        std::fprintf(stderr, "the mend threw (seed %llu: %s)\n", static_cast<unsigned long long>(seed), what.c_str());
        std::abort();
    }
    if (!bMended) {
        if (!bUndecided) {
            std::fprintf(stderr, "the mend failed without saying what it could not decide (seed %llu: %s)\n",
                         static_cast<unsigned long long>(seed), what.c_str());
            std::abort();
        }
        return 0;
    }
    std::string text;
    for (const CString& line : told)
        text += std::string(line.GetString()) + "\n";
    std::map<std::string, std::string> after = SubFiles(s_path);
    after.erase("ADDED.PG");
    const menddamage::Layout lay(s_sound);
    const std::vector<std::string> problems =
        menddamage::KeptProblems(s_soundFiles, after, text, static_cast<size_t>(lay.sectorSize));
    if (!problems.empty()) {
        std::fprintf(stderr, "seed %llu (%s): %s\ntold:\n%s", static_cast<unsigned long long>(seed), what.c_str(),
                     problems.front().c_str(), text.c_str());
        std::abort();
    }
    return 0;
}
