// The program's resources, as the platform hands them out: found by id or
// name and type, loaded and locked as bytes (bitmaps as packed DIBs, icons,
// cursors, sounds and custom types as their files), the string table, and
// typed access to the parsed templates of dialogs, menus, accelerators,
// toolbars and version information. Everything comes from the embedded
// resource script (resources/brevalincoursia.rc), read on first use.
#pragma once

#include "platform/core/String.h"
#include "platform/resources/ResourceScript.h"

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif
#define MAKEINTRESOURCEA MAKEINTRESOURCE

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_TOOLBAR MAKEINTRESOURCE(241)

// String ids of the application framework's own texts.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
constexpr UINT AFX_IDP_PARSE_REAL = 0xF111;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF112;
constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 0xF113;
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 0xF114;
constexpr UINT AFX_IDP_PARSE_RADIO_BUTTON = 0xF115;
constexpr UINT AFX_IDP_PARSE_BYTE = 0xF116;
constexpr UINT AFX_IDP_PARSE_UINT = 0xF117;

// VS_FIXEDFILEINFO as VerQueryValue returns it for "\".
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// The module handle of the program's resources (there is only one).
HINSTANCE BrevalResourceModule();

// Finds a resource; NULL when there is none. Names compare without regard
// to case; "#123" names the number 123. RT_ICON and RT_GROUP_ICON both find
// an icon's ".ico" file, RT_CURSOR and RT_GROUP_CURSOR a cursor's ".cur".
// Dialogs, menus, accelerators, toolbars, string blocks and version
// information are found as well; their bytes are described at LockResource.
HRSRC FindResource(HMODULE hModule, LPCTSTR lpName, LPCTSTR lpType);
HRSRC FindResourceEx(HMODULE hModule, LPCTSTR lpType, LPCTSTR lpName, WORD wLanguage);
// The resource's data; stays valid for the life of the program.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
// Bytes of the resource: the file named in the script (a BITMAP without its
// 14-byte file header: the packed DIB), inline data as written, and for
// RT_VERSION the block that VerQueryValue reads. Templates (dialogs, menus,
// accelerators, toolbars, strings) have no byte form here: use the typed
// accessors below; their LockResource is NULL and their size 0.
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);

// Copies the string to the buffer (cut to nBufferMax - 1 bytes and ended);
// returns its length, 0 when there is no such string.
int LoadString(HINSTANCE hInstance, UINT uID, LPTSTR lpBuffer, int cchBufferMax);

// Version information: pBlock is what LockResource gave for RT_VERSION (or
// a copy of it). A single backslash gives the VS_FIXEDFILEINFO;
// StringFileInfo, block and name joined by backslashes ("\\StringFileInfo
// \\040904b0\\ProductName" in C) a value's text, its length counting the
// terminator; VarFileInfo and Translation the language and code-page words.
BOOL VerQueryValue(LPCVOID pBlock, LPCTSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

namespace platform {

// Installs the string-table reader of CString::LoadString (done when the
// embedded files are registered).
void InstallResourceStringLoader();
// Reads the embedded script now (it is otherwise read on first use) and
// installs the string loader of CString::LoadString. Throws
// ResourceScriptError when the script is bad.
void InitResources();
// The parsed script; reads it on first use. A bad script ends the program
// with its error message (the build checks it, so this is not seen).
const ResourceScript& GetResourceScript();
// Replaces the script, for tests; an empty text restores the embedded one.
void SetResourceScriptForTesting(const std::string& text);

// Bytes of an embedded file named by the script ("res/brevalincoursia.ico"
// or as written in the script), or nullptr.
bool FindResourceFile(const std::string& scriptName, const unsigned char*& data, size_t& size);

// The bytes of a file-based resource, with a BITMAP given as its packed DIB.
bool FindResourceBytes(const ResourceId& id, const ResourceId& type, const unsigned char*& data, size_t& size);

const DialogTemplate* FindDialogTemplate(const ResourceId& id);
const MenuTemplate* FindMenuTemplate(const ResourceId& id);
const AcceleratorTable* FindAcceleratorTable(const ResourceId& id);
const ToolbarTemplate* FindToolbarTemplate(const ResourceId& id);
const VersionTemplate* FindVersionTemplate(const ResourceId& id = ResourceId(1));
bool LoadResourceString(UINT id, CString& out);

// Dialog units to pixels with the fixed base units of "MS Sans Serif"
// 8 point (6 x 13 pixels per 4 x 8 units), rounded half away from zero.
int DialogUnitsToPixelsX(int x);
int DialogUnitsToPixelsY(int y);
void MapDialogRect(RECT& rc);
// MulDiv as the platform computes it: a * b / c rounded half away from
// zero, -1 when c is 0.
int MulDiv(int a, int b, int c);

} // namespace platform
