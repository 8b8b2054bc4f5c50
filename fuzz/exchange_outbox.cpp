// The stored outbox: any file reads without fault, and whatever was read
// writes back and reads again to the same messages and uploads.
#include "exchange/MailOutbox.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMailOutbox outbox;
    outbox.Parse(std::string(reinterpret_cast<const char*>(data), size));
    CMailOutbox again;
    if (!again.Parse(outbox.Serialize()))
        std::abort();
    if (!(again.GetMessages() == outbox.GetMessages()) || !(again.GetUploads() == outbox.GetUploads()))
        std::abort();
    return 0;
}
