// The course the store's fuzz target damages by its seeds (and the store
// tests replay the seeds it found on): six pages of growing size, a book,
// an index and the media sample's pictures, film and sound, in a store of
// 2048-byte sectors. MEND_TEST_DATA and SAMPLE_MEDIA_DIR name the folders
// of the media.
#pragma once

#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/PageRecordFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace mendcourse {

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Put(CPmtStore& store, const char* name, const std::string& bytes)
{
    CPmtSubFile sub(&store);
    if (!sub.Create(name) || sub.Write(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        std::abort();
    sub.Close();
}

// Writes the course at path; aborts where it cannot.
inline void MakeCourse(const std::string& path)
{
    CPmtStore store;
    if (!store.CreateFile(path.c_str(), 512, 2048, 2048) || !store.Open(path.c_str(), TRUE) || !store.LoadTables())
        std::abort();
    const std::pair<const char*, std::string> media[] = {
        {"TITLE.BMP", MEND_TEST_DATA "/mediasample/TITLE.BMP"},
        {"HOTSPOT.BMP", MEND_TEST_DATA "/mediasample/HOTSPOT.BMP"},
        {"ALPHA.PNG", MEND_TEST_DATA "/mediasample/ALPHA.PNG"},
        {"ANIM.GIF", MEND_TEST_DATA "/mediasample/ANIM.GIF"},
        {"PHOTO.JPG", SAMPLE_MEDIA_DIR "/effects-sunrise.jpg"},
        {"NARRATE.WAV", SAMPLE_MEDIA_DIR "/media-chime.wav"},
        {"CLIP.AVI", SAMPLE_MEDIA_DIR "/media-testcard.avi"},
    };
    for (const auto& [name, file] : media) {
        const std::string bytes = FileText(file);
        if (bytes.empty())
            std::abort();
        Put(store, name, bytes);
    }
    for (int k = 0; k < 6; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "00000001%08X%08X.PG", 0x100 + k, 0x200 + k);
        Put(store, name, storetest::PageFile(0x100 + k, 0x200 + k, 700 + 3100 * static_cast<size_t>(k)));
    }
    CDataChunk nav;
    nav.SetName("NAV_CHK");
    nav.SetCharArray(1, 1700, std::string(1700, 'n').data());
    nav.UpdateCRC(TRUE);
    CMemFile out;
    nav.WriteToFile(out);
    Put(store, "MAIN.NAV",
        std::string(reinterpret_cast<const char*>(out.GetBufferPtr()), static_cast<size_t>(out.GetLength())));
    Put(store, "NAV.LST", "MAIN.NAV");
    if (!store.Close())
        std::abort();
}

} // namespace mendcourse
