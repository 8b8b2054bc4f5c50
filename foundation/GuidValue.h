// One globally unique identifier of a page, book, question or score run:
// 16 bytes in the platform's GUID layout, kept in records as four words and
// written as text.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CGuidValue {
public:
    // bCreate 1 makes a new identifier; any other value the all-zero one.
    explicit CGuidValue(int bCreate = 0);
    CGuidValue(const CGuidValue& other) = default;

    // A new identifier from the platform's UUID service.
    void Create();

    CGuidValue& operator=(const CGuidValue& other) = default;
    BOOL operator==(const CGuidValue& other) const;
    BOOL operator!=(const CGuidValue& other) const { return !(*this == other); }

    // The four-word form: the 16 bytes read as four little-endian words.
    void SetDWords(DWORD d0, DWORD d1, DWORD d2, DWORD d3);
    void GetDWords(DWORD& d0, DWORD& d1, DWORD& d2, DWORD& d3) const;
    DWORD GetDWord(int n) const;

    // The 36-character UUID text, optionally in braces, between blanks and
    // with "-" turned into "_"; each flag counts only when it is 1.
    CString GetText(int bBraces = 0, int bBlanks = 0, int bUnderscores = 0) const;

    BOOL IsNull() const;

    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};

static_assert(sizeof(CGuidValue) == 16, "a GUID value is 16 bytes");
