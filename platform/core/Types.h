// Basic types of the desktop platform the program was designed against,
// with the same sizes and numeric values. Everything here is plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

// BOOL is an int, not bool, so overloads and templates treat it as a number.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// The 32-bit types are fixed-width because long has 64 bits on 64-bit Linux.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
// Text is built from single bytes, so the T names are the same types as the plain char ones.
typedef char TCHAR;
typedef unsigned char UCHAR;
typedef int INT;
typedef float FLOAT;
typedef double DOUBLE;
// These integers are as wide as a pointer, so a pointer can pass through WPARAM, LPARAM or LRESULT
// and come back whole.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Red is in the lowest byte, then green, then blue; the top byte is 0 for a plain RGB colour.
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
typedef int HFILE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Literals stay narrow, to match TCHAR.
#define _T(x) x
#define TEXT(x) x

// All bits set, so it differs from nullptr: a test for null does not catch it. A reinterpret_cast
// is not allowed in a constant expression, hence const and not constexpr.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (static_cast<WORD>(hi) << 8)); }
// The halves are joined as unsigned, so shifting a high word of 0x8000 or more does not run into
// the sign bit of an int.
inline constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// Going through DWORD fills the upper half with zeros on 64-bit systems, whereas MAKELPARAM
// extends the sign: words 0 and 0x8000 give 0x80000000 here and 0xFFFFFFFF80000000 there.
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// The cast to short brings back negative coordinates: a low word of 0xFFF6 is -10, not 65526.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp))); }

inline constexpr COLORREF RGB(int r, int g, int b)
{
    // Each part is cut to its low 8 bits, so 256 becomes 0 and cannot spill into the next colour.
    // RGB(255, 128, 0) is 0x000080FF.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// The top byte tells the kinds of colour apart: 2 here, 1 for a palette index. GetRValue and its
// companions ignore it.
inline constexpr COLORREF PALETTERGB(int r, int g, int b) { return 0x02000000u | RGB(r, g, b); }
inline constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
// RGB leaves the top byte 0, so no colour it makes can equal this value.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// The members add up to 16 bytes with no padding between them.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// One 64-bit count in two halves. The struct is aligned for 32 bits only, so join the halves by
// shifting, as CTime does, not by casting the pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// CTime fills wMonth from 1 and wDayOfWeek from 0 for Sunday.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Result codes of the platform's calls.
constexpr LONG ERROR_SUCCESS = 0;
// The codes are signed LONG, while functions such as MoveToTrash return DWORD; being positive,
// they convert without a change of value.
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_DATA = 13;
constexpr LONG ERROR_NOT_SUPPORTED = 50;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTOPEN = 1011;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;

// Opaque handles. Each points at the owning layer's internal record; the
// program only passes them around and compares them.
#define BREVAL_DECLARE_HANDLE(name) \
    struct name##__;                \
    typedef name##__* name
// Each handle is a pointer to a struct type of its own, so passing an HDC where an HWND is
// expected does not compile.
BREVAL_DECLARE_HANDLE(HWND);
BREVAL_DECLARE_HANDLE(HDC);
BREVAL_DECLARE_HANDLE(HBITMAP);
BREVAL_DECLARE_HANDLE(HBRUSH);
BREVAL_DECLARE_HANDLE(HPEN);
BREVAL_DECLARE_HANDLE(HFONT);
BREVAL_DECLARE_HANDLE(HPALETTE);
BREVAL_DECLARE_HANDLE(HRGN);
BREVAL_DECLARE_HANDLE(HICON);
BREVAL_DECLARE_HANDLE(HMENU);
BREVAL_DECLARE_HANDLE(HINSTANCE);
BREVAL_DECLARE_HANDLE(HACCEL);
BREVAL_DECLARE_HANDLE(HKEY);
BREVAL_DECLARE_HANDLE(HRSRC);
BREVAL_DECLARE_HANDLE(HIMAGELIST);
BREVAL_DECLARE_HANDLE(HTREEITEM);
#undef BREVAL_DECLARE_HANDLE
// As on the platform, any drawing object's handle converts to HGDIOBJ and
// a memory block's handle is a plain HANDLE.
typedef void* HGDIOBJ;
// As void pointers, this and HGDIOBJ accept the typed handles without a cast, but turning one back
// needs a cast.
typedef HANDLE HGLOBAL;
// HCURSOR and HMODULE are other names for existing types, so overloads cannot tell them from HICON
// and HINSTANCE.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
