// The login files: any bytes as the text of "login_config.txt" or
// "login.txt", split into lines and taken apart field by field; and the
// fields of each line written again as one user's values, which must read
// back as they were given.
#include "questions/LoginRecordFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CLoginRecordFile file;
    file.SetFromText(reinterpret_cast<const char*>(data), size);
    for (int line = 0; line < file.GetSize() && line < 64; ++line)
        for (unsigned field = 0; field < 9; ++field)
            file.GetField(static_cast<unsigned>(line), field);
    CLoginRecordFile again;
    const CString text = file.ToText();
    again.SetFromText(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (again.GetSize() != file.GetSize())
        __builtin_trap(); // lines written read back as the same lines
    // The bytes of a line, cut into eight values at every eighth of its
    // length, are any values a user may type on one line.
    for (int line = 0; line < file.GetSize() && line < 16; ++line) {
        const CString whole = file.GetAt(line);
        const int n = whole.GetLength();
        // No one types a zero byte into a field.
        if (std::strlen(whole.GetString()) != static_cast<size_t>(n))
            continue;
        CString values[LOGIN_FIELD_COUNT];
        for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
            values[i] = whole.Mid(n * i / LOGIN_FIELD_COUNT, n * (i + 1) / LOGIN_FIELD_COUNT - n * i / LOGIN_FIELD_COUNT);
        CLoginRecordFile users;
        users.AddRecord(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]);
        for (int i = 0; i < LOGIN_FIELD_COUNT; ++i)
            if (users.GetField(0, static_cast<unsigned>(i)) != values[i])
                __builtin_trap(); // a value reads back as it was stored
    }
    return 0;
}
