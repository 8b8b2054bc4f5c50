// CArchive: the framework's binary archive over a CFile. Everything is
// little-endian, field by field:
//   BYTE, char 1 byte; WORD, short 2; int, LONG, UINT, DWORD, float 4;
//   double, long, unsigned long, long long 8 (note: long is 64 bits here;
//   use LONG or int for 32-bit fields). There is no bool operator: a bool
//   would be promoted to int; write it explicitly as BYTE or BOOL.
//   CString: length L then L bytes: L < 255 -> 1 byte; else 0xFF and a WORD
//   when L < 0xFFFE; else 0xFF, 0xFFFF and a DWORD. (A 0xFF 0xFFFE prefix,
//   which marks UTF-16 text, is read and converted to Windows-1252.)
//   Counts (WriteCount): a WORD when < 0xFFFF, else 0xFFFF and a DWORD.
//   Objects (WriteObject): WORD 0 for null; a new class as 0xFFFF, WORD
//   schema, WORD name length, name, then the object's Serialize; later
//   references as WORD tags (0x8000 | class index, or object index; 0x7FFF
//   and a DWORD when the index is too big for 15 bits).
// Reading past the end or a damaged structure throws CArchiveException*.
#pragma once

// ArchiveException.h has the exception class (not included here: Object.h
// includes this header).
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <unordered_map>
#include <vector>

class CFile;
class CObject;
class CDocument;
struct CRuntimeClass;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes and detaches (store mode) unless Abort or Close ran; errors
    // while flushing here are swallowed: call Close to see them.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_nCur == m_nMax; }
    CFile* GetFile() const { return m_pFile; }

    // Schema of the object being read (valid once, inside its Serialize).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Raw bytes. Read returns fewer at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Writes buffered data to the file (store) or puts unread buffered data
    // back by seeking the file (load).
    void Flush();
    // Flushes and detaches from the file (the file stays open).
    void Close();
    // Detaches without writing.
    void Abort();

    // Text lines: WriteString writes the text without terminator;
    // ReadString(CString&) reads up to LF and drops CR LF / LF (FALSE at the
    // end when nothing was read); ReadString(buf, nMax) keeps a final "\n".
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    DWORD ReadCount();
    void WriteCount(DWORD dwCount);

    // Objects with class information.
    void WriteObject(const CObject* pOb);
    // Reads an object (or a reference to one read before); throws badClass
    // when it is not of pClassRefRequested (when given).
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    void WriteClass(const CRuntimeClass* pClassRef);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Registers an object that is written or read by other means, so that
    // later references to it are tags.
    void MapObject(const CObject* pOb);

    // Numbers
    CArchive& operator<<(BYTE by);
    CArchive& operator<<(char ch);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(short s);
    CArchive& operator<<(int i);
    CArchive& operator<<(unsigned int u);
    CArchive& operator<<(long l);
    CArchive& operator<<(unsigned long ul);
    CArchive& operator<<(long long ll);
    CArchive& operator<<(unsigned long long ull);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(short& s);
    CArchive& operator>>(int& i);
    CArchive& operator>>(unsigned int& u);
    CArchive& operator>>(long& l);
    CArchive& operator>>(unsigned long& ul);
    CArchive& operator>>(long long& ll);
    CArchive& operator>>(unsigned long long& ull);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);

    // Strings
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(LPCTSTR psz);
    CArchive& operator>>(CString& s);

    // Objects
    CArchive& operator<<(const CObject* pOb) { WriteObject(pOb); return *this; }
    CArchive& operator>>(CObject*& pOb);

    // The string length prefix on its own (WriteStringLength + raw bytes
    // make a CString's form).
    void WriteStringLength(DWORD nLength);
    DWORD ReadStringLength(bool* pbWide = nullptr);

    CDocument* m_pDocument = nullptr;
    // The archive's name in exceptions.
    CString m_strFileName;

private:
    void FillBuffer(UINT nNeeded);
    void ReadExact(void* lpBuf, UINT nCount);
    void CheckStoring() const;
    void CheckLoading() const;
    void FlushStore();
    void SkipUnreadData();

    CFile* m_pFile;
    UINT m_nMode;
    bool m_bClosed = false;
    std::vector<BYTE> m_buffer;
    UINT m_nCur = 0; // next byte in m_buffer
    UINT m_nMax = 0; // end of valid bytes (load) / of written bytes (store)
    UINT m_nObjectSchema = static_cast<UINT>(-1);

    // Object tags: index 0 is the null object; classes and objects share the
    // numbering, both in the order they first appear.
    DWORD m_nMapCount = 1;
    std::unordered_map<const void*, DWORD> m_storeMap;
    struct LoadEntry {
        bool isClass;
        void* p;
    };
    std::vector<LoadEntry> m_loadArray;
};
