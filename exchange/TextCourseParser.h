// The reader of the text interchange form: a push parser fed in blocks of any
// size. It keeps its whole state (lexer, grammar, one builder per open level)
// between blocks and turns what it reads into calls on the builders, which
// its five factory operations make; a subclass decides what a read builds.
// The record, book and course dumps also make one to reach its schema tables.
#pragma once

#include "exchange/schema/ObjectTypeTable.h"
#include "exchange/schema/VariableTable.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <string>
#include <vector>

class CCourseBuildSink;
class CGuidValue;
class CPmtStore;

enum TextParseError {
    TPE_OK = 0,
    TPE_UNKNOWN = 1,
    TPE_INVALID_POINTER = 2,
    TPE_LONG_WORD = 3,
    TPE_OBJECT_EXPECTED = 4,
    TPE_COLON_EXPECTED = 5,
    TPE_EQUALS_EXPECTED = 6,
    TPE_SEMICOLON_EXPECTED = 7,
    TPE_OPEN_BRACE_EXPECTED = 8,
    TPE_CLOSE_BRACE_EXPECTED = 9,
    TPE_COURSE_EXPECTED = 10,
    TPE_BOOK_EXPECTED = 11,
    TPE_PAGE_EXPECTED = 12,
    TPE_OBJECT_NAME_EXPECTED = 13,
    TPE_INTEGER_EXPECTED = 14,
    TPE_BOOLEAN_EXPECTED = 15,
    TPE_DOUBLE_EXPECTED = 16,
    TPE_BYTEARRAY_EXPECTED = 17,
    TPE_STRING_EXPECTED = 18,
    TPE_UNKNOWN_VARIABLE = 19,
    TPE_UNKNOWN_VARIABLE_TYPE = 20,
    TPE_UNKNOWN_OBJECT = 21,
    TPE_TOO_MANY_NESTED = 22,
    TPE_CANT_OUTPUT = 23,
    TPE_CANT_READ_FILE = 24,
    TPE_UNEXPECTED_EOF = 25,
};

// The interface through which course mode reaches the open course: a new page
// in the current book for every page read, and the page's reload and media
// once its file is written. The course's central view implements it.
class CImportPageHost {
public:
    virtual ~CImportPageHost() = default;
    // Adds a page to the current book, makes it current and gives its page
    // file name; FALSE when no page can be made.
    virtual BOOL CreateNewPage(CString& strPageFile) = 0;
    // The identity of the page CreateNewPage made last, as its book entry
    // gives it: the id of the book that lists it and its GUID. The page's
    // file is written with them. FALSE when the host gives none.
    virtual BOOL NewPageIdentity(int& nBookId, CGuidValue& pageGuid) const { return FALSE; }
    // The current page's file has been written from the file at the path.
    // FALSE when what the page brings with it (its media) could not all be
    // written: the page is not whole, and PageNotStored follows.
    virtual BOOL PageBuilt(const CString& strSourcePath) = 0;
    // The page made last could not be written whole (a full disk): the host
    // takes it out of the course again, with all that was written of it,
    // and the read stores no further page. nPage counts the read's pages
    // from 1.
    virtual void PageNotStored(int nPage, const CString& strPageName) {}
    // A page read after one that could not be stored (or made), read to
    // the end only to be named; nothing of it was written.
    virtual void PageLeftOut(int nPage, const CString& strPageName) {}
    // A file is about to be read into the course.
    virtual void ImportBegins() {}
    // The read that began last failed: the course goes back to how it was
    // before it, without any of the pages it made.
    virtual void ImportFailed() {}
    // The read that began last ended well: what it left out is told.
    virtual void ImportEnds() {}
};

class CTextCourseParser {
public:
    // Bounds on what one read may hold; reaching one is an error with its line.
    static constexpr int kMaxLineLength = 8 * 1024 * 1024;  // TPE_LONG_WORD
    static constexpr int kMaxTokenLength = 16 * 1024 * 1024; // TPE_LONG_WORD
    static constexpr int kMaxSubObjectDepth = 31;            // TPE_TOO_MANY_NESTED
    static constexpr int kMaxObjectsPerPage = 10000;         // TPE_CANT_OUTPUT

    CTextCourseParser();
    virtual ~CTextCourseParser();
    CTextCourseParser(const CTextCourseParser&) = delete;
    CTextCourseParser& operator=(const CTextCourseParser&) = delete;

    // Builder factories; the type name is the object's type, upper-cased.
    virtual CCourseBuildSink* CreateCourseSink();
    virtual CCourseBuildSink* CreateBookSink(CCourseBuildSink* pCourse);
    virtual CCourseBuildSink* CreatePageSink(CCourseBuildSink* pBook);
    virtual CCourseBuildSink* CreateObjectSink(CCourseBuildSink* pPage, const CString& strType);
    virtual CCourseBuildSink* CreateSubObjectSink(CCourseBuildSink* pObject, const CString& strType);

