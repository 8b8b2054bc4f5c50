#include "store/PmtStoreCheck.h"

#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace {

CString Quoted(const CString& strName)
{
    return "\"" + strName + "\"";
}

// A page file's own record names its book and its page: the file name
// made of them ("%08X%08X%08X.PG" of the book id and the first two words of
// the page id, all four words when the last two are not 0). Empty when the
// bytes (plain records, or the packed form: '!', plain and packed lengths,
// the zlib stream) start with no page record that can be read.
constexpr int kPageBookId = 206;
constexpr int kPageGuid[4] = {207, 208, 209, 210};
constexpr size_t kMostInflated = 1u << 20;

CString PageNameOfRecord(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> plain;
    const std::vector<unsigned char>* pRecords = &bytes;
    if (!bytes.empty() && bytes[0] == '!') {
        if (bytes.size() < 9)
            return CString();
        const long long nPlain = static_cast<int32_t>(GetLE32(bytes.data() + 1));
        if (nPlain <= 0)
            return CString();
        // The first record is all that is read: the start of the stream.
        plain.assign(static_cast<size_t>(std::min<long long>(nPlain, kMostInflated)), 0);
        z_stream z {};
        if (inflateInit(&z) != Z_OK)
            return CString();
        z.next_in = const_cast<Bytef*>(bytes.data() + 9);
        z.avail_in = static_cast<uInt>(bytes.size() - 9);
        z.next_out = plain.data();
        z.avail_out = static_cast<uInt>(plain.size());
        const int rc = inflate(&z, Z_SYNC_FLUSH);
        plain.resize(plain.size() - z.avail_out);
        inflateEnd(&z);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return CString();
        pRecords = &plain;
    }
    CDataChunk record;
    if (pRecords->empty() || !record.LoadFromBlock(pRecords->data(), static_cast<int>(pRecords->size())) ||
        record.GetName() != "PAGEDATA")
        return CString();
    int nBook = 0;
    int d[4] = {0, 0, 0, 0};
    if (!record.GetInt(kPageBookId, nBook))
        return CString();
    for (int k = 0; k < 4; ++k)
        if (!record.GetInt(kPageGuid[k], d[k]))
            return CString();
    CString name;
    if (d[2] != 0 || d[3] != 0)
        name.Format("%08X%08X%08X%08X%08X.PG", static_cast<unsigned>(nBook), static_cast<unsigned>(d[0]),
                    static_cast<unsigned>(d[1]), static_cast<unsigned>(d[2]), static_cast<unsigned>(d[3]));
    else
        name.Format("%08X%08X%08X.PG", static_cast<unsigned>(nBook), static_cast<unsigned>(d[0]),
                    static_cast<unsigned>(d[1]));
    return name;
}

// Whether a record (at p, n bytes on) is the first of a file of its own: a
// page's record, which names its book and page, or a book's, which names
// the book. A page or a book writes it once, first; met after another
// record, it starts another file, and the records before it end there.
bool OpensAFile(const unsigned char* p, size_t n)
{
    if (n < 16 || std::memcmp(p, "CHK", 3) != 0)
        return false;
    return std::memcmp(p + 4, "PAGEDATA", 9) == 0 || std::memcmp(p + 4, "NAV_CHK", 8) == 0;
}

// Whether a sub-file's bytes say they are the sub-file of that name: 1 they
// do, 0 they say they are another, -1 they do not tell (no page, or no page
// record that can be read).
int NamesItself(const CString& strName, const std::vector<unsigned char>& bytes)
{
    if (strName.GetLength() > 4 && strName.Right(4).CompareNoCase(".NAV") == 0) {
        // A book's first record is its own; it does not say which book it
        // is, but a whole record of another kind says it is none.
        CDataChunk record;
        if (bytes.size() >= 3 && std::memcmp(bytes.data(), "CHK", 3) == 0 &&
            record.LoadFromBlock(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX))) &&
            record.GetName() != "NAV_CHK")
            return 0;
        return -1;
    }
    if (strName.GetLength() > 4 && strName.Right(4).CompareNoCase(".CFG") == 0)
        // The settings' records are no page's nor book's.
        return bytes.size() >= 16 && OpensAFile(bytes.data(), bytes.size()) ? 0 : -1;
    if (strName.GetLength() <= 3 || strName.Right(3).CompareNoCase(".PG") != 0)
        return -1;
    const CString strOwn = PageNameOfRecord(bytes);
    if (strOwn.IsEmpty()) {
        // Plain records whose first is whole and no page's are another
        // file's (a book's, an index's).
        CDataChunk record;
        if (bytes.size() >= 3 && std::memcmp(bytes.data(), "CHK", 3) == 0 &&
            record.LoadFromBlock(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX))) &&
            record.GetName() != "PAGEDATA")
            return 0;
        return -1;
    }
    return strOwn.CompareNoCase(strName) == 0 ? 1 : 0;
}

// Where the records of a sub-file end: the packed form's stream, or the last
// whole record of a walk from the start; 0 when it starts with neither.
long long RecordsEnd(const std::vector<unsigned char>& bytes)
{
    const size_t n = bytes.size();
    if (n >= 9 && bytes[0] == '!') {
        const long long nPacked = static_cast<int32_t>(GetLE32(bytes.data() + 5));
        return nPacked >= 0 && 9 + nPacked <= static_cast<long long>(n) ? 9 + nPacked : 0;
    }
    size_t at = 0;
    while (n - at >= DC_HEADER_SIZE && std::memcmp(bytes.data() + at, "CHK", 3) == 0 &&
           (at == 0 || !OpensAFile(bytes.data() + at, n - at))) {
        const long long nHeader = static_cast<int32_t>(GetLE32(bytes.data() + at + 20));
        const long long nUsed = static_cast<int32_t>(GetLE32(bytes.data() + at + 28));
        if (nHeader < DC_HEADER_SIZE || nUsed < 0 || nHeader + nUsed > static_cast<long long>(n - at))
            break;
        at += static_cast<size_t>(nHeader + nUsed);
    }
    return static_cast<long long>(at);
}

// Whether a sub-file's bytes are whole records: 1 every record is whole and
// keeps its check sum, up to the end (the packed form inflates to its plain
// length, and that holds whole records), 0 they break off or a check sum
// fails, -1 they are no records.
int RecordsWhole(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> plain;
    const std::vector<unsigned char>* pRecords = &bytes;
    if (bytes.size() >= 9 && bytes[0] == '!') {
        const long long nPlain = static_cast<int32_t>(GetLE32(bytes.data() + 1));
        const long long nPacked = static_cast<int32_t>(GetLE32(bytes.data() + 5));
        if (nPlain <= 0 || nPacked < 0 || 9 + nPacked > static_cast<long long>(bytes.size()) ||
            nPlain > (1LL << 26))
            return 0;
        plain.resize(static_cast<size_t>(nPlain));
        uLongf nOut = static_cast<uLongf>(nPlain);
        if (uncompress(plain.data(), &nOut, bytes.data() + 9, static_cast<uLong>(nPacked)) != Z_OK ||
            nOut != static_cast<uLongf>(nPlain))
            return 0;
        pRecords = &plain;
    } else if (bytes.size() < 3 || std::memcmp(bytes.data(), "CHK", 3) != 0) {
        return -1;
    }
    const std::vector<unsigned char>& b = *pRecords;
    size_t at = 0;
    while (b.size() - at >= DC_HEADER_SIZE && GetLE32(b.data() + at + 20) != 0) {
        // Another file's records after these: not one file's records.
        if (at > 0 && OpensAFile(b.data() + at, b.size() - at))
            return 0;
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(b.data() + at, static_cast<int>(b.size() - at), &nTotal, nullptr, TRUE) ||
            nTotal <= 0 || !record.CheckCRC(FALSE, TRUE))
            return 0;
        at += static_cast<size_t>(nTotal);
    }
    return 1;
}

// Whether bytes from offset nFrom of a sector are what the store writes into
// a sector no sub-file has written yet: its "DSn-" text, the "NEW-DATA-"
// text, or zeros, repeated from the sector's start.
bool IsSectorFill(int nSector, long long nFrom, const unsigned char* p, size_t n)
{
    char ds[32];
    std::snprintf(ds, sizeof ds, "DS%u-", static_cast<unsigned>(nSector));
    for (const char* pszText : {static_cast<const char*>(ds), "NEW-DATA-", ""}) {
        const size_t nText = std::strlen(pszText);
        bool bSame = true;
        for (size_t k = 0; k < n && bSame; ++k)
            bSame = p[k] == (nText ? static_cast<unsigned char>(pszText[(static_cast<size_t>(nFrom) + k) % nText]) : 0);
        if (bSame)
            return true;
    }
    return false;
}


// Where the store's own fill text ("DSn-" or "NEW-DATA-", from the sector's
// start) begins that runs to the end of the first n bytes of a sector; n
// when they do not end with it. Zeros are not taken for fill here: a
// picture or a sound may end with them.
size_t FillTextStart(int nSector, const unsigned char* p, size_t n)
{
    char ds[32];
    std::snprintf(ds, sizeof ds, "DS%u-", static_cast<unsigned>(nSector));
    size_t nStart = n;
    for (const char* pszText : {static_cast<const char*>(ds), "NEW-DATA-"}) {
        const size_t nText = std::strlen(pszText);
        size_t k = n;
        while (k > 0 && p[k - 1] == static_cast<unsigned char>(pszText[(k - 1) % nText]))
            --k;
        nStart = std::min(nStart, k);
    }
    return nStart;
}


// What a sub-file's own bytes say of its length, read from its start: the
// page's records (each whole with its check sum), or a picture's, film's or
// sound's own structure. kind: 0 nothing tells (bytes of no kind known
// here), 1 a kind is known. nLength: where its own structure ends, -1 when
// the structure breaks off inside the bytes (or they end before it does).
// bWalked: the length comes from a walk over the bytes (every part where
// the one before says, with its check sums where the kind has them), not
// from a header alone.
struct OwnLength {
    bool bKnown = false;
    long long nLength = -1;
    bool bWalked = false;
    bool bRecords = false; // page records
    // The walk met the kind's own end mark at nLength; otherwise it broke
    // off there (nLength is where its last whole part ended).
    bool bEnded = false;
    // Where the last part the walk found begins: what the walk says of the
    // bytes before it only.
    long long nLastPart = 0;
};

uint32_t BE32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The end of the records that run whole (and keep their check sums) from
// the start; 0 when the first is not whole.
long long WholeRecordsEnd(const std::vector<unsigned char>& b)
{
    size_t at = 0;
    while (b.size() - at >= DC_HEADER_SIZE && std::memcmp(b.data() + at, "CHK", 3) == 0 &&
           (at == 0 || !OpensAFile(b.data() + at, b.size() - at))) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(b.data() + at, static_cast<int>(std::min<size_t>(b.size() - at, INT_MAX)), &nTotal,
                                  nullptr, TRUE) ||
            nTotal <= 0 || !record.CheckCRC(FALSE, TRUE))
            break;
        at += static_cast<size_t>(nTotal);
    }
    return static_cast<long long>(at);
}

bool Printable4(const unsigned char* p)
{
    for (int k = 0; k < 4; ++k)
        if (p[k] < 0x20 || p[k] > 0x7E)
            return false;
    return true;
}

// A RIFF list's chunks from at to end, lists walked into.
bool WalkRiff(const std::vector<unsigned char>& b, size_t at, size_t end, int nDepth, long long* pLast)
{
    while (at < end) {
        *pLast = std::max<long long>(*pLast, static_cast<long long>(at));
        if (end - at < 8 || !Printable4(b.data() + at))
            return false;
        const size_t n = GetLE32(b.data() + at + 4);
        const size_t nNext = at + 8 + n + (n & 1);
        if (n > end - at - 8)
            return false;
        if (nDepth < 4 && (std::memcmp(b.data() + at, "LIST", 4) == 0 || std::memcmp(b.data() + at, "RIFF", 4) == 0) &&
            n >= 4 && !WalkRiff(b, at + 12, at + 8 + n, nDepth + 1, pLast))
            return false;
        at = std::min(nNext, end);
    }
    return true;
}

OwnLength LengthOfContent(const std::vector<unsigned char>& b)
{
    OwnLength own;
    const size_t n = b.size();
    auto at = [&](const char* psz) { return n >= std::strlen(psz) && std::memcmp(b.data(), psz, std::strlen(psz)) == 0; };
    if (at("CHK")) {
        own.bKnown = own.bWalked = own.bRecords = true;
        own.nLength = WholeRecordsEnd(b);
        return own;
    }
    if (n >= 9 && b[0] == '!') {
        const long long nPacked = static_cast<int32_t>(GetLE32(b.data() + 5));
        const long long nPlain = static_cast<int32_t>(GetLE32(b.data() + 1));
        if (nPacked <= 0 || nPlain <= 0)
            return own;
        own.bKnown = own.bRecords = true;
        if (9 + nPacked <= static_cast<long long>(n)) {
            const std::vector<unsigned char> packed(b.begin(), b.begin() + static_cast<long>(9 + nPacked));
            own.bWalked = true;
            own.bEnded = RecordsWhole(packed) == 1;
            own.nLength = own.bEnded ? 9 + nPacked : 0;
        }
        return own;
    }
    if (at("BM") && n >= 26) {
        // Its header alone tells its length (0 in some: nothing then).
        own.nLength = GetLE32(b.data() + 2);
        own.bKnown = own.nLength >= 26;
        return own;
    }
    if (at("RIFF") && n >= 12) {
        own.bKnown = true;
        const long long nEnd = 8 + static_cast<long long>(GetLE32(b.data() + 4));
        if (nEnd <= static_cast<long long>(n)) {
            own.bWalked = true;
            own.bEnded = WalkRiff(b, 12, static_cast<size_t>(nEnd), 0, &own.nLastPart);
            own.nLength = own.bEnded ? nEnd : 0;
        } else {
            own.nLength = nEnd; // from the header alone
        }
        return own;
    }
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(b.data(), kPng, 8) == 0) {
        own.bKnown = own.bWalked = true;
        size_t p = 8;
        own.nLength = 8;
        while (n - p >= 12) {
            const size_t len = BE32(b.data() + p);
            if (len > n - p - 12 || !Printable4(b.data() + p + 4))
                return own;
            const uLong crc = crc32(0, b.data() + p + 4, static_cast<uInt>(len + 4));
            if (crc != BE32(b.data() + p + 8 + len))
                return own;
            const bool bEnd = std::memcmp(b.data() + p + 4, "IEND", 4) == 0;
            own.nLastPart = static_cast<long long>(p);
            p += 12 + len;
            own.nLength = static_cast<long long>(p);
            if (bEnd) {
                own.bEnded = true;
                return own;
            }
        }
        return own;
    }
    if (at("GIF87a") || at("GIF89a")) {
        own.bKnown = own.bWalked = true;
        size_t p = 13;
        own.nLength = 0;
        if (n < p)
            return own;
        if (b[10] & 0x80)
            p += 3u << ((b[10] & 7) + 1);
        auto subBlocks = [&]() {
            while (p < n) {
                const size_t len = b[p++];
                if (len == 0)
                    return true;
                p += len;
            }
            return false;
        };
        while (p < n) {
            own.nLastPart = static_cast<long long>(p);
            const unsigned char c = b[p++];
            if (c == 0x3B) {
                own.nLength = static_cast<long long>(p);
                own.bEnded = true;
                return own;
            }
            if (c == 0x21) {
                if (++p > n || !subBlocks())
                    return own;
            } else if (c == 0x2C) {
                if (p + 9 > n)
                    return own;
                const unsigned char flags = b[p + 8];
                p += 9;
                if (flags & 0x80)
                    p += 3u << ((flags & 7) + 1);
                if (++p > n || !subBlocks())
                    return own;
            } else {
                return own;
            }
        }
        return own;
    }
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        own.bKnown = own.bWalked = true;
        size_t p = 2;
        own.nLength = 0;
        while (p + 4 <= n) {
            if (b[p] != 0xFF)
                return own;
            own.nLastPart = static_cast<long long>(p);
            const unsigned char m = b[p + 1];
            if (m == 0xD9) {
                own.nLength = static_cast<long long>(p + 2);
                own.bEnded = true;
                return own;
            }
            if (m == 0xFF) {
                ++p;
                continue;
            }
            if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) {
                p += 2;
                continue;
            }
            const size_t len = (size_t(b[p + 2]) << 8) | b[p + 3];
            if (len < 2)
                return own;
            p += 2 + len;
            if (m == 0xDA) {
                // The coded data: up to the next marker that is no stuffed
                // byte nor a restart.
                while (p + 1 < n && !(b[p] == 0xFF && b[p + 1] != 0 && !(b[p + 1] >= 0xD0 && b[p + 1] <= 0xD7)))
                    ++p;
            }
        }
        return own;
    }
    static const unsigned char kPack[4] = {0, 0, 1, 0xBA};
    if (n >= 12 && std::memcmp(b.data(), kPack, 4) == 0) {
        // A program stream: packs and packets to the end code.
        own.bKnown = own.bWalked = true;
        size_t p = 0;
        while (p + 4 <= n) {
            own.nLength = static_cast<long long>(p);
            if (b[p] != 0 || b[p + 1] != 0 || b[p + 2] != 1)
                return own;
            own.nLastPart = static_cast<long long>(p);
            const unsigned char id = b[p + 3];
            if (id == 0xB9) {
                own.nLength = static_cast<long long>(p + 4);
                own.bEnded = true;
                return own;
            }
            if (id == 0xBA) {
                if (p + 5 > n)
                    return own;
                if ((b[p + 4] & 0xC0) == 0x40) {
                    if (p + 14 > n)
                        return own;
                    p += 14 + (b[p + 13] & 7);
                } else {
                    p += 12;
                }
                continue;
            }
            if (id < 0xB9 || p + 6 > n)
                return own;
            p += 6 + ((size_t(b[p + 4]) << 8) | b[p + 5]);
        }
        own.nLength = static_cast<long long>(std::min(p, n));
        return own;
    }
    return own;
}

// Whether a sub-file's first bytes are of the kind its name's extension
// says: 1 they are, 0 they are another kind, -1 the name or the bytes do not
// tell.
int KindMatches(const CString& strName, const std::vector<unsigned char>& b)
{
    const int nDot = strName.ReverseFind('.');
    if (nDot < 0)
        return -1;
    CString strExt = strName.Mid(nDot + 1);
    strExt.MakeUpper();
    auto starts = [&](const void* p, size_t n, size_t at = 0) {
        return b.size() >= at + n && std::memcmp(b.data() + at, p, n) == 0;
    };
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
    static const unsigned char kPack[4] = {0, 0, 1, 0xBA};
    static const unsigned char kSeq[4] = {0, 0, 1, 0xB3};
    const bool bKnownKind = starts("CHK", 3) || (!b.empty() && b[0] == '!') || starts("BM", 2) || starts(kPng, 8) ||
                            starts("GIF8", 4) || starts(kJpeg, 3) || starts("RIFF", 4) || starts(kPack, 4) ||
                            starts(kSeq, 4);
    bool bMatch = false;
    if (strExt == "PG")
        bMatch = starts("CHK", 3) || (!b.empty() && b[0] == '!');
    else if (strExt == "BMP")
        bMatch = starts("BM", 2);
    else if (strExt == "PNG")
        bMatch = starts(kPng, 8);
    else if (strExt == "GIF")
        bMatch = starts("GIF8", 4);
    else if (strExt == "JPG" || strExt == "JPEG")
        bMatch = starts(kJpeg, 3);
    else if (strExt == "AVI")
        bMatch = starts("RIFF", 4) && starts("AVI ", 4, 8);
    else if (strExt == "WAV")
        bMatch = starts("RIFF", 4) && starts("WAVE", 4, 8);
    else if (strExt == "MPG" || strExt == "MPEG")
        bMatch = starts(kPack, 4) || starts(kSeq, 4);
    else if (strExt == "NAV" || strExt == "CFG")
        bMatch = starts("CHK", 3); // books and settings: the program's own records
    else
        return bKnownKind ? 0 : -1;
    // A book or the settings are the program's own records, whatever else
    // the bytes are.
    if (strExt == "NAV" || strExt == "CFG")
        return bMatch ? 1 : 0;
    return bMatch ? 1 : bKnownKind ? 0 : -1;
}

// Whether a name's extension is of a kind whose bytes the program knows.
bool KnownKindName(const CString& strName)
{
    const int nDot = strName.ReverseFind('.');
    CString strExt = nDot >= 0 ? strName.Mid(nDot + 1) : CString();
    strExt.MakeUpper();
    for (const char* pszKnown : {"PG", "BMP", "PNG", "GIF", "JPG", "JPEG", "AVI", "WAV", "MPG", "MPEG", "NAV", "CFG"})
        if (strExt == pszKnown)
            return true;
    return false;
}

// The extension of a recovered sub-file by what its first bytes are: page
// records, a picture's, film's or sound's header; BIN when nothing tells.
const char* ExtensionOfContent(const std::vector<unsigned char>& b)
{
    auto starts = [&](const void* p, size_t n, size_t at = 0) {
        return b.size() >= at + n && std::memcmp(b.data() + at, p, n) == 0;
    };
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
    static const unsigned char kPack[4] = {0, 0, 1, 0xBA};
    static const unsigned char kSeq[4] = {0, 0, 1, 0xB3};
    const OwnLength own = LengthOfContent(b);
    if (own.bRecords && own.nLength > 0)
        return "PG";
    if (starts("BM", 2) && own.bKnown)
        return "BMP";
    if (starts(kPng, 8))
        return "PNG";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "GIF";
    if (starts(kJpeg, 3))
        return "JPG";
    if (starts("RIFF", 4) && starts("WAVE", 4, 8))
        return "WAV";
    if (starts("RIFF", 4) && starts("AVI ", 4, 8))
        return "AVI";
    if (starts(kPack, 4) || starts(kSeq, 4))
        return "MPG";
    return "BIN";
}

