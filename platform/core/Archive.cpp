/*
 * Moves numbers, strings, text lines and object graphs between a CFile and memory through one
 * buffer. The typed operators end in Write or ReadExact, which add to the buffer or draw from it
 * and touch the file when it is full or empty. Classes and objects take their numbers from one
 * shared sequence, kept in a map when storing and in an array when loading, so both directions
 * must register entries in the same order. Close and Abort detach the file, after which typed
 * reads and writes throw.
 */
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"

#include "platform/core/Codepage.h"
#include "platform/core/File.h"
#include "platform/core/MemoryException.h"
#include "platform/core/Object.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
// The top bit of a WORD tag marks a class, which leaves 15 bits for the index.
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000u;
constexpr WORD wBigObjectTag = 0x7FFF;
// Keeps indexes clear of bit 31, which the DWORD form of a tag uses as its class flag.
constexpr DWORD nMaxMapCount = 0x3FFFFFFEu;

template <class T>
void PutLE(BYTE* p, T v)
{
    using U = std::make_unsigned_t<T>;
    // Shifting works on the value, not on its memory, so the result does not depend on the host's
    // byte order: 0x1234 as a WORD gives the bytes 34 12.
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        p[i] = static_cast<BYTE>(u & 0xFF);
        u = static_cast<U>(u >> 4 >> 4);
    }
}

template <class T>
T GetLE(const BYTE* p)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    // Starts with the last byte, the most significant one: for 34 12, u is first 0x12 and then
    // 0x1234.
    for (size_t i = sizeof(T); i-- > 0;)
        u = static_cast<U>((u << 4 << 4) | p[i]);
    return static_cast<T>(u);
}

} // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode)
{
    // Raises small, zero and negative sizes alike, so the cast below cannot turn a negative size
    // into a huge one and the buffer is never empty.
    if (nBufSize < 128)
        nBufSize = 128;
    m_buffer.resize(static_cast<size_t>(nBufSize));
    if (m_pFile)
        m_strFileName = m_pFile->GetFilePath();
    m_loadArray.push_back({false, nullptr}); // tag 0: the null object
}

CArchive::~CArchive()
{
    if (m_pFile == nullptr || m_bClosed)
        return;
    if (m_nMode & bNoFlushOnDelete) {
        Abort();
        return;
    }
    try {
        Close();
    } catch (CException* e) {
        // The framework throws exceptions as pointers, and Delete releases them. Nothing may leave
        // the destructor, since an exception escaping from it would end the program.
        e->Delete();
    } catch (...) {
    }
}

UINT CArchive::GetObjectSchema()
{
    const UINT n = m_nObjectSchema;
    // The reset makes a second call return (UINT)-1 until ReadObject or SetObjectSchema sets a new
    // value.
    m_nObjectSchema = static_cast<UINT>(-1);
    return n;
}

void CArchive::CheckStoring() const
{
    if (m_pFile == nullptr || m_bClosed)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
}

void CArchive::CheckLoading() const
{
    if (m_pFile == nullptr || m_bClosed)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
}

void CArchive::FlushStore()
{
    if (m_nMax > 0)
        m_pFile->Write(m_buffer.data(), m_nMax);
    m_nCur = m_nMax = 0;
}

// If a fill brought in 4096 bytes and 10 of them were used, the file moves back by 4086, so
// whoever reads the file next starts at byte 10.
void CArchive::SkipUnreadData()
{
    // Give unread buffered bytes back to the file, so that its position is
    // where the archive's reading ended.
    if (m_nMax > m_nCur)
        m_pFile->Seek(-static_cast<LONG>(m_nMax - m_nCur), CFile::current);
    m_nCur = m_nMax = 0;
}

void CArchive::Flush()
{
    if (m_pFile == nullptr || m_bClosed)
        return;
    if (IsStoring()) {
        // The buffer has to go to the file first, so that the file's own Flush covers these bytes
        // too.
        FlushStore();
        m_pFile->Flush();
    } else {
        SkipUnreadData();
    }
}

void CArchive::Close()
{
    if (m_pFile == nullptr || m_bClosed)
        return;
    // Detach first: a failing flush must not be retried by the destructor.
    m_bClosed = true;
    if (IsStoring())
        FlushStore();
    else
        SkipUnreadData();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_bClosed = true;
    m_pFile = nullptr;
    m_nCur = m_nMax = 0;
}

