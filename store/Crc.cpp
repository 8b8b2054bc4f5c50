/*
 * Computes the checksums of stored records and exported texts, and writes the 16-bit one out as a
 * script. Both CRC-16 routines share one table and one step. The script repeats that step, so the
 * two must change together or the browser's values no longer match.
 */
#include "store/Crc.h"

#include "platform/core/File.h"
#include "store/Crc16Table.h"

#include <zlib.h>

#include <climits>

// The result can be passed as dwStart of a further call, so that bytes in several pieces give the
// same value as in one.
DWORD ComputeCrc32(const void* pData, unsigned nLength, DWORD dwStart)
{
    if (nLength == 0 || !pData)
        return dwStart;
    // zlib inverts the register on entry and on exit; inverting both sides
    // again gives the plain register update the records were written with.
    uLong crc = static_cast<uLong>(~dwStart & 0xFFFFFFFFu);
    const Bytef* p = static_cast<const Bytef*>(pData);
    crc = crc32(crc, p, nLength);
    return static_cast<DWORD>(~crc & 0xFFFFFFFFu);
}

// The low byte of the register, combined with the data byte, picks the table entry: from 0, the
// byte 0x01 gives Crc16Table[1].
static inline WORD Crc16Step(WORD crc, BYTE b)
{
    return static_cast<WORD>(((crc >> 8) & 0xFF) ^ Crc16Table[(crc ^ b) & 0xFF]);
}

WORD ComputeCrc16(const char* pData, unsigned nLength)
{
    WORD crc = 0;
    if (!pData)
        return crc;
    for (unsigned i = 0; i < nLength; ++i)
        crc = Crc16Step(crc, static_cast<BYTE>(pData[i]));
    return crc;
}

WORD ComputeCrc16String(const char* pszText, WORD wStart)
{
    WORD crc = wStart;
    if (!pszText)
        return crc;
    // The terminating zero is not counted in.
    for (const char* p = pszText; *p; ++p)
        crc = Crc16Step(crc, static_cast<BYTE>(*p));
    return crc;
}

void WriteCrc16Script(CFile& file)
{
    CString out;
    CString piece;
    const char* pszArray = "ct";
    piece.Format("var %s = new Array();\r\n", pszArray);
    out += piece;
    for (unsigned i = 0; i < 256; ++i) {
        piece.Format(" %s[%u]=0x%04X;", pszArray, i, static_cast<unsigned>(Crc16Table[i]));
        out += piece;
        if (i % 4 == 3)
            out += "\r\n";
    }
    out += "\r\n";
    out += "function crc16Add(crc, c)\r\n";
    piece.Format("{ return(((crc>>8) & 0x00ff) ^ (%s[(crc ^ c) & 0x00ff])); };\r\n\r\n", pszArray);
    out += piece;
    out += "\r\n";
    out += "function crc16AddString(string)\r\n";
    out += "{ var j;\r\n";
    out += "  var uCrc = 0;\r\n";
    out += "  var uLength = string.length;\r\n";
    out += "  for(j=0 ; j < uLength ; j++) { uCrc = crc16Add(uCrc, string.charCodeAt(j)); };\r\n";
    out += "  return(uCrc);\r\n";
    out += "};\r\n\r\n";
    file.Write(out.GetString(), static_cast<UINT>(out.GetLength()));
}
