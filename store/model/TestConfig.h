// A test configuration: which books give questions to a test, how many and
// in which order, and what happens around the test. Stored in the course as
// a ".TST" text file, one value per line.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "store/model/TestBookEntry.h"

#include <vector>

class CPmtStore;

class CTestConfig {
public:
    // The first line of each version of the file.
    static const char* const kVersion1Guid;
    static const char* const kVersion2Guid;
    static const char* const kVersion3Guid;
    // Entry counts above this are refused as damaged (a test draws from at
    // most one entry per book of a course).
    enum { kMaxEntries = 4096 };

    CTestConfig();
    virtual ~CTestConfig() = default;

    // Reads or writes the named file in the page store m_pStore. Save with an
    // empty name writes to the file last loaded or saved.
    BOOL Load(const char* pszFileName);
    BOOL Save(const char* pszFileName);

    // The file's content; ReadFromText returns FALSE for a version it does
    // not read or a damaged entry count. *pstrError (when given) gets why.
    BOOL ReadFromText(const char* pData, int nLength, CString* pstrError = nullptr);
    CString FormatText() const;

    CString GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& title) { m_strTitle = title; }

    int GetSize() const { return static_cast<int>(m_Entries.size()); }
    int GetCount() const { return GetSize(); }
    CTestBookEntry GetEntry(int nIndex) const { return m_Entries.at(static_cast<size_t>(nIndex)); }
    CTestBookEntry& GetEntryAt(int nIndex) { return m_Entries.at(static_cast<size_t>(nIndex)); }
    int Add(const CTestBookEntry& entry);
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll() { m_Entries.clear(); }
    int FindEntryByFile(const char* pszBookFile) const;

    int m_bRestrictUsers;
    int m_bShowScore;
    int m_bAllowReview;
    int m_bShowCertificate;
    double m_dMinPercent;
    int m_nCertBookId;
    CGuidValue m_CertPageGuid;
    CString m_strCertPageName;
    CPmtStore* m_pStore;
    CString m_strFileName;
    CString m_strTitle;

private:
    std::vector<CTestBookEntry> m_Entries;
};
