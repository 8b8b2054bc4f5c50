// Checksums of the course store: the record CRC-32 (start -1, no final
// inversion) and the CRC-16 of exported answers.
#pragma once

#include "platform/core/Types.h"

class CFile;

// CRC-32 of the bytes from the caller's start value, without a final
// inversion. Records start from 0xFFFFFFFF. A length of 0 gives the start.
DWORD ComputeCrc32(const void* pData, unsigned nLength, DWORD dwStart);

// CRC-16 (table in questions/Crc16Table) of n bytes from 0.
WORD ComputeCrc16(const char* pData, unsigned nLength);
// The same over a zero-terminated text from the caller's start value.
WORD ComputeCrc16String(const char* pszText, WORD wStart);

// Writes the table as the JavaScript array "ct" and the functions
// crc16Add and crc16AddString that repeat the check in a browser.
void WriteCrc16Script(CFile& file);
