// Creating GUIDs and writing them as text. A new GUID is a random version-4
// UUID from the kernel's random source, in the platform's layout (Data1 a
// DWORD, Data2 and Data3 WORDs, Data4 eight bytes).
#pragma once

#include "platform/core/String.h"

typedef GUID UUID;
typedef GUID CLSID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef LONG HRESULT;
typedef LONG RPC_STATUS;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
constexpr RPC_STATUS RPC_S_UUID_LOCAL_ONLY = 1824;
constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

// A new random GUID. E_FAIL only when the kernel gives no random bytes.
HRESULT CoCreateGuid(GUID* pguid);
// The same; RPC_S_OK on success.
RPC_STATUS UuidCreate(UUID* Uuid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case, 38 characters and a
// NUL) into lpsz; returns the characters written with the NUL, 0 when cchMax
// is below 39.
int StringFromGUID2(REFGUID rguid, LPSTR lpsz, int cchMax);
// Reads the braced form back; CO_E_CLASSSTRING for anything else.
HRESULT CLSIDFromString(LPCSTR lpsz, GUID* pguid);

// The platform's UUID text: 36 lower-case characters without braces. The
// string comes from new[] and goes back through RpcStringFree.
RPC_STATUS UuidToString(const UUID* Uuid, unsigned char** StringUuid);
RPC_STATUS RpcStringFree(unsigned char** String);
// Reads the 36-character form (either case; braces not allowed).
RPC_STATUS UuidFromString(const unsigned char* StringUuid, UUID* Uuid);

namespace platform {

// 36 hexadecimal digits and dashes, optionally upper case and in braces.
CString GuidToText(const GUID& guid, bool upperCase = false, bool braces = false);
// Accepts the 36-character form with or without braces, either case, and
// nothing else (no blanks, no trailing text). False leaves *out unchanged.
bool GuidFromText(std::string_view text, GUID* out);

// Fills the buffer with bytes from the kernel's random source.
bool RandomBytes(void* buffer, size_t length);

} // namespace platform
