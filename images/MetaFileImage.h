// CMetaFileImage: shows Windows metafiles (".WMF", with or without the
// 22-byte placeable header) and enhanced metafiles (".EMF") through the
// platform's metafile player. Load keeps the metafile; Draw plays it into
// the element's rectangle at every paint.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/MetaFile.h"
#include "store/AppFile.h"

#include <vector>

class CDC;
class CPmtStore;

class CMetaFileImage : public CObject {
public:
    explicit CMetaFileImage(CPmtStore* pStore = nullptr);
    ~CMetaFileImage() override;
    CMetaFileImage(const CMetaFileImage&) = delete;
    CMetaFileImage& operator=(const CMetaFileImage&) = delete;

    void Free();
    // By the extension: ".WMF" or ".EMF"; anything else loads nothing.
    void Load(const char* pszPath);
    BOOL Draw(CDC* pDC, int left, int top, int right, int bottom);
    BOOL HasMetaFile() const { return m_hWmf || m_hEmf; }

    // The largest metafile accepted (its size comes from its header).
    static constexpr size_t kMaxMetaFileBytes = 64u * 1024 * 1024;

    HPALETTE m_hPalette = nullptr;
    HMETAFILE m_hWmf = nullptr;
    HENHMETAFILE m_hEmf = nullptr;
    std::vector<BYTE> m_emfHeader;
    std::vector<char> m_emfDescription;
    std::vector<PALETTEENTRY> m_emfPalette;
    std::vector<BYTE> m_placeable; // 22 bytes for a placeable WMF
    CAppFile m_file;
    CPmtStore* m_pStore = nullptr;

private:
    void LoadWmf(const char* pszPath);
    void LoadEmf(const char* pszPath);
    BOOL Play(CDC* pDC);
};