    // Hands the characters to the lexer one by one. At the first error the
    // index of its character goes to *pnPosition and the error is returned.
    TextParseError Feed(const char* pChars, int nLength, int* pnPosition = nullptr);
    TextParseError LexChar(char ch);
    TextParseError ParseToken(const char* pToken, int nLength);
    BOOL IsAtStart() const { return m_nState == 0; }
    // Drops every open level without storing it, then clears the lexer and
    // the grammar.
    void Reset();
    TextParseError WriteValue(CCourseBuildSink* pSink, const char* pValue, int nLength);

    // The bytes of a byte-array value; a new[] block in *ppBytes (null and
    // a count of 0 for an invalid text).
    static BOOL DecodeByteArray(const CString& strText, BYTE** ppBytes, int* pnCount);
    static BOOL DecodeByteArray(const char* pText, int nLength, std::vector<BYTE>& bytes);
    static void GetParseErrorText(int nCode, CString& strText);

    CObjectTypeTable& GetObjectTypeTable() { return m_TypeTable; }
    CVariableTable& GetCourseTable() { return m_CourseTable; }
    CVariableTable& GetBookTable() { return m_BookTable; }
    CVariableTable& GetPageTable() { return m_PageTable; }

    CPmtStore* GetTarget() const { return m_pTarget; }
    const CString& GetPageFileName() const { return m_strPageFile; }
    const CString& GetSourcePath() const { return m_strSourcePath; }
    // 1 while a read adds pages to the open course (course mode).
    int GetMode() const { return m_nMode; }
    // The line of the character being fed, counted from 1.
    int GetLine() const { return m_nLine; }

protected:
    // Every open level closed without storing its work (a read that ended
    // early leaves nothing half-built behind).
    void AbandonLevels();

    CImportPageHost* m_pHost = nullptr;
    CPmtStore* m_pTarget = nullptr;
    CString m_strPageFile;
    CString m_strSourcePath;
    int m_nMode = 0;

private:
    enum Level { LEVEL_COURSE, LEVEL_BOOK, LEVEL_PAGE, LEVEL_OBJECT };

    TextParseError HandToken();
    TextParseError HandChar(char ch);
    BOOL IsName(const char* pszUpper);
    // A body state's variable name: typed form first, then the table.
    BOOL FindVariable(const CVariableTable* pTable, BOOL bSubObject);
    // A word inside a level's braces other than its closing brace: "OBJECT"
    // goes on to a child object, any other word names one of the level's
    // variables, whose value follows.
    TextParseError LevelWord(const std::string& u, const CVariableTable* pTable, BOOL bSubObject, int nObjectState,
                             int nValueState);
    BOOL ParseTypedName(const char* pszUpper);
    void OpenLevel(Level level, const CString& strType);
    // Closes the level and every level inside it; bStore FALSE drops their
    // work. FALSE when a builder could not store its work.
    BOOL CloseLevel(Level level, BOOL bStore);
    BOOL CloseSubObject(BOOL bStore);
    BOOL ClosePage(BOOL bStore);
    BOOL DeleteSink(CCourseBuildSink*& pSink, BOOL bStore);
    CCourseBuildSink* SafeCreate(Level level, CCourseBuildSink* pParent, const CString& strType);

    // lexer
    std::string m_token;
    int m_bBetweenTokens = 1;
    int m_bInString = 0;
    int m_bStringClosed = 0;
    int m_bInComment = 0;
    char m_chPrevious = 0;
    char m_chBeforePrevious = 0;
    int m_nLine = 1;
    int m_nLineLength = 0;

    // grammar
    int m_nState = 0;
    int m_nCourseMode = 0;
    std::string m_upper;

    CVariableTable m_CourseTable;
    CVariableTable m_BookTable;
    CVariableTable m_PageTable;
    CObjectTypeTable m_TypeTable;
    CVariableTable* m_pObjectTable = nullptr;
    std::vector<CVariableTable*> m_SubObjectTables;
    const VariableDescriptor* m_pCurrent = nullptr;
    VariableDescriptor m_Typed {};
    VariableDescriptor m_SubChunkId {};

    CCourseBuildSink* m_pCourseSink = nullptr;
    CCourseBuildSink* m_pBookSink = nullptr;
    CCourseBuildSink* m_pPageSink = nullptr;
    CCourseBuildSink* m_pObjectSink = nullptr;
    std::vector<CCourseBuildSink*> m_SubObjectSinks;
    int m_nObjectsInPage = 0;
    std::vector<BYTE> m_bytes;
    // Course mode: the pages read so far, and whether a page could not be
    // stored, after which the rest are read without storing them.
    int m_nPagesRead = 0;
    BOOL m_bStoreStopped = FALSE;
};
