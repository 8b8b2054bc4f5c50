// CFileStatus: what CFile::GetStatus reports about a file.
#pragma once

#include "platform/core/Time.h"
#include "platform/core/Types.h"

struct CFileStatus {
    CTime m_ctime;          // creation time (birth time where the file system keeps it, else the modification time)
    CTime m_mtime;          // last modification
    CTime m_atime;          // last access
    ULONGLONG m_size = 0;   // bytes
    BYTE m_attribute = 0;   // CFile::Attribute bits
    BYTE m_padding = 0;
    char m_szFullName[MAX_PATH] = {}; // absolute path, Windows-1252 (cut at MAX_PATH - 1)
};