// The length a sub-file's own first bytes give, where they give one: a
// page's records (the end of the last whose header the bytes hold, though
// it runs on past them), a packed page's header, a bitmap's or a RIFF
// file's header; -1 otherwise.
long long SaidLength(const std::vector<unsigned char>& b)
{
    const size_t n = b.size();
    if (n >= 9 && b[0] == '!')
        return 9 + static_cast<long long>(static_cast<int32_t>(GetLE32(b.data() + 5)));
    if (n >= DC_HEADER_SIZE && std::memcmp(b.data(), "CHK", 3) == 0) {
        long long at = 0;
        while (at >= 0 && static_cast<long long>(n) - at >= DC_HEADER_SIZE && std::memcmp(b.data() + at, "CHK", 3) == 0 &&
               (at == 0 || !OpensAFile(b.data() + at, n - static_cast<size_t>(at)))) {
            const long long nHeader = static_cast<int32_t>(GetLE32(b.data() + at + 20));
            const long long nUsed = static_cast<int32_t>(GetLE32(b.data() + at + 28));
            if (nHeader < DC_HEADER_SIZE || nUsed < 0)
                break;
            at += nHeader + nUsed;
        }
        return at > static_cast<long long>(n) ? at : -1;
    }
    if (n >= 26 && std::memcmp(b.data(), "BM", 2) == 0)
        return GetLE32(b.data() + 2);
    if (n >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0)
        return 8 + static_cast<long long>(GetLE32(b.data() + 4));
    return -1;
}

// How the bytes of a run of sectors read as a sub-file of nSize bytes: 1 its
// own structure runs whole to exactly that size (page records to their
// last with true check sums, a picture's or film's parts to its end mark),
// -1 it breaks off before the size or says it ends elsewhere, 0 nothing
// tells either way.
int Verdict(const std::vector<unsigned char>& b, long long nSize, long long nFrom = 0)
{
    if (nSize < 0 || static_cast<long long>(b.size()) < nSize)
        return -1;
    const OwnLength own = LengthOfContent(b);
    if (!own.bKnown)
        return 0;
    if (own.bRecords) {
        // Every byte of whole records is under a check sum.
        const std::vector<unsigned char> head(b.begin(), b.begin() + static_cast<long>(nSize));
        return RecordsWhole(head) == 1 ? 1 : -1;
    }
    // A walk whose last part begins before the bytes in question says
    // nothing of them (a sound's data is one part).
    const int nSays = own.nLastPart >= nFrom ? 1 : 0;
    if (!own.bWalked)
        return own.nLength == nSize ? 0 : -1;
    if (own.bEnded)
        return own.nLength == nSize ? nSays : own.nLength < nSize ? 0 : -1;
    return own.nLength == nSize ? nSays : own.nLength > nSize ? 0 : -1;
}

// What a walk of a sub-file's own structure says of its bytes from nFrom
// on: 1 its parts run on into them, -1 a part before them breaks there (a
// page record whose length the bytes hold fails its check sum, a picture's
// part of a length they hold is no part), 0 nothing tells (the bytes end
// inside a part, or the kind's parts cannot be told from what follows).
int WalkMeets(const std::vector<unsigned char>& b, long long nFrom)
{
    const OwnLength own = LengthOfContent(b);
    if (!own.bKnown || !own.bWalked)
        return 0;
    const long long n = static_cast<long long>(b.size());
    if (own.bEnded)
        return own.nLength > nFrom ? 1 : -1;
    if (own.bRecords && n >= 3 && std::memcmp(b.data(), "CHK", 3) == 0) {
        const long long nAt = own.nLength;
        if (nAt > nFrom)
            return 1;
        if (n - nAt < DC_HEADER_SIZE)
            return 0;
        const long long nHeader = static_cast<int32_t>(GetLE32(b.data() + nAt + 20));
        const long long nUsed = static_cast<int32_t>(GetLE32(b.data() + nAt + 28));
        if (std::memcmp(b.data() + nAt, "CHK", 3) != 0 || nHeader < DC_HEADER_SIZE || nUsed < 0)
            return nAt <= nFrom ? -1 : 1;
        // The record runs past the bytes: they end inside it.
        return nAt + nHeader + nUsed > n ? 0 : -1;
    }
    // A packed page whose stream the bytes hold and that does not inflate
    // to whole records: they are not its own.
    if (own.bRecords)
        return -1;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && std::memcmp(b.data(), kPng, 8) == 0) {
        const long long nAt = own.nLength;
        if (nAt > nFrom)
            return 1;
        if (n - nAt < 12)
            return 0;
        const long long nLen = BE32(b.data() + nAt);
        return nLen > n - nAt - 12 ? 0 : -1;
    }
    return own.nLastPart > nFrom ? 1 : 0;
}

} // namespace

std::vector<unsigned char> CPmtStoreCheck::SectorBytes(const std::vector<int>& sectors, long long nBytes) const
{
    const long long S = m_store.m_nSectorSize;
    std::vector<unsigned char> out(static_cast<size_t>(std::clamp<long long>(nBytes, 0, S * static_cast<long long>(sectors.size()))));
    size_t nDone = 0;
    for (int nSector : sectors) {
        if (nDone >= out.size())
            break;
        const UINT n = static_cast<UINT>(std::min<long long>(S, static_cast<long long>(out.size() - nDone)));
        const long long nPos = m_store.SectorPosition(nSector);
        if (nPos - m_store.m_nBaseOffset >= m_nFileBytes)
            break;
        const UINT nGot = m_store.m_file.ReadAt(static_cast<ULONGLONG>(nPos), out.data() + nDone, n);
        nDone += nGot;
        if (nGot != n)
            break;
    }
    out.resize(nDone);
    return out;
}

long long CPmtStoreCheck::HeldBytes(int nSlot) const
{
    const long long S = m_store.m_nSectorSize;
    long long nHeld = 0;
    for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors) {
        const long long nPos = m_store.SectorPosition(nSector) - m_store.m_nBaseOffset;
        if (nPos >= m_nFileBytes)
            break;
        if (nPos + S > m_nFileBytes)
            return nHeld + (m_nFileBytes - nPos);
        nHeld += S;
    }
    return nHeld;
}

BOOL CPmtStoreCheck::ReadEntry(int nIndex, std::vector<unsigned char>& bytes)
{
    bytes.assign(PMT_DIR_ENTRY_SIZE, 0);
    if (nIndex < 0 || nIndex > INT_MAX / PMT_DIR_ENTRY_SIZE - 1)
        return FALSE;
    return m_store.ReadSubFile(m_store.m_nDirSlot, bytes.data(), PMT_DIR_ENTRY_SIZE, nIndex * PMT_DIR_ENTRY_SIZE) ==
           PMT_DIR_ENTRY_SIZE;
}

BOOL CPmtStoreCheck::WriteEntry(int nIndex, const std::vector<unsigned char>& bytes)
{
    return m_store.WriteSubFile(m_store.m_nDirSlot, bytes.data(), PMT_DIR_ENTRY_SIZE, nIndex * PMT_DIR_ENTRY_SIZE) ==
           PMT_DIR_ENTRY_SIZE;
}

void CPmtStoreCheck::Survey()
{
    m_problems.clear();
    m_entries.clear();
    m_named.clear();
    m_bKeepUnnamed = false;
    CPmtStore& s = m_store;
    if (!s.m_bLoaded) {
        m_problems.push_back("the store is not loaded");
        return;
    }
    const int nSlots = s.m_nSlots;
    const int nSectors = s.m_nSectors;
    m_nFileBytes = s.BytesInFile();
    m_owner.assign(static_cast<size_t>(nSectors), -1);
    m_chains.assign(static_cast<size_t>(nSlots), Chain());
    CString text;

    // Chains.
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        Chain& chain = m_chains[static_cast<size_t>(nSlot)];
        for (int nSector = s.GetSlotHead(nSlot); nSector != PMT_SECTOR_FREE;) {
            if (nSector < 0 || nSector >= nSectors) {
                text.Format("the chain of slot %d leaves the sector table", nSlot);
                m_problems.push_back(text);
                chain.bSound = false;
                break;
            }
            if (m_owner[static_cast<size_t>(nSector)] != -1) {
                text.Format("sector %d lies in the chains of slots %d and %d", nSector,
                            m_owner[static_cast<size_t>(nSector)], nSlot);
                m_problems.push_back(text);
                chain.bSound = false;
                chain.nMeets = nSector;
                break;
            }
            m_owner[static_cast<size_t>(nSector)] = nSlot;
            chain.sectors.push_back(nSector);
            const int nNext = s.GetSectorLink(nSector);
            if (nNext == PMT_SECTOR_FREE) {
                text.Format("the chain of slot %d leads to free sector %d", nSlot, nSector);
                m_problems.push_back(text);
                chain.bSound = false;
                break;
            }
            nSector = nNext == PMT_SECTOR_LAST ? PMT_SECTOR_FREE : nNext;
        }
    }
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        int nPast = 0;
        for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors)
            if (s.SectorPosition(nSector) - s.m_nBaseOffset + s.m_nSectorSize > m_nFileBytes)
                ++nPast;
        if (nPast > 0) {
            text.Format("%d sectors of slot %d lie past the end of the file", nPast, nSlot);
            m_problems.push_back(text);
        }
    }
    // Sectors in use in no chain are kept (see Unnamed), not wrong.

    // The directory, as far as the store's own walk reaches.
    const int nDirSlot = s.m_nDirSlot;
    if (nDirSlot < 0 || nDirSlot >= nSlots || m_chains[static_cast<size_t>(nDirSlot)].sectors.empty()) {
        m_problems.push_back("the store has no directory");
        return;
    }
    const int nCount = s.DirCountEntries();
    std::vector<unsigned char> bytes;
    for (int k = 0; k < nCount; ++k) {
        if (!ReadEntry(k, bytes))
            break;
        Entry entry;
        entry.nIndex = k;
        entry.nState = static_cast<int>(GetLE32(bytes.data() + 280));
        entry.nSlot = static_cast<int>(GetLE32(bytes.data() + 268));
        entry.nSize = static_cast<int>(GetLE32(bytes.data() + 272));
        const void* pEnd = std::memchr(bytes.data() + 8, 0, 256);
        entry.bNameEnds = pEnd != nullptr;
        if (pEnd)
            entry.strName = CString(reinterpret_cast<const char*>(bytes.data() + 8));
        m_entries.push_back(entry);
    }
    auto holds = [&](int nSlot) {
        return nSlot >= 0 && nSlot < nSlots && nSlot != nDirSlot && !m_chains[static_cast<size_t>(nSlot)].sectors.empty();
    };
    std::vector<int>& named = m_named;
    named.assign(static_cast<size_t>(nSlots), -1);
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds) {
            // An entry no name opens (a name without its end, a state of no
            // meaning, a deleted entry that still names a slot) keeps what
            // it names, as reading does.
            if (entry.nState == PMT_ENTRY_DELETED && !holds(entry.nSlot))
                continue;
            m_bKeepUnnamed = true;
            if (holds(entry.nSlot) && named[static_cast<size_t>(entry.nSlot)] == -1)
                named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
            continue;
        }
        if (!holds(entry.nSlot)) {
            text.Format("%s names slot %d, which holds no sectors", Quoted(entry.strName).GetString(), entry.nSlot);
            m_problems.push_back(text);
            continue;
        }
        const int nFirst = named[static_cast<size_t>(entry.nSlot)];
        if (nFirst != -1) {
            CString strOther = "another entry";
            for (const Entry& other : m_entries)
                if (other.nIndex == nFirst)
                    strOther = other.bNameEnds ? Quoted(other.strName) : CString("a damaged entry");
            text.Format("%s and %s name the same sectors", strOther.GetString(), Quoted(entry.strName).GetString());
            m_problems.push_back(text);
            continue;
        }
        named[static_cast<size_t>(entry.nSlot)] = entry.nIndex;
        if (entry.nSize < 0 || entry.nSize > HeldBytes(entry.nSlot)) {
            text.Format("%s is %d bytes long, but its sectors hold %lld", Quoted(entry.strName).GetString(),
                        entry.nSize, HeldBytes(entry.nSlot));
            m_problems.push_back(text);
        }
    }
    // Slots in use that no entry names are kept (see Unnamed), not wrong.
}

bool CPmtStoreCheck::IsUnnamed(int nSector) const
{
    if (nSector < 0 || static_cast<size_t>(nSector) >= m_owner.size() ||
        m_store.GetSectorLink(nSector) == PMT_SECTOR_FREE)
        return false;
    const int nSlot = m_owner[static_cast<size_t>(nSector)];
    if (nSlot == -1)
        return true;
    if (nSlot == m_store.m_nDirSlot || static_cast<size_t>(nSlot) >= m_named.size())
        return false;
    return m_named[static_cast<size_t>(nSlot)] == -1;
}

std::vector<int> CPmtStoreCheck::Unnamed()
{
    Survey();
    std::vector<int> unnamed;
    // Without a directory to read, nothing can be told to be unnamed.
    if (m_named.empty())
        return unnamed;
    for (int nSector = 0; nSector < m_store.m_nSectors; ++nSector)
        if (IsUnnamed(nSector))
            unnamed.push_back(nSector);
    return unnamed;
}

void CPmtStoreCheck::FreeWhatOwnWritesLeft(std::vector<int> kept)
{
    std::sort(kept.begin(), kept.end());
    m_keptBefore = std::move(kept);
    m_bOwnWrites = true;
}

std::vector<CString> CPmtStoreCheck::Check()
{
    Survey();
    std::vector<CString> problems = m_problems;
    if (m_problems.empty()) {
        const std::vector<CString> more = ContentProblems();
        problems.insert(problems.end(), more.begin(), more.end());
    }
    return problems;
}

CString CPmtStoreCheck::Named(const CString& strFile, bool bQuoted) const
{
    CString strName = m_namer ? m_namer(strFile) : CString();
    if (strName.IsEmpty())
        return bQuoted ? Quoted(strFile) : strFile;
    if (!bQuoted && strName.GetLength() > 0 && strName[0] >= 'a' && strName[0] <= 'z')
        strName = CString(static_cast<char>(strName[0] - 'a' + 'A')) + strName.Mid(1);
    return strName;
}

std::map<int, long long> CPmtStoreCheck::LongerByContent() const
{
    std::map<int, long long> longer;
    const long long S = m_store.m_nSectorSize;
    auto sectorsFor = [&](long long n) { return std::max<long long>(1, (std::max<long long>(n, 0) + S - 1) / S); };
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.nSlot < 0 ||
            static_cast<size_t>(entry.nSlot) >= m_named.size() || m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex ||
            !m_chains[static_cast<size_t>(entry.nSlot)].bSound)
            continue;
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        if (chain.empty())
            continue;
        const long long nHeld = HeldBytes(entry.nSlot);
        const long long nSize = entry.nSize;
        const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(nHeld, S));
        if (head.size() < 3)
            continue;
        const bool bPlain = std::memcmp(head.data(), "CHK", 3) == 0;
        const bool bPacked = head[0] == '!';
        long long nOwn = -1;
        if (bPlain || bPacked) {
            // Records, the program's own: the page ends with its last
            // record. A size that is not there, that ends inside a record,
            // or before records that run on whole with their check sums,
            // is damaged, wherever it ends: the store writes a sub-file
            // into sectors of its own fill, so whole records after its
            // size were written as its own. (A size past what the chain
            // holds is cut below.)
            if (nSize > nHeld)
                continue;
            bool bDamaged = nSize <= 0;
            std::vector<unsigned char> all;
            if (!bDamaged) {
                all = SectorBytes(chain, nSize);
                bDamaged = bPlain ? RecordsEnd(all) != nSize : RecordsWhole(all) != 1;
            }
            all = SectorBytes(chain, nHeld);
            if (!bDamaged && bPlain && WholeRecordsEnd(all) > nSize)
                bDamaged = true;
            if (!bDamaged)
                continue;
            const OwnLength own = LengthOfContent(all);
            if (!own.bRecords || own.nLength <= 0 || NamesItself(entry.strName, all) == 0)
                continue;
            if (bPacked && !own.bEnded)
                continue;
            // Never shorter: bytes after the last record stay the page's.
            nOwn = own.nLength;
            if (nOwn > std::max<long long>(nSize, 0) && nOwn <= nHeld &&
                sectorsFor(nOwn) == static_cast<long long>(chain.size()))
                longer[entry.nIndex] = nOwn;
            continue;
        }
        // A picture, film or sound: its header, or its end mark.
        OwnLength own = LengthOfContent(head);
        if (!own.bKnown)
            continue;
        if (own.bWalked || own.nLength < 0) {
            // Its end is found by walking it, unless its end mark ends
            // where its size does. The mark counts only where the walk of
            // its own parts meets it there: the same bytes may stand inside
            // a part (a picture's coded data, a thumbnail in its header).
            if (nSize > 0 && nSize <= nHeld) {
                const std::vector<unsigned char> all = SectorBytes(chain, nSize);
                static const unsigned char kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
                const size_t n = all.size();
                if (((n >= 12 && head[0] == 0x89 && std::memcmp(all.data() + n - 12, kIend, 12) == 0) ||
                     (n >= 2 && head[0] == 0xFF && all[n - 2] == 0xFF && all[n - 1] == 0xD9) ||
                     (n >= 1 && head[0] == 'G' && all[n - 1] == 0x3B))) {
                    const OwnLength walked = LengthOfContent(all);
                    if (walked.bEnded && walked.nLength == nSize)
                        continue;
                }
            }
            own = LengthOfContent(SectorBytes(chain, nHeld));
            if (!own.bEnded && !(own.bWalked && own.nLength > 0 && !own.bRecords && head[0] == 0 &&
                                 own.nLength < nHeld))
                continue;
        }
        nOwn = own.nLength;
        // Never shorter: what follows a picture's or film's end may be its
        // own (another program's data after it).
        if (nOwn > std::max<long long>(nSize, 0) && nOwn <= nHeld && nOwn <= INT_MAX &&
            sectorsFor(nOwn) == static_cast<long long>(chain.size()))
            longer[entry.nIndex] = nOwn;
    }
    return longer;
}

std::vector<int> CPmtStoreCheck::KeptByDamagedState() const
{
    // The store never writes a state of no meaning, and its deletes free
    // the slot with the entry: an entry so marked still names its
    // sub-file.
    std::vector<int> kept;
    for (const Entry& entry : m_entries) {
        if (entry.nState == PMT_ENTRY_IN_USE || entry.nState == PMT_ENTRY_FREE || !entry.bNameEnds)
            continue;
        const bool bHolds = entry.nSlot >= 0 && entry.nSlot < m_store.m_nSlots && entry.nSlot != m_store.m_nDirSlot &&
                            !m_chains[static_cast<size_t>(entry.nSlot)].sectors.empty();
        if (entry.nState == PMT_ENTRY_DELETED && !bHolds)
            continue;
        if (entry.nState != PMT_ENTRY_DELETED && entry.strName.IsEmpty() && !bHolds)
            continue;
        kept.push_back(entry.nIndex);
    }
    return kept;
}

std::vector<int> CPmtStoreCheck::NamedTwice() const
{
    std::vector<int> twice;
    std::set<std::string> names;
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && !names.insert(entry.strName.GetString()).second)
            twice.push_back(entry.nIndex);
    return twice;
}

std::vector<int> CPmtStoreCheck::OfAnotherKind() const
{
    // An entry alone on its slot whose chain is not as long as its size
    // needs and whose bytes are of another kind than its name says (or a
    // page that names another): the chain is another's.
    std::vector<int> other;
    const long long S = m_store.m_nSectorSize;
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.nSlot < 0 ||
            static_cast<size_t>(entry.nSlot) >= m_named.size() || m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex ||
            entry.nSlot == m_store.m_nDirSlot)
            continue;
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        if (chain.empty() || entry.nSize < 0)
            continue;
        const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(HeldBytes(entry.nSlot), S));
        // (A page's first record may run on past its first sector.)
        const bool bPage = entry.strName.GetLength() > 3 && entry.strName.Right(3).CompareNoCase(".PG") == 0;
        const std::vector<unsigned char> records =
            bPage ? SectorBytes(chain, std::min<long long>(HeldBytes(entry.nSlot), kMostInflated)) : head;
        // A page whose chain starts with the record of another file (a
        // book's, an index's, another page's) is not on its own chain,
        // however long that chain is. (What the mend kept under a
        // recovered name is what it is.)
        if (NamesItself(entry.strName, records) == 0 && entry.strName.Left(10) != "RECOVERED-") {
            other.push_back(entry.nIndex);
            continue;
        }
        if (std::max<long long>(1, (static_cast<long long>(entry.nSize) + S - 1) / S) == static_cast<long long>(chain.size()))
            continue;
        if (KindMatches(entry.strName, head) == 0 || NamesItself(entry.strName, head) == 0) {
            other.push_back(entry.nIndex);
            continue;
        }
        // A page whose chain holds no records of its own (its bytes may be
        // the middle of a sound, where nothing tells their kind), while a
        // loose chain is whole as that page: its record names the page and
        // its records run whole, with their check sums, to the page's size.
        // The chain it names is not its own.
        if (NamesItself(entry.strName, head) == 1 || RecordsWhole(SectorBytes(chain, HeldBytes(entry.nSlot))) == 1)
            continue;
        if (WholeElsewhere(entry))
            other.push_back(entry.nIndex);
    }
    return other;
}

bool CPmtStoreCheck::WholeElsewhere(const Entry& entry) const
{
    if (entry.nSize < 0 || entry.strName.GetLength() <= 3 || entry.strName.Right(3).CompareNoCase(".PG") != 0)
        return false;
    const long long S = m_store.m_nSectorSize;
    const long long nNeeded = std::max<long long>(1, (static_cast<long long>(entry.nSize) + S - 1) / S);
    return !LooseRestsWhere({}, nNeeded, [&](const std::vector<unsigned char>& own) {
                return NamesItself(entry.strName, own) == 1 && Verdict(own, entry.nSize) == 1;
            }).empty();
}

