#include "exchange/TemplateMedia.h"

#include "exchange/TemplateFileParser.h"
#include "images/HotspotArray.h"
#include "images/Image.h"
#include "platform/core/DWordArray.h"
#include "platform/core/ErrorCodes.h"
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
#include <utility>

namespace {

// The folder of a path with its trailing separator; empty for a bare name.
CString FolderOf(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

// Finds, brings in and renames the media of one page. Each name is settled
// once: the same name met again gets the same answer.
class MediaResolver {
public:
    MediaResolver(CPmtStore* pStore, const CString& strRoot, std::vector<CString> subfolders)
        : m_pStore(pStore), m_strRoot(strRoot), m_subfolders(std::move(subfolders))
    {
        if (!m_strRoot.IsEmpty() && m_strRoot[m_strRoot.GetLength() - 1] != '/' &&
            m_strRoot[m_strRoot.GetLength() - 1] != '\\')
            m_strRoot += "/";
    }

    // The member the name becomes; empty when the medium is left out.
    CString Resolve(const CString& strName)
    {
        const std::string key(strName);
        auto found = m_settled.find(key);
        if (found != m_settled.end())
            return found->second;
        const CString strMember = BringIn(strName);
        m_settled.emplace(key, strMember);
        return strMember;
    }

    TemplateMediaResult leftOut;

private:
    void LeaveOut(const CString& strName, std::vector<CString>* pWhy)
    {
        leftOut.missing.push_back(strName);
        if (pWhy)
            pWhy->push_back(strName);
    }

    CString BringIn(const CString& strName)
    {
        // A page read from a file comes from anywhere: it may bring in files
        // of its own folders only.
        if (!CTemplateFileParser::IsMediaNameInside(strName)) {
            LeaveOut(strName, &leftOut.outside);
            return CString();
        }
        CString strDiskName = strName;
        strDiskName.Replace('\\', '/');
        const std::string nativeRoot = platform::NativePath(std::string(m_strRoot));
        for (const CString& strFolder : m_subfolders) {
            const CString strPath = m_strRoot + strFolder + strDiskName;
            const platform::PathBelowFolder found =
                platform::LookBelowFolder(nativeRoot, platform::NativePath(std::string(strPath)));
            if (found == platform::PathBelowFolder::Link) {
                // A link may lead anywhere (a private key, a folder of
                // someone else's): it is not followed, and the author hears
                // its name.
                LeaveOut(strName, &leftOut.links);
                return CString();
            }
            if (found != platform::PathBelowFolder::RegularFile)
                continue;
            // A picture too large to show, or one that cannot be shown at
            // all, leaves the page as a missing one does, and nothing of it
            // is written into the course.
            if (CImage::IsPictureFileName(strPath)) {
                const CImage::PlacingCheck check = CImage::CheckForPage(strPath, nullptr, nullptr);
                if (!check.Fits()) {
                    leftOut.tooLarge.push_back(CImage::NotPlacedText(strName, check));
                    return CString();
                }
            }
            const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
            if (member.bHeld)
                return member.strName;
            if (!leftOut.notCopied.empty()) {
                // The course refused one already: the rest would only fill
                // what room is left, and tell it once each.
                LeaveOut(strName, &leftOut.notCopied);
                return CString();
            }
            BOOL bCopied = FALSE;
            platform::TakeLastWriteError();
            try {
                CAppFile file;
                bCopied = file.ImportFile(m_pStore, strPath.GetString(), member.strName.GetString());
            } catch (CException* e) {
                e->Delete();
            }
            if (!bCopied) {
                // Found, but the course could not take it: said so, never
                // that it was not found.
                const LONG lError = platform::TakeLastWriteError();
                LeaveOut(strName, &leftOut.notCopied);
                if (lError != 0)
                    leftOut.lWriteError = lError;
                return CString();
            }
            leftOut.brought.push_back(member.strName);
            return member.strName;
        }
        LeaveOut(strName, nullptr);
        return CString();
    }

    CPmtStore* m_pStore;
    CString m_strRoot;
    std::vector<CString> m_subfolders;
    std::map<std::string, CString> m_settled;
};

// The records of elements whose own file is the one their MEDIA names: a
// picture or film without it is left out of the page.
BOOL ShowsItsOwnMedium(const CDataChunk& record)
{
    const CString strName = record.GetName();
    return strName == "IMAGE" || strName == "BKGIMG" || strName == "IMGBKG" || strName == "VIDEO";
}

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
    // The template's own folder, then its group folder, looked at from the
    // group folder down.
    std::vector<CString> subfolders;
    const CString strFolder = FolderOf(strTemplatePath);
    const CString strFile = strTemplatePath.Mid(strFolder.GetLength());
    const int nDot = strFile.ReverseFind('.');
    if (nDot > 0)
        subfolders.push_back(strFile.Left(nDot) + "/");
    subfolders.push_back(CString());
    return BringInFrom(pStore, strPageFile, strFolder, subfolders);
}

TemplateMediaResult CTemplateMedia::BringInFrom(CPmtStore* pStore, const CString& strPageFile, const CString& strRoot,
                                                const std::vector<CString>& subfolders)
{
    TemplateMediaResult result;
    std::vector<BYTE> bytes;
    if (!pStore || !ReadPageFile(pStore, strPageFile, bytes))
        return result;
    MediaResolver resolver(pStore, strRoot, subfolders);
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
        CString strOwn;
        if (ShowsItsOwnMedium(record) && record.LookupString(DC_APP_MEDIA, strOwn) && !strOwn.IsEmpty() &&
            resolver.Resolve(strOwn).IsEmpty()) {
            // Its picture or film is not there: the element is left out.
            bChanged = TRUE;
        } else if (ResolveNames(record, resolver)) {
            AppendRecord(record, out);
            bChanged = TRUE;
        } else {
            out.insert(out.end(), bytes.begin() + nOffset, bytes.begin() + nOffset + nTotal);
        }
        nOffset += nTotal;
    }
    result.missing = resolver.leftOut.missing;
    result.links = resolver.leftOut.links;
    result.outside = resolver.leftOut.outside;
    result.notCopied = resolver.leftOut.notCopied;
    result.tooLarge = resolver.leftOut.tooLarge;
    result.lWriteError = resolver.leftOut.lWriteError;
    result.brought = resolver.leftOut.brought;
    result.bDone = !bChanged || WritePageFile(pStore, strPageFile, out);
    return result;
}

