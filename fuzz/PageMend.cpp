// The page records as a damaged course holds them: any bytes as a plain page
// file whose records all carry their true CRC, so that every record the
// reader takes reaches the walks, damaged entries included (an entry of
// another version than 0 or of a size no walk passes, which the loader
// mends and tells of once).
// The page is loaded, saved, and loaded again, as PageFile does.
//
// Seeds: a page of several elements as the page writes it, and the same
// with its first entry of another version, of size 0, of a tag that does
// not say its type, and with its second entry of the first one's id.
//
// The input is the page itself; before it is stored, each record that reads
// whole from the front of the page gets the CRC of its contents.
#include "fuzz/PageFuzz.h"
#include "fuzz/TrueCrcs.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace pagefuzz;

namespace {

void WriteSeeds(const char* dir, Setup& s)
{
    const std::string plain = SeedPage(s);
    if (plain.empty())
        return;
    WriteSeed(dir, "page", plain);
    // The first entry of the first record of another version, and of size 0.
    std::string damaged = plain;
    if (damaged.size() > DC_HEADER_SIZE + 16) {
        damaged[DC_HEADER_SIZE + 4] = 1;
        WriteSeed(dir, "damaged_entry", fuzzrecords::WithTrueCrcs(damaged));
        std::string sizeZero = plain;
        PutLE32(reinterpret_cast<BYTE*>(sizeZero.data()) + DC_HEADER_SIZE + 12, 0);
        WriteSeed(dir, "size_zero_entry", fuzzrecords::WithTrueCrcs(sizeZero));
        // Entries the program never writes so, but that every walk passes:
        // a tag that does not say the value's type, and an id twice.
        std::string oddTag = plain;
        std::memcpy(oddTag.data() + DC_HEADER_SIZE, "ABC", 3);
        WriteSeed(dir, "odd_tag_entry", fuzzrecords::WithTrueCrcs(oddTag));
        const size_t second =
            DC_HEADER_SIZE + static_cast<size_t>(GetLE32(reinterpret_cast<const BYTE*>(plain.data()) + DC_HEADER_SIZE + 12));
        if (second + 12 < plain.size()) {
            std::string twice = plain;
            std::memcpy(twice.data() + second + 8, plain.data() + DC_HEADER_SIZE + 8, 4);
            WriteSeed(dir, "id_twice", fuzzrecords::WithTrueCrcs(twice));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = Prepared(WriteSeeds);
    if (size > (1u << 18))
        return 0;
    setup.Write(fuzzrecords::WithTrueCrcs(std::string(reinterpret_cast<const char*>(data), size)));
    RunOnce(setup, &setup.host);
    return 0;
}
