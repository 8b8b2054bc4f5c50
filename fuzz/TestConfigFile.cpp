// The ".TST" reader: any bytes as the content of a test configuration.
#include "store/model/TestConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CTestConfig config;
    if (config.ReadFromText(reinterpret_cast<const char*>(data), static_cast<int>(size))) {
        CString text = config.FormatText();
        CTestConfig again;
        if (!again.ReadFromText(text, text.GetLength()) || again.GetSize() != config.GetSize())
            __builtin_trap(); // what is written must read back
    }
    return 0;
}
