#include "exchange/CourseBuildSink.h"

#include "platform/ui/ListBox.h"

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
    if (g_pLogList)
        g_pLogList->InsertString(-1, pszLine);
}
