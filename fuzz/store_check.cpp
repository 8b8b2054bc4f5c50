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
// slot, an entry longer than its chain, a file cut inside a chain); and a
// store of two pages whose records name them, sound, with chains that meet,
// with two entries on one slot and with a page's chain loose while its
// entry gives another length.
#include "fuzz/StoreSeeds.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"
#include "tests/store/PageRecordFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

size_t SlotAt(int slot)
{
    return 96 + 4 * static_cast<size_t>(slot);
}

size_t LinkAt(int sector)
{
    return 96 + 4 * static_cast<size_t>(kSlots + sector);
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

// Where a sub-file of a seed store lies in its bytes.
struct Place {
    size_t entry = 0; // its directory entry
    int slot = -1;
    std::vector<int> chain;
};

// A closed store of the named sub-files, written in order; empty when it
// cannot be made.
std::vector<unsigned char> MadeStore(const std::vector<std::pair<std::string, std::string>>& files,
                                     std::vector<Place>& places)
{
    const std::string path = fuzzseeds::ScratchDir() + "/seed.qxc";
    places.assign(files.size(), Place());
    {
        CPmtStore store;
        if (!store.CreateFile(path.c_str(), kSlots, kSectors, kSectorSize) || !store.Open(path.c_str(), TRUE) ||
            !store.LoadTables())
            return {};
        for (const auto& [name, bytes] : files) {
            CPmtSubFile sub(&store);
            sub.Create(name.c_str());
            sub.Write(bytes.data(), static_cast<int>(bytes.size()));
            sub.Close();
        }
        CPmtSubFile sub(&store);
        const int dirHead = store.GetSlotHead(store.GetDirectorySlot());
        for (size_t i = 0; i < files.size(); ++i) {
            const int k = sub.FindEntry(files[i].first.c_str());
            if (k < 0)
                return {};
            places[i].slot = sub.EntrySlot();
            places[i].entry =
                Tables() + static_cast<size_t>(dirHead) * kSectorSize + static_cast<size_t>(k) * kEntrySize;
        }
        store.Close();
    }
    std::vector<unsigned char> bytes = ReadAll(path);
    if (bytes.size() < Tables())
        return {};
    for (Place& place : places) {
        if (place.entry + kEntrySize > bytes.size())
            return {};
        for (int s = static_cast<int32_t>(GetLE32(&bytes[SlotAt(place.slot)])); s >= 0 && s < kSectors &&
                                                                                 place.chain.size() < kSectors;
             s = static_cast<int32_t>(GetLE32(&bytes[LinkAt(s)])))
            place.chain.push_back(s);
    }
    return bytes;
}

void WriteSeeds()
{
    if (!std::getenv("BREVAL_SEED_OUT"))
        return;
    std::vector<Place> at;
    const std::vector<unsigned char> sound =
        MadeStore({{"A.PG", std::string(2500, 'a')}, {"NAV.LST", std::string(300, 'b')}, {"B.PG", std::string(1900, 'c')}},
                  at);
    if (!sound.empty()) {
        Seed("sound", sound, false);
        std::vector<unsigned char> b = sound;
        PutLE32(&b[SlotAt(at[0].slot)], 0xFFFFFFFFu);
        Seed("slot-free-but-named", b);
        b = sound;
        PutLE32(&b[at[1].entry + 268], static_cast<uint32_t>(at[2].slot));
        Seed("two-entries-one-slot", b);
        b = sound;
        PutLE32(&b[at[0].entry + 272], 2500u + 3u * kSectorSize);
        Seed("entry-longer-than-chain", b);
        b = sound;
        b.resize(b.size() - 100);
        Seed("cut-inside-a-chain", b);
    }

    // Pages whose records name them: the mend weighs what each chain holds.
    const std::string x = storetest::PageFile(2, 3, 2500), y = storetest::PageFile(4, 5, 1700);
    const std::vector<unsigned char> pages =
        MadeStore({{"000000010000000200000003.PG", x}, {"000000010000000400000005.PG", y}}, at);
    if (pages.empty() || at[0].chain.size() != 3 || at[1].chain.size() != 2)
        return;
    Seed("pages", pages, false);
    std::vector<unsigned char> b = pages;
    PutLE32(&b[LinkAt(at[1].chain[0])], static_cast<uint32_t>(at[0].chain[2]));
    Seed("pages-later-runs-into-first", b);
    b = pages;
    PutLE32(&b[LinkAt(at[0].chain[0])], static_cast<uint32_t>(at[1].chain[1]));
    Seed("pages-first-runs-into-later", b);
    b = pages;
    PutLE32(&b[LinkAt(at[0].chain[1])], static_cast<uint32_t>(at[1].chain[0]));
    Seed("pages-meet-at-a-head", b);
    b = pages;
    PutLE32(&b[SlotAt(at[1].slot)], static_cast<uint32_t>(at[0].chain[0]));
    Seed("pages-slot-starts-in-another", b);
    b = pages;
    PutLE32(&b[at[1].entry + 268], static_cast<uint32_t>(at[0].slot));
    Seed("pages-two-entries-one-slot", b);
    // The page's chain loose in no slot while its entry gives another
    // length: its records name it and tell the length.
    b = pages;
    PutLE32(&b[SlotAt(at[0].slot)], 0xFFFFFFFFu);
    PutLE32(&b[at[0].entry + 272], 900u);
    Seed("pages-loose-chain-of-another-length", b);
    b = pages;
    PutLE32(&b[SlotAt(at[0].slot)], 0xFFFFFFFFu);
    PutLE32(&b[at[0].entry + 272], static_cast<uint32_t>(x.size() + 2 * kSectorSize));
    Seed("pages-loose-chain-shorter-than-entry", b);
    // Two pages that both lost their slots, their chains loose.
    b = pages;
    PutLE32(&b[SlotAt(at[0].slot)], 0xFFFFFFFFu);
    PutLE32(&b[SlotAt(at[1].slot)], 0xFFFFFFFFu);
    Seed("pages-both-slots-free", b);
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
        // As a working copy is mended: chains that meet are loaded too.
        CPmtStore store;
        if (!store.Open(s_path.c_str(), TRUE) || !CPmtStoreCheck::LoadTablesToMend(store))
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
