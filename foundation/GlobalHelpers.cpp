#include "foundation/GlobalHelpers.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <string>
#include <vector>

// ---- Rectangles and media placement ---------------------------------------

RECT* MoveRectToOrigin(RECT* lpRect)
{
    if (lpRect) {
        lpRect->right -= lpRect->left;
        lpRect->bottom -= lpRect->top;
        lpRect->left = 0;
        lpRect->top = 0;
    }
    return lpRect;
}

RECT* RectToWidthHeight(RECT* lpRect)
{
    if (lpRect) {
        lpRect->right -= lpRect->left;
        lpRect->bottom -= lpRect->top;
    }
    return lpRect;
}

namespace {

// Truncation toward zero that cannot overflow LONG.
LONG TruncToLong(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<LONG>::max()))
        return std::numeric_limits<LONG>::max();
    if (v <= static_cast<double>(std::numeric_limits<LONG>::min()))
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(v);
}

// Halving that rounds down, also for negative values.
LONG HalfDown(LONG v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

} // namespace

RECT* ComputeMediaWindowRect(RECT* lpOut, const RECT* lpFrame, int nWidth, int nHeight, const RECT* lpArea,
                             const RECT* lpIn, BOOL bStretch, BOOL bCenter, BOOL bKeepAspect)
{
    if (!lpOut || !lpFrame || !lpArea || !lpIn)
        return lpOut;
    const RECT in = *lpIn;
    if (nWidth == MEDIA_SIZE_UNKNOWN && nHeight == MEDIA_SIZE_UNKNOWN) {
        nWidth = 320;
        nHeight = 240;
        bStretch = TRUE;
        bCenter = FALSE;
        bKeepAspect = FALSE;
    }
    if (nWidth <= 0 || nHeight <= 0) {
        *lpOut = in;
        return lpOut;
    }
    const int mode = (bStretch ? 1 : 0) + (bCenter ? 4 : 0) + (bKeepAspect ? 8 : 0);

    const double kx = static_cast<double>(lpFrame->right - lpFrame->left) / nWidth;
    const double ky = static_cast<double>(lpFrame->bottom - lpFrame->top) / nHeight;
    const double k = (kx <= ky) ? kx : ky;
    if (!(k > 0.0) || !std::isfinite(k)) {
        // A frame without area: there is nothing to map through.
        *lpOut = in;
        return lpOut;
    }
    const LONG areaW = lpArea->right - lpArea->left;
    const LONG areaH = lpArea->bottom - lpArea->top;
    const double sx = static_cast<double>(areaW) / nWidth;
    const double sy = static_cast<double>(areaH) / nHeight;

    double fx = 1.0, fy = 1.0;
    LONG dx = 0, dy = 0;
    switch (mode) {
    case 0:
    case 8:
        // The medium's bottom edge rests on the area's bottom edge.
        dy = areaH - nHeight;
        break;
    case 1:
    case 5:
        fx = sx;
        fy = sy;
        break;
    case 4:
    case 12:
        dy = areaH - nHeight;
        if (areaH >= nHeight)
            dy = HalfDown(dy);
        if (areaW >= nWidth)
            dx = HalfDown(areaW - nWidth);
        break;
    case 9:
    case 13: {
        const bool useSx = sx <= sy;
        const double q = useSx ? sx : sy;
        fx = fy = q;
        if (mode == 13) {
            if (useSx)
                dy = HalfDown(areaH - TruncToLong(nHeight * q));
            else
                dx = HalfDown(areaW - TruncToLong(nWidth * q));
        }
        break;
    }
    default:
        break;
    }

    auto mapX = [&](LONG x) { return TruncToLong(lpArea->left + (x / k) * fx) + dx; };
    auto mapY = [&](LONG y) { return TruncToLong(lpArea->top + (y / k) * fy) + dy; };
    lpOut->left = mapX(in.left);
    lpOut->top = mapY(in.top);
    lpOut->right = mapX(in.right);
    lpOut->bottom = mapY(in.bottom);
    return lpOut;
}

// ---- Element window ids ----------------------------------------------------

namespace {
std::atomic<int> g_nextElementControlId{5000};
}

int NextElementControlId()
{
    return g_nextElementControlId.fetch_add(1);
}

void ResetElementControlIds()
{
    g_nextElementControlId.store(6000);
}

// ---- Text and numbers ------------------------------------------------------

