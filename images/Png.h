// CPng: the reader of PNG pictures over libpng, reading through the
// program's file access (course store, then disk). Transparent areas are
// blended onto the file's background colour, or onto a fixed blue.
#pragma once

#include "images/DibReader.h"

class CPmtStore;

class CPng : public CDibReader {
    DECLARE_DYNAMIC(CPng)
    explicit CPng(CPmtStore* pStore = nullptr);
    ~CPng() override;

    void Free();
    BOOL Read(const char* pszPath);
};
