#include "foundation/GuidValue.h"

#include "platform/core/Guid.h"

#include <cstring>

CGuidValue::CGuidValue(int bCreate)
{
    if (bCreate == 1)
        Create();
}

void CGuidValue::Create()
{
    UUID uuid = GUID_NULL;
    RPC_STATUS status = UuidCreate(&uuid);
    Data1 = uuid.Data1;
    Data2 = uuid.Data2;
    Data3 = uuid.Data3;
    std::memcpy(Data4, uuid.Data4, sizeof(Data4));
    // Without a network address the node bytes mean nothing; keep them zero.
    if (status == RPC_S_UUID_NO_ADDRESS)
        std::memset(Data4, 0, sizeof(Data4));
}

BOOL CGuidValue::operator==(const CGuidValue& other) const
{
    return Data1 == other.Data1 && Data2 == other.Data2 && Data3 == other.Data3
        && std::memcmp(Data4, other.Data4, sizeof(Data4)) == 0;
}

void CGuidValue::SetDWords(DWORD d0, DWORD d1, DWORD d2, DWORD d3)
{
    Data1 = d0;
    Data2 = static_cast<WORD>(d1 & 0xFFFF);
    Data3 = static_cast<WORD>(d1 >> 16);
    for (int i = 0; i < 4; ++i) {
        Data4[i] = static_cast<BYTE>(d2 >> (8 * i));
        Data4[4 + i] = static_cast<BYTE>(d3 >> (8 * i));
    }
}

void CGuidValue::GetDWords(DWORD& d0, DWORD& d1, DWORD& d2, DWORD& d3) const
{
    d0 = Data1;
    d1 = static_cast<DWORD>(Data2) | (static_cast<DWORD>(Data3) << 16);
    d2 = 0;
    d3 = 0;
    for (int i = 0; i < 4; ++i) {
        d2 |= static_cast<DWORD>(Data4[i]) << (8 * i);
        d3 |= static_cast<DWORD>(Data4[4 + i]) << (8 * i);
    }
}

DWORD CGuidValue::GetDWord(int n) const
{
    DWORD d[4];
    GetDWords(d[0], d[1], d[2], d[3]);
    return (n >= 0 && n < 4) ? d[n] : 0;
}

CString CGuidValue::GetText(int bBraces, int bBlanks, int bUnderscores) const
{
    CString text;
    if (bBlanks == 1)
        text += ' ';
    if (bBraces == 1)
        text += '{';
    UUID uuid;
    uuid.Data1 = Data1;
    uuid.Data2 = Data2;
    uuid.Data3 = Data3;
    std::memcpy(uuid.Data4, Data4, sizeof(Data4));
    unsigned char* uuidText = nullptr;
    if (UuidToString(&uuid, &uuidText) == RPC_S_OK && uuidText) {
        text += reinterpret_cast<const char*>(uuidText);
        RpcStringFree(&uuidText);
    }
    if (bBraces == 1)
        text += '}';
    if (bBlanks == 1)
        text += ' ';
    if (bUnderscores == 1)
        text.Replace('-', '_');
    return text;
}

BOOL CGuidValue::IsNull() const
{
    static const CGuidValue zero;
    return *this == zero;
}