std::vector<int> CPmtStoreCheck::LooseRestsWhere(const std::vector<int>& chain, long long nRest,
                                                 const std::function<bool(const std::vector<unsigned char>&)>& test) const
{
    const long long S = m_store.m_nSectorSize;
    std::vector<int> heads;
    for (const auto& [nHead, run] : LooseChains()) {
        if (run.nSlot >= 0 || static_cast<long long>(run.sectors.size()) != nRest)
            continue;
        std::vector<int> whole(chain);
        whole.insert(whole.end(), run.sectors.begin(), run.sectors.end());
        if (test(SectorBytes(whole, S * static_cast<long long>(whole.size()))))
            heads.push_back(nHead);
    }
    return heads;
}

int CPmtStoreCheck::ChainFits(const CString& strName, int nSlot, long long nSize) const
{
    if (nSlot < 0 || static_cast<size_t>(nSlot) >= m_chains.size())
        return -1;
    const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
    const long long S = m_store.m_nSectorSize;
    const long long nHeld = HeldBytes(nSlot);
    if (chain.empty() || nSize < 0 || nSize > nHeld ||
        std::max<long long>(1, (nSize + S - 1) / S) != static_cast<long long>(chain.size()))
        return -1;
    const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(nHeld, S));
    if (head.empty() || KindMatches(strName, head) == 0)
        return -1;
    const bool bRecords = head.size() >= 3 && (std::memcmp(head.data(), "CHK", 3) == 0 || head[0] == '!');
    // Bytes of no kind known here are not read whole: nothing in them tells.
    const bool bKnown = bRecords || LengthOfContent(head).bKnown;
    const std::vector<unsigned char> all =
        bKnown ? SectorBytes(chain, bRecords ? std::min<long long>(nHeld, kMostInflated) : nHeld) : head;
    const int nNames = NamesItself(strName, all);
    if (nNames == 0)
        return -1;
    bool bSays = nNames == 1;
    const OwnLength own = LengthOfContent(all);
    if (own.bKnown) {
        if (own.bRecords) {
            if (own.nLength > 0 && (own.bEnded || head[0] != '!')) {
                if (own.nLength != nSize)
                    return -1;
                bSays = true;
            }
        } else if ((own.bEnded || !own.bWalked) && own.nLength > 0) {
            if (own.nLength != nSize)
                return -1;
            bSays = true;
        } else if (own.bWalked && own.nLength > 0 && own.nLength == static_cast<long long>(all.size()) &&
                   own.nLength == nSize) {
            // Its parts run whole to the end of its chain, where its size
            // ends too (a film without its end code).
            bSays = true;
        }
    }
    // (Bytes whose own structure does not tell their end say nothing of
    // it: what follows them in their last sector may read like the store's
    // fill, or like anything else, and proves nothing.)
    return bSays ? 1 : 0;
}

bool CPmtStoreCheck::ChainMisfits(const Entry& entry) const
{
    const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
    const long long S = m_store.m_nSectorSize;
    const long long nHeld = HeldBytes(entry.nSlot);
    const long long nSize = entry.nSize;
    if (chain.empty() || nSize < 0 || nSize > nHeld ||
        std::max<long long>(1, (nSize + S - 1) / S) != static_cast<long long>(chain.size()))
        return true;
    const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(nHeld, S));
    if (KindMatches(entry.strName, head) == 0)
        return true;
    if (nSize == 0)
        return ChainFits(entry.strName, entry.nSlot, nSize) < 0;
    auto starts = [&](const char* p, size_t n) { return head.size() >= n && std::memcmp(head.data(), p, n) == 0; };
    if (starts("BM", 2) && head.size() >= 26 && GetLE32(head.data() + 2) >= 26)
        return GetLE32(head.data() + 2) != nSize;
    if (starts("RIFF", 4) && head.size() >= 12)
        return 8 + static_cast<long long>(GetLE32(head.data() + 4)) != nSize;
    // Where the kind's end mark ends the size, its end is taken as told.
    const std::vector<unsigned char> tail = SectorBytes(chain, nSize);
    const size_t n = tail.size();
    static const unsigned char kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    static const unsigned char kEndCode[4] = {0, 0, 1, 0xB9};
    if (n >= 12 && head.size() >= 8 && head[0] == 0x89 && std::memcmp(tail.data() + n - 12, kIend, 12) == 0)
        return false;
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && tail[n - 2] == 0xFF && tail[n - 1] == 0xD9)
        return false;
    if (n >= 4 && head.size() >= 4 && head[0] == 0 && std::memcmp(tail.data() + n - 4, kEndCode, 4) == 0)
        return false;
    return ChainFits(entry.strName, entry.nSlot, nSize) < 0;
}

std::vector<CPmtStoreCheck::Exchange> CPmtStoreCheck::Exchanges() const
{
    std::vector<Exchange> found;
    // Entries alone on a whole chain of their own slot whose bytes do not
    // read as theirs.
    std::map<int, int> namers;
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && entry.nSlot >= 0)
            ++namers[entry.nSlot];
    std::vector<const Entry*> eligible;
    std::set<int> misfits;
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.nSlot < 0 ||
            static_cast<size_t>(entry.nSlot) >= m_named.size() || entry.nSlot == m_store.m_nDirSlot ||
            m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex || namers[entry.nSlot] != 1 ||
            !m_chains[static_cast<size_t>(entry.nSlot)].bSound || m_chains[static_cast<size_t>(entry.nSlot)].sectors.empty())
            continue;
        eligible.push_back(&entry);
        if (ChainMisfits(entry))
            misfits.insert(entry.nIndex);
    }
    if (misfits.empty())
        return found;
    const long long S = m_store.m_nSectorSize;
    auto sectorsFor = [&](long long n) { return std::max<long long>(1, (std::max<long long>(n, 0) + S - 1) / S); };
    auto length = [&](const Entry& e) { return static_cast<long long>(m_chains[static_cast<size_t>(e.nSlot)].sectors.size()); };
    std::map<int, std::vector<unsigned char>> heads;
    auto head = [&](const Entry& e) -> const std::vector<unsigned char>& {
        auto it = heads.find(e.nSlot);
        if (it == heads.end())
            it = heads.emplace(e.nSlot, SectorBytes(m_chains[static_cast<size_t>(e.nSlot)].sectors,
                                                    std::min<long long>(HeldBytes(e.nSlot), S))).first;
        return it->second;
    };
    std::set<int> paired;
    for (const Entry* pA : eligible) {
        if (!misfits.count(pA->nIndex))
            continue;
        for (const Entry* pB : eligible) {
            const Entry& a = *pA;
            const Entry& b = *pB;
            if (a.nIndex == b.nIndex || (misfits.count(b.nIndex) && b.nIndex < a.nIndex) || paired.count(a.nIndex) ||
                paired.count(b.nIndex))
                continue;
            int nFits = 0, nSwap = 0;
            for (int nTry : {1, 2, 3}) {
                const int nSlotA = nTry & 1 ? b.nSlot : a.nSlot, nSlotB = nTry & 1 ? a.nSlot : b.nSlot;
                const long long nSizeA = nTry & 2 ? b.nSize : a.nSize, nSizeB = nTry & 2 ? a.nSize : b.nSize;
                const Entry& onA = nTry & 1 ? b : a;
                const Entry& onB = nTry & 1 ? a : b;
                // What each chain's first sector and length allow, before
                // their bytes are read whole.
                if (sectorsFor(nSizeA) != length(onA) || sectorsFor(nSizeB) != length(onB) ||
                    KindMatches(a.strName, head(onA)) == 0 || KindMatches(b.strName, head(onB)) == 0)
                    continue;
                // Each reads as its own, or nothing in its bytes says it is
                // not (bytes of no kind known here), and one's own bytes say
                // it is: the exchange makes the course whole.
                const int nFitsA = ChainFits(a.strName, nSlotA, nSizeA);
                const int nFitsB = ChainFits(b.strName, nSlotB, nSizeB);
                if (nFitsA >= 0 && nFitsB >= 0 && (nFitsA == 1 || nFitsB == 1)) {
                    ++nFits;
                    nSwap = nTry;
                }
            }
            if (nFits == 0)
                continue;
            paired.insert(a.nIndex);
            paired.insert(b.nIndex);
            found.push_back(Exchange {std::min(a.nIndex, b.nIndex), std::max(a.nIndex, b.nIndex), nFits == 1 ? nSwap : 0});
        }
    }
    return found;
}

int CPmtStoreCheck::Fit(const CString& strName, int nSlot, long long nSize) const
{
    if (nSlot < 0 || static_cast<size_t>(nSlot) >= m_chains.size() || nSlot == m_store.m_nDirSlot)
        return -1;
    const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
    const long long S = m_store.m_nSectorSize;
    const long long nHeld = HeldBytes(nSlot);
    if (chain.empty() || !m_chains[static_cast<size_t>(nSlot)].bSound || nSize < 0 || nSize > nHeld ||
        std::max<long long>(1, (nSize + S - 1) / S) != static_cast<long long>(chain.size()))
        return -1;
    const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(nHeld, S));
    const int nKind = KindMatches(strName, head);
    if (head.empty() || nKind == 0)
        return -1;
    // A name of a kind the program knows on bytes of none it knows.
    if (KnownKindName(strName) && nKind != 1)
        return -1;
    const bool bRecords = head.size() >= 3 && (std::memcmp(head.data(), "CHK", 3) == 0 || head[0] == '!');
    const std::vector<unsigned char> all =
        SectorBytes(chain, bRecords ? std::min<long long>(nHeld, kMostInflated) : nHeld);
    const int nNames = NamesItself(strName, all);
    if (nNames == 0)
        return -1;
    const OwnLength own = LengthOfContent(all);
    if (bRecords) {
        // Records whole with their check sums to the size, and none that
        // runs on whole past it.
        const std::vector<unsigned char> upTo(all.begin(), all.begin() + static_cast<long>(std::min<long long>(
                                                                             nSize, static_cast<long long>(all.size()))));
        if (nSize == 0 || RecordsWhole(upTo) != 1 || (head[0] == 'C' && RecordsEnd(upTo) != nSize))
            return -1;
        if (head[0] == 'C' && WholeRecordsEnd(all) > nSize)
            return -1;
        return nKind == 1 && (nNames == 1 || strName.Right(3).CompareNoCase(".PG") != 0) ? 1 : 0;
    }
    if (own.bKnown && (own.bEnded || !own.bWalked) && own.nLength > 0) {
        // A length its own bytes state: past the size, they are not
        // whole; short of it, what follows may be another program's.
        if (own.nLength > nSize)
            return -1;
        return own.nLength == nSize && nKind == 1 ? 1 : 0;
    }
    return 0;
}

