#include "exchange/TemplateMedia.h"

#include "exchange/TemplateFileParser.h"
#include "images/HotspotArray.h"
#include "platform/core/DWordArray.h"
#include "platform/core/FileException.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/MediaMember.h"
#include "store/model/Page.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// The folder of a path with its trailing separator; empty for a bare name.
CString FolderOf(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

BOOL IsPlainFile(const CString& strPath)
{
    const std::string native = platform::NativePath(std::string(strPath));
    return !native.empty() && platform::PathExists(native) && !platform::IsFolder(native);
}

// Finds, brings in and renames the media of one template. Each name is
// settled once: the same name met again gets the same answer.
class MediaResolver {
public:
    MediaResolver(CPmtStore* pStore, const CString& strTemplatePath) : m_pStore(pStore)
    {
        const CString strFolder = FolderOf(strTemplatePath);
        const CString strFile = strTemplatePath.Mid(strFolder.GetLength());
        const int nDot = strFile.ReverseFind('.');
        if (nDot > 0)
            m_folders.push_back(strFolder + strFile.Left(nDot) + "/");
        m_folders.push_back(strFolder);
    }

    // The member the name becomes; empty when the medium is left out.
    CString Resolve(const CString& strName)
    {
        const std::string key(strName);
        auto found = m_settled.find(key);
        if (found != m_settled.end())
            return found->second;
        const CString strMember = BringIn(strName);
        if (strMember.IsEmpty() && std::find(missing.begin(), missing.end(), strName) == missing.end())
            missing.push_back(strName);
        m_settled.emplace(key, strMember);
        return strMember;
    }

    std::vector<CString> missing;

private:
    CString BringIn(const CString& strName)
    {
        // A template comes from anywhere: it may bring in files of its own
        // folders only.
        if (!CTemplateFileParser::IsMediaNameInside(strName))
            return CString();
        CString strDiskName = strName;
        strDiskName.Replace('\\', '/');
        for (const CString& strFolder : m_folders) {
            const CString strPath = strFolder + strDiskName;
            if (!IsPlainFile(strPath))
                continue;
            const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
            if (member.bHeld)
                return member.strName;
            BOOL bCopied = FALSE;
            try {
                CAppFile file;
                bCopied = file.ImportFile(m_pStore, strPath.GetString(), member.strName.GetString());
            } catch (CException* e) {
                e->Delete();
            }
            return bCopied ? member.strName : CString();
        }
        return CString();
    }

    CPmtStore* m_pStore;
    std::vector<CString> m_folders;
    std::map<std::string, CString> m_settled;
};

// The variables of a record (and of its nested records) that name a file.
constexpr int kNamedFiles[] = {DC_APP_MEDIA, DC_FB_FACE_IMAGE, DC_FB_ROLLOVER_IMAGE};

BOOL ResolveNames(CDataChunk& record, MediaResolver& resolver);

// The regions' actions of a picture's hot spots name sounds and films too.
BOOL ResolveHotspots(CDataChunk& record, MediaResolver& resolver)
{
    int nLength = 0;
    const void* pBlock = nullptr;
    if (!record.GetCharArray(DC_IMAGE_HOTSPOTS, &nLength, &pBlock) || !pBlock)
        return FALSE;
    CHotspotArray regions;
    if (!regions.Unpack(static_cast<const BYTE*>(pBlock), nLength))
        return FALSE;
    BOOL bChanged = FALSE;
    for (int i = 0; i < regions.GetSize(); ++i) {
        CString& strFile = regions.GetAt(i)->m_action.m_strMediaFile;
        if (strFile.IsEmpty())
            continue;
        const CString strMember = resolver.Resolve(strFile);
        if (strMember != strFile) {
            strFile = strMember;
            bChanged = TRUE;
        }
    }
    if (!bChanged)
        return FALSE;
    std::unique_ptr<BYTE[]> packed(regions.Pack());
    return packed && record.SetCharArray(DC_IMAGE_HOTSPOTS, regions.GetPackedSize(), packed.get());
}

BOOL ResolveNames(CDataChunk& record, MediaResolver& resolver)
{
    BOOL bChanged = FALSE;
    for (int nId : kNamedFiles) {
        CString strName;
        if (!record.LookupString(nId, strName) || strName.IsEmpty())
            continue;
        const CString strMember = resolver.Resolve(strName);
        if (strMember == strName)
            continue;
        // A medium left out is not named at all: the element stays empty.
        bChanged = (strMember.IsEmpty() ? record.DeleteVariable(nId) : record.SetString(nId, strMember)) || bChanged;
    }
    bChanged = ResolveHotspots(record, resolver) || bChanged;
    std::unique_ptr<CDWordArray> ids(record.GetVariableIds());
    for (INT_PTR i = 0; ids && i < ids->GetSize(); ++i) {
        const int nId = static_cast<int>(ids->GetAt(i));
        std::unique_ptr<CDataChunk> nested(record.GetSubChunk(nId));
        if (nested && ResolveNames(*nested, resolver)) {
            record.SetDataChunk(nId, nested.get());
            bChanged = TRUE;
        }
    }
    return bChanged;
}

BOOL ReadPageFile(CPmtStore* pStore, const CString& strPageFile, std::vector<BYTE>& bytes)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    try {
        if (!file.OpenFile(pStore, strPageFile.GetString(), CFile::modeRead))
            return FALSE;
        bytes.resize(file.GetLength());
        const BOOL bRead = bytes.empty() || file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
        file.Close();
        return bRead;
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
}

BOOL WritePageFile(CPmtStore* pStore, const CString& strPageFile, const std::vector<BYTE>& bytes)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    try {
        if (!file.OpenFile(pStore, strPageFile.GetString(), CFile::modeCreate | CFile::modeReadWrite))
            return FALSE;
        if (!bytes.empty())
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
}

void AppendRecord(CDataChunk& record, std::vector<BYTE>& out)
{
    record.UpdateCRC(TRUE);
    BYTE header[DC_HEADER_SIZE];
    record.GetHeaderBytes(header);
    out.insert(out.end(), header, header + DC_HEADER_SIZE);
    if (record.GetUsedLength() > 0)
        out.insert(out.end(), record.GetBuffer(), record.GetBuffer() + record.GetUsedLength());
}

} // namespace

