// Small valid inputs made by the code itself, written as seed files when the
// fuzz script asks for them (BREVAL_SEED_OUT names the corpus folder).
#pragma once

#include "platform/core/MemFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/SignedFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzseeds {

inline const char* SeedDir()
{
    return std::getenv("BREVAL_SEED_OUT");
}

inline void ChunkFileSeed(const std::string& path)
{
    CDataChunk inner;
    inner.SetName("IMAGE");
    inner.SetInt(0, 10);
    inner.SetString(25, "C:\\MEDIA\\A.BMP");
    CDataChunk page;
    page.SetName("PAGEDATA");
    page.SetString(203, "Intro");
    page.SetDouble(40, 0.5);
    page.SetDataChunk(600, &inner);
    CMemFile mem;
    page.WriteToFile(mem);
    inner.WriteToFile(mem);
    CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    ULONGLONG n = mem.GetLength();
    std::string bytes(static_cast<size_t>(n), '\0');
    mem.SeekToBegin();
    mem.Read(bytes.data(), static_cast<UINT>(n));
    out.Write(bytes.data(), static_cast<UINT>(n));
}

inline void StoreSeed(const std::string& path)
{
    CPmtStore store;
    store.CreateFile(path.c_str(), 16, 64, 64);
    store.Open(path.c_str(), TRUE);
    store.LoadTables();
    for (int i = 0; i < 3; ++i) {
        CPmtSubFile sub(&store);
        char name[16];
        std::snprintf(name, sizeof name, "F%d", i);
        sub.Create(name);
        std::string data(static_cast<size_t>(50 + 70 * i), static_cast<char>('a' + i));
        sub.Write(data.data(), static_cast<int>(data.size()));
        sub.Close();
    }
    CPmtSubFile del(&store);
    del.Delete("F1");
    store.Close();
}

inline void SignedSeed(const std::string& path)
{
    CSignedFile file;
    file.OpenSigned(path.c_str(), CFile::modeCreate, nullptr, 0x5A, "Brevalincoursia Signed File");
    const char text[] = "line one\r\nline two\r\n";
    file.Write(text, sizeof text - 1);
}

} // namespace fuzzseeds
