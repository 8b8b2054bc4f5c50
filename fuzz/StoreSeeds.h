// Small valid inputs made by the code itself, written as seed files when the
// fuzz script asks for them (BREVAL_SEED_OUT names the corpus folder), and
// the walk of a loaded store that the store targets run.
#pragma once

#include "fuzz/FuzzScratch.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/AppendedFileReader.h"
#include "store/DataChunk.h"
#include "store/ExeHeader.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/SignedFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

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

// The smallest program file the builder accepts: an ELF header, the section
// name table and an empty ".afile" section; and a copy of it with two files
// appended by the builder.
inline void AfileSeeds(const std::string& dir)
{
    const char names[] = "\0.shstrtab\0.afile"; // 18 bytes with the last NUL
    const size_t nNames = 64, nDir = 96, nHeaders = nDir + AFILE_SECTION_SIZE;
    std::vector<BYTE> elf(nHeaders + 3 * 64, 0);
    const BYTE ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), elf.begin());
    PutLE16(&elf[0x10], 2);  // executable
    PutLE16(&elf[0x12], 62); // x86-64
    PutLE32(&elf[0x14], 1);
    PutLE32(&elf[0x28], static_cast<DWORD>(nHeaders));
    PutLE16(&elf[0x34], 64);
    PutLE16(&elf[0x3A], 64);
    PutLE16(&elf[0x3C], 3);
    PutLE16(&elf[0x3E], 1);
    std::copy(names, names + sizeof names, elf.begin() + static_cast<long>(nNames));
    std::copy_n("EMPTY", 5, elf.begin() + static_cast<long>(nDir));
    BYTE* strtab = &elf[nHeaders + 64];
    PutLE32(strtab, 1);
    PutLE32(strtab + 4, 3); // string table
    PutLE32(strtab + 24, static_cast<DWORD>(nNames));
    PutLE32(strtab + 32, sizeof names);
    BYTE* afile = &elf[nHeaders + 128];
    PutLE32(afile, 11);
    PutLE32(afile + 4, 1); // program data
    PutLE32(afile + 8, 3); // writable, allocated
    PutLE32(afile + 24, static_cast<DWORD>(nDir));
    PutLE32(afile + 32, AFILE_SECTION_SIZE);
    const std::string empty = dir + "/empty.exe";
    {
        CFile out(empty.c_str(), CFile::modeCreate | CFile::modeWrite);
        out.Write(elf.data(), static_cast<UINT>(elf.size()));
    }
    const std::string filled = dir + "/filled.exe";
    ::CopyFile(empty.c_str(), filled.c_str(), FALSE);
    const std::string a = dir + "/.a.qxc", b = dir + "/.notes.txt";
    {
        CFile out(a.c_str(), CFile::modeCreate | CFile::modeWrite);
        out.Write("course bytes", 12);
        CFile notes(b.c_str(), CFile::modeCreate | CFile::modeWrite);
        notes.Write("notes", 5);
    }
    CExeHeader exe;
    if (exe.Open(filled.c_str()) == 0) {
        exe.AddAFile(a.c_str());
        exe.AddAFile(b.c_str());
    }
    exe.Close();
    ::DeleteFile(a.c_str());
    ::DeleteFile(b.c_str());
}

// A record as the interchange text writes it, for seeds of the text
// readers.
inline std::string RecordText(CDataChunk& record)
{
    CMemFile mem;
    record.DumpText(mem, TRUE, TRUE, 8, 0);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    if (!text.empty())
        mem.Read(text.data(), static_cast<UINT>(text.size()));
    return text;
}

// Every sub-file the store lists read to its end (the first 200 only, so
// that a listing that loops ends).
inline void ReadEverySubFile(CPmtStore& store)
{
    CPmtSubFile list(&store);
    std::vector<char> buf(64 * 1024);
    int n = 0;
    for (int i = list.FindFirst(); i >= 0 && n < 200; i = list.FindNext(i), ++n) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (file.OpenFile(&store, list.GetName(), CFile::modeRead)) {
            file.Seek(0, CFile::begin);
            while (file.Read(buf.data(), static_cast<UINT>(buf.size())) == buf.size()) {
            }
            file.Close();
        }
    }
}

} // namespace fuzzseeds
