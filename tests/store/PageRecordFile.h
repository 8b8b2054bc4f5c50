// A page's file as the page writes it, whose own record names it: what the
// store's mend weighs when chains meet or an entry lost its slot. Shared by
// the store tests and the store's fuzz target.
#pragma once

#include "platform/core/MemFile.h"
#include "store/DataChunk.h"

#include <cstddef>
#include <string>

namespace storetest {

// Book 1, page words w0 and w1 (the file "00000001" w0 w1 ".PG" in hex),
// about nBytes long.
inline std::string PageFile(int w0, int w1, size_t nBytes)
{
    CDataChunk record;
    record.SetName("PAGEDATA");
    record.SetInt(206, 1);
    record.SetInt(207, w0);
    record.SetInt(208, w1);
    record.SetInt(209, 0);
    record.SetInt(210, 0);
    std::string text(nBytes, '\0');
    for (size_t i = 0; i < nBytes; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(w0)) % 26);
    record.SetCharArray(1, static_cast<int>(text.size()), text.data());
    record.UpdateCRC(TRUE);
    CMemFile out;
    record.WriteToFile(out);
    return std::string(reinterpret_cast<const char*>(out.GetBufferPtr()), static_cast<size_t>(out.GetLength()));
}

} // namespace storetest
