// The user list's import (Edit Users > Import): any bytes as the text file
// a user picks, read as UTF-8 or Windows-1252, refused whole when a line is
// too long, taken apart field by field as the page shows each user; then
// exported and imported again.
//
// A refused file leaves the list as it was and names its long line; an
// imported one has no line longer than one user may take.
#include "questions/LoginRecordFile.h"

#include "fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool seeded = [] {
        const std::string users = "\"anna\", \"secret\", \"Anna Berg\", \"\", \"\", \"\", \"\", \"\"\r\n"
                                  "\"J\xC3\xBCrgen\", \"\", \"\", \"\", \"\", \"\", \"\", \"\"\n";
        fuzzseeds::WriteSeed("users-utf8.txt", users.data(), users.size());
        const std::string latin = "\"J\xFCrgen \"\"Jo\"\"\", \"x,y\", \"\", \"\", \"\", \"\", \"\", \"\"\r\n";
        fuzzseeds::WriteSeed("users-1252.txt", latin.data(), latin.size());
        return true;
    }();
    (void)seeded;
    if (size > (1u << 20))
        return 0;
    const std::string path = fuzzseeds::WriteScratchFile(data, size, "login.txt");
    CLoginRecordFile users;
    users.AddRecord("before", "", "", "", "", "", "", "");
    const CString before = users.ToText();
    int nLongLine = -1;
    if (!users.Import(path.c_str(), &nLongLine)) {
        if (users.ToText() != before || nLongLine <= 0)
            __builtin_trap(); // a refused file changes nothing and says which line
        return 0;
    }
    if (nLongLine != 0)
        __builtin_trap();
    for (int line = 0; line < users.GetSize(); ++line) {
        if (users.GetAt(line).GetLength() > LOGIN_LINE_LIMIT)
            __builtin_trap(); // no user is stored who could never log in
        if (line < 64)
            for (unsigned field = 0; field < LOGIN_FIELD_COUNT; ++field)
                users.GetField(static_cast<unsigned>(line), field);
    }
    const std::string exported = fuzzseeds::ScratchDir() + "/exported.txt";
    if (!users.Export(exported.c_str()))
        __builtin_trap();
    CLoginRecordFile again;
    again.Import(exported.c_str());
    return 0;
}
