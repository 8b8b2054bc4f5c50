// The rich-text editing kit: windows of class "Ter32Class" over Qt's text
// engine, driven through the functions below (each takes the window first
// unless it is global). A document travels as one block of plain RTF,
// written and read by the kit's own RTF writer and reader; ".rtf" files are
// read by the same reader.
//
// Lines are the document's paragraphs (a table cell's paragraphs are lines
// of their own), counted from 0; columns are characters within a line,
// counted from 0; positions are character offsets in the document.
#pragma once

#include "platform/core/GlobalMemory.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>

// The kit's window class.
#define TER_CLASS "Ter32Class"

// Notification of a click on a link; data is a TERLINKCLICK.
constexpr UINT TER_LINK_CLICKED = 2726;
// Sent when the document goes from unchanged to changed (typing, formats,
// pasting, commands); the kit's changed state is then set again by
// SetTerModified with FALSE, or by reading a document.
constexpr UINT TER_MODIFIED = 2727;

// Sent after a paste, a drop or an RTF file read in that left out pictures
// the picture check refused; argument: how many, data: the file's path as
// a NUL-terminated string, or null for a paste or a drop.
constexpr UINT TER_PICTURES_LEFT_OUT = 2728;

// Character style bits.
constexpr UINT TERSTYLE_ULINE = 0x1;
constexpr UINT TERSTYLE_BOLD = 0x2;
constexpr UINT TERSTYLE_ITALIC = 0x4;
constexpr UINT TERSTYLE_STRIKE = 0x8;
constexpr UINT TERSTYLE_HIDDEN = 0x40;
constexpr UINT TERSTYLE_PROTECT = 0x200;
constexpr UINT TERSTYLE_LINK = 0x4000;

// Window option: protected text may be deleted.
constexpr DWORD TEROPT_DELETE_PROTECTED = 0x100;
// Second global option word: windows created while it is set have a
// transparent background.
constexpr DWORD TEROPT2_TRANSPARENT = 0x2;

// Command states.
constexpr int TERCMD_ENABLED = 0;
constexpr int TERCMD_DISABLED = 1;
constexpr int TERCMD_CHECKED = 8;

// The data of TER_LINK_CLICKED: the hidden text of the link as a
// NUL-terminated string at byte 4, its visible text at byte 306 (each cut
// to fit its field).
struct TERLINKCLICK {
    DWORD size;
    char hidden[302];
    char visible[306];
};
static_assert(offsetof(TERLINKCLICK, hidden) == 4 && offsetof(TERLINKCLICK, visible) == 306);

// The field record of a window (924 bytes); size must hold its size when it
// is read or written.
struct TERFIELD {
    int32_t size;            // 0: 924
    int32_t reserved4[5];
    int32_t curLine;         // 24: the caret's line
    uint32_t bkColor;        // 28: background colour of the text window
    int32_t reserved32[2];
    int32_t hilightType;     // 40: 0 no selection, 1 a selection
    int32_t hilightBegCol;   // 44
    int32_t hilightEndCol;   // 48
    int32_t hilightBegRow;   // 52
    int32_t hilightEndRow;   // 56
    int32_t reserved60[155];
    int32_t member680;       // 680
    int32_t member684;       // 684
    int32_t reserved688;
    uint32_t linkStyle;      // 692: style bits that make a run a link
    uint32_t linkColor;      // 696: colour links are shown in
    int32_t reserved700[53];
    int32_t member912;       // 912
    int32_t reserved916[2];
};
static_assert(sizeof(TERFIELD) == 924);
static_assert(offsetof(TERFIELD, curLine) == 24 && offsetof(TERFIELD, bkColor) == 28);
static_assert(offsetof(TERFIELD, hilightType) == 40 && offsetof(TERFIELD, hilightEndRow) == 56);
static_assert(offsetof(TERFIELD, member680) == 680 && offsetof(TERFIELD, linkStyle) == 692);
static_assert(offsetof(TERFIELD, linkColor) == 696 && offsetof(TERFIELD, member912) == 912);

// The window calls it as (window, message, argument, data); 1 when handled.
using TERNOTIFYPROC = int (*)(HWND hWnd, UINT message, WPARAM argument, void* data);
// Asked before a picture from outside the window's document is decoded (a
// picture of an RTF file imported or read in, of a paste or of a drop), with
// its size in pixels and the bytes the document's pictures take already
// (those it held before and those taken in so far from the same input, 4 a
// pixel): FALSE leaves the picture out and the rest comes in.
using TERPICTUREPROC = BOOL (*)(HWND hWnd, int width, int height, unsigned long long heldBytes);
// Checks one word for the spelling check; nonzero accepts it.
using TERSPELLPROC = int (*)(HWND hWnd, LPCSTR word, int length, void* data);

// ---- Set-up ----
// Registers "Ter32Class" when it is not registered yet; nonzero on success.
BOOL TerStaticInit(HINSTANCE hInstance, int reserved1, int reserved2);
// Called before each window is created; always succeeds.
BOOL TerInit();