int CPmtStoreCheck::ExplainEntries(std::vector<CString>& told)
{
    const long long S = m_store.m_nSectorSize;
    // The entries in use and the chains they may hold: each entry alone on
    // a sound chain of a slot, or on none.
    std::map<int, int> namers;
    for (const Entry& e : m_entries)
        if (e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.nSlot >= 0)
            ++namers[e.nSlot];
    // Damaged entries, names held twice and slots named twice are weighed
    // by the mend's other steps.
    for (const Entry& e : m_entries)
        if (e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.nSlot >= 0 && namers[e.nSlot] > 1)
            return 0;
    if (!NamedTwice().empty() || !KeptByDamagedState().empty())
        return 0;
    // Runs of sectors in no slot: links were damaged, which the fields of
    // entries do not explain.
    for (const auto& [nHead, run] : LooseChains())
        if (run.nSlot < 0)
            return 0;
    struct Place {
        int nSlot = -1;
        long long nSize = 0;
    };
    std::vector<const Entry*> all;
    for (const Entry& e : m_entries)
        if (e.nState == PMT_ENTRY_IN_USE && e.bNameEnds)
            all.push_back(&e);
    auto fits = [&](const Entry& e, const Place& at) { return Fit(e.strName, at.nSlot, at.nSize); };
    // The slots that hold a chain: each entry's, and those no entry names.
    std::vector<int> slots;
    for (int nSlot = 0; nSlot < m_store.m_nSlots; ++nSlot)
        if (nSlot != m_store.m_nDirSlot && !m_chains[static_cast<size_t>(nSlot)].sectors.empty() &&
            m_chains[static_cast<size_t>(nSlot)].bSound)
            slots.push_back(nSlot);
    std::map<int, const Entry*> onSlot;
    for (const Entry* e : all)
        onSlot[e->nSlot] = e;
    // The length each chain's own bytes state, where they state one.
    std::map<int, long long> stated;
    for (int nSlot : slots) {
        const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
        const std::vector<unsigned char> bytes = SectorBytes(chain, std::min<long long>(HeldBytes(nSlot), kMostInflated));
        if (bytes.size() >= 3 && std::memcmp(bytes.data(), "CHK", 3) == 0) {
            // (Records that run on past the chain state nothing: it was
            // cut, which no field of an entry explains.)
            if (SaidLength(bytes) < 0)
                stated[nSlot] = WholeRecordsEnd(bytes);
            continue;
        }
        const OwnLength own = LengthOfContent(SectorBytes(chain, HeldBytes(nSlot)));
        if (own.bKnown && (own.bEnded || !own.bWalked) && own.nLength > 0)
            stated[nSlot] = own.nLength;
    }
    std::vector<const Entry*> broken;
    for (const Entry* e : all)
        if (fits(*e, Place {e->nSlot, e->nSize}) < 0)
            broken.push_back(e);
    if (broken.empty())
        return 0;
    // The places each entry could take, and the entries those places
    // would move: a size its sectors' own bytes state, or another entry's;
    // the slot of another chain whose bytes say they are its (at its size,
    // or at the length they state).
    auto bKnownName = [&](const Entry& e) { return KnownKindName(e.strName); };
    std::vector<const Entry*> pool(broken);
    std::map<const Entry*, std::vector<Place>> options;
    for (size_t k = 0; k < pool.size() && pool.size() <= 24; ++k) {
        const Entry& e = *pool[k];
        std::vector<Place>& opts = options[&e];
        std::set<long long> sizes = {e.nSize};
        for (const Entry* o : all)
            sizes.insert(o->nSize);
        for (int nSlot : slots) {
            std::set<long long> tries = sizes;
            if (stated.count(nSlot))
                tries.insert(stated.at(nSlot));
            for (long long nSize : tries) {
                // (What the bytes do not contradict: the fewest damages,
                // and one way alone, decide below. Where nothing in them
                // tells, only a place one that does not fit left, or no
                // one's, is taken.)
                const int nFit = fits(e, Place {nSlot, nSize});
                if (nFit < 0)
                    continue;
                const auto holder = onSlot.find(nSlot);
                if (nFit == 0 && nSlot != e.nSlot && holder != onSlot.end() &&
                    std::find(broken.begin(), broken.end(), holder->second) == broken.end())
                    continue;
                // A size changed to one the bytes do not state is a guess,
                // unless they are of a kind that states none.
                if (nFit == 0 && nSize != e.nSize && bKnownName(e))
                    continue;
                opts.push_back(Place {nSlot, nSize});
                const auto other = onSlot.find(nSlot);
                if (other != onSlot.end() && other->second != &e &&
                    std::find(pool.begin(), pool.end(), other->second) == pool.end())
                    pool.push_back(other->second);
            }
        }
    }
    if (pool.size() > 24) {
        // Too many entries could be theirs to weigh: no reading is told.
        CString strNames;
        for (size_t k = 0; k < broken.size(); ++k)
            strNames += (k == 0 ? "" : k + 1 == broken.size() ? " and " : ", ") + Named(broken[k]->strName, true);
        if (strNames.GetLength() > 0 && strNames[0] >= 'a' && strNames[0] <= 'z')
            strNames = CString(static_cast<char>(strNames[0] - 'a' + 'A')) + strNames.Mid(1);
        CString text;
        text.Format("%s do not fit their sectors, and too many of the course's entries could be theirs to tell "
                    "which.",
                    strNames.GetString());
        m_undecided.push_back(text);
        return -1;
    }
    // Every way of placing the entries of the pool on distinct slots (a
    // slot of an entry outside the pool stays its), by its cost: each
    // changed size, each slot an entry leaves (a ring of k slots turned
    // costs k - 1: exchanges), two sizes exchanged counting once.
    std::set<int> taken;
    for (const Entry* e : all)
        if (std::find(pool.begin(), pool.end(), e) == pool.end())
            taken.insert(e->nSlot);
    std::vector<Place> choice(pool.size());
    std::vector<std::vector<Place>> best;
    int nBest = INT_MAX;
    auto cost = [&]() {
        int nCost = 0;
        std::map<int, size_t> leaves; // old slot -> entry
        for (size_t i = 0; i < pool.size(); ++i)
            leaves[pool[i]->nSlot] = i;
        std::vector<char> seen(pool.size(), 0);
        for (size_t i = 0; i < pool.size(); ++i) {
            if (seen[i] || choice[i].nSlot == pool[i]->nSlot)
                continue;
            // Follow where it goes: a ring back to it costs one less.
            size_t j = i;
            int nLen = 0;
            bool bRing = false;
            while (!seen[j] && choice[j].nSlot != pool[j]->nSlot) {
                seen[j] = 1;
                ++nLen;
                const auto next = leaves.find(choice[j].nSlot);
                if (next == leaves.end())
                    break;
                j = next->second;
                if (j == i) {
                    bRing = true;
                    break;
                }
            }
            nCost += bRing ? nLen - 1 : nLen;
        }
        // Sizes: those that went round among the entries count as slots
        // do; one that is no entry's own costs one.
        std::vector<char> counted(pool.size(), 0);
        for (size_t i = 0; i < pool.size(); ++i) {
            if (counted[i] || choice[i].nSize == pool[i]->nSize)
                continue;
            size_t j = i;
            int nLen = 0;
            bool bRing = false;
            while (!counted[j] && choice[j].nSize != pool[j]->nSize) {
                counted[j] = 1;
                ++nLen;
                size_t next = pool.size();
                for (size_t k = 0; k < pool.size() && next == pool.size(); ++k)
                    if (!counted[k] || k == i)
                        if (pool[k]->nSize == choice[j].nSize && choice[k].nSize != pool[k]->nSize)
                            next = k;
                if (next == pool.size())
                    break;
                j = next;
                if (j == i) {
                    bRing = true;
                    break;
                }
            }
            nCost += bRing ? nLen - 1 : nLen;
        }
        return nCost;
    };
    long long nSteps = 0;
    int nChanged = 0;
    std::function<void(size_t)> place = [&](size_t i) {
        // Each changed entry costs at least half a damage (two in a ring
        // of exchanges cost one).
        if (++nSteps > 1000000 || (nChanged + 1) / 2 > nBest)
            return;
        if (i == pool.size()) {
            const int nCost = cost();
            if (nCost < nBest) {
                nBest = nCost;
                best.clear();
            }
            if (nCost == nBest && best.size() < 2)
                best.push_back(choice);
            return;
        }
        for (const Place& at : options[pool[i]]) {
            if (taken.count(at.nSlot))
                continue;
            taken.insert(at.nSlot);
            choice[i] = at;
            const int nChange = at.nSlot != pool[i]->nSlot || at.nSize != pool[i]->nSize ? 1 : 0;
            nChanged += nChange;
            place(i + 1);
            nChanged -= nChange;
            taken.erase(at.nSlot);
        }
    };
    // (An entry of the pool that was not broken may keep its place, as it
    // is: tried first.)
    for (const Entry* e : pool) {
        std::vector<Place>& opts = options[e];
        opts.erase(std::remove_if(opts.begin(), opts.end(),
                                  [&](const Place& at) { return at.nSlot == e->nSlot && at.nSize == e->nSize; }),
                   opts.end());
        if (std::find(broken.begin(), broken.end(), e) == broken.end())
            opts.insert(opts.begin(), Place {e->nSlot, e->nSize});
    }
    place(0);
    if (best.empty())
        return 0; // nothing here explains it: the other steps weigh it
    CString text;
    auto names = [&](const std::vector<size_t>& which, const std::vector<const Entry*>& extra = {}) {
        // With them, the entries of kinds that state no length whose
        // sizes or sectors could be theirs: nothing in those tells.
        std::vector<const Entry*> named;
        for (size_t k : which)
            named.push_back(pool[k]);
        for (const Entry* o : extra)
            if (std::find(named.begin(), named.end(), o) == named.end())
                named.push_back(o);
        auto sectors = [&](const Entry* e) {
            return static_cast<long long>(m_chains[static_cast<size_t>(e->nSlot)].sectors.size());
        };
        auto need = [&](long long n) { return std::max<long long>(1, (std::max<long long>(n, 0) + S - 1) / S); };
        // Where one of them is of such a kind, any other such may be.
        const bool bAny = std::any_of(which.begin(), which.end(), [&](size_t k) { return !KnownKindName(pool[k]->strName); });
        for (const Entry* o : all)
            if (!KnownKindName(o->strName) && std::find(named.begin(), named.end(), o) == named.end() &&
                (bAny || std::any_of(which.begin(), which.end(), [&](size_t k) {
                     const Entry* e = pool[k];
                     return o->nSize == e->nSize || need(o->nSize) == sectors(e) || need(e->nSize) == sectors(o);
                 })))
                named.push_back(o);
        CString strNames;
        for (size_t k = 0; k < named.size(); ++k)
            strNames += (k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") + Named(named[k]->strName, true);
        if (strNames.GetLength() > 0 && strNames[0] >= 'a' && strNames[0] <= 'z')
            strNames = CString(static_cast<char>(strNames[0] - 'a' + 'A')) + strNames.Mid(1);
        return strNames;
    };
    if (nSteps > 1000000) {
        // Too many ways to weigh: the damage is wider than one reading
        // can be told for.
        std::vector<size_t> involved;
        for (size_t i = 0; i < pool.size(); ++i)
            if (std::find(broken.begin(), broken.end(), pool[i]) != broken.end())
                involved.push_back(i);
        text.Format("%s do not fit their sectors, and too many of the course's entries could be theirs to tell "
                    "which.",
                    names(involved).GetString());
        m_undecided.push_back(text);
        return -1;
    }
    if (best.size() > 1) {
        // Two explanations of as few damages: every entry either changes,
        // and every other whose name says the same kind.
        std::vector<size_t> involved;
        for (size_t i = 0; i < pool.size(); ++i)
            for (const std::vector<Place>& b : best)
                if ((b[i].nSlot != pool[i]->nSlot || b[i].nSize != pool[i]->nSize) &&
                    std::find(involved.begin(), involved.end(), i) == involved.end())
                    involved.push_back(i);
        const std::vector<size_t> changed = involved;
        for (size_t i = 0; i < pool.size(); ++i) {
            const int nA = pool[i]->strName.ReverseFind('.');
            for (size_t c : changed) {
                const int nB = pool[c]->strName.ReverseFind('.');
                if (nA >= 0 && nB >= 0 && pool[i]->strName.Mid(nA).CompareNoCase(pool[c]->strName.Mid(nB)) == 0 &&
                    std::find(involved.begin(), involved.end(), i) == involved.end())
                    involved.push_back(i);
            }
        }
        // And those left as they are whose sizes the readings move: the
        // sizes may have gone round through them.
        std::set<long long> moving;
        for (const std::vector<Place>& b : best)
            for (size_t i = 0; i < pool.size(); ++i)
                if (b[i].nSize != pool[i]->nSize) {
                    moving.insert(b[i].nSize);
                    moving.insert(pool[i]->nSize);
                }
        std::vector<const Entry*> extra;
        for (const Entry* o : all)
            if (moving.count(o->nSize))
                extra.push_back(o);
        text.Format("%s do not fit their sectors, and more than one reading of their sectors and sizes explains "
                    "it; nothing in the sectors tells which.",
                    names(involved, extra).GetString());
        m_undecided.push_back(text);
        return -1;
    }
    const std::vector<Place>& b = best.front();
    // An entry that takes both another slot and another size is tied to
    // its new sectors only by their kind: that is its own where its bytes
    // name it (a page) or no other entry's name says that kind.
    {
        std::vector<size_t> loose;
        for (size_t i = 0; i < pool.size(); ++i) {
            if (b[i].nSlot == pool[i]->nSlot && b[i].nSize == pool[i]->nSize)
                continue;
            // A changed field where nothing in the bytes tells (a kind that
            // states nothing) is no one's evidence.
            if (fits(*pool[i], b[i]) < 1) {
                loose.push_back(i);
                continue;
            }
            // Moved where another chain would read as its own just as well,
            // and another name of its kind holds that one: its bytes do not
            // tell which is its.
            if (b[i].nSlot != pool[i]->nSlot) {
                const int nDot = pool[i]->strName.ReverseFind('.');
                bool bTwin = false;
                for (const Entry* o : all) {
                    const int nAt = o->strName.ReverseFind('.');
                    bTwin = bTwin || (o != pool[i] && o->nSlot != b[i].nSlot && nDot >= 0 && nAt >= 0 &&
                                      o->strName.Mid(nAt).CompareNoCase(pool[i]->strName.Mid(nDot)) == 0 &&
                                      fits(*pool[i], Place {o->nSlot, b[i].nSize}) == 1 &&
                                      NamesItself(pool[i]->strName, SectorBytes(m_chains[static_cast<size_t>(b[i].nSlot)].sectors,
                                                                                std::min<long long>(HeldBytes(b[i].nSlot), kMostInflated))) != 1);
                }
                if (bTwin) {
                    loose.push_back(i);
                    continue;
                }
            }
            if (b[i].nSlot == pool[i]->nSlot || b[i].nSize == pool[i]->nSize)
                continue;
            const std::vector<int>& chain = m_chains[static_cast<size_t>(b[i].nSlot)].sectors;
            if (NamesItself(pool[i]->strName, SectorBytes(chain, std::min<long long>(HeldBytes(b[i].nSlot), kMostInflated))) == 1)
                continue;
            const int nDot = pool[i]->strName.ReverseFind('.');
            const CString strExt = nDot >= 0 ? pool[i]->strName.Mid(nDot) : CString();
            const bool bOthers = std::any_of(all.begin(), all.end(), [&](const Entry* o) {
                const int nAt = o->strName.ReverseFind('.');
                return o != pool[i] && nAt >= 0 && o->strName.Mid(nAt).CompareNoCase(strExt) == 0;
            });
            if (bOthers || strExt.IsEmpty())
                loose.push_back(i);
        }
        if (!loose.empty()) {
            // Every entry the explanation changes, and every other whose
            // name says the kind that tells nothing more.
            std::vector<size_t> involved;
            std::vector<size_t> kinds(loose);
            for (size_t i = 0; i < pool.size(); ++i)
                if (b[i].nSlot != pool[i]->nSlot || b[i].nSize != pool[i]->nSize)
                    kinds.push_back(i);
            for (size_t i = 0; i < pool.size(); ++i) {
                bool bSameKind = false;
                for (size_t l : kinds) {
                    const int nA = pool[i]->strName.ReverseFind('.'), nB = pool[l]->strName.ReverseFind('.');
                    bSameKind = bSameKind || (nA >= 0 && nB >= 0 &&
                                              pool[i]->strName.Mid(nA).CompareNoCase(pool[l]->strName.Mid(nB)) == 0);
                }
                // (Names of a kind that states nothing may be any part of it.)
                if (bSameKind || !KnownKindName(pool[i]->strName) || b[i].nSlot != pool[i]->nSlot ||
                    b[i].nSize != pool[i]->nSize)
                    involved.push_back(i);
            }
            text.Format("%s do not fit their sectors as they are, and nothing in the bytes ties each name to the "
                        "sectors or the size that would make it whole; nothing tells which is whose.",
                        names(involved).GetString());
            m_undecided.push_back(text);
            return -1;
        }
    }
    // Sizes the explanation gives up that no entry takes, while an entry
    // of a kind that states no length, left as it is, has a size the
    // explanation gives another and could as well have had one given up:
    // the sizes may have gone round through it too.
    {
        std::set<long long> given, vacated;
        for (size_t i = 0; i < pool.size(); ++i)
            if (b[i].nSize != pool[i]->nSize)
                given.insert(b[i].nSize);
        for (size_t i = 0; i < pool.size(); ++i)
            if (b[i].nSize != pool[i]->nSize &&
                std::none_of(b.begin(), b.end(), [&](const Place& at) { return at.nSize == pool[i]->nSize; }))
                vacated.insert(pool[i]->nSize);
        std::vector<const Entry*> through;
        for (const Entry* o : all) {
            const auto at = std::find(pool.begin(), pool.end(), o);
            if (!given.count(o->nSize) ||
                (at != pool.end() && b[static_cast<size_t>(at - pool.begin())].nSize != o->nSize))
                continue;
            for (long long nSize : vacated)
                if (fits(*o, Place {o->nSlot, nSize}) >= 0) {
                    through.push_back(o);
                    break;
                }
        }
        if (!through.empty()) {
            CString strNames;
            std::vector<const Entry*> named;
            for (size_t i = 0; i < pool.size(); ++i)
                if (b[i].nSlot != pool[i]->nSlot || b[i].nSize != pool[i]->nSize)
                    named.push_back(pool[i]);
            named.insert(named.end(), through.begin(), through.end());
            for (size_t k = 0; k < named.size(); ++k)
                strNames += (k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") + Named(named[k]->strName, true);
            if (strNames.GetLength() > 0 && strNames[0] >= 'a' && strNames[0] <= 'z')
                strNames = CString(static_cast<char>(strNames[0] - 'a' + 'A')) + strNames.Mid(1);
            text.Format("%s give sizes that could be one another's, and nothing in the bytes of some of them tells "
                        "their length; nothing tells which size is whose.",
                        strNames.GetString());
            m_undecided.push_back(text);
            return -1;
        }
    }
    std::vector<size_t> moved, resized;
    for (size_t i = 0; i < pool.size(); ++i) {
        if (b[i].nSlot != pool[i]->nSlot)
            moved.push_back(i);
        else if (b[i].nSize != pool[i]->nSize)
            resized.push_back(i);
    }
    if (moved.empty() && resized.empty())
        return 0;
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < pool.size(); ++i) {
        if (b[i].nSlot == pool[i]->nSlot && b[i].nSize == pool[i]->nSize)
            continue;
        if (!ReadEntry(pool[i]->nIndex, bytes))
            return -1;
        PutLE32(bytes.data() + 268, static_cast<uint32_t>(b[i].nSlot));
        PutLE32(bytes.data() + 272, static_cast<uint32_t>(b[i].nSize));
        if (!WriteEntry(pool[i]->nIndex, bytes))
            return -1;
    }
    if (!moved.empty()) {
        text.Format("%s named sectors that were not their own; each has its own again, as its bytes say.",
                    names(moved).GetString());
        if (moved.size() == 1)
            text.Format("%s named sectors that were not its own; it has its own again, as its bytes say.",
                        names(moved).GetString());
        told.push_back(text);
    }
    for (size_t i : resized) {
        if (b[i].nSize > pool[i]->nSize)
            text.Format("%s was %d bytes long by its entry, but its own bytes run whole to %lld; it keeps them all.",
                        Named(pool[i]->strName).GetString(), pool[i]->nSize, b[i].nSize);
        else if (pool[i]->nSize > HeldBytes(pool[i]->nSlot))
            text.Format("%s ended before its last byte; it is cut to the %lld bytes that are there.",
                        Named(pool[i]->strName).GetString(), b[i].nSize);
        else
            text.Format("%s was %d bytes long by its entry, but its own bytes end at %lld; it has that size again.",
                        Named(pool[i]->strName).GetString(), pool[i]->nSize, b[i].nSize);
        told.push_back(text);
    }
    return 1;
}

std::vector<CPmtStoreCheck::Ring> CPmtStoreCheck::Rings() const
{
    std::vector<Ring> rings;
    const long long S = m_store.m_nSectorSize;
    auto sectorsFor = [&](long long n) { return std::max<long long>(1, (std::max<long long>(n, 0) + S - 1) / S); };
    std::map<int, int> namers;
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && entry.nSlot >= 0)
            ++namers[entry.nSlot];
    // Entries alone on a sound chain of a slot of their own that do not
    // fit it: a size that is no size or past the chain, a chain of another
    // length, bytes of another kind, or a length their own bytes state
    // otherwise.
    std::vector<const Entry*> misfits;
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.nSlot < 0 ||
            static_cast<size_t>(entry.nSlot) >= m_named.size() || entry.nSlot == m_store.m_nDirSlot ||
            m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex || namers[entry.nSlot] != 1 ||
            !m_chains[static_cast<size_t>(entry.nSlot)].bSound || m_chains[static_cast<size_t>(entry.nSlot)].sectors.empty())
            continue;
        if (entry.nSize < 0 || entry.nSize > HeldBytes(entry.nSlot) || ChainMisfits(entry))
            misfits.push_back(&entry);
    }
    const size_t n = misfits.size();
    if (n < 2)
        return rings;
    auto head = [&](int nSlot) {
        return SectorBytes(m_chains[static_cast<size_t>(nSlot)].sectors, std::min<long long>(HeldBytes(nSlot), S));
    };
    // a -> b: a's name and size read as the bytes of b's chain (nothing in
    // them says they are not a's, and they are as long as a's size needs).
    std::vector<std::vector<char>> edge(n, std::vector<char>(n, 0));
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) {
            if (a == b)
                continue;
            const Entry& e = *misfits[a];
            const int nOn = misfits[b]->nSlot;
            if (e.nSize < 0 || e.nSize > HeldBytes(nOn) ||
                sectorsFor(e.nSize) != static_cast<long long>(m_chains[static_cast<size_t>(nOn)].sectors.size()) ||
                KindMatches(e.strName, head(nOn)) == 0)
                continue;
            edge[a][b] = ChainFits(e.strName, nOn, e.nSize) >= 0;
        }
    // Rings: the entries that reach one another.
    std::vector<std::vector<char>> reach = edge;
    for (size_t k = 0; k < n; ++k)
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b)
                if (reach[a][k] && reach[k][b])
                    reach[a][b] = 1;
    std::vector<char> placed(n, 0);
    for (size_t a = 0; a < n; ++a) {
        if (placed[a] || !reach[a][a])
            continue;
        Ring ring;
        std::vector<size_t> members;
        for (size_t b = 0; b < n; ++b)
            if (b == a || (reach[a][b] && reach[b][a])) {
                members.push_back(b);
                placed[b] = 1;
            }
        // Each could keep its own sectors with another size: its bytes are
        // of the kind its name says (or of none known here), and no record
        // in them names another.
        bool bAllKeep = true;
        for (size_t m : members) {
            const Entry& e = *misfits[m];
            const std::vector<unsigned char> own = head(e.nSlot);
            bAllKeep = bAllKeep && KindMatches(e.strName, own) != 0 &&
                       NamesItself(e.strName, SectorBytes(m_chains[static_cast<size_t>(e.nSlot)].sectors,
                                                          std::min<long long>(HeldBytes(e.nSlot), kMostInflated))) != 0;
        }
        // Turned back only where each has one place in the ring to go and
        // each place is one's.
        std::vector<int> to(members.size(), -1);
        bool bOne = !bAllKeep;
        for (size_t i = 0; i < members.size() && bOne; ++i) {
            int nOut = 0, nIn = 0;
            for (size_t j = 0; j < members.size(); ++j) {
                nOut += edge[members[i]][members[j]] ? 1 : 0;
                nIn += edge[members[j]][members[i]] ? 1 : 0;
                if (edge[members[i]][members[j]])
                    to[i] = static_cast<int>(j);
            }
            bOne = nOut == 1 && nIn == 1;
        }
        ring.bTurns = bOne;
        for (size_t i = 0; i < members.size(); ++i) {
            ring.entries.push_back(misfits[members[i]]->nIndex);
            ring.slots.push_back(bOne ? misfits[members[static_cast<size_t>(to[i])]]->nSlot : misfits[members[i]]->nSlot);
        }
        rings.push_back(ring);
    }
    return rings;
}

std::vector<CString> CPmtStoreCheck::ContentProblems() const
{
    std::vector<CString> problems;
    CString text;
    for (int nIndex : OfAnotherKind()) {
        text.Format("%s names sectors of another kind than its own", Quoted(m_entries[static_cast<size_t>(nIndex)].strName).GetString());
        problems.push_back(text);
    }
    // Names that say one kind on bytes of another kind the program knows
    // (where the chain is as long as the size needs; see OfAnotherKind).
    {
        const std::vector<int> other = OfAnotherKind();
        const long long S = m_store.m_nSectorSize;
        for (const Entry& entry : m_entries) {
            if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.nSlot < 0 ||
                static_cast<size_t>(entry.nSlot) >= m_named.size() || entry.nSlot == m_store.m_nDirSlot ||
                m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex ||
                std::find(other.begin(), other.end(), entry.nIndex) != other.end())
                continue;
            const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
            if (chain.empty())
                continue;
            const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(HeldBytes(entry.nSlot), S));
            // (Only the program's own files: a picture may come under a
            // name of another kind from its author.)
            const CString strExt = entry.strName.GetLength() > 4 ? entry.strName.Right(4) : CString();
            const bool bOwnFile = strExt.CompareNoCase(".NAV") == 0 || strExt.CompareNoCase(".CFG") == 0 ||
                                  strExt.Right(3).CompareNoCase(".PG") == 0;
            if (bOwnFile && KindMatches(entry.strName, head) == 0 && std::strcmp(ExtensionOfContent(head), "BIN") != 0) {
                text.Format("%s names sectors of another kind than its own", Quoted(entry.strName).GetString());
                problems.push_back(text);
                continue;
            }
            // A page under a name that is no page's, whose record names a
            // page no entry has.
            if (!bOwnFile && head.size() >= 12 &&
                (std::memcmp(head.data(), "CHK\0PAGEDATA", 12) == 0 || head[0] == '!')) {
                const CString strOwn = OwnPageName(entry);
                if (!strOwn.IsEmpty() && std::none_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                        return e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.strName.CompareNoCase(strOwn) == 0;
                    })) {
                    text.Format("%s holds the page %s, as its record says, which no entry names",
                                Quoted(entry.strName).GetString(), Quoted(strOwn).GetString());
                    problems.push_back(text);
                }
            }
        }
        // A book the list names that no entry holds, while an entry under a
        // name that is no book's holds a whole book.
        const std::vector<int> unlisted = UnlistedBooks();
        for (const CString& strBook : unlisted.empty() ? std::vector<CString>() : MissingBooks()) {
            text.Format("the list of books names %s, which no entry holds, and %s holds a book under another name",
                        Quoted(strBook).GetString(), Quoted(m_entries[static_cast<size_t>(unlisted.front())].strName).GetString());
            problems.push_back(text);
        }
    }
    for (const Exchange& x : Exchanges()) {
        text.Format("%s and %s name sectors that read as each other's", Quoted(m_entries[static_cast<size_t>(x.nFirst)].strName).GetString(),
                    Quoted(m_entries[static_cast<size_t>(x.nSecond)].strName).GetString());
        problems.push_back(text);
    }
    for (const auto& [nIndex, nOwn] : LongerByContent()) {
        text.Format("%s is %d bytes long, but its own bytes run whole to %lld", Quoted(m_entries[static_cast<size_t>(nIndex)].strName).GetString(),
                    m_entries[static_cast<size_t>(nIndex)].nSize, nOwn);
        problems.push_back(text);
    }
    for (int nIndex : KeptByDamagedState()) {
        text.Format("directory entry %d is not in use, but names sectors nothing else names", nIndex);
        problems.push_back(text);
    }
    for (int nIndex : NamedTwice()) {
        text.Format("directory entry %d has the name of an entry before it, %s", nIndex,
                    Quoted(m_entries[static_cast<size_t>(nIndex)].strName).GetString());
        problems.push_back(text);
    }
    return problems;
}

std::map<int, CPmtStoreCheck::Loose> CPmtStoreCheck::LooseChains() const
{
    CPmtStore& s = m_store;
    const int nSectors = s.m_nSectors;
    std::map<int, Loose> loose;
    m_runsIntoChains.clear();
    // Chains that no slot leads to: sectors in use in no chain, from a
    // sector no other such sector links to, to a last sector.
    std::vector<int> linkedFrom(static_cast<size_t>(nSectors), 0);
    for (int nSector = 0; nSector < nSectors; ++nSector) {
        const int nNext = s.GetSectorLink(nSector);
        if (m_owner[static_cast<size_t>(nSector)] == -1 && nNext >= 0 && nNext < nSectors)
            ++linkedFrom[static_cast<size_t>(nNext)];
    }
    for (int nHead = 0; nHead < nSectors; ++nHead) {
        if (m_owner[static_cast<size_t>(nHead)] != -1 || s.GetSectorLink(nHead) == PMT_SECTOR_FREE ||
            linkedFrom[static_cast<size_t>(nHead)] != 0)
            continue;
        std::vector<int> sectors;
        bool bClean = true;
        for (int nSector = nHead; nSector >= 0;) {
            if (nSector < nSectors && m_owner[static_cast<size_t>(nSector)] != -1)
                m_runsIntoChains.insert(nHead);
            if (nSector >= nSectors || m_owner[static_cast<size_t>(nSector)] != -1 ||
                static_cast<int>(sectors.size()) > nSectors || s.GetSectorLink(nSector) == PMT_SECTOR_FREE) {
                bClean = false;
                break;
            }
            sectors.push_back(nSector);
            const int nNext = s.GetSectorLink(nSector);
            nSector = nNext == PMT_SECTOR_LAST ? -1 : nNext;
        }
        if (bClean)
            loose[nHead] = Loose {-1, std::move(sectors)};
    }
    // Slots in use that no entry names are loose too: the chain stays in
    // its slot when an entry takes it.
    for (int nSlot = 0; nSlot < s.m_nSlots; ++nSlot) {
        const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
        if (nSlot != s.m_nDirSlot && !chain.empty() && m_chains[static_cast<size_t>(nSlot)].bSound &&
            static_cast<size_t>(nSlot) < m_named.size() && m_named[static_cast<size_t>(nSlot)] == -1)
            loose[chain.front()] = Loose {nSlot, chain};
    }
    return loose;
}

std::vector<CString> CPmtStoreCheck::ListedBooks() const
{
    // The course's list of books: book files by name, one after another
    // with "~" between them.
    std::vector<CString> books;
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || entry.strName.CompareNoCase("NAV.LST") != 0 ||
            entry.nSlot < 0 || static_cast<size_t>(entry.nSlot) >= m_chains.size() ||
            !m_chains[static_cast<size_t>(entry.nSlot)].bSound || entry.nSize <= 0 || entry.nSize > (1 << 20))
            continue;
        const std::vector<unsigned char> list = SectorBytes(m_chains[static_cast<size_t>(entry.nSlot)].sectors, entry.nSize);
        std::string name;
        for (size_t i = 0; i <= list.size(); ++i) {
            const char c = i < list.size() ? static_cast<char>(list[i]) : '~';
            if (c != '~' && c != '\0' && c != '\r' && c != '\n') {
                name += c;
                continue;
            }
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            const size_t nStart = name.find_first_not_of(' ');
            name = nStart == std::string::npos ? std::string() : name.substr(nStart);
            if (name.size() > 4 && CString(name.substr(name.size() - 4).c_str()).CompareNoCase(".NAV") == 0 &&
                name.size() <= PMT_MAX_NAME)
                books.push_back(CString(name.c_str()));
            name.clear();
        }
        break;
    }
    return books;
}