TemplateMediaResult CTemplateMedia::BringIn(CPmtStore* pStore, const CString& strPageFile,
                                            const CString& strTemplatePath)
{
    TemplateMediaResult result;
    std::vector<BYTE> bytes;
    if (!pStore || !ReadPageFile(pStore, strPageFile, bytes))
        return result;
    MediaResolver resolver(pStore, strTemplatePath);
    std::vector<BYTE> out;
    out.reserve(bytes.size());
    BOOL bChanged = FALSE;
    int nOffset = 0;
    const int nLength = static_cast<int>(bytes.size());
    while (nOffset < nLength) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(bytes.data() + nOffset, nLength - nOffset, &nTotal) || nTotal <= 0) {
            // What the reader wrote is whole; anything else stays as it is.
            out.insert(out.end(), bytes.begin() + nOffset, bytes.end());
            break;
        }
        CString strMedium;
        const BOOL bNamedMedium = record.LookupString(DC_APP_MEDIA, strMedium) && !strMedium.IsEmpty();
        if (ResolveNames(record, resolver)) {
            // A picture or film whose medium was left out goes with it: no
            // element of the page shows a medium it does not name.
            const CString strKind = record.GetName();
            const BOOL bShowsMedium = strKind == "IMAGE" || strKind == "BKGIMG" || strKind == "VIDEO";
            if (!(bShowsMedium && bNamedMedium && !record.LookupString(DC_APP_MEDIA, strMedium)))
                AppendRecord(record, out);
            bChanged = TRUE;
        } else {
            out.insert(out.end(), bytes.begin() + nOffset, bytes.begin() + nOffset + nTotal);
        }
        nOffset += nTotal;
    }
    result.missing = resolver.missing;
    result.bDone = !bChanged || WritePageFile(pStore, strPageFile, out);
    return result;
}

CString CTemplateMedia::MissingMessage(const std::vector<CString>& missing)
{
    if (missing.empty())
        return CString();
    CString strText = "These media files of the template were not found and are left out of the page:";
    for (const CString& strName : missing)
        strText += "\n" + strName;
    return strText;
}