// ---- Notification and user data ----
BOOL SetTerNotify(HWND hWnd, TERNOTIFYPROC proc);
BOOL SetTerUserData(HWND hWnd, void* data);
// Without a check every picture the kit can read comes in. Whatever the
// check says, a paste or a drop takes only the pictures it carries (inline,
// as data: addresses): a picture it names by a file or a network address
// is left out, and nothing is read or fetched for it.
BOOL SetTerPictureCheck(HWND hWnd, TERPICTUREPROC proc);
void* GetTerUserData(HWND hWnd);

// ---- The document ----
// A movable block holding the whole document as RTF, and its size; the
// caller frees it. NULL without a window.
HGLOBAL GetTerBuffer(HWND hWnd, DWORD* size);
// Replaces the document. With takeOwnership the kit frees the block. FALSE
// when the block was damaged (what could be read is shown).
BOOL SetTerBuffer(HWND hWnd, HGLOBAL block, DWORD size, LPCSTR title, BOOL takeOwnership);
// The block is the window's own document: its pictures are not checked.
// The document to or from a disk file; a file read in is outside input,
// its pictures are checked.
BOOL SaveTerFile(HWND hWnd, LPCSTR path);
BOOL ReadTerFile(HWND hWnd, LPCSTR path);
// Inserts an RTF file at the position (line, column; -1, -1 the caret).
BOOL InsertTerRtfFile(HWND hWnd, LPCSTR path, int line, int column, BOOL repaint);
// The plain text of a document block (hidden text left out, paragraphs
// ended by CR LF); characters outside the code page in their escape form
// (platform/core/Codepage.h).
CString TerBufferToText(const void* block, DWORD size);
// The window's document as HTML markup that looks as the window shows it:
// one DIV filling a box of the window's size (its margin, its background
// unless it is transparent), each paragraph a DIV with its alignment,
// indents and spacing, each run a SPAN with its typeface (then the face the
// screen shows for it, then a generic family), its size in pixels, its
// bold, italic, underline and colour; links in the window's link colour,
// hidden text left out. Characters beyond ASCII are written as numeric
// references, so the markup reads the same in any character set. Empty
// without a window.
CString GetTerHtml(HWND hWnd);
// The problems the last document read reported (empty when none).
CString GetTerReadProblems(HWND hWnd);

// ---- State ----
BOOL SetTerPainting(HWND hWnd, BOOL on);
// Returns the previous read-only state.
BOOL SetTerReadOnly(HWND hWnd, BOOL readOnly);
BOOL SetTerModified(HWND hWnd, BOOL modified);
// View modes 0-4 are accepted; always normal view.
int SetTerViewMode(HWND hWnd, int mode);
// 0 no border, 1 thin border, 2 caption and sizing frame.
BOOL SetTerBorderStyle(HWND hWnd, int style);
// Sets (on) or clears option bits of the window (NULL: the global word) and
// returns the new word.
DWORD SetTerOptions(HWND hWnd, BOOL on, DWORD bits);
DWORD SetTerOptions2(HWND hWnd, BOOL on, DWORD bits);

// ---- Text, selection and caret ----
BOOL InsertTerText(HWND hWnd, LPCSTR text, int line, int column, BOOL repaint);
// (0, 0, 0, 0) removes the selection.
BOOL SelectTerRange(HWND hWnd, int line1, int column1, int line2, int column2, BOOL repaint);
BOOL SetTerCaret(HWND hWnd, long position, int column, BOOL repaint);
// Deletes the link run at (line, column; -1, -1 the caret) with its hidden
// text; refused on protected text unless TEROPT_DELETE_PROTECTED is on. 0
// when there is no link there.
BOOL DeleteTerLink(HWND hWnd, int line, int column, BOOL repaint);
BOOL GetTerField(HWND hWnd, TERFIELD* field);
BOOL SetTerField(HWND hWnd, const TERFIELD* field);
// Copies the line's text (cut to bufferSize - 1 bytes, NUL-terminated) and
// returns its length; negative after the last line. One byte a character:
// a character the code page lacks reads as '?'.
int GetTerLine(HWND hWnd, int line, LPSTR buffer, int bufferSize);
// Finds the text in the document at or after (*line, *column), letter case
// ignored in any script; the text may hold characters outside the code page
// in their escape form (platform/core/Codepage.h: "Курс" as the index
// keeps it). On success *line and *column are where the match begins and
// *length the columns it spans; FALSE when no line holds it from there.
BOOL FindTerText(HWND hWnd, LPCSTR text, int* line, int* column, int* length);
long TerLineColToPos(HWND hWnd, int line, int column);
BOOL TerPosToLineCol(HWND hWnd, long position, int* line, int* column);
// Whether the point (the window's client coordinates) lies in the text area
// where the document shows nothing of its own: no character, picture or
// list mark there. FALSE on the bars, the frame and outside the window.
BOOL IsTerBlankAt(HWND hWnd, POINT client);

