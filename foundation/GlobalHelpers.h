// Free helpers every part of the program uses: rectangle arithmetic and the
// mapping between a media area and its window, the element id counter, text
// and number formatting, random numbers and permutations, directory
// creation. They keep no state except the element id counter (and the
// random generator's seed, which belongs to the platform).
#pragma once

#include "platform/core/String.h"
#include "platform/core/StringArray.h"
#include "platform/core/Types.h"

// ---- Rectangles and media placement ---------------------------------------

// right -= left, bottom -= top, left = top = 0.
RECT* MoveRectToOrigin(RECT* lpRect);
// right -= left, bottom -= top; the rectangle then reads x, y, width, height.
RECT* RectToWidthHeight(RECT* lpRect);

// Media size meaning "none given": the mapping then assumes 320 by 240,
// stretched.
constexpr int MEDIA_SIZE_UNKNOWN = 65535;

// Maps lpIn from the coordinates of lpFrame into those of lpArea for a
// medium of nWidth by nHeight shown stretched, centred and/or with its
// aspect kept. Call it with frame and area exchanged to map the other way.
// A medium or frame without size (nothing to map through) gives lpIn back
// unchanged. Fills and returns lpOut.
RECT* ComputeMediaWindowRect(RECT* lpOut, const RECT* lpFrame, int nWidth, int nHeight, const RECT* lpArea,
                             const RECT* lpIn, BOOL bStretch, BOOL bCenter, BOOL bKeepAspect);

// ---- Element window ids ----------------------------------------------------

// Every element window a page creates takes its child id from here; the
// counter starts at 5000 and each new page resets it to 6000.
int NextElementControlId();
void ResetElementControlIds();

// ---- Text and numbers ------------------------------------------------------

// "1234567" -> "1,234,567"; three digits or fewer come back unchanged.
CString FormatWithThousands(const char* pszNumber);
// Seconds still to go at the present rate, -1 when it cannot be told yet.
int EstimateTimeRemaining(int nTotal, int nDone, int nElapsedSeconds);
// "%H:%M:%S", or "%D Days, %H:%M:%S" from one day on; "?" for an unknown
// (negative) duration.
CString FormatDuration(int nSeconds);
// English words for 0 to 10000 ("One Hundred Five"); empty above.
CString NumberToWords(UINT nNumber);
// The same into lpBuffer of nBufferSize bytes (cut to fit, always
// terminated). Returns lpBuffer.
LPTSTR NumberToWordsText(UINT nNumber, LPTSTR lpBuffer, int nBufferSize);
int CountCharacter(const char* pszText, char ch);
// Removes every CR and LF at the end.
void StripTrailingNewlines(CString& text);
void StripTrailingNewlines(char* pszText);
// Replaces every ch by pszReplacement (the replacement is not rescanned).
// lpBuffer holds MAX_PATH bytes: the result is cut to 259 characters.
LPTSTR ReplaceCharWithString(LPTSTR lpBuffer, char ch, const char* pszReplacement);
// Exactly nLength bytes of the pattern repeated, no terminating NUL.
void FillWithPattern(char* lpBuffer, const char* pszPattern, int nLength);
// TRUE for names ending in AVI, MOV, MPG, FLC or FLI (any case).
BOOL IsVideoFileName(const char* pszFileName);
// The value in base 32 ("0123456789BCDEFGHJKLMNPQRSTVWXYZ"), nDigits
// characters for 1 to 7, else 8 ("0" and all seven groups). lpOut holds at
// least 9 bytes. Returns lpOut.
LPTSTR EncodeBase32(LONG nValue, int nDigits, LPTSTR lpOut);
// Each byte as "%02X", "\\x" before each when bEscaped; bQuoted puts the text
// between double quotes and breaks the line after every 41 bytes.
CString BytesToHexText(const BYTE* pData, int nLength, BOOL bQuoted, BOOL bEscaped);

// ---- Random numbers --------------------------------------------------------

// Seeds the generator with the current time in seconds.
void SeedRandom();
// -1: the generator's next value (0 to 32767); else that value modulo n.
// A non-positive n other than -1 gives 0.
int RandomNumber(int n);
// 0 to n in random order (n + 1 values) after seeding the generator; the
// caller frees the array with delete[]. NULL for a negative n or no memory.
int* CreateRandomPermutation(int n);
// Takes the first element equal to nValue out of the first nCount elements,
// closing the gap; element nCount - 1 becomes -1 in every case.
int* RemoveIntFromArray(int* pArray, int nValue, int nCount);

// ---- Directories -----------------------------------------------------------

// Creates the directory and every missing parent. bAsk: the user confirms
// first. 1 on success or when it exists; 0 when declined or a creation fails.
int CreateDirectoryPath(const char* pszPath, BOOL bAsk);

// Appends each source string the destination does not hold yet (exact
// comparison; strings appended in the same call count). Nothing when either
// list is missing.
void AppendUniqueStrings(CStringArray* pDest, const CStringArray* pSource);