std::vector<CString> CPmtStoreCheck::MissingBooks() const
{
    std::vector<CString> missing;
    for (const CString& strBook : ListedBooks())
        if (std::none_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                return e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.strName.CompareNoCase(strBook) == 0;
            }))
            missing.push_back(strBook);
    return missing;
}

std::vector<int> CPmtStoreCheck::UnlistedBooks() const
{
    const std::vector<CString> listed = ListedBooks();
    std::vector<int> books;
    for (const Entry& e : m_entries) {
        if (e.nState != PMT_ENTRY_IN_USE || !e.bNameEnds || e.nSlot < 0 || static_cast<size_t>(e.nSlot) >= m_chains.size() ||
            e.nSlot == m_store.m_nDirSlot || !m_chains[static_cast<size_t>(e.nSlot)].bSound || e.nSize < DC_HEADER_SIZE ||
            e.nSize > HeldBytes(e.nSlot) ||
            (e.strName.GetLength() > 4 && e.strName.Right(4).CompareNoCase(".NAV") == 0) ||
            std::any_of(listed.begin(), listed.end(), [&](const CString& l) { return l.CompareNoCase(e.strName) == 0; }))
            continue;
        const std::vector<unsigned char> bytes = SectorBytes(m_chains[static_cast<size_t>(e.nSlot)].sectors, e.nSize);
        if (bytes.size() >= 12 && std::memcmp(bytes.data(), "CHK\0NAV_CHK", 11) == 0 && RecordsWhole(bytes) == 1)
            books.push_back(e.nIndex);
    }
    return books;
}

std::map<int, CPmtStoreCheck::Loose> CPmtStoreCheck::LooseData() const
{
    std::map<int, Loose> data;
    if (m_named.empty())
        return data;
    const CPmtStore& s = m_store;
    const long long S = s.m_nSectorSize;
    for (auto& [nHead, run] : LooseChains()) {
        bool bData = false;
        for (int nSector : run.sectors) {
            const long long nAt = s.SectorPosition(nSector) - s.m_nBaseOffset;
            if (nAt >= m_nFileBytes)
                break;
            const long long n = std::min(S, m_nFileBytes - nAt);
            const std::vector<unsigned char> bytes = SectorBytes({nSector}, n);
            if (!IsSectorFill(nSector, 0, bytes.data(), bytes.size())) {
                bData = true;
                break;
            }
        }
        if (bData)
            data[nHead] = run;
    }
    return data;
}

BOOL CPmtStoreCheck::LoadTablesToMend(CPmtStore& store)
{
    store.m_bLoadMeetingChains = true;
    const BOOL bLoaded = store.LoadTables();
    store.m_bLoadMeetingChains = false;
    return bLoaded;
}

const CPmtStoreCheck::Entry* CPmtStoreCheck::EntryNaming(int nSlot) const
{
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && entry.nSlot == nSlot)
            return &entry;
    return nullptr;
}

int CPmtStoreCheck::Evidence(const Entry* pEntry, const std::vector<int>& sectors) const
{
    if (!pEntry)
        return -1;
    const long long S = m_store.m_nSectorSize;
    const long long nNeeded = std::max<long long>(1, (static_cast<long long>(pEntry->nSize) + S - 1) / S);
    const bool bFits = pEntry->nSize >= 0 && nNeeded == static_cast<long long>(sectors.size()) &&
                       static_cast<long long>(SectorBytes(sectors, pEntry->nSize).size()) >= pEntry->nSize;
    const std::vector<unsigned char> bytes = SectorBytes(sectors, std::max(pEntry->nSize, 0));
    const int nNames = NamesItself(pEntry->strName, bytes);
    const int nWhole = RecordsWhole(bytes);
    // Bytes of another kind than the name says are not its own.
    const int nKind = KindMatches(pEntry->strName, bytes);
    return (nNames == 1 ? 4 : nNames == -1 ? 2 : 0) + (nWhole == 1 ? 2 : nWhole == -1 ? 1 : 0) + (bFits ? 1 : 0) +
           (nKind == 1 ? 1 : nKind == 0 ? -3 : 0);
}

CString CPmtStoreCheck::OwnPageName(const Entry& entry) const
{
    const long long S = m_store.m_nSectorSize;
    if (entry.nSlot < 0 || static_cast<size_t>(entry.nSlot) >= m_chains.size())
        return CString();
    const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
    const CString strOwn = PageNameOfRecord(SectorBytes(chain, std::min<long long>(HeldBytes(entry.nSlot), kMostInflated)));
    if (!strOwn.IsEmpty() || chain.empty() || entry.nSize <= 0)
        return strOwn;
    // Its record breaks off where its chain was cut: the loose rest with
    // which its records are whole, with their check sums, to its size
    // names it, when one alone does.
    const long long nRest = (static_cast<long long>(entry.nSize) + S - 1) / S - static_cast<long long>(chain.size());
    if (nRest <= 0)
        return strOwn;
    CString strFound;
    const std::vector<int> rests = LooseRestsWhere(chain, nRest, [&](const std::vector<unsigned char>& bytes) {
        const CString strName = PageNameOfRecord(bytes);
        if (strName.IsEmpty() || Verdict(bytes, entry.nSize) != 1)
            return false;
        strFound = strName;
        return true;
    });
    return rests.size() == 1 ? strFound : CString();
}

bool CPmtStoreCheck::RestMakesItWhole(const Entry& entry, const std::vector<int>& chain) const
{
    const long long S = m_store.m_nSectorSize;
    if (entry.nSize <= 0 || chain.empty())
        return false;
    const long long nRest = (static_cast<long long>(entry.nSize) + S - 1) / S - static_cast<long long>(chain.size());
    if (nRest <= 0)
        return false;
    return !LooseRestsWhere(chain, nRest, [&](const std::vector<unsigned char>& bytes) {
                return NamesItself(entry.strName, bytes) == 1 && Verdict(bytes, entry.nSize) == 1;
            }).empty();
}

long long CPmtStoreCheck::ForeignRecordsAt(const std::vector<int>& chain) const
{
    const long long S = m_store.m_nSectorSize;
    if (chain.size() < 2)
        return 0;
    // A whole first record of a page or a book, with its check sum, at the
    // start of the sector: that file's, not the chain's.
    auto opensAFile = [&](const std::vector<unsigned char>& b) {
        CDataChunk record;
        int nTotal = 0;
        return OpensAFile(b.data(), b.size()) &&
               record.LoadFromBlock(b.data(), static_cast<int>(b.size()), &nTotal, nullptr, TRUE) && nTotal > 0 &&
               record.CheckCRC(FALSE, TRUE);
    };
    const std::vector<unsigned char> head = SectorBytes(chain, std::min<long long>(S, 16));
    if (head.size() < 3)
        return 0;
    if (head[0] == '!')
        return 0; // a packed page: its own header gives its length
    if (std::memcmp(head.data(), "CHK", 3) != 0) {
        // A picture, film, sound or other bytes: nothing of theirs is a
        // page's record.
        for (size_t k = 1; k < chain.size(); ++k) {
            const std::vector<int> from(chain.begin() + static_cast<long>(k), chain.end());
            if (SectorBytes(from, 16).size() < 16 || !OpensAFile(SectorBytes(from, 16).data(), 16))
                continue;
            if (opensAFile(SectorBytes(from, std::min<long long>(S * static_cast<long long>(from.size()), kMostInflated))))
                return S * static_cast<long long>(k);
        }
        return 0;
    }
    const std::vector<unsigned char> all =
        SectorBytes(chain, std::min<long long>(S * static_cast<long long>(chain.size()), kMostInflated));
    // The file's own records, whole with their check sums, stop where
    // another file's first record begins: at a sector's start from where
    // they end on (where the last breaks off, the sectors after it may be
    // another's), the first whole one with its check sum.
    const long long nOwn = WholeRecordsEnd(all);
    for (long long nAt = std::max<long long>(S, (nOwn + S - 1) / S * S); nAt < static_cast<long long>(all.size()); nAt += S)
        if (OpensAFile(all.data() + nAt, all.size() - static_cast<size_t>(nAt)) &&
            opensAFile(std::vector<unsigned char>(all.begin() + static_cast<long>(nAt), all.end())))
            return nAt;
    return 0;
}

BOOL CPmtStoreCheck::MendMeeting(int nSlot, std::vector<CString>& told, bool* pWaits)
{
    CPmtStore& s = m_store;
    const Chain& later = m_chains[static_cast<size_t>(nSlot)];
    const int nMeet = later.nMeets;
    const int nOther = nMeet >= 0 ? m_owner[static_cast<size_t>(nMeet)] : -1;
    if (nOther < 0 || nOther == nSlot)
        return FALSE;
    const std::vector<int>& first = m_chains[static_cast<size_t>(nOther)].sectors;
    const auto at = std::find(first.begin(), first.end(), nMeet);
    if (at == first.end())
        return FALSE;
    // The sectors in dispute, from the meeting on, and each chain's own
    // sectors before them.
    // (Followed link by link to its end: the chain walked first may stop
    // where it runs into a third.)
    std::vector<int> disputed;
    for (int nSector = nMeet; nSector >= 0 && nSector < s.m_nSectors && disputed.size() <= static_cast<size_t>(s.m_nSectors);) {
        disputed.push_back(nSector);
        const int nNext = s.GetSectorLink(nSector);
        nSector = nNext == PMT_SECTOR_LAST || nNext == PMT_SECTOR_FREE ? -1 : nNext;
    }
    if (disputed.size() > static_cast<size_t>(s.m_nSectors))
        return FALSE; // a loop: refused when the tables were loaded
    const std::vector<int> firstOwn(first.begin(), at);
    const std::vector<int> laterOwn(later.sectors);
    const Entry* pFirst = EntryNaming(nOther);
    const Entry* pLater = EntryNaming(nSlot);
    const long long S = s.m_nSectorSize;
    auto sectorsFor = [&](long long nSize) { return std::max<long long>(1, (std::max<long long>(nSize, 0) + S - 1) / S); };
    // Whether the sectors in dispute are the entry's, by what they hold:
    // -2 they cannot be (no entry names the chain, its own sectors hold
    // all its size, or its size does not end in them), else what its own
    // structure says of its sectors with them (see Verdict).
    auto weigh = [&](const Entry* pEntry, const std::vector<int>& own, long long* pSize) {
        if (!pEntry)
            return -2;
        std::vector<int> run(own);
        run.insert(run.end(), disputed.begin(), disputed.end());
        std::vector<unsigned char> bytes;
        long long nSize = pEntry->nSize;
        if (nSize < 0) {
            // A size that is no size: the length its own structure gives,
            // where the walk of its parts meets its end mark in them.
            bytes = SectorBytes(run, S * static_cast<long long>(run.size()));
            const OwnLength walked = LengthOfContent(bytes);
            if (!walked.bEnded || walked.nLength <= 0)
                return -2;
            nSize = walked.nLength;
        }
        const long long nNeeded = sectorsFor(nSize);
        if (nNeeded <= static_cast<long long>(own.size()) ||
            nNeeded != static_cast<long long>(own.size() + disputed.size()))
            return -2;
        if (bytes.empty())
            bytes = SectorBytes(run, S * static_cast<long long>(run.size()));
        *pSize = nSize;
        // A page whose sectors with them hold no records of its own, while
        // a loose chain is whole as that page: they are not its.
        if (NamesItself(pEntry->strName, bytes) != 1 &&
            RecordsWhole(std::vector<unsigned char>(bytes.begin(), bytes.begin() + std::min<long long>(
                                                                       static_cast<long long>(bytes.size()), nSize))) != 1 &&
            WholeElsewhere(*pEntry))
            return -2;
        return Verdict(bytes, nSize, S * static_cast<long long>(own.size()));
    };
    // Where more than one entry names a chain, the one whose bytes read
    // best with the sectors in dispute speaks for it. An entry marked as
    // not in use that still names the chain speaks for it too: it is kept
    // in the course below.
    auto weighSlot = [&](int nOf, const Entry*& pBy, const std::vector<int>& own, long long& nSize) {
        int nBest = weigh(pBy, own, &nSize);
        for (const Entry& entry : m_entries)
            if (entry.nState != PMT_ENTRY_FREE && entry.bNameEnds && !entry.strName.IsEmpty() && entry.nSlot == nOf &&
                &entry != pBy) {
                long long nItsSize = -1;
                const int nWeight = weigh(&entry, own, &nItsSize);
                if (nWeight > nBest) {
                    nBest = nWeight;
                    pBy = &entry;
                    nSize = nItsSize;
                }
            }
        return nBest;
    };
    long long nFirstSize = -1, nLaterSize = -1;
    const int nFirstWeight = weighSlot(nOther, pFirst, firstOwn, nFirstSize);
    const int nLaterWeight = weighSlot(nSlot, pLater, laterOwn, nLaterSize);
    // Where both read on into them alike, nothing tells whose they are:
    // that the bytes after one's size read like the store's fill is no
    // proof.
    CString text;
    if (std::max(nFirstWeight, nLaterWeight) < 0 || nFirstWeight == nLaterWeight) {
        // Nothing in the sectors tells whose they are (or both could be).
        CString strFirst = pFirst ? Named(pFirst->strName, true) : CString("a sub-file no entry names");
        CString strLater = pLater ? Named(pLater->strName) : CString("a sub-file no entry names");
        text.Format("%s and %s run into the same sectors, and nothing in them tells whose they are.",
                    strLater.GetString(), strFirst.GetString());
        m_undecided.push_back(text);
        if (pWaits)
            *pWaits = true; // nothing changed
        return FALSE;
    }
    const bool bLaterOwns = nLaterWeight > nFirstWeight;
    const int nLoser = bLaterOwns ? nOther : nSlot;
    // Copies: a survey makes the entries anew.
    const std::optional<Entry> loser = (bLaterOwns ? pFirst : pLater) ? std::optional<Entry>(*(bLaterOwns ? pFirst : pLater))
                                                                      : std::nullopt;
    const Entry* pOwnerNow = bLaterOwns ? pLater : pFirst;
    const CString strOwner = pOwnerNow ? Named(pOwnerNow->strName, true) : CString("another sub-file");
    const Entry* pLoser = loser ? &*loser : nullptr;
    // Every entry that names the chain that gives the sectors back: any of
    // them may be the one whose rest lies loose.
    std::vector<Entry> losers;
    if (pLoser) {
        losers.push_back(*pLoser);
        for (const Entry& entry : m_entries)
            if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && entry.nSlot == nLoser && entry.nIndex != pLoser->nIndex)
                losers.push_back(entry);
    }
    const std::vector<int> kept = bLaterOwns ? firstOwn : laterOwn;
    if (kept.empty())
        s.SetSlot(nLoser, PMT_SECTOR_FREE); // its entry now names a free slot, mended as such
    else
        s.SetLink(kept.back(), PMT_SECTOR_LAST);
    Survey();
    if (!pLoser || kept.empty())
        return TRUE;
    // The rest of the loser's own chain: the loose chain of the sectors its
    // size still needs whose bytes read as its own with the sectors it
    // keeps.
    int nBestWeight = -1;
    std::vector<std::pair<size_t, int>> best; // which loser, the head of its rest
    for (size_t k = 0; k < losers.size(); ++k) {
        const long long nRest = sectorsFor(losers[k].nSize) - static_cast<long long>(kept.size());
        if (nRest <= 0)
            continue;
        for (const auto& [head, loose] : LooseChains()) {
            if (loose.nSlot >= 0 || static_cast<long long>(loose.sectors.size()) != nRest)
                continue;
            std::vector<int> run(kept);
            run.insert(run.end(), loose.sectors.begin(), loose.sectors.end());
            const int nWeight = Verdict(SectorBytes(run, S * static_cast<long long>(run.size())), losers[k].nSize,
                                        S * static_cast<long long>(kept.size()));
            if (nWeight > nBestWeight)
                best.clear();
            if (nWeight >= 0 && nWeight >= nBestWeight) {
                nBestWeight = nWeight;
                best.emplace_back(k, head);
            }
        }
    }
    if (best.size() > 1) {
        if (best.front().first == best.back().first)
            text.Format("%s ran into the sectors of %s, and more than one run of loose sectors could be the rest of "
                        "its own; nothing in them tells which.",
                        Named(losers[best.front().first].strName).GetString(), strOwner.GetString());
        else
            text.Format("%s and %s name sectors that ran into those of %s, and loose sectors could be the rest of "
                        "either; nothing in them tells whose.",
                        Named(losers[best.front().first].strName).GetString(),
                        Named(losers[best.back().first].strName, true).GetString(), strOwner.GetString());
        m_undecided.push_back(text);
        return FALSE;
    }
    if (!best.empty()) {
        s.SetLink(kept.back(), best.front().second);
        text.Format("%s shared sectors with %s; its own sectors were found and are its own again.",
                    Named(losers[best.front().first].strName).GetString(), strOwner.GetString());
        told.push_back(text);
        Survey();
        return TRUE;
    }
    if (sectorsFor(pLoser->nSize) <= static_cast<long long>(kept.size())) {
        // Its own sectors end before the meeting: what it ran into is the
        // other's.
        text.Format("%s ran into the sectors of %s; it ends before them now.", Named(pLoser->strName).GetString(),
                    strOwner.GetString());
        told.push_back(text);
        return TRUE;
    }
    // The rest is nowhere: the sub-file keeps what is left of it, and is
    // cut to it (told then).
    text.Format("%s ran into the sectors of %s, and the rest of its own sectors were not found.",
                Named(pLoser->strName).GetString(), strOwner.GetString());
    told.push_back(text);
    return TRUE;
}

