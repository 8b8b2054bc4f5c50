// CLoginRecordFile: a list of login lines, each of eight quoted values
// separated by a comma and a blank ("a", "b", ...), a quote inside a value
// written twice. The course keeps two such
// sub-files: "login_config.txt" (field names, required, shown and masked
// flags, one line each) and "login.txt" (one line per user).
#pragma once

#include "platform/core/String.h"
#include "platform/core/StringArray.h"

class CPmtStore;

constexpr int LOGIN_FIELD_COUNT = 8;
constexpr const char* LOGIN_CONFIG_FILE = "login_config.txt";
constexpr const char* LOGIN_USERS_FILE = "login.txt";
// The longest line, in bytes, that reads back as one line (the page store's
// line reader takes no more): a user whose line is longer could never log in.
constexpr int LOGIN_LINE_LIMIT = 511;

// Lines of the configuration.
enum LoginConfigLine {
    LOGIN_LINE_NAMES = 0,
    LOGIN_LINE_REQUIRED = 1,
    LOGIN_LINE_SHOW = 2,
    LOGIN_LINE_PASSWORD = 3,
    LOGIN_CONFIG_LINES = 4,
};

class CLoginRecordFile : public CStringArray {
public:
    // FALSE when the sub-file is missing (the lines stay).
    BOOL LoadFromStore(CPmtStore* pStore, const char* pszName);
    // Replaces the sub-file only once the new content is complete.
    BOOL SaveToStore(CPmtStore* pStore, const char* pszName) const;
    // Replaces the lines by those of a disk text file, read as UTF-8 when
    // the file is valid UTF-8, else as Windows-1252 (as any plain text the
    // program imports). FALSE, the lines unchanged, when the file cannot be
    // read, or when a line is longer than a line may be (LOGIN_LINE_LIMIT):
    // *pnLongLine then tells which (from 1), and 0 otherwise. Blanks around
    // a value without quotes are not part of it ("Ada, secret" gives
    // "secret"); a value in quotes is taken as it stands.
    BOOL Import(const char* pszPath, int* pnLongLine = nullptr);
    // Written beside the file and renamed over it when complete.
    BOOL Export(const char* pszPath) const;
    BOOL AddRecord(const CString& s0, const CString& s1, const CString& s2, const CString& s3, const CString& s4,
                   const CString& s5, const CString& s6, const CString& s7);
    static CString MakeLine(const CString& s0, const CString& s1, const CString& s2, const CString& s3,
                            const CString& s4, const CString& s5, const CString& s6, const CString& s7);
    CString GetField(unsigned nLine, unsigned nField) const;

    // The default configuration (names as the Login dialog or as the
    // configuration pages give them).
    void SetDefaultConfig(BOOL bDialogNames);
    // Loads "login_config.txt"; when it is missing or not four lines, the
    // default takes its place here, and the course stays as it is: a course
    // without a configuration asks its learners nothing, so reading never
    // writes one. FALSE when the default was used.
    BOOL LoadConfig(CPmtStore* pStore, BOOL bDialogNames);

    // Splits text into lines as the page store's line reader does: at most
    // 511 bytes before a line end; "\r\n" and "\n" both end a line.
    void SetFromText(const char* pText, size_t nLength);
    CString ToText() const;
};