// Tries to make nNeeded bytes available, but returns with fewer at the end of the file, so the
// caller has to look at m_nMax afterwards.
void CArchive::FillBuffer(UINT nNeeded)
{
    // Keep the unread rest, then read as much as the buffer holds.
    const UINT nLeft = m_nMax - m_nCur;
    if (nLeft > 0 && m_nCur > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_nCur, nLeft);
    m_nCur = 0;
    m_nMax = nLeft;
    if (m_buffer.size() < nNeeded)
        m_buffer.resize(nNeeded);
    while (m_nMax < nNeeded) {
        const UINT n = m_pFile->Read(m_buffer.data() + m_nMax, static_cast<UINT>(m_buffer.size()) - m_nMax);
        // Zero is taken as the end of the file; a read that is merely short repeats the loop.
        if (n == 0)
            break;
        m_nMax += n;
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
        return 0;
    auto* p = static_cast<BYTE*>(lpBuf);
    // With 100 unread bytes in a 4096-byte buffer, a request for 300 copies 100, refills the
    // buffer and copies 200 more. A request for 5000 copies 100 and reads the other 4900 directly.
    UINT nDone = std::min(nMax, m_nMax - m_nCur);
    std::memcpy(p, m_buffer.data() + m_nCur, nDone);
    m_nCur += nDone;
    // Entering this loop means the buffer is used up, so a direct read from the file cannot
    // overtake buffered bytes.
    while (nDone < nMax) {
        const UINT nWant = nMax - nDone;
        if (nWant >= m_buffer.size()) {
            // Large reads go straight to the file.
            const UINT n = m_pFile->Read(p + nDone, nWant);
            if (n == 0)
                break;
            nDone += n;
        } else {
            FillBuffer(1);
            if (m_nMax == 0)
                break;
            const UINT n = std::min(nWant, m_nMax - m_nCur);
            std::memcpy(p + nDone, m_buffer.data() + m_nCur, n);
            m_nCur += n;
            nDone += n;
        }
    }
    return nDone;
}

void CArchive::ReadExact(void* lpBuf, UINT nCount)
{
    // Turns a short read into an exception. The bytes that were there have already been consumed
    // and copied to lpBuf.
    if (Read(lpBuf, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
        return;
    const auto* p = static_cast<const BYTE*>(lpBuf);
    const UINT nSize = static_cast<UINT>(m_buffer.size());
    if (m_nMax + nMax <= nSize) {
        std::memcpy(m_buffer.data() + m_nMax, p, nMax);
        m_nMax += nMax;
        return;
    }
    // Waiting bytes must reach the file before the new ones, or their order would be reversed.
    // With 4000 bytes waiting in a 4096-byte buffer, 200 more flush the 4000 and are then
    // buffered, while 5000 more flush and go straight to the file.
    FlushStore();
    if (nMax >= nSize) {
        m_pFile->Write(p, nMax);
    } else {
        std::memcpy(m_buffer.data(), p, nMax);
        m_nMax = nMax;
    }
}

// Numbers

#define BREVAL_ARCHIVE_NUMBER(TYPE, WIRE)                   \
    CArchive& CArchive::operator<<(TYPE v)                  \
    {                                                       \
        BYTE b[sizeof(WIRE)];                               \
        PutLE<WIRE>(b, static_cast<WIRE>(v));               \
        Write(b, sizeof b);                                 \
        return *this;                                       \
    }                                                       \
    CArchive& CArchive::operator>>(TYPE& v)                 \
    {                                                       \
        CheckLoading();                                     \
        BYTE b[sizeof(WIRE)];                               \
        ReadExact(b, sizeof b);                             \
        v = static_cast<TYPE>(GetLE<WIRE>(b));              \
        return *this;                                       \
    }

// The first name is the C++ type, the second the type that fixes the bytes in the file, so
// changing a second name changes the format. An int of 258 is stored as 02 01 00 00.
BREVAL_ARCHIVE_NUMBER(BYTE, uint8_t)
BREVAL_ARCHIVE_NUMBER(char, uint8_t)
BREVAL_ARCHIVE_NUMBER(WORD, uint16_t)
BREVAL_ARCHIVE_NUMBER(short, int16_t)
BREVAL_ARCHIVE_NUMBER(int, int32_t)
BREVAL_ARCHIVE_NUMBER(unsigned int, uint32_t)
BREVAL_ARCHIVE_NUMBER(long, int64_t)
BREVAL_ARCHIVE_NUMBER(unsigned long, uint64_t)
BREVAL_ARCHIVE_NUMBER(long long, int64_t)
BREVAL_ARCHIVE_NUMBER(unsigned long long, uint64_t)
#undef BREVAL_ARCHIVE_NUMBER

CArchive& CArchive::operator<<(float f)
{
    uint32_t u;
    static_assert(sizeof u == sizeof f);
    // Copies the bit pattern instead of converting the value: 1.0f travels as 0x3F800000, stored
    // as 00 00 80 3F.
    std::memcpy(&u, &f, sizeof u);
    return *this << static_cast<unsigned int>(u);
}

CArchive& CArchive::operator>>(float& f)
{
    unsigned int u = 0;
    *this >> u;
    std::memcpy(&f, &u, sizeof f);
    return *this;
}

CArchive& CArchive::operator<<(double d)
{
    uint64_t u;
    static_assert(sizeof u == sizeof d);
    // As with float, only the bits are moved, here through the 8-byte integer operator.
    std::memcpy(&u, &d, sizeof u);
    return *this << static_cast<unsigned long long>(u);
}

CArchive& CArchive::operator>>(double& d)
{
    unsigned long long u = 0;
    *this >> u;
    std::memcpy(&d, &u, sizeof d);
    return *this;
}

// Counts and strings

void CArchive::WriteCount(DWORD dwCount)
{
    // 0xFFFF is the escape value, so a count of 65535 already needs the long form: 65534 is stored
    // as FE FF, 65535 as FF FF FF FF 00 00.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << static_cast<unsigned int>(dwCount);
    }
}

DWORD CArchive::ReadCount()
{
    WORD wCount = 0;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    unsigned int dwCount = 0;
    *this >> dwCount;
    return dwCount;
}

void CArchive::WriteStringLength(DWORD nLength)
{
    // 254 is stored as FE and 255 as FF FF 00. 65534 skips the WORD form, because 0xFFFE there
    // announces UTF-16, and becomes FF FF FF FE FF 00 00.
    if (nLength < 255) {
        *this << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF);
        *this << static_cast<WORD>(nLength);
    } else {
        *this << static_cast<BYTE>(0xFF);
        *this << static_cast<WORD>(0xFFFF);
        *this << static_cast<unsigned int>(nLength);
    }
}

// The result counts bytes, or 16-bit units when *pbWide comes back true. A caller that passes null
// cannot tell the two apart.
DWORD CArchive::ReadStringLength(bool* pbWide)
{
    if (pbWide)
        *pbWide = false;
    BYTE bLen = 0;
    *this >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen = 0;
    *this >> wLen;
    if (wLen == 0xFFFE) {
        // UTF-16 text follows, with its own length prefix.
        if (pbWide)
            *pbWide = true;
        *this >> bLen;
        if (bLen < 0xFF)
            return bLen;
        *this >> wLen;
    }
    if (wLen < 0xFFFF)
        return wLen;
    unsigned int dwLen = 0;
    *this >> dwLen;
    return dwLen;
}

CArchive& CArchive::operator<<(const CString& s)
{
    WriteStringLength(static_cast<DWORD>(s.GetLength()));
    Write(s.GetString(), static_cast<UINT>(s.GetLength()));
    return *this;
}

CArchive& CArchive::operator<<(LPCTSTR psz)
{
    // A null pointer is stored like an empty string, as one zero byte; Write returns before it
    // uses the pointer when the count is 0.
    const DWORD n = psz ? static_cast<DWORD>(std::strlen(psz)) : 0;
    WriteStringLength(n);
    Write(psz, n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    CheckLoading();
    bool bWide = false;
    const DWORD nLen = ReadStringLength(&bWide);
    // Read in steps: a damaged length must end at the end of the file, not
    // in a huge allocation.
    constexpr DWORD kStep = 1u << 16;
    if (!bWide) {
        std::string text;
        DWORD nDone = 0;
        while (nDone < nLen) {
            const DWORD n = std::min(kStep, nLen - nDone);
            text.resize(nDone + n);
            ReadExact(text.data() + nDone, n);
            nDone += n;
        }
        // Assigned only once the whole text has arrived, so s keeps its old value when reading
        // throws.
        s = CString(std::move(text));
        return *this;
    }
    std::u16string wide;
    DWORD nDone = 0;
    while (nDone < nLen) {
        const DWORD n = std::min(kStep, nLen - nDone);
        // nLen counts 16-bit units here, hence two bytes for each, low byte first: 41 00 gives
        // 0x0041.
        std::vector<BYTE> raw(n * 2);
        ReadExact(raw.data(), n * 2);
        for (DWORD i = 0; i < n; ++i)
            wide.push_back(static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
        nDone += n;
    }
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        // Only a high surrogate directly followed by a low one is joined, and the extra step of i
        // skips the second half. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone
        // surrogate goes on unchanged.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        }
        unsigned char c;
        // A character that the conversion rejects becomes one '?', so a joined pair yields one
        // byte and not two.
        out += platform::CodePointTo1252(cp, c) ? static_cast<char>(c) : '?';
    }
    s = CString(std::move(out));
    return *this;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

BOOL CArchive::ReadString(CString& rString)
{
    CheckLoading();
    std::string line;
    bool any = false;
    char ch;
    while (Read(&ch, 1) == 1) {
        // Tells an empty line from the end of the file: a lone LF gives an empty string and TRUE,
        // the end gives an empty string and FALSE.
        any = true;
        if (ch == '\n')
            break;
        line += ch;
    }
    // This runs after the loop, so a last line without LF loses a trailing CR as well.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::move(line));
    return any;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    CheckLoading();
    if (lpsz == nullptr || nMax == 0)
        return nullptr;
    UINT n = 0;
    char ch;
    bool any = false;
    // One place stays free for the terminator, so a line that is too long comes back in pieces
    // over several calls. With nMax of 1 nothing is read, and the result is null.
    while (n + 1 < nMax && Read(&ch, 1) == 1) {
        any = true;
        if (ch == '\n') {
            // Steps back over the CR so that LF overwrites it: "AB\r\n" is returned as "AB\n".
            if (n > 0 && lpsz[n - 1] == '\r')
                --n;
            lpsz[n++] = '\n';
            break;
        }
        lpsz[n++] = ch;
    }
    lpsz[n] = '\0';
    return any ? lpsz : nullptr;
}

// Objects

void CArchive::MapObject(const CObject* pOb)
{
    // Storing and loading code must call this at the same point in the stream, or later tags refer
    // to the wrong entries. When storing, null or a known object takes no index; when loading,
    // each call takes one.
    if (IsStoring()) {
        if (pOb && m_storeMap.find(pOb) == m_storeMap.end())
            m_storeMap[pOb] = m_nMapCount++;
    } else {
        m_loadArray.push_back({false, const_cast<CObject*>(pOb)});
        ++m_nMapCount;
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    // Schema 0xFFFF marks a class that cannot be serialized.
    if (pClassRef == nullptr || pClassRef->m_wSchema == 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        const DWORD nClassIndex = it->second;
        // Class index 5 is written as 0x8005, and 40000 as 0x7FFF followed by 0x80009C40. Index
        // 0x7FFF must use the long form too, since with the class bit it would equal the new-class
        // tag.
        if (nClassIndex < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag;
            *this << static_cast<unsigned int>(dwBigClassTag | nClassIndex);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // The class gets its number before the object that caused it to be written; ReadClass and
    // ReadObject count in the same order.
    m_storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (pOb == nullptr) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        const DWORD nObIndex = it->second;
        // Object indexes from 0x7FFF up need the long form, because that WORD is itself the
        // escape.
        if (nObIndex < wBigObjectTag) {
            *this << static_cast<WORD>(nObIndex);
        } else {
            *this << wBigObjectTag;
            *this << static_cast<unsigned int>(nObIndex);
        }
        return;
    }
    // The first object of the first class makes the class 1 and the object 2. A second object of
    // that class is written with tag 0x8001 and becomes 3, and writing the first one again gives
    // just 0x0002.
    WriteClass(pOb->GetRuntimeClass());
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    // Numbered before Serialize runs, so that a pointer back to this object is written as a tag.
    // Otherwise a cycle would recurse without end.
    m_storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    WORD wTag = 0;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag) {
        unsigned int dw = 0;
        *this >> dw;
        obTag = dw;
    } else {
        // Moves the class flag from bit 15 to bit 31, so short and long tags are tested alike:
        // 0x8005 becomes 0x80000005, and 0x0005 stays 5.
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    // Must be tested before the class flag, because 0xFFFF has that bit set too.
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == nullptr)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        // A differing schema is accepted only from a class marked VERSIONABLE_SCHEMA, whose
        // Serialize can ask for the stored number with GetObjectSchema.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        if (m_nMapCount >= nMaxMapCount)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        m_loadArray.push_back({true, pClassRef});
        ++m_nMapCount;
    } else if (obTag & dwBigClassTag) {
        const DWORD nClassIndex = obTag & ~dwBigClassTag;
        // The entry's kind is checked before the cast below, since a tag from the file could name
        // an object, and slot 0 is the null object.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].p);
        nSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
    } else {
        // A reference to an object read before (or null): no class here.
        if (pObTag)
            *pObTag = obTag;
        if (pSchema)
            *pSchema = static_cast<UINT>(-1);
        return nullptr;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema)
        *pSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (pClassRef == nullptr) {
        // A tag of 0 passes this test and finds the null pointer in slot 0, so null objects and
        // references take the same path.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        auto* pOb = static_cast<CObject*>(m_loadArray[obTag].p);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }
    CObject* pOb = pClassRef->CreateObject();
    if (pOb == nullptr)
        AfxThrowMemoryException();
    // Registered before it reads itself, so that it can be referred to from
    // inside its own data.
    const size_t nIndex = m_loadArray.size();
    m_loadArray.push_back({false, pOb});
    ++m_nMapCount;
    // Objects read inside this one set their own schema, so the outer value is kept and put back
    // for the Serialize that is still running.
    const UINT nSaved = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The slot stays, so that other indexes keep their places, but it must not point to the
        // deleted object.
        m_loadArray[nIndex].p = nullptr;
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSaved;
    return pOb;
}

CArchive& CArchive::operator>>(CObject*& pOb)
{
    pOb = ReadObject(nullptr);
    return *this;
}