BOOL CPmtStoreCheck::MendForeignTails(std::vector<CString>& told)
{
    CPmtStore& s = m_store;
    const long long S = s.m_nSectorSize;
    auto sectorsFor = [&](long long nSize) { return std::max<long long>(1, (std::max<long long>(nSize, 0) + S - 1) / S); };
    auto holds = [&](int nSlot) {
        return nSlot >= 0 && nSlot < s.m_nSlots && nSlot != s.m_nDirSlot && s.GetSlotHead(nSlot) != PMT_SECTOR_FREE;
    };
    CString text;
    for (int nRound = 0; nRound <= s.m_nSlots; ++nRound) {
        // Entries in use, each alone on a sound chain that the file holds.
        std::map<int, int> perSlot;
        for (const Entry& e : m_entries)
            if (e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && holds(e.nSlot))
                ++perSlot[e.nSlot];
        std::vector<Entry> alone;
        for (const Entry& e : m_entries) {
            if (e.nState != PMT_ENTRY_IN_USE || !e.bNameEnds || !holds(e.nSlot) || perSlot[e.nSlot] != 1)
                continue;
            const Chain& chain = m_chains[static_cast<size_t>(e.nSlot)];
            // (The file may end inside its last sector.)
            if (chain.bSound && !chain.sectors.empty() &&
                HeldBytes(e.nSlot) > S * static_cast<long long>(chain.sectors.size() - 1))
                alone.push_back(e);
        }
        struct Move {
            Entry holder, other;
            size_t nKept = 0;
        };
        const std::map<int, Loose> loose = LooseChains();
        std::vector<Move> moves;
        std::vector<std::pair<Entry, Entry>> doubts;
        for (const Entry& b : alone) {
            const std::vector<int>& own = m_chains[static_cast<size_t>(b.nSlot)].sectors;
            const long long nMissing = b.nSize > 0 ? sectorsFor(b.nSize) - static_cast<long long>(own.size()) : 0;
            if (nMissing <= 0)
                continue;
            // Its own rest lies loose: it claims no one's sectors (it is
            // joined to it below).
            const bool bRestLoose = std::any_of(loose.begin(), loose.end(), [&](const auto& run) {
                if (run.second.nSlot >= 0 || static_cast<long long>(run.second.sectors.size()) != nMissing)
                    return false;
                std::vector<int> whole(own);
                whole.insert(whole.end(), run.second.sectors.begin(), run.second.sectors.end());
                return Verdict(SectorBytes(whole, S * static_cast<long long>(whole.size())), b.nSize,
                               S * static_cast<long long>(own.size())) == 1;
            });
            std::vector<Entry> alsoRest; // holders whose last sectors read as its rest too, their own rest loose
            std::vector<Move> mine;
            std::vector<Entry> silent; // holders whose bytes tell nothing
            std::vector<Entry> claiming; // holders whose bytes read whole with them, as the other's do
            for (const Entry& a : alone) {
                const std::vector<int>& chain = m_chains[static_cast<size_t>(a.nSlot)].sectors;
                if (a.nIndex == b.nIndex || static_cast<long long>(chain.size()) <= nMissing)
                    continue;
                const size_t nKept = chain.size() - static_cast<size_t>(nMissing);
                // The other's bytes with them: its structure runs whole to
                // its size (strong), or its header gives its size; or
                // nothing in it tells (bytes of no kind known here).
                std::vector<int> whole(own);
                whole.insert(whole.end(), chain.begin() + static_cast<long>(nKept), chain.end());
                const std::vector<unsigned char> withThem = SectorBytes(whole, S * static_cast<long long>(whole.size()));
                const OwnLength other = LengthOfContent(withThem);
                const int nOther = Verdict(withThem, b.nSize, S * static_cast<long long>(own.size()));
                const bool bStrong = nOther == 1;
                // (A sound's data is one part: its walk ends at its size
                // whatever bytes are in it, as a header would say.)
                const bool bHeader = nOther == 0 && other.bKnown && other.nLength == b.nSize && (!other.bWalked || other.bEnded);
                if (!bStrong && !bHeader && other.bKnown)
                    continue; // its own structure says they are not its
                // What the holder's own bytes say of them: 1 it needs them,
                // -1 it does not, 0 nothing tells (it is short of sectors
                // and its bytes have no structure to walk).
                int nHolder = 0;
                if (a.nSize >= 0 && static_cast<long long>(nKept) >= sectorsFor(a.nSize)) {
                    nHolder = -1;
                } else {
                    const std::vector<unsigned char> all = SectorBytes(chain, S * static_cast<long long>(chain.size()));
                    const std::vector<unsigned char> head(
                        all.begin(), all.begin() + static_cast<long>(a.nSize < 0 ? all.size()
                                                                                  : std::min<size_t>(all.size(), static_cast<size_t>(a.nSize))));
                    // (A walk that breaks before them outweighs a verdict
                    // that takes what follows the last record for padding.)
                    nHolder = WalkMeets(head, S * static_cast<long long>(nKept));
                    if (nHolder >= 0 && a.nSize >= 0 && Verdict(all, a.nSize, S * static_cast<long long>(nKept)) == 1)
                        nHolder = 1;
                    // Its own rest lies loose: the sectors before them read
                    // whole with it, so they are not its own.
                    if (nHolder >= 0 && a.nSize >= 0) {
                        const long long nRest = sectorsFor(a.nSize) - static_cast<long long>(nKept);
                        const std::vector<int> kept(chain.begin(), chain.begin() + static_cast<long>(nKept));
                        for (const auto& [nHead, run] : loose) {
                            if (run.nSlot >= 0 || static_cast<long long>(run.sectors.size()) != nRest)
                                continue;
                            std::vector<int> whole(kept);
                            whole.insert(whole.end(), run.sectors.begin(), run.sectors.end());
                            if (Verdict(SectorBytes(whole, S * static_cast<long long>(whole.size())), a.nSize,
                                        S * static_cast<long long>(nKept)) == 1) {
                                if (nHolder == 0)
                                    nHolder = -1;
                                else if (bStrong)
                                    alsoRest.push_back(a);
                                break;
                            }
                        }
                    }
                    if (nHolder == 0 && a.nSize >= 0 && static_cast<long long>(chain.size()) >= sectorsFor(a.nSize))
                        nHolder = 1;
                }
                // A holder whose own bytes need them keeps them (where the
                // other's read whole with them too, they are the same bytes).
                if (nHolder < 0 || (nHolder == 0 && bStrong))
                    mine.push_back(Move {a, b, nKept});
                else if (nHolder == 0)
                    silent.push_back(a);
                else if (bStrong)
                    claiming.push_back(a);
            }
            // Its own rest lies loose and is joined to it below, unless a
            // holder's last sectors read as its rest as well while that
            // holder's own rest lies loose: then nothing tells which is
            // whose.
            if (bRestLoose) {
                for (const Entry& a : alsoRest)
                    doubts.emplace_back(a, b);
                continue;
            }
            // Both read whole with them, and no other holder's bytes say
            // they are not its own: nothing tells whose they are.
            if (mine.empty() || !silent.empty())
                silent.insert(silent.end(), claiming.begin(), claiming.end());
            if (mine.size() == 1 && silent.empty()) {
                moves.push_back(mine.front());
                continue;
            }
            if (mine.size() + silent.size() < 1)
                continue;
            for (const Move& m : mine)
                doubts.emplace_back(m.holder, b);
            for (const Entry& a : silent)
                doubts.emplace_back(a, b);
        }
        // One holder whose sectors two want: a guess. Otherwise the sectors
        // that can be placed go back first, one holder at a time: what is
        // left may then read otherwise.
        std::vector<std::pair<Entry, Entry>> twice;
        for (const Move& m : moves)
            for (const Move& n : moves)
                if (&m != &n && m.holder.nIndex == n.holder.nIndex)
                    twice.emplace_back(m.holder, m.other);
        if (!twice.empty() || moves.empty())
            doubts.insert(doubts.end(), twice.begin(), twice.end());
        else
            doubts.clear();
        if (!doubts.empty()) {
            std::set<std::pair<int, int>> said;
            for (const auto& [a, b] : doubts) {
                if (!said.insert({a.nIndex, b.nIndex}).second)
                    continue;
                text.Format("%s ends before its last byte, and the last sectors of %s could be the rest of it; nothing "
                            "in them tells whose they are.",
                            Named(b.strName, true).GetString(), Named(a.strName, true).GetString());
                m_undecided.push_back(text);
            }
            return FALSE;
        }
        if (moves.empty())
            return TRUE;
        const Move& m = moves.front();
        const std::vector<int> chain = m_chains[static_cast<size_t>(m.holder.nSlot)].sectors;
        const std::vector<int>& own = m_chains[static_cast<size_t>(m.other.nSlot)].sectors;
        s.SetLink(own.back(), chain[m.nKept]);
        s.SetLink(chain[m.nKept - 1], PMT_SECTOR_LAST);
        text.Format("%s ended before its last byte, and the rest of its sectors ran on from %s; they are its own "
                    "again, and %s ends before them.",
                    Named(m.other.strName).GetString(), Named(m.holder.strName, true).GetString(),
                    Named(m.holder.strName, true).GetString());
        told.push_back(text);
        Survey();
    }
    return TRUE;
}

