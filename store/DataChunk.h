// CDataChunk: the named record of numbered variables in which every element,
// page, book and setting keeps its fields, with a CRC-32 of its contents.
//
// Stored form: a 64-byte header (magic "CHK", name, header size, type id,
// used length, capacity, CRC, modified flag, end magic "ECH") followed by
// the used bytes of the variable buffer. Variables are entries of a 28-byte
// head ("INT"/"DBL"/"STR", version 0, id, entry size, type, data length,
// "--->") and their data, back to back.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CFile;
class CAppFile;
class CDWordArray;

constexpr int DC_DATA_INT = 0;
constexpr int DC_DATA_PCH = 1;
constexpr int DC_DATA_SUBCHUNK = 2;
constexpr int DC_DATA_DOUBLE = 3;

constexpr int DC_HEADER_SIZE = 64;
constexpr int DC_VAR_HEADER_SIZE = 28;

// One variable entry as it lies inside a record's buffer. The bytes are
// little-endian and need not be aligned, so the fields are read through
// these accessors only.
struct DC_VARIABLE {
    BYTE head[DC_VAR_HEADER_SIZE];

    CString GetTag() const;
    int GetVersion() const { return Field(4); }
    int GetId() const { return Field(8); }
    int GetSize() const { return Field(12); }
    int GetType() const { return Field(16); }
    int GetDataLength() const { return Field(20); }
    BYTE* GetData() { return head + DC_VAR_HEADER_SIZE; }
    const BYTE* GetData() const { return head + DC_VAR_HEADER_SIZE; }

private:
    int Field(int offset) const;
};

class CDataChunk {
public:
    CDataChunk();
    CDataChunk(const CDataChunk& source);
    ~CDataChunk();
    CDataChunk& operator=(const CDataChunk& source);

    BOOL ExpandBuffer(int nRequest);
    BOOL AddVariable(const DC_VARIABLE* pVar);
    DC_VARIABLE* FindVariable(int nId);
    DC_VARIABLE* GetVariableAt(int n);
    BOOL DeleteVariable(int nId);
    // A new list of the ids in buffer order (the caller deletes it).
    CDWordArray* GetVariableIds();

    BOOL GetIntOrDefault(int nId, int nDefault, int& nOut);
    BOOL GetInt(int nId, int& nOut);
    BOOL SetInt(int nId, int nValue);
    BOOL GetDouble(int nId, double& dOut);
    BOOL SetDouble(int nId, double dValue);
    BOOL SetCharArray(int nId, int nLength, const void* pBytes);
    BOOL GetCharArray(int nId, int* pnLength, const void** ppBytes);
    BOOL SetPsz(int nId, const char* pszText);
    BOOL SetString(int nId, const CString& strText);
    CString GetString(int nId);
    BOOL LookupString(int nId, CString& strOut);
    // The nested record stored under the id (the caller deletes it).
    CDataChunk* GetSubChunk(int nId);
    BOOL SetDataChunk(int nId, const CDataChunk* pNested);

    // One new block (delete[]) of the header and the used bytes.
    BYTE* GetHandle(int* pnSize);
    int GetTotalSize() const { return m_nHeaderSize + m_nUsed; }

    void UpdateCRC(BOOL bEnabled);
    BOOL CheckCRC(BOOL bReport, BOOL bEnabled);

    BOOL WriteToAppFile(CAppFile& file);
    BOOL WriteToFile(CFile& file);

