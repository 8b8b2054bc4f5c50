// Multimedia file I/O procedures in the manner of the platform's mmio: a
// program installs a procedure under a four-character code, and a media
// file named "file.EXT+member" is read through the procedure whose code is
// EXT (blank-padded). The media devices open such names through
// OpenMmioReader.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>

#ifndef BREVAL_FOURCC_DEFINED
#define BREVAL_FOURCC_DEFINED
typedef DWORD FOURCC;
#endif

struct MMIOINFO;
typedef LRESULT (*LPMMIOPROC)(LPSTR lpmmioinfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    LPMMIOPROC pIOProc;
    UINT wErrorRet;
    void* htask;
    LONG cchBuffer;
    char* pchBuffer;
    char* pchNext;
    char* pchEndRead;
    char* pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    void* hmmio;
};
typedef MMIOINFO* LPMMIOINFO;

constexpr UINT MMIOM_READ = 0;
constexpr UINT MMIOM_WRITE = 1;
constexpr UINT MMIOM_SEEK = 2;
constexpr UINT MMIOM_OPEN = 3;
constexpr UINT MMIOM_CLOSE = 4;
constexpr UINT MMIOM_WRITEFLUSH = 5;
constexpr UINT MMIOM_RENAME = 6;
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_DELETE = 0x00000200;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_INSTALLPROC = 0x00010000;
constexpr DWORD MMIO_REMOVEPROC = 0x00020000;
constexpr DWORD MMIO_FINDPROC = 0x00040000;
constexpr UINT MMIOERR_FILENOTFOUND = 257;

// Installs (MMIO_INSTALLPROC), removes (MMIO_REMOVEPROC) or finds
// (MMIO_FINDPROC) the procedure of a code; returns the procedure, or null
// when there is none (or nothing to remove).
LPMMIOPROC mmioInstallIOProc(FOURCC fccIOProc, LPMMIOPROC pIOProc, DWORD dwFlags);
// The code of a text: up to four characters, upper case, blank-padded.
FOURCC mmioStringToFOURCC(LPCSTR sz, UINT uFlags);

namespace platform {

// A member read through an installed procedure (open, read, seek, close).
class MmioReader {
public:
    virtual ~MmioReader();
    virtual int64_t Size() const = 0;
    virtual int64_t Read(void* out, int64_t count, int64_t at) = 0; // -1 on failure
    // The member's own name (for its extension).
    virtual std::string MemberName() const = 0;
};

// True when the name has the form "file.EXT+member" with a procedure
// installed for EXT.
bool IsMmioName(const std::string& name);
// Opens such a name; null when the procedure refuses it.
std::unique_ptr<MmioReader> OpenMmioReader(const std::string& name);

} // namespace platform
