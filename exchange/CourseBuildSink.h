// The base of the builders that receive what the text interchange reader
// reads: one builder per open level (course, book, page, object, sub-object).
// The reader hands every value to the builder of its level and deletes the
// builder when the level closes; Finish, just before, stores its work.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CDataChunk;
class CListBox;

class CCourseBuildSink {
public:
    CCourseBuildSink() = default;
    virtual ~CCourseBuildSink() = default;
    CCourseBuildSink(const CCourseBuildSink&) = delete;
    CCourseBuildSink& operator=(const CCourseBuildSink&) = delete;

    // FALSE refuses the value (the reader reports "Can't output data").
    // The constant name is the variable's DC_ name, empty for a typed name.
    virtual BOOL WriteData(int nId, CString strConstant, const BYTE* pBytes, int nCount);
    virtual BOOL WriteData(int nId, CString strConstant, double dValue);
    virtual BOOL WriteData(int nId, CString strConstant, int nValue);
    virtual BOOL WriteData(int nId, CString strConstant, CString strValue);

    // Called once when the level closes: bStore TRUE stores the builder's
    // work, FALSE (a read that stopped early) drops it. FALSE when the work
    // could not be stored.
    virtual BOOL Finish(BOOL bStore);
    // A finished element record handed up from an object builder; the base
    // drops it.
    virtual BOOL TakeRecord(const CDataChunk& record);
    // The record that a sub-object is stored into; none by default.
    virtual CDataChunk* GetRecord() { return nullptr; }

    // The list box that shows the build step by step while the import dialog
    // is open; null otherwise.
    static void SetLogListBox(CListBox* pList);
    static CListBox* GetLogListBox();
    static void Log(const char* pszLine);
};
