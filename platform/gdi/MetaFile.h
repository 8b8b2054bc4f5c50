// Windows metafiles (WMF): a recorded sequence of drawing calls, made from
// the file's bytes and played onto any device context, record by record or
// through an enumeration callback that may handle records itself.
#pragma once

#include "platform/core/Types.h"

struct HMETAFILE__;
typedef HMETAFILE__* HMETAFILE;

// One record as the callback sees it: size in 16-bit words (with the
// 6-byte head), the function number, then the parameters.
struct METARECORD {
    DWORD rdSize;
    WORD rdFunction;
    WORD rdParm[1];
};
typedef METARECORD* LPMETARECORD;

// The objects a metafile creates, by the index its records use.
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};
typedef HANDLETABLE* LPHANDLETABLE;

typedef int (*MFENUMPROC)(HDC hdc, HANDLETABLE* lpht, METARECORD* lpMR, int nObj, LPARAM lParam);

// Record function numbers.
constexpr WORD META_EOF = 0x0000;
constexpr WORD META_REALIZEPALETTE = 0x0035;
constexpr WORD META_SETPALENTRIES = 0x0037;
constexpr WORD META_SETBKMODE = 0x0102;
constexpr WORD META_SETMAPMODE = 0x0103;
constexpr WORD META_SETROP2 = 0x0104;
constexpr WORD META_SETRELABS = 0x0105;
constexpr WORD META_SETPOLYFILLMODE = 0x0106;
constexpr WORD META_SETSTRETCHBLTMODE = 0x0107;
constexpr WORD META_SETTEXTCHAREXTRA = 0x0108;
constexpr WORD META_RESTOREDC = 0x0127;
constexpr WORD META_RESIZEPALETTE = 0x0139;
constexpr WORD META_DIBCREATEPATTERNBRUSH = 0x0142;
constexpr WORD META_SETLAYOUT = 0x0149;
constexpr WORD META_SELECTCLIPREGION = 0x012C;
constexpr WORD META_SELECTOBJECT = 0x012D;
constexpr WORD META_SETTEXTALIGN = 0x012E;
constexpr WORD META_DELETEOBJECT = 0x01F0;
constexpr WORD META_CREATEPATTERNBRUSH = 0x01F9;
constexpr WORD META_CREATEPALETTE = 0x00F7;
constexpr WORD META_SAVEDC = 0x001E;
constexpr WORD META_SETBKCOLOR = 0x0201;
constexpr WORD META_SETTEXTCOLOR = 0x0209;
constexpr WORD META_SETTEXTJUSTIFICATION = 0x020A;
constexpr WORD META_SETWINDOWORG = 0x020B;
constexpr WORD META_SETWINDOWEXT = 0x020C;
constexpr WORD META_SETVIEWPORTORG = 0x020D;
constexpr WORD META_SETVIEWPORTEXT = 0x020E;
constexpr WORD META_OFFSETWINDOWORG = 0x020F;
constexpr WORD META_OFFSETVIEWPORTORG = 0x0211;
constexpr WORD META_LINETO = 0x0213;
constexpr WORD META_MOVETO = 0x0214;
constexpr WORD META_OFFSETCLIPRGN = 0x0220;
constexpr WORD META_SETMAPPERFLAGS = 0x0231;
constexpr WORD META_SELECTPALETTE = 0x0234;
constexpr WORD META_CREATEPENINDIRECT = 0x02FA;
constexpr WORD META_CREATEFONTINDIRECT = 0x02FB;
constexpr WORD META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr WORD META_POLYGON = 0x0324;
constexpr WORD META_POLYLINE = 0x0325;
constexpr WORD META_SCALEWINDOWEXT = 0x0410;
constexpr WORD META_SCALEVIEWPORTEXT = 0x0412;
constexpr WORD META_EXCLUDECLIPRECT = 0x0415;
constexpr WORD META_INTERSECTCLIPRECT = 0x0416;
constexpr WORD META_ELLIPSE = 0x0418;
constexpr WORD META_FLOODFILL = 0x0419;
constexpr WORD META_RECTANGLE = 0x041B;
constexpr WORD META_SETPIXEL = 0x041F;
constexpr WORD META_FRAMEREGION = 0x0429;
constexpr WORD META_ANIMATEPALETTE = 0x0436;
constexpr WORD META_TEXTOUT = 0x0521;
constexpr WORD META_POLYPOLYGON = 0x0538;
constexpr WORD META_EXTFLOODFILL = 0x0548;
constexpr WORD META_ROUNDRECT = 0x061C;
constexpr WORD META_PATBLT = 0x061D;
constexpr WORD META_ESCAPE = 0x0626;
constexpr WORD META_CREATEREGION = 0x06FF;
constexpr WORD META_ARC = 0x0817;
constexpr WORD META_PIE = 0x081A;
constexpr WORD META_CHORD = 0x0830;
constexpr WORD META_DIBBITBLT = 0x0940;
constexpr WORD META_EXTTEXTOUT = 0x0A32;
constexpr WORD META_DIBSTRETCHBLT = 0x0B41;
constexpr WORD META_SETDIBTODEV = 0x0D33;
constexpr WORD META_STRETCHDIB = 0x0F43;

// A metafile from its bytes (the 18-byte header and the records, without a
// placeable header); NULL when the header is not a metafile's or a record
// runs past the end. The bytes are copied.
HMETAFILE SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData);
BOOL DeleteMetaFile(HMETAFILE hmf);
// Copies the bytes (or, with lpData null, returns their size).
UINT GetMetaFileBitsEx(HMETAFILE hmf, UINT cbBuffer, LPVOID lpData);
// Plays every record; the context's state is as before afterwards and the
// objects the metafile made are deleted.
BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf);
// Calls lpProc for each record until it returns 0 (then FALSE). The objects
// the records made are deleted at the end.
BOOL EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC lpProc, LPARAM lParam);
// Plays one record; objects it creates take the lowest free slot of the
// table (nHandles slots). Records that the drawing layer does not know are
// passed over (TRUE); a record too short for its function gives FALSE.
BOOL PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, LPMETARECORD lpMetaRecord, UINT nHandles);
