/*
 * Turns the text form of a course into a CourseSpec by giving the interchange parser its own
 * sinks, which collect values instead of writing them to a store. Course values go straight into
 * the spec, while a page is gathered in its sink and copied into its book at Finish, and the book
 * likewise into the spec. A page must therefore finish before its book does, or it is lost. A
 * separate function lists the media files that go with such a text.
 */
#include "tools/samplecourse/CourseText.h"

#include "exchange/BookSink.h"
#include "exchange/CourseSink.h"
#include "exchange/PageSink.h"
#include "exchange/TemplateFileParser.h"
#include "platform/core/FileFind.h"
#include "platform/core/Path.h"
#include "store/DataChunk.h"

#include <algorithm>

namespace samplecourse {

namespace {

// Ids the text uses beyond the level tables (the book record's own ids for a
// page entry, and the page record's colour).
constexpr int kCourseName = 100;
constexpr int kCourseWidth = 20001;
constexpr int kCourseHeight = 20002;
constexpr int kCourseScreenMode = 20003;
// The course settings' tracking of test results.
constexpr int kTrack = 20017;
constexpr int kSendEmail = 20019;
constexpr int kSendFtp = 20020;
constexpr int kEmailRecipient = 20021;
constexpr int kFtpAddress = 20022;
constexpr int kFtpUser = 20023;
constexpr int kFtpPassword = 20024;
constexpr int kBookName = 50004;
constexpr int kBookId = 50003;
constexpr int kPageName = 203;
constexpr int kPageColour = 202;
constexpr int kChapterName = 130000;
constexpr int kHidden = 80000;

class CourseTextSink : public CCourseSink {
public:
    // The base class gets no store; what is read lands in the caller's spec, which must outlive
    // the sink.
    explicit CourseTextSink(CourseSpec* pSpec) : CCourseSink(nullptr), m_pSpec(pSpec) {}
    BOOL WriteData(int nId, CString, int nValue) override
    {
        switch (nId) {
        case kCourseWidth: m_pSpec->width = nValue; return TRUE;
        case kCourseHeight: m_pSpec->height = nValue; return TRUE;
        case kCourseScreenMode: m_pSpec->screenMode = nValue; return TRUE;
        // Any nonzero number switches a flag on, so 2 counts the same as 1.
        case kTrack: m_pSpec->tracking.track = nValue != 0; return TRUE;
        case kSendEmail: m_pSpec->tracking.sendEmail = nValue != 0; return TRUE;
        case kSendFtp: m_pSpec->tracking.sendFtp = nValue != 0; return TRUE;
        default: return FALSE;
        }
    }
    BOOL WriteData(int nId, CString, CString strValue) override
    {
        TrackingSpec& t = m_pSpec->tracking;
        switch (nId) {
        // The title is read under id 100 here, but MakeCourse stores it in the settings record as
        // 20025. The tracking ids are the same on both sides.
        case kCourseName: m_pSpec->title = strValue.GetString(); return TRUE;
        case kEmailRecipient: t.emailRecipient = strValue.GetString(); return TRUE;
        case kFtpAddress: t.ftpAddress = strValue.GetString(); return TRUE;
        case kFtpUser: t.ftpUser = strValue.GetString(); return TRUE;
        case kFtpPassword: t.ftpPassword = strValue.GetString(); return TRUE;
        default: return FALSE;
        }
    }
    BOOL WriteData(int, CString, double) override { return FALSE; }
    BOOL WriteData(int, CString, const BYTE*, int) override { return FALSE; }
    CourseSpec* Spec() const { return m_pSpec; }

private:
    CourseSpec* m_pSpec;
};

class BookTextSink : public CBookSink {
public:
    BookTextSink(CCourseBuildSink* pCourse, int nDefaultId) : CBookSink(pCourse) { m_book.bookId = nDefaultId; }
    BOOL WriteData(int nId, CString, int nValue) override
    {
        // An id below 1 is turned down, and the default from CreateBookSink stays.
        if (nId != kBookId || nValue < 1)
            return FALSE;
        m_book.bookId = nValue;
        return TRUE;
    }
    BOOL WriteData(int nId, CString, CString strValue) override
    {
        if (nId != kBookName)
            return FALSE;
        m_book.name = strValue.GetString();
        return TRUE;
    }
    BOOL WriteData(int, CString, double) override { return FALSE; }
    BOOL WriteData(int, CString, const BYTE*, int) override { return FALSE; }
    BOOL Finish(BOOL bStore) override
    {
        // The cast gives null for a parent of another class. A book is added only when there is a
        // course sink and the parser asks to store it.
        auto* pCourse = dynamic_cast<CourseTextSink*>(GetParent());
        if (bStore && pCourse)
            pCourse->Spec()->books.push_back(m_book);
        return TRUE;
    }
    BookSpec& Book() { return m_book; }

private:
    BookSpec m_book;
};

// Collects the element records through the reader's own page builder (which
// writes nothing without a store) and the page's entry values.
class PageTextSink : public CPageSink {
public:
    explicit PageTextSink(CCourseBuildSink* pBook) : CPageSink(nullptr, CString()), m_pBook(dynamic_cast<BookTextSink*>(pBook)) {}
    BOOL WriteData(int nId, CString, int nValue) override
    {
        if (nId == kHidden) {
            m_page.hidden = nValue != 0;
            return TRUE;
        }
        if (nId == kPageColour) {
            // The step through unsigned keeps the colour from turning negative: 0xFFFFFFFF arrives
            // as -1 and is kept as 4294967295. MakeCourse reads a negative colour as none given
            // and picks one by page index.
            m_page.colour = static_cast<long long>(static_cast<unsigned>(nValue));
            return TRUE;
        }
        return FALSE;
    }
    BOOL WriteData(int nId, CString, CString strValue) override
    {
        if (nId == kPageName) {
            m_page.name = strValue.GetString();
            return TRUE;
        }
        if (nId == kChapterName) {
            m_page.chapter = strValue.GetString();
            // An empty name is refused, since MakeCourse takes an empty chapter to mean that the
            // page starts none.
            return !m_page.chapter.empty();
        }
        return FALSE;
    }
    BOOL WriteData(int, CString, double) override { return FALSE; }
    BOOL WriteData(int, CString, const BYTE*, int) override { return FALSE; }
    BOOL TakeRecord(const CDataChunk& record) override
    {
        // The page's own record is made from the page values.
        if (record.GetName() == "PAGEDATA")
            return FALSE;
        return CPageSink::TakeRecord(record);
    }
    BOOL Finish(BOOL bStore) override
    {
        if (bStore && m_pBook) {
            // The records leave the page builder as one run of bytes, which MakeCourse writes
            // unchanged at the end of the page file.
            m_page.records = GetRecords();
            m_pBook->Book().pages.push_back(m_page);
        }
        return TRUE;
    }

private:
    BookTextSink* m_pBook;
    PageSpec m_page;
};

class CourseTextParser : public CTemplateFileParser {
public:
    explicit CourseTextParser(CourseSpec* pSpec) : m_pSpec(pSpec) {}
    CCourseBuildSink* CreateCourseSink() override { return new CourseTextSink(m_pSpec); }
    CCourseBuildSink* CreateBookSink(CCourseBuildSink* pCourse) override
    {
        // Books already in the spec are counted: with none there the default is 1, with one it is
        // 2. An id in the text replaces it.
        int nDefaultId = static_cast<int>(m_pSpec->books.size()) + 1;
        return new BookTextSink(pCourse, nDefaultId);
    }
    CCourseBuildSink* CreatePageSink(CCourseBuildSink* pBook) override { return new PageTextSink(pBook); }

private:
    CourseSpec* m_pSpec;
};

} // namespace

bool ReadCourseText(const std::string& path, CourseSpec* spec, std::string* problem)
{
    CourseTextParser parser(spec);
    int line = 0;
    // Course values reach the spec directly, so a failed read can leave it partly filled.
    TextParseError result = parser.ParseFile(path.c_str(), &line, CString(), nullptr);
    if (result == TPE_OK)
        return true;
    if (problem) {
        CString text;
        CTextCourseParser::GetParseErrorText(result, text);
        *problem = platform::NativePathNoMatch(path) + ":" + std::to_string(line) + ": " + text.GetString();
    }
    return false;
}

std::vector<std::string> ListMediaFolder(const std::string& folder)
{
    std::vector<std::string> files;
    CFileFind find;
    BOOL bMore = find.FindFile(CString((folder + "/*").c_str()));
    while (bMore) {
        // FindNextFile makes the next match current and tells whether another follows. It has to
        // run before the name is asked for, and the last file is handled in the pass where bMore
        // is already FALSE.
        bMore = find.FindNextFile();
        const CString strName = find.GetFileName();
        if (strName.IsEmpty() || strName[0] == '.' || strName == "README.md" || find.IsDirectory())
            continue;
        files.push_back(find.GetFilePath().str());
    }
    // A folder search promises no order; sorting makes the same folder give the same list each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace samplecourse
