// The login files: any bytes as the text of "login_config.txt" or
// "login.txt", split into lines and taken apart field by field.
#include "questions/LoginRecordFile.h"

#include <cstddef>
#include <cstdint>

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
    return 0;
}