BOOL CPmtStoreCheck::Mend(std::vector<CString>& told)
{
    CPmtStore& s = m_store;
    // Space that the program's own writes left: taken by them, nothing else
    // of the course lies in it.
    auto ownSpace = [&]() {
        std::vector<int> own;
        if (!m_bOwnWrites || m_bKeepUnnamed || m_named.empty())
            return own;
        for (int nSector = 0; nSector < s.m_nSectors; ++nSector)
            if (IsUnnamed(nSector) && !std::binary_search(m_keptBefore.begin(), m_keptBefore.end(), nSector))
                own.push_back(nSector);
        return own;
    };
    m_undecided.clear();
    Survey();
    // Loose data is kept as a recovered sub-file only where the mend may
    // write; a store open for reading keeps it as it is (and tells it).
    if (m_problems.empty() && ownSpace().empty() && ContentProblems().empty() &&
        (s.m_bReadOnly || !s.m_bOpen || LooseData().empty()))
        return TRUE;
    if (s.m_bReadOnly || !s.m_bOpen)
        return FALSE;
    // A slot that starts inside another's chain (a sector links to its
    // first, or another slot starts there too; the store starts every
    // chain in a slot of its own) is not where its
    // entry's sectors are, when its bytes do not read as the entry's and
    // its entry is marked as not in use (a delete frees the slot) or its
    // bytes read as another's: the one loose run in no slot whose own bytes
    // read whole as the entry, of the kind its name says and as many
    // sectors as its size needs, is its chain. Where more than one could
    // be, it stays as it is.
    {
        const long long S = s.m_nSectorSize;
        for (int nRound = 0; nRound < s.m_nSlots; ++nRound) {
            std::vector<char> linkedTo(static_cast<size_t>(s.m_nSectors), 0);
            for (int nSector = 0; nSector < s.m_nSectors; ++nSector) {
                const int nNext = s.GetSectorLink(nSector);
                if (nNext >= 0 && nNext < s.m_nSectors)
                    linkedTo[static_cast<size_t>(nNext)] = 1;
            }
            bool bMoved = false;
            for (const Entry& entry : m_entries) {
                if (entry.nState == PMT_ENTRY_FREE || !entry.bNameEnds || entry.nSize <= 0 || entry.nSlot < 0 ||
                    entry.nSlot >= s.m_nSlots || entry.nSlot == s.m_nDirSlot)
                    continue;
                const int nHead = s.GetSlotHead(entry.nSlot);
                if (nHead < 0 || nHead >= s.m_nSectors)
                    continue;
                const bool bLinked = linkedTo[static_cast<size_t>(nHead)] != 0;
                bool bShared = bLinked;
                for (int nSlot = 0; nSlot < s.m_nSlots && !bShared; ++nSlot)
                    bShared = nSlot != entry.nSlot && s.GetSlotHead(nSlot) == nHead;
                const int nFits = ChainFits(entry.strName, entry.nSlot, entry.nSize);
                // (A chain whose own bytes say it is another's is not the
                // entry's either, wherever it starts.)
                if (!bShared && !(entry.nState == PMT_ENTRY_IN_USE && nFits == -1))
                    continue;
                if (entry.nState == PMT_ENTRY_IN_USE && nFits == 1)
                    continue;
                const long long nNeeded = (entry.nSize + S - 1) / S;
                std::vector<int> heads;
                for (const auto& [nLooseHead, run] : LooseChains()) {
                    if (run.nSlot >= 0 || static_cast<long long>(run.sectors.size()) != nNeeded)
                        continue;
                    const std::vector<unsigned char> bytes = SectorBytes(run.sectors, S * nNeeded);
                    if (KindMatches(entry.strName, bytes) == 0 || NamesItself(entry.strName, bytes) == 0)
                        continue;
                    const int nVerdict = Verdict(bytes, entry.nSize);
                    if (nVerdict == 1 || (nVerdict == 0 && KindMatches(entry.strName, bytes) == 1 &&
                                          SaidLength(bytes) == entry.nSize))
                        heads.push_back(nLooseHead);
                }
                if (heads.size() != 1)
                    continue;
                s.SetSlot(entry.nSlot, heads.front());
                CString text;
                if (bLinked)
                    text.Format("%s started inside the sectors of another sub-file; its own sectors were found and "
                                "are its own again.",
                                Named(entry.strName).GetString());
                else if (bShared)
                    text.Format("%s named sectors that were not marked as its own; they are its own again.",
                                Named(entry.strName).GetString());
                else
                    text.Format("%s named the sectors of another sub-file; its own sectors were found and are its own "
                                "again.",
                                Named(entry.strName).GetString());
                told.push_back(text);
                bMoved = true;
                Survey();
                break; // the entries are made anew: one at a time
            }
            if (!bMoved)
                break;
        }
    }
    // Chains that meet are parted first, one meeting at a time. A chain
    // that leaves the table was refused when the tables were loaded; here
    // it is not for mending.
    // A meeting that nothing in its sectors decides waits for the others:
    // parting them may show whose its sectors are.
    for (int nRound = 0; nRound <= s.m_nSlots; ++nRound) {
        std::vector<int> meetings;
        for (int nSlot = 0; nSlot < s.m_nSlots; ++nSlot) {
            const Chain& chain = m_chains[static_cast<size_t>(nSlot)];
            if (!chain.bSound && chain.nMeets < 0)
                return FALSE;
            if (!chain.bSound)
                meetings.push_back(nSlot);
        }
        if (meetings.empty())
            break;
        std::vector<CString> waiting;
        bool bParted = false;
        for (int nSlot : meetings) {
            bool bWaits = false;
            if (MendMeeting(nSlot, told, &bWaits)) {
                bParted = true;
                break;
            }
            if (!bWaits)
                return FALSE;
            waiting.insert(waiting.end(), m_undecided.begin(), m_undecided.end());
            m_undecided.clear();
        }
        if (!bParted) {
            m_undecided = waiting;
            return FALSE;
        }
    }
    for (const Chain& chain : m_chains)
        if (!chain.bSound)
            return FALSE;
    // Entries that do not fit their sectors, explained by the fewest
    // damages of their fields (see the head of this file).
    Survey();
    {
        const int nSearched = ExplainEntries(told);
        if (nSearched < 0)
            return FALSE;
        if (nSearched > 0)
            Survey();
    }
    const int nSlots = s.m_nSlots;
    const int nSectors = s.m_nSectors;
    const int nDirSlot = s.m_nDirSlot;
    const long long S = s.m_nSectorSize;
    CString text;
    auto holds = [&](int nSlot) {
        return nSlot >= 0 && nSlot < nSlots && nSlot != nDirSlot && s.GetSlotHead(nSlot) != PMT_SECTOR_FREE;
    };

    std::vector<unsigned char> entryBytes;
    auto nameInUse = [&](const CString& strName) {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
            return e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.strName == strName;
        });
    };
    auto writeName = [&](std::vector<unsigned char>& b, const CString& strName) {
        std::fill(b.begin() + 8, b.begin() + 264, 0);
        std::memcpy(b.data() + 8, strName.GetString(), std::min<size_t>(255, static_cast<size_t>(strName.GetLength())));
    };
    // A name no entry in use has, for what an entry kept whose own name is
    // gone or taken: the page's own record names a page; anything else is
    // called recovered, with what is left of its name.
    auto freeName = [&](const Entry& entry, const CString& strLeft) {
        // (An entry in a state of no meaning may name no slot at all.)
        const bool bSlot = entry.nSlot >= 0 && static_cast<size_t>(entry.nSlot) < m_chains.size();
        const long long nHeld = bSlot ? HeldBytes(entry.nSlot) : 0;
        const CString strOwn = bSlot ? OwnPageName(entry) : CString();
        if (!strOwn.IsEmpty() && !nameInUse(strOwn))
            return strOwn;
        // What is left of its name keeps the extension its bytes give.
        CString strRest = strLeft.Left(200);
        if (bSlot) {
            const CString strExt = ExtensionOfContent(SectorBytes(m_chains[static_cast<size_t>(entry.nSlot)].sectors,
                                                                  std::min<long long>(nHeld, 64 * S)));
            const int nDot = strRest.ReverseFind('.');
            CString strHad = nDot >= 0 ? strRest.Mid(nDot + 1) : CString();
            strHad.MakeUpper();
            if (strExt != "BIN" && strHad != strExt && !(strExt == "JPG" && strHad == "JPEG") &&
                !(strExt == "MPG" && strHad == "MPEG"))
                strRest = (nDot >= 0 ? strRest.Left(nDot) : strRest) + "." + strExt;
        }
        CString strName;
        for (int n = entry.nIndex;; ++n) {
            strName.Format("RECOVERED-%d%s%s", n, strRest.IsEmpty() ? "" : "-", strRest.GetString());
            if (!nameInUse(strName))
                return strName;
        }
    };
    // A page under a name its record does not give (another page's, or a
    // recovered one) whose record names a page no entry has: that is its
    // own name, and it takes it again. One at a time: a name so given up
    // may be the one another's record gives. Before entries kept by a
    // damaged state take a name, and again once the names two entries had
    // are placed.
    auto renameByRecord = [&]() {
        for (bool bRenamed = true; bRenamed;) {
            bRenamed = false;
            for (const Entry& entry : m_entries) {
                if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot))
                    continue;
                const std::vector<unsigned char> head =
                    SectorBytes(m_chains[static_cast<size_t>(entry.nSlot)].sectors, std::min<long long>(HeldBytes(entry.nSlot), kMostInflated));
                const CString strOwn = OwnPageName(entry);
                // (Under a name that is no page's, a book's, a picture's or a
                // sound's, a page is not that file. A page's name two entries
                // in use have is weighed below.)
                const bool bPageName = entry.strName.GetLength() > 3 && entry.strName.Right(3).CompareNoCase(".PG") == 0;
                const auto nHolders = std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                    return e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.strName == entry.strName;
                });
                if (strOwn.IsEmpty() || strOwn.CompareNoCase(entry.strName) == 0 || nameInUse(strOwn) ||
                    (bPageName && (nHolders > 1 || (entry.strName.Left(10) != "RECOVERED-" && NamesItself(entry.strName, head) != 0))))
                    continue;
                if (!ReadEntry(entry.nIndex, entryBytes))
                    return false;
                writeName(entryBytes, strOwn);
                if (!WriteEntry(entry.nIndex, entryBytes))
                    return false;
                text.Format("%s held %s, as its record says; it has that name again.", Named(entry.strName, true).GetString(),
                            Named(strOwn, true).GetString());
                if (text.GetLength() > 0 && text[0] >= 'a' && text[0] <= 'z')
                    text = CString(static_cast<char>(text[0] - 'a' + 'A')) + text.Mid(1);
                told.push_back(text);
                Survey();
                bRenamed = true;
                break;
            }
        }
        return true;
    };
    if (!renameByRecord())
        return FALSE;

    // A book the list of books names that no entry holds, while one entry
    // under a name the list does not give holds a whole book: that entry's
    // name was damaged, and it takes the listed name again. Where more
    // than one is missing or could be it, nothing tells which is which.
    auto renameBooks = [&]() {
        const std::vector<CString> missing = MissingBooks();
        const std::vector<int> unlisted = UnlistedBooks();
        if (missing.empty() || unlisted.empty())
            return true;
        if (missing.size() != 1 || unlisted.size() != 1) {
            CString strNames;
            for (const CString& strBook : missing)
                strNames += (strNames.IsEmpty() ? "" : ", ") + Quoted(strBook);
            for (int nIndex : unlisted)
                strNames += ", " + Quoted(m_entries[static_cast<size_t>(nIndex)].strName);
            text.Format("The list of books names books no entry holds, and entries the list does not name hold "
                        "books (%s); nothing tells which is which.",
                        strNames.GetString());
            m_undecided.push_back(text);
            return false;
        }
        const Entry entry = m_entries[static_cast<size_t>(unlisted.front())];
        if (!ReadEntry(entry.nIndex, entryBytes))
            return false;
        writeName(entryBytes, missing.front());
        if (!WriteEntry(entry.nIndex, entryBytes))
            return false;
        text.Format("%s holds a whole book, and the list of books names %s, which no entry held; it has that name "
                    "again.",
                    Quoted(entry.strName).GetString(), Quoted(missing.front()).GetString());
        told.push_back(text);
        Survey();
        return true;
    };
    if (!renameBooks())
        return FALSE;

    // Entries not in use that keep a whole chain nothing else names: in use
    // again, under their own name while it is free.
    for (int nIndex : KeptByDamagedState()) {
        const Entry entry = m_entries[static_cast<size_t>(nIndex)];
        if (!ReadEntry(nIndex, entryBytes))
            return FALSE;
        CString strName = entry.strName;
        if (strName.IsEmpty() || nameInUse(strName)) {
            // A deleted entry's name lost its first letter.
            const void* pEnd = std::memchr(entryBytes.data() + 9, 0, 255);
            strName = freeName(entry, pEnd ? CString(reinterpret_cast<const char*>(entryBytes.data() + 9)) : CString());
        }
        writeName(entryBytes, strName);
        PutLE32(entryBytes.data() + 280, PMT_ENTRY_IN_USE);
        if (!WriteEntry(nIndex, entryBytes))
            return FALSE;
        if (strName == entry.strName)
            text.Format("%s %s; it is kept in the course.", Named(strName).GetString(),
                        entry.nState == PMT_ENTRY_DELETED ? "was marked as deleted while it still named its sectors"
                                                          : "had a damaged state");
        else
            text.Format("Sectors that a deleted directory entry still named are kept in the course as %s.",
                        Named(strName, true).GetString());
        told.push_back(text);
        Survey();
    }
    if (!renameBooks())
        return FALSE;
    // Entries that have one name: the name stays with the entry whose
    // bytes say it is theirs (a page's record names its file, a picture's
    // or film's header its kind); the others take the name their own
    // record gives, or a recovered one. Where nothing tells, nothing is
    // placed by a guess.
    // Entries that lost a name held twice, by the name they had.
    std::map<int, CString> lostNames;
    {
        std::map<std::string, std::vector<int>> byName;
        for (const Entry& entry : m_entries)
            if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds)
                byName[entry.strName.GetString()].push_back(entry.nIndex);
        for (const auto& [name, group] : byName) {
            if (group.size() < 2)
                continue;
            std::map<int, int> score;
            for (int nIndex : group) {
                const Entry& entry = m_entries[static_cast<size_t>(nIndex)];
                if (!holds(entry.nSlot)) {
                    score[nIndex] = 0;
                    continue;
                }
                const std::vector<unsigned char> head = SectorBytes(
                    m_chains[static_cast<size_t>(entry.nSlot)].sectors, std::min<long long>(HeldBytes(entry.nSlot), kMostInflated));
                const int nNames = NamesItself(entry.strName, head);
                const int nKind = KindMatches(entry.strName, head);
                score[nIndex] = nNames == 1 ? 2 : nNames == 0 || nKind == 0 ? -1 : nKind == 1 ? 1 : 0;
            }
            int nBest = -1, nHolders = 0;
            for (const auto& [nIndex, nScore] : score)
                nBest = std::max(nBest, nScore);
            for (const auto& [nIndex, nScore] : score)
                nHolders += nScore == nBest;
            if (nBest <= 0 || nHolders > 1) {
                text.Format("More than one entry of the course is named %s, and nothing in them tells which is that "
                            "sub-file.",
                            Named(CString(name.c_str()), true).GetString());
                m_undecided.push_back(text);
                continue;
            }
            for (int nIndex : group) {
                const Entry entry = m_entries[static_cast<size_t>(nIndex)];
                // (One that holds no sectors now takes another name too: the
                // sectors it finds below may name it.)
                if (score[nIndex] == nBest)
                    continue;
                const CString strName = freeName(entry, entry.strName);
                if (!ReadEntry(nIndex, entryBytes))
                    return FALSE;
                writeName(entryBytes, strName);
                if (!WriteEntry(nIndex, entryBytes))
                    return FALSE;
                text.Format("Two entries of the course were named %s; the one that is not is kept as %s.",
                            Named(entry.strName, true).GetString(), Named(strName, true).GetString());
                told.push_back(text);
                lostNames[nIndex] = entry.strName;
                Survey();
            }
        }
        if (!m_undecided.empty())
            return FALSE;
        Survey();
    }

    if (!renameByRecord())
        return FALSE;

    // Entries that name each other's chains, or give each other's sizes:
    // each takes back its own where what the chains hold tells which was
    // given; where it does not, nothing is placed by a guess.
    for (const Exchange& x : Exchanges()) {
        const Entry a = m_entries[static_cast<size_t>(x.nFirst)];
        const Entry b = m_entries[static_cast<size_t>(x.nSecond)];
        // Both by their names in quotes, the first starting the sentence.
        CString strA = Named(a.strName, true);
        if (strA.GetLength() > 0 && strA[0] >= 'a' && strA[0] <= 'z')
            strA = CString(static_cast<char>(strA[0] - 'a' + 'A')) + strA.Mid(1);
        const CString strB = Named(b.strName, true);
        if (x.nSwap == 0) {
            text.Format("%s and %s name each other's sectors, or give each other's sizes, and nothing in the sectors "
                        "tells which.",
                        strA.GetString(), strB.GetString());
            m_undecided.push_back(text);
            continue;
        }
        std::vector<unsigned char> first, second;
        if (!ReadEntry(a.nIndex, first) || !ReadEntry(b.nIndex, second))
            return FALSE;
        if (x.nSwap & 1) {
            PutLE32(first.data() + 268, static_cast<uint32_t>(b.nSlot));
            PutLE32(second.data() + 268, static_cast<uint32_t>(a.nSlot));
        }
        if (x.nSwap & 2) {
            PutLE32(first.data() + 272, static_cast<uint32_t>(b.nSize));
            PutLE32(second.data() + 272, static_cast<uint32_t>(a.nSize));
        }
        if (!WriteEntry(a.nIndex, first) || !WriteEntry(b.nIndex, second))
            return FALSE;
        text.Format("%s and %s had each other's %s; each has its own again.", strA.GetString(), strB.GetString(),
                    x.nSwap == 1 ? "sectors" : x.nSwap == 2 ? "sizes" : "sectors and sizes");
        told.push_back(text);
    }
    if (!m_undecided.empty())
        return FALSE;
    Survey();

    // Entries that do not fit their sectors and that would fit one
    // another's, in a ring: another's slot explains each as well as a
    // size of its own would. Where every one of them could keep its
    // sectors with another size, two readings fit and nothing is placed by
    // a guess; where the kind its name says rules the sizes out, the ring
    // is turned back.
    for (const Ring& ring : Rings()) {
        CString strNames;
        for (size_t k = 0; k < ring.entries.size(); ++k) {
            const CString strName = Named(m_entries[static_cast<size_t>(ring.entries[k])].strName, true);
            strNames += (k == 0 ? "" : k + 1 == ring.entries.size() ? " and " : ", ") + strName;
        }
        if (strNames.GetLength() > 0 && strNames[0] >= 'a' && strNames[0] <= 'z')
            strNames = CString(static_cast<char>(strNames[0] - 'a' + 'A')) + strNames.Mid(1);
        if (!ring.bTurns) {
            text.Format("%s name sectors or give sizes that could be one another's, or their own with other sizes; "
                        "nothing in the sectors tells which.",
                        strNames.GetString());
            m_undecided.push_back(text);
            continue;
        }
        std::vector<unsigned char> entry;
        for (size_t k = 0; k < ring.entries.size(); ++k) {
            if (!ReadEntry(ring.entries[k], entry))
                return FALSE;
            PutLE32(entry.data() + 268, static_cast<uint32_t>(ring.slots[k]));
            if (!WriteEntry(ring.entries[k], entry))
                return FALSE;
        }
        text.Format("%s named one another's sectors; each has its own again.", strNames.GetString());
        told.push_back(text);
    }
    if (!m_undecided.empty())
        return FALSE;
    Survey();

    // A chain that runs on, at a sector's start, into the whole first
    // record of another file (a page's, which names its page, or a
    // book's) where its own records end, or anywhere in the bytes of a
    // picture, film or sound: the sectors from there on are that file's,
    // not this one's, and go back loose to whoever they name; this one
    // ends before them (its own rest is looked for below).
    for (bool bCut = true; bCut;) {
        bCut = false;
        for (const Entry& entry : m_entries) {
            if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot) ||
                m_named[static_cast<size_t>(entry.nSlot)] != entry.nIndex)
                continue;
            const std::vector<int> chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
            const long long nAt = ForeignRecordsAt(chain);
            if (nAt <= 0)
                continue;
            const std::vector<int> rest(chain.begin() + static_cast<long>(nAt / S), chain.end());
            const CString strOther = PageNameOfRecord(SectorBytes(rest, std::min<long long>(S * static_cast<long long>(rest.size()), kMostInflated)));
            s.SetLink(chain[static_cast<size_t>(nAt / S) - 1], PMT_SECTOR_LAST);
            if (strOther.IsEmpty())
                text.Format("%s ran on into sectors that hold the records of a book; they are not its own, and it ends "
                            "before them now.",
                            Named(entry.strName).GetString());
            else
                text.Format("%s ran on into sectors that hold %s, as its record says; they are not its own, and it "
                            "ends before them now.",
                            Named(entry.strName).GetString(), Named(strOther, true).GetString());
            told.push_back(text);
            Survey();
            bCut = true;
            break;
        }
    }

    // An entry that lost its sectors (its slot holds nothing), whose whole
    // bytes end another's chain: the chain's last sectors, as many as its
    // size needs, are of the kind its name says and its own structure runs
    // whole in them to its end mark at its size, while the chain's entry
    // ends before them, or the one loose run in no slot of the sectors it
    // still needs reads whole with what it keeps before them. The chain ran
    // on into the lost entry's sectors: they are its own again, and the
    // chain gets back its own rest. Where more than one chain could hold
    // them, nothing is placed by a guess.
    {
        auto sectorsOf = [&](long long nSize) { return std::max<long long>(1, (std::max<long long>(nSize, 0) + S - 1) / S); };
        struct Tail {
            Entry holder;
            size_t nKept = 0;
            int nRest = -1; // the head of the holder's own loose rest, or -1: it ends before them
        };
        for (bool bMoved = true; bMoved;) {
            bMoved = false;
            for (const Entry& lostNow : m_entries) {
                if (lostNow.nState != PMT_ENTRY_IN_USE || !lostNow.bNameEnds || holds(lostNow.nSlot) || lostNow.nSize <= 0)
                    continue;
                const Entry lost = lostNow; // a survey makes the entries anew
                const long long nNeed = sectorsOf(lost.nSize);
                std::vector<Tail> tails;
                for (const Entry& holder : m_entries) {
                    if (holder.nState != PMT_ENTRY_IN_USE || !holder.bNameEnds || !holds(holder.nSlot) ||
                        m_named[static_cast<size_t>(holder.nSlot)] != holder.nIndex ||
                        !m_chains[static_cast<size_t>(holder.nSlot)].bSound)
                        continue;
                    const std::vector<int>& chain = m_chains[static_cast<size_t>(holder.nSlot)].sectors;
                    if (static_cast<long long>(chain.size()) <= nNeed)
                        continue;
                    const size_t nKept = chain.size() - static_cast<size_t>(nNeed);
                    const std::vector<unsigned char> tail =
                        SectorBytes(std::vector<int>(chain.begin() + static_cast<long>(nKept), chain.end()), S * nNeed);
                    if (KindMatches(lost.strName, tail) != 1 || NamesItself(lost.strName, tail) == 0 ||
                        Verdict(tail, lost.nSize) != 1)
                        continue;
                    if (holder.nSize >= 0 && sectorsOf(holder.nSize) <= static_cast<long long>(nKept)) {
                        tails.push_back(Tail {holder, nKept, -1});
                        continue;
                    }
                    if (holder.nSize < 0)
                        continue;
                    const std::vector<int> kept(chain.begin(), chain.begin() + static_cast<long>(nKept));
                    const long long nRest = sectorsOf(holder.nSize) - static_cast<long long>(nKept);
                    const std::vector<int> rests = LooseRestsWhere(kept, nRest, [&](const std::vector<unsigned char>& whole) {
                        return Verdict(whole, holder.nSize, S * static_cast<long long>(nKept)) == 1;
                    });
                    if (rests.size() == 1)
                        tails.push_back(Tail {holder, nKept, rests.front()});
                }
                if (tails.empty())
                    continue;
                if (tails.size() > 1) {
                    text.Format("%s lost its sectors, and the last sectors of %s and of %s could each be them; nothing "
                                "in them tells which.",
                                Named(lost.strName).GetString(), Named(tails[0].holder.strName, true).GetString(),
                                Named(tails[1].holder.strName, true).GetString());
                    m_undecided.push_back(text);
                    return FALSE;
                }
                const Tail& t = tails.front();
                const std::vector<int> chain = m_chains[static_cast<size_t>(t.holder.nSlot)].sectors;
                int nSlot = lost.nSlot;
                if (nSlot < 0 || nSlot >= nSlots || nSlot == nDirSlot || s.GetSlotHead(nSlot) != PMT_SECTOR_FREE)
                    nSlot = s.MakeRoomForSlot() ? s.FindHighestFreeSlot() : -1;
                if (nSlot < 0 || !ReadEntry(lost.nIndex, entryBytes))
                    return FALSE;
                s.SetLink(chain[t.nKept - 1], t.nRest >= 0 ? t.nRest : PMT_SECTOR_LAST);
                s.SetSlot(nSlot, chain[t.nKept]);
                PutLE32(entryBytes.data() + 268, static_cast<uint32_t>(nSlot));
                if (!WriteEntry(lost.nIndex, entryBytes))
                    return FALSE;
                const CString strLost = Named(lost.strName, true);
                const CString strHolder = Named(t.holder.strName);
                if (t.nRest >= 0)
                    text.Format("%s ran on into the sectors of %s; each has its own sectors again.",
                                strHolder.GetString(), strLost.GetString());
                else
                    text.Format("%s ran on into the sectors of %s; they are its own again, and %s ends before them.",
                                strHolder.GetString(), strLost.GetString(), strHolder.GetString());
                told.push_back(text);
                Survey();
                bMoved = true;
                break;
            }
        }
    }

    std::map<int, Loose> looseChains = LooseChains();

    std::vector<unsigned char> bytes;
    auto sectorsFor = [&](int nSize) { return std::max<long long>(1, (static_cast<long long>(nSize) + S - 1) / S); };
    // The first bytes of a sub-file, as far as its sectors hold them: enough
    // to read the record that names it.
    auto firstBytes = [&](const std::vector<int>& sectors, int nSize) {
        return SectorBytes(sectors, std::min<long long>(std::max(nSize, 0), kMostInflated));
    };

    // Entries that want sectors of their own: those whose slot holds
    // nothing, and those that name the slot of another entry. Where entries
    // share a slot, the slot is the entry's whose size fits the chain and
    // whose record names it; the others are told by the owner's name.
    struct Claim {
        const Entry* pEntry = nullptr;
        CString strOwner;
        std::vector<int> strong, weak; // heads of loose chains that fit it
        int nHead = -1;
        std::map<int, int> sizes; // the size its records give a chain of another length
        std::map<int, int> weights; // how clearly each chain's bytes read as its own (see Verdict)
    };
    std::vector<Claim> claims;
    for (const Entry& entry : m_entries)
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds && !holds(entry.nSlot))
            claims.push_back(Claim {&entry, CString(), {}, {}, -1, {}, {}});
    std::map<int, std::vector<const Entry*>> bySlot;
    std::set<int> keptByDamaged;
    for (const Entry& entry : m_entries) {
        if (!holds(entry.nSlot))
            continue;
        if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds)
            bySlot[entry.nSlot].push_back(&entry);
        else if (entry.nState != PMT_ENTRY_DELETED && bySlot[entry.nSlot].empty())
            keptByDamaged.insert(entry.nSlot);
    }
    // An entry alone on sectors of another kind: it wants its own, and the
    // sectors are loose for the entry whose they are.
    for (int nIndex : OfAnotherKind()) {
        const Entry& entry = m_entries[static_cast<size_t>(nIndex)];
        if (bySlot[entry.nSlot].size() != 1)
            continue;
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        looseChains[chain.front()] = Loose {entry.nSlot, chain};
        claims.push_back(Claim {&entry, CString("another sub-file"), {}, {}, -1, {}, {}});
        bySlot.erase(entry.nSlot);
    }
    for (const auto& [nSlot, sharing] : bySlot) {
        if (sharing.size() < 2 && keptByDamaged.count(nSlot) == 0)
            continue;
        // A damaged entry that names the slot first keeps it: nothing of
        // it can be weighed.
        const Entry* pOwner = nullptr;
        if (keptByDamaged.count(nSlot) == 0) {
            const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
            int nBest = INT_MIN, nTied = 0;
            for (const Entry* pEntry : sharing) {
                // A chain cut before the entry's size, whose loose rest
                // reads whole with it as the page its record names: no
                // stronger word can be had for a page.
                const int nScore = Evidence(pEntry, chain) + (RestMakesItWhole(*pEntry, chain) ? 16 : 0);
                if (nScore > nBest) {
                    nBest = nScore;
                    pOwner = pEntry;
                    nTied = 0;
                } else if (nScore == nBest) {
                    ++nTied;
                }
            }
            if (nTied > 0) {
                text.Format("More than one entry names the sectors of %s, and nothing in them tells whose they are.",
                            Named(pOwner->strName, true).GetString());
                m_undecided.push_back(text);
                return FALSE;
            }
        }
        for (const Entry* pEntry : sharing)
            if (pEntry != pOwner)
                claims.push_back(
                    Claim {pEntry, pOwner ? Named(pOwner->strName, true) : CString("a damaged entry"), {}, {}, -1, {}, {}});
    }

    // The loose chains that fit each claim: as many sectors as its size
    // needs, holding its size, and no record in them that names another.
    for (Claim& claim : claims) {
        const Entry& entry = *claim.pEntry;
        for (const auto& [nHead, loose] : looseChains) {
            const std::vector<int>& sectors = loose.sectors;
            if (entry.nSize < 0 || static_cast<long long>(sectors.size()) != sectorsFor(entry.nSize) ||
                static_cast<long long>(SectorBytes(sectors, entry.nSize).size()) < entry.nSize) {
                // A chain of another length is the entry's only when its
                // record names the entry and its records are whole, filling
                // its last sector: the entry takes their length.
                std::vector<unsigned char> all = SectorBytes(sectors, S * static_cast<long long>(sectors.size()));
                if (NamesItself(entry.strName, all) != 1)
                    continue;
                const long long nEnd = RecordsEnd(all);
                all.resize(static_cast<size_t>(std::max<long long>(nEnd, 0)));
                if (nEnd > 0 && nEnd <= INT_MAX && sectorsFor(static_cast<int>(nEnd)) == static_cast<long long>(sectors.size()) &&
                    RecordsWhole(all) == 1) {
                    claim.strong.push_back(nHead);
                    claim.sizes[nHead] = static_cast<int>(nEnd);
                }
                continue;
            }
            // Its bytes must read as the entry's own: page records whole to
            // its size, a picture's or film's parts where its size ends.
            const std::vector<unsigned char> held = SectorBytes(sectors, S * static_cast<long long>(sectors.size()));
            const int nWeight = Verdict(held, entry.nSize);
            if (nWeight < 0)
                continue;
            // (Bytes of no kind known here fit only by their count, and
            // only where nothing else could be placed: what follows them
            // in their last sector proves nothing.)
            claim.weights[nHead] = nWeight;
            const int nNames = NamesItself(entry.strName, firstBytes(sectors, entry.nSize));
            if (nNames == 1)
                claim.strong.push_back(nHead);
            else if (nNames == -1)
                claim.weak.push_back(nHead);
        }
        // Of the chains that could be its, only those whose bytes say most
        // clearly that they are.
        for (std::vector<int>* pHeads : {&claim.strong, &claim.weak}) {
            int nBest = -1;
            for (int nHead : *pHeads)
                nBest = std::max(nBest, claim.weights.count(nHead) ? claim.weights.at(nHead) : 1);
            pHeads->erase(std::remove_if(pHeads->begin(), pHeads->end(),
                                         [&](int nHead) {
                                             return (claim.weights.count(nHead) ? claim.weights.at(nHead) : 1) < nBest;
                                         }),
                          pHeads->end());
        }
    }
    // A chain goes to a claim only when nothing else could be it: first
    // the chains whose record names their claim, then a chain that one
    // claim alone fits.
    auto claimsOf = [&](int nHead, bool bStrongOnly) {
        int n = 0;
        for (const Claim& other : claims) {
            if (other.nHead != -1)
                continue;
            n += std::count(other.strong.begin(), other.strong.end(), nHead) > 0;
            if (!bStrongOnly)
                n += std::count(other.weak.begin(), other.weak.end(), nHead) > 0;
        }
        return n;
    };
    std::set<int> taken;
    for (Claim& claim : claims)
        if (claim.strong.size() == 1 && claimsOf(claim.strong.front(), true) == 1)
            claim.nHead = claim.strong.front();
    for (Claim& claim : claims)
        if (claim.nHead != -1)
            taken.insert(claim.nHead);
    for (Claim& claim : claims) {
        if (claim.nHead != -1 || !claim.strong.empty())
            continue;
        std::vector<int> free;
        for (int nHead : claim.weak)
            if (taken.count(nHead) == 0)
                free.push_back(nHead);
        if (free.size() == 1 && claimsOf(free.front(), false) == 1) {
            claim.nHead = free.front();
            taken.insert(claim.nHead);
        }
    }
    // Chains that could be more than one claim's, or more than one chain
    // that could be a claim's, and nothing in them to tell which: nothing
    // is placed by a guess.
    for (const Claim& claim : claims) {
        if (claim.nHead != -1)
            continue;
        const bool bStrong = !claim.strong.empty();
        std::vector<int> open;
        for (int nHead : bStrong ? claim.strong : claim.weak)
            if (taken.count(nHead) == 0)
                open.push_back(nHead);
        if (open.empty())
            continue;
        text.Format("%s lost its sectors, and %s; nothing in them tells which is its own.",
                    Named(claim.pEntry->strName).GetString(),
                    open.size() > 1 ? "more than one run of loose sectors could be them"
                                    : "the loose sectors that could be them could be another's as well");
        m_undecided.push_back(text);
    }
    // A claim that nothing fits, while loose sectors run into a chain:
    // they may be its own, and only a guess could part them.
    for (const Claim& claim : claims)
        if (claim.nHead == -1 && claim.strong.empty() && claim.weak.empty() && !m_runsIntoChains.empty()) {
            text.Format("%s lost its sectors, and loose sectors that may be its own run into the sectors of another "
                        "sub-file.",
                        Named(claim.pEntry->strName).GetString());
            m_undecided.push_back(text);
        }
    // An entry that lost a name held twice and takes back loose sectors
    // that name no page: its own name is nowhere in the course, and the
    // sectors would be kept under one the mend made up.
    for (const Claim& claim : claims) {
        const auto lost = lostNames.find(claim.pEntry->nIndex);
        if (claim.nHead == -1 || lost == lostNames.end())
            continue;
        const Loose& run = looseChains[claim.nHead];
        if (!PageNameOfRecord(SectorBytes(run.sectors, std::min<long long>(kMostInflated, S * static_cast<long long>(
                                                                                            run.sectors.size()))))
                 .IsEmpty())
            continue;
        text.Format("An entry named %s, as another is, named the sectors of %s; loose sectors could be its own, but "
                    "nothing in the course tells which sub-file it was.",
                    Named(lost->second, true).GetString(),
                    claim.strOwner.IsEmpty() ? "another sub-file" : claim.strOwner.GetString());
        m_undecided.push_back(text);
    }
    if (!m_undecided.empty())
        return FALSE;

    for (const Claim& claim : claims) {
        const Entry& entry = *claim.pEntry;
        if (!ReadEntry(entry.nIndex, bytes))
            return FALSE;
        int nSlot = -1;
        if (claim.nHead != -1) {
            nSlot = looseChains[claim.nHead].nSlot;
            if (nSlot < 0) {
                nSlot = entry.nSlot;
                if (nSlot < 0 || nSlot >= nSlots || nSlot == nDirSlot || s.GetSlotHead(nSlot) != PMT_SECTOR_FREE)
                    nSlot = s.MakeRoomForSlot() ? s.FindHighestFreeSlot() : -1;
                if (nSlot >= 0)
                    s.SetSlot(nSlot, claim.nHead);
            }
        }
        if (nSlot >= 0) {
            PutLE32(bytes.data() + 268, static_cast<uint32_t>(nSlot));
            if (claim.sizes.count(claim.nHead))
                PutLE32(bytes.data() + 272, static_cast<uint32_t>(claim.sizes.at(claim.nHead)));
            // An entry under a recovered name whose sectors hold a page that
            // names itself takes the page's own name, while it is free.
            if (entry.strName.Left(10) == "RECOVERED-") {
                const CString strOwn = PageNameOfRecord(
                    SectorBytes(looseChains[claim.nHead].sectors, std::min<long long>(kMostInflated, S * static_cast<long long>(looseChains[claim.nHead].sectors.size()))));
                if (!strOwn.IsEmpty() && !nameInUse(strOwn)) {
                    writeName(bytes, strOwn);
                    if (!WriteEntry(entry.nIndex, bytes))
                        return FALSE;
                    text.Format("%s lost its name and its sectors; both were found and are its own again.",
                                Named(strOwn).GetString());
                    told.push_back(text);
                    continue;
                }
            }
            if (!WriteEntry(entry.nIndex, bytes))
                return FALSE;
            if (claim.strOwner.IsEmpty())
                text.Format("%s named sectors that were not marked as its own; they are its own again.",
                            Named(entry.strName).GetString());
            else
                text.Format("%s named the sectors of %s; its own sectors were found and are its own again.",
                            Named(entry.strName).GetString(), claim.strOwner.GetString());
            told.push_back(text);
            continue;
        }
        PutLE32(bytes.data() + 268, static_cast<uint32_t>(-1));
        bytes[8] = 0;
        PutLE32(bytes.data() + 280, PMT_ENTRY_DELETED);
        if (!WriteEntry(entry.nIndex, bytes))
            return FALSE;
        if (claim.strOwner.IsEmpty())
            text.Format("%s named sectors that hold nothing; it is left out.", Named(entry.strName).GetString());
        else
            text.Format("%s named the sectors of %s, and no sectors of its own were found: it is lost and left "
                        "out.",
                        Named(entry.strName).GetString(), claim.strOwner.GetString());
        told.push_back(text);
    }

    // Entries whose own bytes run whole past their size (records past it,
    // a picture's or film's header) keep them all.
    Survey();
    for (const auto& [nIndex, nOwn] : LongerByContent()) {
        const Entry& entry = m_entries[static_cast<size_t>(nIndex)];
        if (!ReadEntry(nIndex, bytes))
            return FALSE;
        PutLE32(bytes.data() + 272, static_cast<uint32_t>(nOwn));
        if (!WriteEntry(nIndex, bytes))
            return FALSE;
        text.Format("%s was %d bytes long by its entry, but its own bytes run whole to %lld; it keeps them all.",
                    Named(entry.strName).GetString(), entry.nSize, nOwn);
        told.push_back(text);
    }

    // A loose chain whose page record names a page file no entry has, its
    // records whole to where its last sector ends: that page, whose entry
    // was lost; it is the course's again under its own name.
    Survey();
    {
        std::set<std::string> inUse;
        std::set<int> reused;
        int nEnd = static_cast<int>(m_entries.size());
        for (const Entry& entry : m_entries)
            if (entry.nState == PMT_ENTRY_IN_USE && entry.bNameEnds)
                inUse.insert(CString(entry.strName).GetString());
        for (const auto& [nHead, run] : LooseChains()) {
            // (A chain in a slot no entry names keeps that slot.)
            if (run.nSlot == nDirSlot)
                continue;
            const std::vector<unsigned char> all = SectorBytes(run.sectors, S * static_cast<long long>(run.sectors.size()));
            const CString strOwn = PageNameOfRecord(all);
            if (strOwn.IsEmpty() || inUse.count(strOwn.GetString()))
                continue;
            const OwnLength own = LengthOfContent(all);
            if (!own.bRecords || own.nLength <= 0 || sectorsFor(static_cast<int>(std::min<long long>(own.nLength, INT_MAX))) !=
                                                          static_cast<long long>(run.sectors.size()) ||
                Verdict(all, own.nLength) != 1)
                continue;
            // A deleted entry is reused; else the end of the directory.
            int nIndex = -1;
            for (const Entry& entry : m_entries)
                if (entry.nState == PMT_ENTRY_DELETED && nIndex < 0 && !reused.count(entry.nIndex))
                    nIndex = entry.nIndex;
            const bool bAtEnd = nIndex < 0;
            if (bAtEnd)
                nIndex = nEnd++;
            reused.insert(nIndex);
            const int nSlot = run.nSlot >= 0 ? run.nSlot : s.MakeRoomForSlot() ? s.FindHighestFreeSlot() : -1;
            if (nSlot < 0)
                continue;
            std::vector<unsigned char> e(PMT_DIR_ENTRY_SIZE, 0);
            char tag[16];
            std::snprintf(tag, sizeof tag, "DIR%04u-", static_cast<unsigned>(nIndex));
            std::memcpy(e.data(), tag, 8);
            std::memcpy(e.data() + 8, strOwn.GetString(), std::min<size_t>(255, static_cast<size_t>(strOwn.GetLength())));
            PutLE32(e.data() + 264, static_cast<uint32_t>(-1));
            PutLE32(e.data() + 268, static_cast<uint32_t>(nSlot));
            PutLE32(e.data() + 272, static_cast<uint32_t>(own.nLength));
            PutLE32(e.data() + 276, static_cast<uint32_t>(nIndex));
            PutLE32(e.data() + 280, PMT_ENTRY_IN_USE);
            s.SetSlot(nSlot, nHead);
            if (!WriteEntry(nIndex, e) || (bAtEnd && !s.WriteDirectoryEnd(nIndex + 1)))
                return FALSE;
            inUse.insert(strOwn.GetString());
            text.Format("%s had lost its entry; its sectors were found and it is in the course again.",
                        Named(strOwn).GetString());
            told.push_back(text);
            Survey();
        }
    }

    // A chain whose last sectors are the rest of another's: the other ends
    // before its size needs, just as many sectors before, and its own
    // bytes read on with them (its structure whole to its size, or its
    // header's length its size). They stay with the chain that holds them
    // only where its own bytes need them; where its own structure breaks
    // off before them, or its size ends before them, they go back to the
    // other and it ends before them (its own rest is looked for below).
    // Where neither side's bytes tell more than the other's, or more than
    // one could be theirs, nothing is placed by a guess.
    Survey();
    if (!MendForeignTails(told))
        return FALSE;

    // Chains that end before their size needs: the loose run of the
    // sectors they still need, where one reads as the rest of their own.
    Survey();
    {
        std::map<int, Loose> loose = LooseChains();
        std::set<int> used;
        // Each entry's weights of the loose runs that could be its rest,
        // and the length it looks for.
        auto restsOf = [&](const Entry& entry, long long& nWant) {
            std::map<int, std::vector<int>> byWeight;
            nWant = entry.nSize;
            if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot) || entry.nSize < 0)
                return byWeight;
            const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
            if (chain.empty())
                return byWeight;
            // A size that ends inside the chain while the sub-file's own
            // header, or its last record, says it runs on past the chain:
            // the length its own bytes give is looked for.
            const long long nSaid = SaidLength(SectorBytes(chain, HeldBytes(entry.nSlot)));
            if (nSaid > nWant && nSaid <= INT_MAX && sectorsFor(static_cast<int>(nSaid)) > static_cast<long long>(chain.size()))
                nWant = nSaid;
            const long long nRest = sectorsFor(static_cast<int>(nWant)) - static_cast<long long>(chain.size());
            if (nRest <= 0)
                return byWeight;
            // (A loose chain in a slot of its own is one too: a page that
            // named it took its own sectors back.)
            for (const auto& [nHead, run] : loose) {
                if (static_cast<long long>(run.sectors.size()) != nRest)
                    continue;
                std::vector<int> whole(chain);
                whole.insert(whole.end(), run.sectors.begin(), run.sectors.end());
                const int nWeight = Verdict(SectorBytes(whole, S * static_cast<long long>(whole.size())), nWant,
                                            S * static_cast<long long>(chain.size()));
                if (nWeight >= 0)
                    byWeight[nWeight].push_back(nHead);
            }
            return byWeight;
        };
        // A run whose bytes another entry's own structure reads whole with
        // is that entry's rather than one's whose bytes tell nothing of it.
        std::map<int, std::map<int, int>> weightsOfRun; // run -> entry -> weight
        for (const Entry& entry : m_entries) {
            long long nWant = 0;
            for (const auto& [nWeight, heads] : restsOf(entry, nWant))
                for (int nHead : heads)
                    weightsOfRun[nHead][entry.nIndex] = nWeight;
        }
        for (const Entry& entry : m_entries) {
            long long nWant = 0;
            std::map<int, std::vector<int>> byWeight = restsOf(entry, nWant);
            for (auto it = byWeight.begin(); it != byWeight.end();) {
                std::vector<int>& heads = it->second;
                heads.erase(std::remove_if(heads.begin(), heads.end(),
                                           [&](int nHead) {
                                               if (used.count(nHead))
                                                   return true;
                                               for (const auto& [nOther, nWeight] : weightsOfRun[nHead])
                                                   if (nOther != entry.nIndex && nWeight > it->first)
                                                       return true;
                                               return false;
                                           }),
                            heads.end());
                it = heads.empty() ? byWeight.erase(it) : std::next(it);
            }
            if (byWeight.empty())
                continue;
            const std::vector<int> chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
            if (nWant != entry.nSize && !byWeight.empty() && byWeight.rbegin()->second.size() == 1) {
                if (!ReadEntry(entry.nIndex, bytes))
                    return FALSE;
                PutLE32(bytes.data() + 272, static_cast<uint32_t>(nWant));
                if (!WriteEntry(entry.nIndex, bytes))
                    return FALSE;
                text.Format("%s was %d bytes long by its entry, but its own bytes say %lld.", Named(entry.strName).GetString(),
                            entry.nSize, nWant);
                told.push_back(text);
            }
            if (byWeight.rbegin()->second.size() > 1) {
                text.Format("%s ends before its last byte, and more than one run of loose sectors could be the rest of "
                            "it; nothing in them tells which.",
                            Named(entry.strName).GetString());
                m_undecided.push_back(text);
                continue;
            }
            const int nHead = byWeight.rbegin()->second.front();
            used.insert(nHead);
            if (loose.at(nHead).nSlot >= 0)
                s.SetSlot(loose.at(nHead).nSlot, PMT_SECTOR_FREE);
            s.SetLink(chain.back(), nHead);
            text.Format("%s ended before its last byte; the rest of its sectors were found and are its own again.",
                        Named(entry.strName).GetString());
            told.push_back(text);
        }
        if (!m_undecided.empty())
            return FALSE;
    }

    // Entries longer than their chains: cut to what the chain holds.
    Survey();
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot))
            continue;
        const long long nHeld = HeldBytes(entry.nSlot);
        if (entry.nSize >= 0 && entry.nSize <= nHeld)
            continue;
        if (!ReadEntry(entry.nIndex, bytes))
            return FALSE;
        // A size that is no size keeps all the chain holds; a picture's,
        // film's or sound's own structure that ends inside it, up to there.
        int nCut = static_cast<int>(std::clamp<long long>(nHeld, 0, entry.nSize < 0 ? INT_MAX : entry.nSize));
        {
            const OwnLength own = LengthOfContent(SectorBytes(m_chains[static_cast<size_t>(entry.nSlot)].sectors, nCut));
            if (own.bKnown && !own.bRecords && (own.bEnded || !own.bWalked) && own.nLength > 0 && own.nLength < nCut)
                nCut = static_cast<int>(own.nLength);
        }
        // What the sectors hold past the last record is the store's own fill
        // (the size was longer than the records ever were): the cut ends
        // with the records. Only the trailing bytes of an entry already
        // past its chain are weighed so, and the records stay whole either
        // way. (Bytes of no kind known here keep all the chain holds.)
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        const std::vector<unsigned char> held = SectorBytes(chain, nCut);
        const long long nRecords = RecordsEnd(held);
        if (nRecords > 0 && nRecords < static_cast<long long>(held.size())) {
            bool bFill = true;
            for (long long nAt = nRecords; nAt < static_cast<long long>(held.size()) && bFill;) {
                const long long nInSector = nAt % S;
                const long long n = std::min<long long>(S - nInSector, static_cast<long long>(held.size()) - nAt);
                bFill = IsSectorFill(chain[static_cast<size_t>(nAt / S)], nInSector, held.data() + nAt,
                                     static_cast<size_t>(n));
                nAt += n;
            }
            if (bFill)
                nCut = static_cast<int>(nRecords);
        }
        PutLE32(bytes.data() + 272, static_cast<uint32_t>(nCut));
        if (!WriteEntry(entry.nIndex, bytes))
            return FALSE;
        text.Format("%s ended before its last byte; it is cut to the %d bytes that are there.",
                    Named(entry.strName).GetString(), nCut);
        told.push_back(text);
    }
    Survey();
    // Chains that run past the end of the file end with the last sector
    // their cut size needs: the sectors after it that the file holds stay
    // in use as they were (the bytes of the sub-file past its cut), those
    // wholly past the end hold nothing and go.
    auto pastEnd = [&](int nSector) {
        return s.SectorPosition(nSector) - s.m_nBaseOffset + S > m_nFileBytes;
    };
    auto outside = [&](int nSector) { return s.SectorPosition(nSector) - s.m_nBaseOffset >= m_nFileBytes; };
    for (const Entry& entry : m_entries) {
        if (entry.nState != PMT_ENTRY_IN_USE || !entry.bNameEnds || !holds(entry.nSlot))
            continue;
        const std::vector<int>& chain = m_chains[static_cast<size_t>(entry.nSlot)].sectors;
        if (std::none_of(chain.begin(), chain.end(), pastEnd))
            continue;
        const size_t nNeeded =
            static_cast<size_t>(std::max<long long>(1, (static_cast<long long>(std::max(entry.nSize, 0)) + S - 1) / S));
        if (nNeeded >= chain.size())
            continue;
        s.SetLink(chain[nNeeded - 1], PMT_SECTOR_LAST);
        for (size_t k = nNeeded; k < chain.size(); ++k) {
            if (outside(chain[k]))
                s.SetLink(chain[k], PMT_SECTOR_FREE);
            else if (k + 1 == chain.size() || outside(chain[k + 1]))
                s.SetLink(chain[k], PMT_SECTOR_LAST);
        }
    }
    // Sectors that no entry names and that run into a named chain: a
    // store so linked is refused for writing, and nothing here tells
    // whose they are.
    Survey();
    LooseChains();
    if (!m_runsIntoChains.empty() && !m_bOwnWrites) {
        std::set<int> into;
        for (int nHead : m_runsIntoChains) {
            std::set<int> seen;
            for (int nSector = nHead; nSector >= 0 && nSector < nSectors && seen.insert(nSector).second;) {
                const int nSlot = m_owner[static_cast<size_t>(nSector)];
                if (nSlot >= 0) {
                    into.insert(nSlot);
                    break;
                }
                const int nNext = s.GetSectorLink(nSector);
                nSector = nNext == PMT_SECTOR_LAST || nNext == PMT_SECTOR_FREE ? -1 : nNext;
            }
        }
        for (int nSlot : into) {
            const Entry* pEntry = EntryNaming(nSlot);
            text.Format("Sectors that no entry names run into the sectors of %s, and nothing in them tells whose they "
                        "are.",
                        pEntry ? Named(pEntry->strName, true).GetString() : "the course's directory");
            m_undecided.push_back(text);
        }
        if (!m_undecided.empty())
            return FALSE;
    }

    // Space that the program's own writes left goes back; any other space
    // that nothing names stays as it is.
    Survey();
    if (!ownSpace().empty()) {
        auto kept = [&](int nSector) {
            return std::binary_search(m_keptBefore.begin(), m_keptBefore.end(), nSector);
        };
        for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
            const std::vector<int>& chain = m_chains[static_cast<size_t>(nSlot)].sectors;
            if (holds(nSlot) && m_named[static_cast<size_t>(nSlot)] == -1 && std::none_of(chain.begin(), chain.end(), kept))
                s.FreeChain(nSlot);
        }
        Survey();
        for (int nSector = 0; nSector < nSectors; ++nSector)
            if (s.GetSectorLink(nSector) != PMT_SECTOR_FREE && m_owner[static_cast<size_t>(nSector)] == -1 &&
                !kept(nSector))
                s.SetLink(nSector, PMT_SECTOR_FREE);
    }
    // Loose chains that hold data (not the store's own fill) are no part
    // of the course that any entry names: each is kept as a sub-file of its
    // own under a recovered name, with the extension its first bytes tell,
    // so that the author can find it and nothing is left where no name
    // reaches it. Sectors wholly past the end of the file hold nothing and
    // go; the run ends with the last sector the file holds.
    Survey();
    {
        // A loose run's sectors in the file and its length: the store's
        // fill after the last byte written into the last sector is no part
        // of what was there (down to where the bytes' own structure says
        // they end).
        auto sized = [&](const Loose& run, std::vector<int>& sectors, long long& nSize) {
            sectors.clear();
            nSize = 0;
            for (int nSector : run.sectors) {
                const long long nAt = s.SectorPosition(nSector) - s.m_nBaseOffset;
                if (nAt >= m_nFileBytes)
                    break;
                sectors.push_back(nSector);
                nSize += std::min(S, m_nFileBytes - nAt);
            }
            if (sectors.empty() || nSize > INT_MAX)
                return false;
            const long long nBefore = S * static_cast<long long>(sectors.size() - 1);
            const std::vector<unsigned char> all = SectorBytes(sectors, nSize);
            if (static_cast<long long>(all.size()) == nSize) {
                const size_t nStart =
                    FillTextStart(sectors.back(), all.data() + nBefore, static_cast<size_t>(nSize - nBefore));
                const OwnLength own = LengthOfContent(all);
                long long nCut = nBefore + static_cast<long long>(nStart);
                if (own.bKnown && own.nLength > nCut && own.nLength <= nSize)
                    nCut = own.nLength;
                if (nCut > nBefore)
                    nSize = nCut;
            }
            return true;
        };
        // The list of books names each book by its file. A book it names
        // that no entry holds, while a book's record lies loose and whole,
        // lost its entry to a damage (renamed, or pointed at another's
        // sectors): the one such record is the one such book again; where
        // more than one of either is left, nothing tells which is which,
        // and the mend says so rather than leave a listed book out.
        std::vector<CString> missingBooks;
        for (const CString& strBook : ListedBooks())
            if (!std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                    return e.nState == PMT_ENTRY_IN_USE && e.bNameEnds && e.strName.CompareNoCase(strBook) == 0;
                }))
                missingBooks.push_back(strBook);
        std::set<int> looseBooks;
        if (!missingBooks.empty())
            for (const auto& [nHead, run] : LooseData()) {
                std::vector<int> sectors;
                long long nSize = 0;
                if (!sized(run, sectors, nSize))
                    continue;
                const std::vector<unsigned char> all = SectorBytes(sectors, nSize);
                if (all.size() >= DC_HEADER_SIZE && std::memcmp(all.data(), "CHK", 3) == 0 &&
                    std::memcmp(all.data() + 4, "NAV_CHK", 8) == 0 && RecordsWhole(all) == 1)
                    looseBooks.insert(nHead);
            }
        if (!looseBooks.empty() && (missingBooks.size() != 1 || looseBooks.size() != 1)) {
            CString strBooks;
            for (const CString& strBook : missingBooks)
                strBooks += (strBooks.IsEmpty() ? "" : ", ") + Quoted(strBook);
            text.Format("The list of books names %s, which no entry holds, and %d whole books lie loose in the "
                        "course; nothing tells which is which.",
                        strBooks.GetString(), static_cast<int>(looseBooks.size()));
            m_undecided.push_back(text);
            return FALSE;
        }
        int nNumber = 1;
        std::set<int> reused;
        int nEnd = static_cast<int>(m_entries.size());
        for (const auto& [nHead, run] : LooseData()) {
            std::vector<int> sectors;
            long long nSize = 0;
            if (!sized(run, sectors, nSize))
                continue;
            const std::vector<unsigned char> first = SectorBytes(sectors, std::min<long long>(nSize, 64 * S));
            CString strName;
            const bool bBook = looseBooks.count(nHead) != 0;
            if (bBook)
                strName = missingBooks.front();
            else
                do
                    strName.Format("RECOVERED-%04d.%s", nNumber++, ExtensionOfContent(first));
                while (nameInUse(strName));
            int nIndex = -1;
            for (const Entry& entry : m_entries)
                if (entry.nState == PMT_ENTRY_DELETED && !holds(entry.nSlot) && nIndex < 0 && !reused.count(entry.nIndex))
                    nIndex = entry.nIndex;
            const bool bAtEnd = nIndex < 0;
            if (bAtEnd)
                nIndex = nEnd++;
            reused.insert(nIndex);
            int nSlot = run.nSlot;
            if (nSlot < 0)
                nSlot = s.MakeRoomForSlot() ? s.FindHighestFreeSlot() : -1;
            if (nSlot < 0)
                continue;
            std::vector<unsigned char> e(PMT_DIR_ENTRY_SIZE, 0);
            char tag[16];
            std::snprintf(tag, sizeof tag, "DIR%04u-", static_cast<unsigned>(nIndex));
            std::memcpy(e.data(), tag, 8);
            std::memcpy(e.data() + 8, strName.GetString(), static_cast<size_t>(strName.GetLength()));
            PutLE32(e.data() + 264, static_cast<uint32_t>(-1));
            PutLE32(e.data() + 268, static_cast<uint32_t>(nSlot));
            PutLE32(e.data() + 272, static_cast<uint32_t>(nSize));
            PutLE32(e.data() + 276, static_cast<uint32_t>(nIndex));
            PutLE32(e.data() + 280, PMT_ENTRY_IN_USE);
            s.SetSlot(nSlot, sectors.front());
            if (sectors.size() < run.sectors.size()) {
                s.SetLink(sectors.back(), PMT_SECTOR_LAST);
                for (size_t k = sectors.size(); k < run.sectors.size(); ++k)
                    s.SetLink(run.sectors[k], PMT_SECTOR_FREE);
            }
            if (!WriteEntry(nIndex, e) || (bAtEnd && !s.WriteDirectoryEnd(nIndex + 1)))
                return FALSE;
            Survey();
            if (bBook)
                text.Format("%s, which the list of books names, had lost its entry; the one whole book found loose "
                            "(%lld bytes) is %s again.",
                            Quoted(strName).GetString(), nSize, Quoted(strName).GetString());
            else
                text.Format("Bytes that no part of the course named (%lld bytes) are kept in the course as %s.", nSize,
                            Quoted(strName).GetString());
            told.push_back(text);
        }
    }
    Survey();
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        for (int nSector : m_chains[static_cast<size_t>(nSlot)].sectors) {
            if (!pastEnd(nSector))
                continue;
            const long long nPos = s.SectorPosition(nSector);
            const long long nFileEnd = s.m_nBaseOffset + m_nFileBytes;
            if (nPos < nFileEnd) {
                const std::vector<unsigned char> zeros(static_cast<size_t>(nPos + S - nFileEnd), 0);
                if (!s.WriteAt(nFileEnd, zeros.data(), static_cast<UINT>(zeros.size())))
                    return FALSE;
            } else if (!s.WriteFillSector(nSector, nSlot == nDirSlot)) {
                return FALSE;
            }
            m_nFileBytes = s.BytesInFile();
        }
    }
    if (!s.Flush() || !s.FlushFile())
        return FALSE;
    // The store's own knowledge of its directory is read again.
    if (!s.LoadTables())
        return FALSE;
    const size_t nKept = Unnamed().size();
    if (nKept > 0) {
        text.Format("Space that no part of the course names (%d sectors) is kept as it was.", static_cast<int>(nKept));
        told.push_back(text);
    }
    return Check().empty() ? TRUE : FALSE;
}

