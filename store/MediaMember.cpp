/*
 * Finds the name under which a disk file goes into the store. Candidate names are tried in turn
 * until one is free or its member already holds the same bytes. ChooseMediaMember drives the
 * search under the application file mutex, Candidate builds each name, and CompareMember decides
 * whether that name is free, shared or taken.
 */
#include "store/MediaMember.h"

#include "platform/core/FileStatus.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxName = 255;
constexpr int kMaxTries = 10000;

// The candidate names in turn: the base name, then "stem(n).ext".
CString Candidate(const CString& strBase, int n)
{
    if (n == 1)
        return strBase;
    // "same.png" with n 2 gives "same(2).png". A dot in first place starts no extension, so ".png"
    // becomes ".png(2)".
    const int nDot = strBase.ReverseFind('.');
    CString strStem = nDot > 0 ? strBase.Left(nDot) : strBase;
    const CString strExt = nDot > 0 ? strBase.Mid(nDot) : CString();
    CString strMark;
    strMark.Format("(%d)", n);
    // The mark and the extension keep their length and the stem gives way: beside "(2)" and ".png"
    // it may have 248 characters.
    const int nRoom = kMaxName - strMark.GetLength() - strExt.GetLength();
    if (strStem.GetLength() > nRoom)
        strStem = strStem.Left(nRoom > 0 ? nRoom : 0);
    return strStem + strMark + strExt;
}

enum class Member { Missing, Same, Different };

// Whether the member of that name holds the disk file's bytes.
Member CompareMember(CPmtStore* pStore, const CString& strName, const CString& strDiskPath, long long nDiskSize)
{
    CAppFile member;
    member.SetMode(APPFILE_SUBFILE);
    try {
        // A member that exists but will not open counts as Different, so its name is passed over
        // instead of being taken as free.
        if (!member.OpenFile(pStore, strName, CFile::modeRead))
            return CAppFile::SubFileExists(pStore, strName) ? Member::Different : Member::Missing;
        if (static_cast<long long>(member.GetLength()) != nDiskSize) {
            member.Close();
            return Member::Different;
        }
        CFile disk;
        if (!disk.Open(strDiskPath, CFile::modeRead | CFile::shareDenyNone)) {
            member.Close();
            return Member::Different;
        }
        constexpr UINT kBlock = 65536;
        std::vector<BYTE> a(kBlock), b(kBlock);
        Member result = Member::Same;
        // Two empty files skip the loop and count as Same. A short read on either side counts as a
        // difference.
        for (long long nLeft = nDiskSize; nLeft > 0;) {
            const UINT nWant = static_cast<UINT>(nLeft < kBlock ? nLeft : kBlock);
            if (member.Read(a.data(), nWant) != nWant || disk.Read(b.data(), nWant) != nWant ||
                std::memcmp(a.data(), b.data(), nWant) != 0) {
                result = Member::Different;
                break;
            }
            nLeft -= nWant;
        }
        disk.Close();
        member.Close();
        return result;
    } catch (CException* e) {
        e->Delete();
        if (member.IsOpen())
            member.Abort();
        // A member that cannot be read is never written over.
        return Member::Different;
    }
}

} // namespace

CString MediaFileBaseName(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind('/');
    const int nBackslash = strPath.ReverseFind('\\');
    const int n = nSlash > nBackslash ? nSlash : nBackslash;
    return n >= 0 ? strPath.Mid(n + 1) : strPath;
}

MediaMemberChoice ChooseMediaMember(CPmtStore* pStore, const CString& strDiskPath)
{
    MediaMemberChoice choice;
    const CString strBase = MediaFileBaseName(strDiskPath);
    choice.strName = strBase;
    CFileStatus status;
    if (!pStore || strBase.IsEmpty() || !CFile::GetStatus(strDiskPath, status))
        return choice;
    const long long nSize = static_cast<long long>(status.m_size);
    // Held for the whole search, so that the answers for the names tried belong to one state of
    // the store as far as others take the same mutex.
    std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
    for (int n = 1; n <= kMaxTries; ++n) {
        const CString strName = Candidate(strBase, n);
        switch (CompareMember(pStore, strName, strDiskPath, nSize)) {
        case Member::Missing:
            choice.strName = strName;
            return choice;
        case Member::Same:
            choice.strName = strName;
            choice.bHeld = TRUE;
            return choice;
        case Member::Different:
            break;
        }
    }
    return choice;
}