CString FormatWithThousands(const char* pszNumber)
{
    std::string digits = pszNumber ? pszNumber : "";
    if (digits.size() <= 3)
        return CString(digits);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0 && i >= lead)
            out += ',';
        out += digits[i];
    }
    return CString(out);
}

int EstimateTimeRemaining(int nTotal, int nDone, int nElapsedSeconds)
{
    if (nTotal == 0 || nElapsedSeconds < 3 || nDone == 0)
        return -1;
    const double fraction = static_cast<double>(nDone) / static_cast<double>(nTotal);
    const double remaining = nElapsedSeconds / fraction - nElapsedSeconds;
    return TruncToLong(remaining);
}

CString FormatDuration(int nSeconds)
{
    if (nSeconds < 0)
        return CString("?");
    const int days = nSeconds / 86400;
    const int hours = (nSeconds / 3600) % 24;
    const int minutes = (nSeconds / 60) % 60;
    const int seconds = nSeconds % 60;
    CString s;
    if (nSeconds >= 86400)
        s.Format("%d Days, %02d:%02d:%02d", days, hours, minutes, seconds);
    else
        s.Format("%02d:%02d:%02d", hours, minutes, seconds);
    return s;
}

namespace {

const char* const kUnits[20] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six",
                                "Seven", "Eight", "Nine", "Ten", "Eleven", "Twelve",
                                "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen",
                                "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty ", "Thirty ", "Fourty ", "Fifty ",
                               "Sixty ", "Seventy ", "Eighty ", "Ninety "};

void AppendBelow1000(std::string& out, UINT n)
{
    if (n >= 100) {
        out += kUnits[n / 100];
        out += " Hundred ";
        n %= 100;
    }
    if (n >= 20) {
        out += kTens[n / 10];
        if (n % 10 != 0)
            out += kUnits[n % 10];
    } else if (n > 0) {
        out += kUnits[n];
    }
}

} // namespace

CString NumberToWords(UINT nNumber)
{
    std::string out;
    if (nNumber < 20) {
        out = kUnits[nNumber];
    } else if (nNumber <= 10000) {
        UINT n = nNumber;
        if (n >= 1000) {
            out += kUnits[n / 1000];
            out += " Thousand ";
            n %= 1000;
        }
        AppendBelow1000(out, n);
    }
    return CString(out);
}

LPTSTR NumberToWordsText(UINT nNumber, LPTSTR lpBuffer, int nBufferSize)
{
    if (!lpBuffer || nBufferSize <= 0)
        return lpBuffer;
    const CString words = NumberToWords(nNumber);
    const int n = std::min(words.GetLength(), nBufferSize - 1);
    std::memcpy(lpBuffer, words.GetString(), static_cast<size_t>(n));
    lpBuffer[n] = '\0';
    return lpBuffer;
}

int CountCharacter(const char* pszText, char ch)
{
    int count = 0;
    if (pszText)
        for (const char* p = pszText; *p; ++p)
            if (*p == ch)
                ++count;
    return count;
}

void StripTrailingNewlines(CString& text)
{
    text.TrimRight("\r\n");
}

void StripTrailingNewlines(char* pszText)
{
    if (!pszText)
        return;
    size_t n = std::strlen(pszText);
    while (n > 0 && (pszText[n - 1] == '\r' || pszText[n - 1] == '\n'))
        pszText[--n] = '\0';
}

LPTSTR ReplaceCharWithString(LPTSTR lpBuffer, char ch, const char* pszReplacement)
{
    if (!lpBuffer)
        return lpBuffer;
    const char* repl = pszReplacement ? pszReplacement : "";
    std::string out;
    for (const char* p = lpBuffer; *p; ++p) {
        if (*p == ch)
            out += repl;
        else
            out += *p;
    }
    if (out.size() > MAX_PATH - 1)
        out.resize(MAX_PATH - 1);
    std::memcpy(lpBuffer, out.c_str(), out.size() + 1);
    return lpBuffer;
}

void FillWithPattern(char* lpBuffer, const char* pszPattern, int nLength)
{
    if (!lpBuffer || !pszPattern || !*pszPattern || nLength <= 0)
        return;
    const size_t len = std::strlen(pszPattern);
    for (int i = 0; i < nLength; ++i)
        lpBuffer[i] = pszPattern[static_cast<size_t>(i) % len];
}

