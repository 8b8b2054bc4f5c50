/*
 * Loads a metafile into a platform handle and plays it into a rectangle on request. Load drops the
 * previous picture and picks a loader by extension; each loader reads the bytes whole, checks them
 * against the size limit and sets m_hWmf or m_hEmf only when the platform accepts them. Draw
 * chooses its path by which handle is set and, for a WMF, by whether m_placeable holds its 22
 * bytes. WMF records go one by one through CALLBACK_Enum, while an EMF is left to the platform's
 * player.
 */
#include "images/MetaFileImage.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

// Called by EnumMetaFile for each record, with the CDC passed by Play in data. The mapping records
// handled here go through the CDC's own methods, everything else is played on its raw handle.
// Returning 1 keeps the enumeration going, even after a record too short to use.
int CALLBACK_Enum(HDC, HANDLETABLE* table, METARECORD* record, int nObj, LPARAM data)
{
    CDC* dc = reinterpret_cast<CDC*>(data);
    const WORD* parm = record->rdParm;
    switch (record->rdFunction) {
    // rdSize counts words, including the three of the record's size and function. One parameter
    // therefore needs 4 and two need 5; a shorter record is skipped rather than read past its end.
    case META_SETMAPMODE:
        if (record->rdSize >= 4)
            dc->SetMapMode(static_cast<SHORT>(parm[0]));
        break;
    // Metafile records store their parameters last first, so parm[1] is x and parm[0] is y. The
    // SHORT cast keeps negative extents and origins negative.
    case META_SETWINDOWEXT:
        if (record->rdSize >= 5)
            dc->SetWindowExt(static_cast<SHORT>(parm[1]), static_cast<SHORT>(parm[0]));
        break;
    case META_SETVIEWPORTORG:
        if (record->rdSize >= 5)
            dc->SetViewportOrg(static_cast<SHORT>(parm[1]), static_cast<SHORT>(parm[0]));
        break;
    case META_SETVIEWPORTEXT:
        if (record->rdSize >= 5)
            dc->SetViewportExt(static_cast<SHORT>(parm[1]), static_cast<SHORT>(parm[0]));
        break;
    default:
        PlayMetaFileRecord(dc->GetSafeHdc(), table, record, static_cast<UINT>(nObj));
        break;
    }
    return 1;
}

// Only the path is upper-cased, so ext must be given in capitals: "a.wmf" matches ".WMF".
bool EndsWith(const char* path, const char* ext)
{
    size_t n = std::strlen(path), m = std::strlen(ext);
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (std::toupper(static_cast<unsigned char>(path[n - m + i])) != ext[i])
            return false;
    return true;
}

} // namespace

CMetaFileImage::CMetaFileImage(CPmtStore* pStore)
    : m_pStore(pStore)
{
    m_file.SetMode(APPFILE_SUBFILE_OR_DISK);
}

CMetaFileImage::~CMetaFileImage()
{
    Free();
}

// The handles are set to null after deletion, so Load and the destructor can both call this
// without deleting anything twice.
void CMetaFileImage::Free()
{
    if (m_hWmf)
        DeleteMetaFile(m_hWmf);
    if (m_hEmf)
        DeleteEnhMetaFile(m_hEmf);
    m_hWmf = nullptr;
    m_hEmf = nullptr;
    m_emfHeader.clear();
    m_emfDescription.clear();
    m_emfPalette.clear();
    m_placeable.clear();
    if (m_hPalette) {
        DeleteObject(m_hPalette);
        m_hPalette = nullptr;
    }
}

// The old picture is freed first, so a null path, another extension or a failed load leaves the
// object empty, not showing the previous picture.
void CMetaFileImage::Load(const char* pszPath)
{
    Free();
    if (!pszPath)
        return;
    if (EndsWith(pszPath, ".WMF"))
        LoadWmf(pszPath);
    else if (EndsWith(pszPath, ".EMF"))
        LoadEmf(pszPath);
}

void CMetaFileImage::LoadWmf(const char* pszPath)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    BYTE first[22] = {};
    const DWORD length = file.GetLength();
    const bool placeable = file.Read(first, 4) == 4 && GetLEU32(first) == 0x9AC6CDD7u;
    // A placeable file has 22 extra bytes in front; the metafile header proper, and every offset
    // below, counts from start.
    const DWORD start = placeable ? 22 : 0;
    if (placeable) {
        file.Seek(0, CFile::begin);
        if (file.Read(first, 22) < 22) {
            file.Close();
            return;
        }
    }
    BYTE header[18];
    file.Seek(static_cast<LONG>(start), CFile::begin);
    if (file.Read(header, 18) < 18) {
        file.Close();
        return;
    }
    const WORD type = GetLE16(header);
    // The size in words comes from the header and is checked against a
    // limit before anything is allocated. Some writers count the placeable
    // header in it too, so a size beyond the file's end stands for the
    // bytes the file has: the records themselves end the picture.
    uint64_t bytes = uint64_t(GetLEU32(header + 6)) * 2;
    // The word count was doubled in 64 bits, so a huge value cannot wrap round to a small one. The
    // length test also keeps the subtraction below from going under zero.
    if ((type != 1 && type != 2) || bytes < 18 || bytes > kMaxMetaFileBytes || length < start + 18) {
        file.Close();
        return;
    }
    // A 122-byte placeable file whose header counts 61 words claims 122 bytes, but only 122 - 22 =
    // 100 follow start, so 100 are read.
    bytes = std::min<uint64_t>(bytes, uint64_t(length) - start);
    std::vector<BYTE> bits(static_cast<size_t>(bytes));
    file.Seek(static_cast<LONG>(start), CFile::begin);
    UINT got = file.Read(bits.data(), static_cast<UINT>(bits.size()));
    file.Close();
    if (got < bits.size())
        return;
    m_hWmf = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
    // Kept only once the handle exists; Draw takes its size of 22 as the sign of a placeable
    // picture.
    if (m_hWmf && placeable)
        m_placeable.assign(first, first + 22);
}

