// The page store's check of its own format and its mending, as a course
// opened for writing or a working copy offered back goes through them: any
// bytes as a store, checked, its unnamed space listed, mended, and every
// sub-file read. A mend that says the store is sound must leave one that
// passes the check when it is loaded again.
//
// Every third input is taken as a working copy a killed run left: of the
// space nothing names, the even sectors count as kept from before and the
// rest as what the run's own writes left, which the mend frees.
//
// Seeds: a store of three sub-files, sound and with each damage the check
// knows (a slot marked free while its entry names it, two entries on one
// slot, an entry longer than its chain, a file cut inside a chain).
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSlots = 16;
constexpr int kSectors = 64;
constexpr int kSectorSize = 1024;
constexpr size_t kEntrySize = 320;

size_t Tables()
{
    return 96 + 4 * static_cast<size_t>(kSlots + kSectors);
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A damaged seed is written only when the check finds its damage.
void Seed(const char* name, const std::vector<unsigned char>& bytes, bool bDamaged = true)
{
    const std::string path = fuzzseeds::ScratchDir() + "/probe.qxc";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return;
    if (CPmtStoreCheck(store).Check().empty() == bDamaged)
        return;
    fuzzseeds::WriteSeed(name, bytes.data(), bytes.size());
}

void WriteSeeds()
{
    if (!std::getenv("BREVAL_SEED_OUT"))
        return;
    const std::string path = fuzzseeds::ScratchDir() + "/seed.qxc";
    const char* names[] = {"A.PG", "NAV.LST", "B.PG"};
    const size_t sizes[] = {2500, 300, 1900};
    size_t entry[3] = {};
    int slot[3] = {};
    {
        CPmtStore store;
        if (!store.CreateFile(path.c_str(), kSlots, kSectors, kSectorSize) || !store.Open(path.c_str(), TRUE) ||
            !store.LoadTables())
            return;
        for (int i = 0; i < 3; ++i) {
            CPmtSubFile sub(&store);
            sub.Create(names[i]);
            const std::string bytes(sizes[i], static_cast<char>('a' + i));
            sub.Write(bytes.data(), static_cast<int>(bytes.size()));
            sub.Close();
        }
        CPmtSubFile sub(&store);
        const int dirHead = store.GetSlotHead(store.GetDirectorySlot());
        for (int i = 0; i < 3; ++i) {
            const int k = sub.FindEntry(names[i]);
            if (k < 0)
                return;
            slot[i] = sub.EntrySlot();
            entry[i] = Tables() + static_cast<size_t>(dirHead) * kSectorSize + static_cast<size_t>(k) * kEntrySize;
        }
        store.Close();
    }
    const std::vector<unsigned char> sound = ReadAll(path);
    if (sound.size() < entry[2] + kEntrySize)
        return;
    Seed("sound", sound, false);
    std::vector<unsigned char> b = sound;
    PutLE32(&b[96 + 4 * static_cast<size_t>(slot[0])], 0xFFFFFFFFu);
    Seed("slot-free-but-named", b);
    b = sound;
    PutLE32(&b[entry[1] + 268], static_cast<uint32_t>(slot[2]));
    Seed("two-entries-one-slot", b);
    b = sound;
    PutLE32(&b[entry[0] + 272], 2500u + 3u * kSectorSize);
    Seed("entry-longer-than-chain", b);
    b = sound;
    b.resize(b.size() - 100);
    Seed("cut-inside-a-chain", b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_path = fuzzseeds::ScratchDir() + "/course.qxc";
    if (size > (1u << 20))
        return 0;
    if (!fuzzseeds::WriteInputFile(s_path, data, size))
        return 0;
    BOOL bMended = FALSE;
    try {
        CPmtStore store;
        if (!store.Open(s_path.c_str(), TRUE) || !store.LoadTables())
            return 0;
        CPmtStoreCheck(store).Check();
        const std::vector<int> unnamed = CPmtStoreCheck(store).Unnamed();
        CPmtStoreCheck check(store);
        if (size % 3 == 1) {
            std::vector<int> kept;
            for (int nSector : unnamed)
                if (nSector % 2 == 0)
                    kept.push_back(nSector);
            check.FreeWhatOwnWritesLeft(kept);
        }
        std::vector<CString> told;
        bMended = check.Mend(told);
        fuzzseeds::ReadEverySubFile(store);
        if (!store.Close())
            bMended = FALSE;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (!bMended)
        return 0;
    // Said to be sound: loaded again, it is.
    try {
        CPmtStore store;
        if (!store.Open(s_path.c_str(), FALSE) || !store.LoadTables()) {
            std::fprintf(stderr, "a store the mend called sound does not load again\n");
            std::abort();
        }
        const std::vector<CString> problems = CPmtStoreCheck(store).Check();
        if (!problems.empty()) {
            std::fprintf(stderr, "a store the mend called sound fails the check: %s\n", problems[0].GetString());
            std::abort();
        }
        fuzzseeds::ReadEverySubFile(store);
    } catch (CException* e) {
        e->Delete();
        std::fprintf(stderr, "a store the mend called sound throws when loaded again\n");
        std::abort();
    }
    return 0;
}