BOOL IsVideoFileName(const char* pszFileName)
{
    if (!pszFileName)
        return FALSE;
    const size_t len = std::strlen(pszFileName);
    if (len < 3)
        return FALSE;
    const CString ext(pszFileName + len - 3);
    for (const char* v : {"AVI", "MOV", "MPG", "FLC", "FLI"})
        if (ext.CompareNoCase(v) == 0)
            return TRUE;
    return FALSE;
}

LPTSTR EncodeBase32(LONG nValue, int nDigits, LPTSTR lpOut)
{
    static const char kAlphabet[] = "0123456789BCDEFGHJKLMNPQRSTVWXYZ";
    if (!lpOut)
        return lpOut;
    auto group = [nValue](int g) { return (nValue >> (5 * g)) & 31; };
    int pos = 0;
    if (nDigits >= 1 && nDigits <= 7) {
        for (int g = nDigits - 1; g >= 0; --g)
            lpOut[pos++] = kAlphabet[group(g)];
    } else {
        lpOut[pos++] = '0';
        for (int g = 6; g >= 0; --g)
            lpOut[pos++] = kAlphabet[group(g)];
    }
    lpOut[pos] = '\0';
    return lpOut;
}

CString BytesToHexText(const BYTE* pData, int nLength, BOOL bQuoted, BOOL bEscaped)
{
    CString out;
    if (bQuoted)
        out += '"';
    for (int i = 0; pData && i < nLength; ++i) {
        if (bEscaped == 1)
            out += "\\x";
        out.AppendFormat("%02X", static_cast<unsigned>(pData[i]));
        if (bQuoted && (i + 1) % 41 == 0)
            out += "\"\r\n\"";
    }
    if (bQuoted)
        out += '"';
    return out;
}

// ---- Random numbers --------------------------------------------------------

void SeedRandom()
{
    AppSrand(static_cast<unsigned int>(std::time(nullptr)));
}

int RandomNumber(int n)
{
    const int r = AppRand();
    if (n == -1)
        return r;
    if (n <= 0)
        return 0;
    return r % n;
}

int* CreateRandomPermutation(int n)
{
    if (n < 0)
        return nullptr;
    SeedRandom();
    int* result = new (std::nothrow) int[static_cast<size_t>(n) + 1];
    if (!result)
        return nullptr;
    std::vector<int> pool;
    try {
        pool.reserve(static_cast<size_t>(n) + 1);
    } catch (const std::bad_alloc&) {
        delete[] result;
        return nullptr;
    }
    for (int i = 0; i <= n; ++i)
        pool.push_back(i);
    for (int k = n; k >= 1; --k) {
        const int i = RandomNumber(k + 1);
        result[k] = pool[static_cast<size_t>(i)];
        pool.erase(pool.begin() + i);
    }
    result[0] = pool.front();
    return result;
}

int* RemoveIntFromArray(int* pArray, int nValue, int nCount)
{
    if (!pArray || nCount <= 0)
        return pArray;
    for (int i = 0; i < nCount; ++i) {
        if (pArray[i] == nValue) {
            for (int j = i; j < nCount - 1; ++j)
                pArray[j] = pArray[j + 1];
            break;
        }
    }
    pArray[nCount - 1] = -1;
    return pArray;
}

// ---- Directories -----------------------------------------------------------

namespace {

bool IsDirectory(const std::string& nativePath)
{
    return platform::IsFolder(nativePath);
}

} // namespace

int CreateDirectoryPath(const char* pszPath, BOOL bAsk)
{
    if (!pszPath || !*pszPath)
        return 0;
    const std::string target = platform::NativePath(pszPath);
    if (target.empty())
        return 0;
    if (IsDirectory(target))
        return 1;
    if (bAsk == 1) {
        CString prompt;
        prompt.Format("Confirm make directory:%s", pszPath);
        if (AfxMessageBox(prompt, MB_YESNOCANCEL) != IDYES)
            return 0;
    }
    return platform::MakeDirectories(target, 0777) ? 1 : 0;
}

// ---- String lists ------------------------------------------------------------

void AppendUniqueStrings(CStringArray* pDest, const CStringArray* pSource)
{
    if (!pDest || !pSource)
        return;
    for (int i = 0; i < pSource->GetSize(); ++i) {
        const CString& s = pSource->GetAt(i);
        bool found = false;
        for (int j = 0; j < pDest->GetSize() && !found; ++j)
            found = pDest->GetAt(j) == s;
        if (!found)
            pDest->Add(s);
    }
}