void CMetaFileImage::LoadEmf(const char* pszPath)
{
    // The picture is read whole through the file access, from the course
    // or from the disk, and handed to the platform as bytes.
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    const DWORD length = file.GetLength();
    // At least four bytes are needed for the record type tested after the read.
    if (length < 4 || length > kMaxMetaFileBytes) {
        file.Close();
        return;
    }
    std::vector<BYTE> bytes(length);
    const UINT got = file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    // An enhanced metafile begins with its header record, whose type is 1; other data is turned
    // away before the platform sees it.
    if (got < bytes.size() || GetLEU32(bytes.data()) != 1)
        return;
    m_hEmf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    if (!m_hEmf)
        return;
    UINT size = GetEnhMetaFileHeader(m_hEmf, 0, nullptr);
    if (size) {
        // The header may be shorter than the current structure, so the buffer is at least a full
        // ENHMETAHEADER and can be read as one, with zeros in the missing fields.
        m_emfHeader.resize(std::max<size_t>(size, sizeof(ENHMETAHEADER)));
        GetEnhMetaFileHeader(m_hEmf, size, reinterpret_cast<ENHMETAHEADER*>(m_emfHeader.data()));
    }
    UINT chars = GetEnhMetaFileDescription(m_hEmf, 0, nullptr);
    // Zero means there is no description, and -1 is the call's error value, which would otherwise
    // be taken as a huge length.
    if (chars && chars != static_cast<UINT>(-1)) {
        m_emfDescription.resize(chars);
        GetEnhMetaFileDescription(m_hEmf, chars, m_emfDescription.data());
    }
    UINT entries = GetEnhMetaFilePaletteEntries(m_hEmf, 0, nullptr);
    // A larger palette is ignored and m_hPalette stays null; Draw then plays the picture without
    // selecting one.
    if (entries && entries <= 256) {
        m_emfPalette.resize(entries);
        GetEnhMetaFilePaletteEntries(m_hEmf, entries, m_emfPalette.data());
        // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
        LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = 0x300;
        log->palNumEntries = static_cast<WORD>(entries);
        std::memcpy(log->palPalEntry, m_emfPalette.data(), entries * sizeof(PALETTEENTRY));
        m_hPalette = CreatePalette(log);
    }
}

BOOL CMetaFileImage::Play(CDC* pDC)
{
    return EnumMetaFile(pDC->GetSafeHdc(), m_hWmf, CALLBACK_Enum, reinterpret_cast<LPARAM>(pDC));
}

// Gives FALSE without a DC or a loaded picture. The WMF paths change the mapping of the caller's
// DC, so they work between SaveDC and RestoreDC; the EMF path returns the player's own result.
BOOL CMetaFileImage::Draw(CDC* pDC, int left, int top, int right, int bottom)
{
    if (!pDC)
        return FALSE;
    if (m_hWmf && m_placeable.size() == 22) {
        int saved = pDC->SaveDC();
        CRect target(left, top, right, bottom);
        CRect box(static_cast<SHORT>(GetLE16(&m_placeable[6])), static_cast<SHORT>(GetLE16(&m_placeable[8])),
                  static_cast<SHORT>(GetLE16(&m_placeable[10])), static_cast<SHORT>(GetLE16(&m_placeable[12])));
        // The target is converted while the caller's mapping still applies, because the viewport
        // calls below take device units.
        pDC->LPtoDP(&target);
        pDC->LPtoDP(&box);
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowOrg(0, 0);
        pDC->SetWindowExt(std::abs(box.left) + std::abs(box.right), std::abs(box.top) + std::abs(box.bottom));
        pDC->SetViewportOrg(target.left, target.top);
        pDC->SetViewportExt(target.Width(), target.Height());
        Play(pDC);
        pDC->RestoreDC(saved);
        return TRUE;
    }
    if (m_hWmf) {
        int saved = pDC->SaveDC();
        // The mapping mode comes first, since extents count only in a mode that lets them be set.
        // Window extents in the file's own records then scale the picture to this viewport.
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetViewportExt(right - left, bottom - top);
        pDC->SetViewportOrg(left, top);
        Play(pDC);
        pDC->RestoreDC(saved);
        return TRUE;
    }
    if (m_hEmf) {
        HPALETTE old = nullptr;
        // The picture's palette has to be selected and realised before playing for its colours to
        // be matched; the caller's palette is put back afterwards.
        if (m_hPalette) {
            old = SelectPalette(pDC->GetSafeHdc(), m_hPalette, FALSE);
            RealizePalette(pDC->GetSafeHdc());
        }
        CRect target(left, top, right, bottom);
        BOOL ok = PlayEnhMetaFile(pDC->GetSafeHdc(), m_hEmf, &target);
        if (old)
            SelectPalette(pDC->GetSafeHdc(), old, FALSE);
        return ok;
    }
    return FALSE;
}
