#include "exchange/CourseBuildSink.h"

#include "platform/ui/ListBox.h"

#include <cstring>
#include <string>

namespace {
CListBox* g_pLogList = nullptr;
}

BOOL CCourseBuildSink::WriteData(int, CString, const BYTE*, int)
{
    return TRUE;
}

BOOL CCourseBuildSink::WriteData(int, CString, double)
{
    return TRUE;
}

BOOL CCourseBuildSink::WriteData(int, CString, int)
{
    return TRUE;
}

BOOL CCourseBuildSink::WriteData(int, CString, CString)
{
    return TRUE;
}

BOOL CCourseBuildSink::Finish(BOOL)
{
    return TRUE;
}

BOOL CCourseBuildSink::TakeRecord(const CDataChunk&)
{
    return TRUE;
}

void CCourseBuildSink::SetLogListBox(CListBox* pList)
{
    g_pLogList = pList;
}

CListBox* CCourseBuildSink::GetLogListBox()
{
    return g_pLogList;
}

void CCourseBuildSink::Log(const char* pszLine)
{
    if (!g_pLogList || !pszLine)
        return;
    // A line naming a page or a medium by megabytes of characters shows its
    // beginning and an ellipsis: a list lays out each of its lines whole.
    constexpr size_t kShownChars = 1000;
    const size_t nLength = std::strlen(pszLine);
    if (nLength <= kShownChars) {
        g_pLogList->InsertString(-1, pszLine);
        return;
    }
    std::string strShown(pszLine, kShownChars - 1);
    strShown += '\x85';
    g_pLogList->InsertString(-1, strShown.c_str());
}