void TemplateMediaResult::Add(const TemplateMediaResult& other)
{
    auto addEach = [](std::vector<CString>& to, const std::vector<CString>& from) {
        for (const CString& strName : from)
            if (std::find(to.begin(), to.end(), strName) == to.end())
                to.push_back(strName);
    };
    addEach(missing, other.missing);
    addEach(links, other.links);
    addEach(outside, other.outside);
    addEach(notCopied, other.notCopied);
    addEach(tooLarge, other.tooLarge);
    addEach(brought, other.brought);
    if (other.lWriteError != 0)
        lWriteError = other.lWriteError;
}

CString CTemplateMedia::LeftOutLines(const TemplateMediaResult& result)
{
    CString strLines;
    for (const CString& strName : result.missing) {
        strLines += "\n" + strName;
        if (std::find(result.links.begin(), result.links.end(), strName) != result.links.end())
            strLines += " (a link, which is not followed)";
        else if (std::find(result.outside.begin(), result.outside.end(), strName) != result.outside.end())
            strLines += " (outside the folder)";
        else if (std::find(result.notCopied.begin(), result.notCopied.end(), strName) != result.notCopied.end())
            strLines += result.lWriteError == ERROR_DISK_FULL || result.lWriteError == ERROR_HANDLE_DISK_FULL
                            ? " (found, but the disk is full)"
                            : " (found, but it could not be written into the course)";
    }
    return strLines;
}

CString CTemplateMedia::MissingMessage(const TemplateMediaResult& result)
{
    if (result.missing.empty())
        return CString();
    if (result.notCopied.size() == result.missing.size())
        return "These media files of the template could not be written into the course and are left out of the "
               "page:" +
               LeftOutLines(result);
    return "These media files of the template were not found and are left out of the page:" + LeftOutLines(result);
}