    void ShowHexDump();
    void ShowChunkList();
    // "Invalid Variable Version" and the hex dump of the record, the first
    // time only (a copy takes over whether it was shown); FALSE.
    BOOL ReportBadVersion();
    // Makes every entry walkable again, so that the entries behind a damaged
    // one are found again and a value set anew replaces what it held:
    //   - an entry of another version than 0 is taken out;
    //   - an entry whose size cannot be walked (0, negative, smaller than
    //     its head, past the used bytes) but whose head is otherwise whole
    //     (tag, type, data length and marker agree, and the size they give
    //     ends where the next entry or the used bytes do) gets that size
    //     back and keeps its value;
    //   - any other bytes up to the next whole entry cannot be read and are
    //     taken out; *pnUnread (when given) receives how many;
    //   - nested records are mended the same way and stored again; one whose
    //     header does not hold stays as it is, its bytes counted unread.
    // With report, the first damage found is reported (ReportBadVersion).
    // Returns how many entries were mended or taken out.
    int DropDamagedEntries(BOOL bReport, int* pnUnread = nullptr);
    // Whether DropDamagedEntries has anything to mend: an entry of another
    // version, or one where a walk stops before the used bytes end (zero
    // bytes after the last entry are no damage), here or in a nested record.
    BOOL HasDamagedEntries() const;
    BOOL DumpText(CFile& out, BOOL bRecurse, BOOL bFrame, unsigned nIndent, unsigned nSubChunkId);

    // Name (at most 11 characters), type id and the other header fields.
    CString GetName() const;
    void SetName(const char* pszName);
    int GetTypeId() const { return m_nTypeId; }
    void SetTypeId(int nTypeId) { m_nTypeId = nTypeId; }
    int GetUsedLength() const { return m_nUsed; }
    int GetCapacity() const { return m_nCapacity; }
    DWORD GetCRC() const { return m_dwCRC; }
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL bModified) { m_bModified = bModified; }
    BOOL IsCrcReported() const { return m_bCrcReported; }
    const BYTE* GetBuffer() const { return m_pBuffer; }
    // The stored header (64 bytes, buffer address written as 0).
    void GetHeaderBytes(BYTE header[DC_HEADER_SIZE]) const;

    // Takes a stored record (header and used bytes) from a block of nAvail
    // bytes. Every size in it is checked first: a record whose header, used
    // length, capacity or entries do not fit is refused with FALSE and a
    // reason in *pError, leaving this record unchanged. *pnTotal receives the
    // bytes the record takes in the block. The stored CRC is kept, not
    // checked (CheckCRC does that).
    // With bTakeDamagedEntries, entries are not checked: a record whose
    // header is sound is taken with whatever its entries hold, for its owner
    // to mend (DropDamagedEntries); every walk stops at a damaged entry.
    BOOL LoadFromBlock(const BYTE* pBlock, int nAvail, int* pnTotal = nullptr, CString* pError = nullptr,
                       BOOL bTakeDamagedEntries = FALSE);

    // TRUE when every entry of a buffer lies inside its used length (a nested
    // record is checked when it is taken out with GetSubChunk).
    static BOOL CheckEntries(const BYTE* pBuffer, int nUsed, CString* pError);

private:
    void Reset();
    void FreeBuffer();
    BOOL SetBlock(int nId, int nType, int nLength, const void* pBytes);
    // An integer or a double, in an entry of the type and tag.
    template <class T>
    BOOL GetFixed(int nId, int nType, T& out);
    template <class T>
    BOOL SetFixed(int nId, int nType, const char* pszTag, T value);
    // The entry at an offset of the buffer when it lies wholly inside the used
    // bytes; none at the end of the walk, at an entry size of 0, or at an
    // entry that does not fit.
    DC_VARIABLE* EntryAt(int nOffset) const;
    // Where every walk of the entries ends: the used length, or the first
    // entry of size 0, of another version or that does not fit.
    int ReachableLength();

    BYTE m_magic[4];
    char m_szName[12];
    DWORD m_dwReserved16 = 0;
    int m_nHeaderSize = DC_HEADER_SIZE;
    int m_nTypeId = -1;
    int m_nUsed = 0;
    int m_nCapacity = 0;
    BYTE* m_pBuffer = nullptr;
    DWORD m_dwCRC = 0xFFFFFFFFu;
    BOOL m_bModified = 0;
    BYTE m_reserved48[12];
    BYTE m_endMagic[4];
    BOOL m_bCrcReported = 0;
    BOOL m_bVersionReported = 0;
};
