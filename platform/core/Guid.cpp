/*
 * Makes random version-4 GUIDs and converts GUIDs to and from text. Kernel random bytes pass
 * through RandomBytes into CoCreateGuid, which UuidCreate wraps. GuidToText and GuidFromText hold
 * the text format; the platform-style calls around them add argument checks, fixed lengths and
 * result codes. No state is kept between calls, but a string from UuidToString belongs to the
 * caller until RpcStringFree.
 */
#include "platform/core/Guid.h"

#include "platform/core/HexDigits.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

// Both loops move p and shrink length together, so the device read goes on where getrandom
// stopped. A false return may leave the buffer partly filled; a zero length succeeds at once.
bool RandomBytes(void* buffer, size_t length)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::getrandom(p, length, 0);
        if (n < 0) {
            // An interrupting signal is retried; other errors fall through to the device.
            if (errno == EINTR)
                continue;
            break;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    if (length == 0)
        return true;
    // Kernels without getrandom: the device.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (length > 0) {
        const ssize_t n = ::read(fd, p, length);
        // End of file counts as failure too, or the loop would never end.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

CString GuidToText(const GUID& g, bool upperCase, bool braces)
{
    char buf[40];
    std::snprintf(buf, sizeof buf,
                  upperCase ? "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                            : "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3),
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    CString text(buf);
    if (braces)
        text = "{" + text + "}";
    return text;
}

namespace {


// Does no bounds check: the caller makes sure that pos + digits lies within s. The digits "1A2B"
// build up as 0x1, 0x1A, 0x1A2, 0x1A2B. After a bad digit, out holds only a partial value.
bool ReadHex(std::string_view s, size_t pos, size_t digits, unsigned long long& out)
{
    out = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int v = platform::HexDigitValue(s[pos + i]);
        if (v < 0)
            return false;
        out = (out << 4) | static_cast<unsigned>(v);
    }
    return true;
}

} // namespace

// Parses into a local GUID and copies it out at the very end, so a bad digit late in the text
// cannot leave a half-written result. A null out merely tests the text.
bool GuidFromText(std::string_view text, GUID* out)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        text = text.substr(1, 36);
    }
    // The length test comes first because it guards the indexing after it.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    GUID g{};
    unsigned long long v;
    if (!ReadHex(text, 0, 8, v))
        return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(text, 9, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(text, 14, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Text offsets of the Data4 bytes; the step from 21 to 24 skips the dash at 23.
    static const size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    if (out)
        *out = g;
    return true;
}

} // namespace platform

using namespace platform;

// Writes to *pguid only once all 16 random bytes are there, so a failure leaves it as it was.
HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    BYTE b[16];
    if (!RandomBytes(b, sizeof b))
        return E_FAIL;
    // Version 4 (random) in the high nibble of Data3, variant 10xx in Data4[0].
    pguid->Data1 = static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 | static_cast<DWORD>(b[2]) << 8 | b[3];
    pguid->Data2 = static_cast<WORD>(b[4] << 8 | b[5]);
    // With b[6] = 0xAB the high byte becomes 0x4B: the low nibble stays random.
    pguid->Data3 = static_cast<WORD>(((b[6] & 0x0F) | 0x40) << 8 | b[7]);
    // 0xFF becomes 0xBF here, so this byte's first hex digit is 8, 9, A or B.
    pguid->Data4[0] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i)
        pguid->Data4[i] = b[8 + i];
    return S_OK;
}

// Any failure, a null pointer included, comes back as RPC_S_UUID_NO_ADDRESS.
RPC_STATUS UuidCreate(UUID* Uuid)
{
    return SUCCEEDED(CoCreateGuid(Uuid)) ? RPC_S_OK : RPC_S_UUID_NO_ADDRESS;
}

int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < 39)
        return 0;
    const CString text = GuidToText(rguid, true, true);
    std::memcpy(lpsz, text.GetString(), 39);
    return 39;
}

HRESULT CLSIDFromString(LPCSTR lpsz, GUID* pguid)
{
    if (!lpsz || !pguid)
        return E_INVALIDARG;
    const std::string_view s(lpsz);
    // GuidFromText takes the unbraced form as well, so the length test is what insists on braces.
    if (s.size() != 38 || !GuidFromText(s, pguid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

RPC_STATUS UuidToString(const UUID* Uuid, unsigned char** StringUuid)
{
    if (!Uuid || !StringUuid)
        return RPC_S_INVALID_STRING_UUID;
    const CString text = GuidToText(*Uuid, false, false);
    auto* out = new unsigned char[37];
    // 36 characters and the NUL.
    std::memcpy(out, text.GetString(), 37);
    *StringUuid = out;
    return RPC_S_OK;
}

// Nulls the caller's pointer, so a second call with it deletes null, which does nothing.
RPC_STATUS RpcStringFree(unsigned char** String)
{
    if (String) {
        delete[] *String;
        *String = nullptr;
    }
    return RPC_S_OK;
}

RPC_STATUS UuidFromString(const unsigned char* StringUuid, UUID* Uuid)
{
    if (!Uuid)
        return RPC_S_INVALID_STRING_UUID;
    // A null string is not an error: it yields the all-zero UUID.
    if (!StringUuid) {
        *Uuid = GUID_NULL;
        return RPC_S_OK;
    }
    const std::string_view s(reinterpret_cast<const char*>(StringUuid));
    if (s.size() != 36 || !GuidFromText(s, Uuid))
        return RPC_S_INVALID_STRING_UUID;
    return RPC_S_OK;
}