// ---- Fonts and styles ----
// The font at the caret, as an id of the window's font table.
int GetTerCurFont(HWND hWnd);
BOOL GetTerFontParams(HWND hWnd, int fontId, CString& face, int* pointSize, UINT* style);
BOOL GetTerFontColors(HWND hWnd, int fontId, COLORREF* text, COLORREF* background);
BOOL SetTerCharStyle(HWND hWnd, UINT style, BOOL on, BOOL repaint);
BOOL SetTerTypeface(HWND hWnd, LPCSTR face, BOOL repaint);
BOOL SetTerPointSize(HWND hWnd, int pointSize, BOOL repaint);
BOOL SetTerTextColor(HWND hWnd, COLORREF color, BOOL repaint);
BOOL SetTerTextBkColor(HWND hWnd, COLORREF color, BOOL repaint);
BOOL SetTerDefaultFont(HWND hWnd, LPCSTR face, int pointSize, int reserved1, int reserved2, int reserved3);

// ---- Commands ----
int GetTerCommandEnable(HWND hWnd, UINT command);
int GetTerCommandCheck(HWND hWnd, UINT command);

// ---- Bookmarks ----
// The number of bookmarks; with 0 <= index < count also the name of
// bookmark index.
int GetTerBookmark(HWND hWnd, int index, CString* name);
// Inserts a bookmark at (line, column; -1, -1 the caret), replacing one of
// the same name.
BOOL InsertTerBookmark(HWND hWnd, int line, int column, LPCSTR name);
// The same, for a bookmark of the window only: it is listed and gone to like
// any other, but the document as saved does not hold it.
BOOL InsertTerWindowBookmark(HWND hWnd, int line, int column, LPCSTR name);
BOOL GoTerBookmark(HWND hWnd, LPCSTR name, BOOL repaint);

// ---- Marks ----
// Shows the text from (line1, column1) to (line2, column2) in the two
// colours without changing the document: the mark belongs to the window
// only, is never saved, changes nothing a save would write, and stays with
// its text until ClearTerMarks or the window goes.
BOOL MarkTerRange(HWND hWnd, int line1, int column1, int line2, int column2, COLORREF text, COLORREF background,
                  BOOL repaint);
BOOL ClearTerMarks(HWND hWnd, BOOL repaint);
// The number of marks; with 0 <= index < count also where mark index
// begins and ends and its colours (any pointer may be null).
int GetTerMark(HWND hWnd, int index, int* line1, int* column1, int* line2, int* column2, COLORREF* text,
               COLORREF* background);

// ---- Spelling ----
void SetTerSpellHook(TERSPELLPROC proc);
// Checks a word through the hook (accepted when no hook is set).
BOOL TerCheckWord(HWND hWnd, LPCSTR word);

// ---- The global style sheet ----
// Style records are TERSTYLE_SIZE bytes: in-use word at 0, name (64 bytes)
// at 4, kind at 68, typeface (32 bytes) at 72, 32-bit values from 104 (half
// points, style bits, text colour at 112, background at 116, alignment,
// left, right and first indent, space before and after, line spacing).
constexpr int TERSTYLE_SIZE = 192;
constexpr int TERSTYLE_MAX = 225;
constexpr int TERSTYLE_CHAR = 1;
constexpr int TERSTYLE_PARA = 2;
// Starts a new, empty sheet with room for capacity styles (at most 225).
void NewTerStyleSheet(int capacity);
int GetTerStyleCount();
BOOL GetTerStyle(int index, BYTE* record);
// Appends a record; FALSE when the sheet is full.
BOOL AddTerStyle(const BYTE* record);
// The named styles of a window's document as records (up to maxCount).
int GetTerDocStyles(HWND hWnd, BYTE* records, int maxCount);
// Takes sheet style index into the window's document and applies it to the
// selection (a paragraph style to its paragraphs); -1 applies the plain
// style.
BOOL ApplyTerStyle(HWND hWnd, int index);

// ---- The style editor ----
// What the kit's style editor shows and gives back. A modal hook sees it as
// step.window of a Dialog step captioned "Style" (template id 0) and may
// change it before it answers.
struct TERSTYLEEDIT {
    char name[64];
    int kind;          // TERSTYLE_CHAR or TERSTYLE_PARA
    char face[32];     // empty: the document's font
    int pointSize;     // 0: the document's size
    UINT style;        // TERSTYLE_BOLD, _ITALIC, _ULINE, _STRIKE
    COLORREF text;     // CLR_INVALID: the document's colour
    int alignment;     // paragraph styles: 0 left, 1 centre, 2 right, 3 both
    BOOL isNew;        // a new style, not one of the document's
};
// Opens the style editor: on a new style (newStyle), which starts from the
// formats at the caret, or else on the document's style at the caret (the
// paragraph's, else the characters'; a new one when there is none). On OK
// the style is in the window's document, text already in an edited style
// takes its new formats, and record (when not null) holds the style's
// TERSTYLE_SIZE bytes. FALSE on Cancel, without a window, or when the name
// is empty.
BOOL EditTerStyle(HWND hWnd, BOOL newStyle, BYTE* record);
// The window commands 731 (character style) and 732 (paragraph style) let
// the author pick one of the document's styles of that kind and apply it
// to the selection. The modal hook sees a Dialog step captioned "Styles"
// whose text lists the names, one a line; it answers IDOK with the chosen
// name in step.text.
