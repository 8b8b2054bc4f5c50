// Enhanced metafiles (EMF): opened from a file or from bytes, their header,
// description and palette read back, and played into a rectangle of any
// device context. Playing maps the picture frame onto the rectangle and
// draws each record through the context's own operations; world transforms
// keep their scale and offset (rotation and shear are not drawn).
#pragma once

#include "platform/core/Types.h"

struct HENHMETAFILE__;
typedef HENHMETAFILE__* HENHMETAFILE;
struct PALETTEENTRY;

typedef RECT RECTL;
typedef SIZE SIZEL;

struct ENHMETAHEADER {
    DWORD iType; // EMR_HEADER
    DWORD nSize; // of the header record
    RECTL rclBounds;  // reference-device pixels
    RECTL rclFrame;   // 0.01 mm
    DWORD dSignature; // ENHMETA_SIGNATURE
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription; // characters
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice;      // reference device, pixels
    SIZEL szlMillimeters; // reference device, millimetres
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
};
typedef ENHMETAHEADER* LPENHMETAHEADER;

constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;

// NULL when the file is missing or not a whole, well-formed EMF.
HENHMETAFILE GetEnhMetaFile(LPCTSTR lpszMetaFile);
HENHMETAFILE SetEnhMetaFileBits(UINT nSize, const BYTE* pb);
BOOL DeleteEnhMetaFile(HENHMETAFILE hemf);
// With a null buffer: the size of the header record; else copies up to
// nSize bytes of it and returns the count copied.
UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader);
// With a null buffer: the description's length in characters (its two
// strings with their terminators); else copies up to cchBuffer of them.
UINT GetEnhMetaFileDescription(HENHMETAFILE hemf, UINT cchBuffer, LPTSTR lpDescription);
// With a null array: the number of palette entries; else copies up to
// cEntries of them and returns the count copied.
UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE hemf, UINT cEntries, PALETTEENTRY* lppe);
UINT GetEnhMetaFileBits(HENHMETAFILE hemf, UINT cbBuffer, LPBYTE lpbBuffer);
// Draws the picture so that its frame fills lpRect (logical units of hdc);
// the context's state is as before afterwards.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lpRect);
