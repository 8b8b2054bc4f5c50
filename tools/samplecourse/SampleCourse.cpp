/*
 * Writes a complete course file from a CourseSpec, and supplies a small built-in spec of two
 * books. MakeCourse creates and opens the store, then puts in the settings, pictures and media
 * files. Pages take two passes: the first gives every page its place and GUID in its book and
 * prepares its record, the second adds the elements and writes the page files. The test and the
 * books follow, and the store is flushed and closed last.
 */
#include "tools/samplecourse/SampleCourse.h"
#include "tools/samplecourse/SampleButtons.h"
#include "tools/samplecourse/SampleImages.h"
#include "tools/samplecourse/SampleQuestions.h"
#include "tools/samplecourse/SamplePresentation.h"
#include "tools/samplecourse/SampleText.h"

#include "store/AppFile.h"
#include "store/Crc.h"
#include "store/DataChunk.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/PmtStore.h"

#include <memory>
#include <string>
#include <vector>

namespace samplecourse {

namespace {

PageSpec Page(const std::string& name, const std::string& chapter = "", bool hidden = false)
{
    PageSpec page;
    page.name = name;
    page.chapter = chapter;
    page.hidden = hidden;
    return page;
}

} // namespace

CourseSpec SampleSpec()
{
    CourseSpec spec;
    BookSpec intro;
    intro.name = "Introduction";
    intro.bookId = 1;
    intro.pages = {
        Page("Welcome", "Getting Started"),
        Page("How to Move Around"),
        Page("Author's Notes", "", true),
        Page("The Two Modes", "Modes"),
        Page("Reader Mode"),
    };
    intro.pages[0].sampleText = true;
    BookSpec lessons;
    lessons.name = "Lessons";
    lessons.bookId = 2;
    lessons.pages = {
        Page("First Lesson", "Lesson One"),
        Page("Practice"),
        Page("Second Lesson", "Lesson Two"),
        Page("Summary"),
    };
    spec.books = {intro, lessons};
    spec.buttons = true;
    return spec;
}

namespace {

// The result is false in each case, so a caller can set the message and leave in one statement;
// problem may be null.
bool Fail(std::string* problem, const std::string& text)
{
    if (problem)
        *problem = text;
    return false;
}

bool WriteRecordFile(CPmtStore& store, const char* name, CDataChunk& record, std::vector<CDataChunk> more = {},
                     const std::vector<unsigned char>& bytes = {})
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite))
        return false;
    // The main record comes first, then the further records in the order given. After one failure
    // the rest are skipped, but the file is still closed.
    bool ok = record.WriteToAppFile(file) != 0;
    for (CDataChunk& next : more)
        ok = ok && next.WriteToAppFile(file) != 0;
    // These bytes are records already in stored form, so they are appended as they are.
    if (ok && !bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return ok;
}

std::string FileNameOf(const std::string& path)
{
    // For example, media/a.png gives a.png; a path without a slash is returned whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A page file waiting for the elements that refer to pages made later.
struct PendingPage {
    // The pointers are borrowed: book is held by the book array and page points into the caller's
    // spec, so both must last until the page file is written.
    CNavObjBase* book;
    int index;
    int bookId;
    const PageSpec* page;
    CDataChunk record;
};

} // namespace

bool MakeCourse(const std::string& path, const CourseSpec& spec, std::string* problem)
{
    CPmtStore store;
    // The store is created on disk first and then opened for the writing below. A later failure
    // returns without deleting the file.
    if (!store.CreateFile(path.c_str(), 512, spec.storeSectors, 2048))
        return Fail(problem, "can't create " + path);
    if (!store.Open(path.c_str(), TRUE) || !store.LoadTables())
        return Fail(problem, "can't open " + path);

    CDataChunk settings;
    settings.SetName("CRS_CFG");
    settings.SetInt(20001, spec.width);
    settings.SetInt(20002, spec.height);
    settings.SetInt(20003, spec.screenMode);
    settings.SetInt(20030, 0x00804000);
    settings.SetInt(20012, spec.readerPassword ? 1 : 0);
    // The password's checksum is written whether or not 20012 is set. The cast keeps its 32 bits,
    // so 0xFFFFFFFE is held as -2.
    settings.SetInt(20013, static_cast<int>(ComputeCrc32(spec.password.data(),
                                                          static_cast<unsigned>(spec.password.size()), 0xFFFFFFFFu)));
    settings.SetString(20025, CString(spec.title.c_str()));
    // With no tracking asked for, none of these variables is written. Once one flag is set all
    // seven go in, so a flag that is off is recorded as 0.
    if (const TrackingSpec& t = spec.tracking; t.track || t.sendEmail || t.sendFtp) {
        settings.SetInt(20017, t.track ? 1 : 0);
        settings.SetInt(20019, t.sendEmail ? 1 : 0);
        settings.SetString(20021, CString(t.emailRecipient.c_str()));
        settings.SetInt(20020, t.sendFtp ? 1 : 0);
        settings.SetString(20022, CString(t.ftpAddress.c_str()));
        settings.SetString(20023, CString(t.ftpUser.c_str()));
        settings.SetString(20024, CString(t.ftpPassword.c_str()));
    }
    if (!WriteRecordFile(store, "CourseSettings.cfg", settings))
        return Fail(problem, "can't write the course settings");
    if (spec.pictures && !ImportSamplePictures(store, problem))
        return false;
    // The sample text's link shows a picture of the course: the course
    // holds it even without the picture book.
    bool bSampleText = false;
    for (const BookSpec& book : spec.books)
        for (const PageSpec& page : book.pages)
            bSampleText = bSampleText || page.sampleText;
    if (bSampleText && !spec.pictures && !ImportLinkedPicture(store, problem))
        return false;

    for (const std::string& media : spec.mediaFiles) {
        CAppFile file;
        if (!file.ImportFile(&store, media.c_str(), FileNameOf(media).c_str()))
            return Fail(problem, "can't store " + media);
    }

    CNavObjArray books;
    std::vector<PendingPage> pending;
    for (const BookSpec& bookSpec : spec.books) {
        auto* book = new CNavObjBase(&store, bookSpec.bookId);
        book->SetName(CString(bookSpec.name.c_str()));
        CString fileName;
        fileName.Format("BOOK%04d.NAV", bookSpec.bookId);
        book->SetFileName(fileName);
        book->SetListed(TRUE);
        for (const PageSpec& page : bookSpec.pages) {
            // A page starts a chapter only when it names one: Welcome opens Getting Started, while
            // How to Move Around passes FALSE.
            const int index = book->AddPage(CString(page.name.c_str()), CString(page.chapter.c_str()),
                                            page.chapter.empty() ? FALSE : TRUE, page.hidden ? TRUE : FALSE);
            if (index < 0)
                return Fail(problem, "too many pages");
            // Each page file holds the page's own record: its name and a
            // colour of its own. The page elements add theirs as they come.
            CDataChunk pageRecord;
            pageRecord.SetName("PAGEDATA");
            pageRecord.SetTypeId(200);
            // Variables in the order the page writes them back.
            const unsigned colour = page.colour >= 0 ? static_cast<unsigned>(page.colour)
                                                     : 0x00603000u + 0x00002A10u * static_cast<unsigned>(index);
            // A page without a colour (a negative value) gets one from its index in the book:
            // index 2 gives 0x00603000 + 2 * 0x2A10 = 0x00608420.
            pageRecord.SetInt(202, static_cast<int>(colour));
            pageRecord.SetInt(201, 1);
            pageRecord.SetString(203, CString(page.name.c_str()));
            pageRecord.SetInt(206, bookSpec.bookId);
            DWORD d[4];
            // This is the GUID that findPage hands out later, split over ids 207 to 210.
            book->GetPageGuid(index).GetDWords(d[0], d[1], d[2], d[3]);
            for (int i = 0; i < 4; ++i)
                pageRecord.SetInt(207 + i, static_cast<int>(d[i]));
            pageRecord.SetInt(7, 0);
            pending.push_back({book, index, bookSpec.bookId, &page, pageRecord});
        }
        book->SetModified(TRUE);
        books.Add(book);
    }
    // The page files, with the elements of each page after its record.
    const PageFinder findPage = [&](int bookId, const std::string& name) {
        // Of two pages with the same name in one book, the first is found.
        for (const PendingPage& p : pending)
            if (p.bookId == bookId && p.page->name == name)
                return p.book->GetPageGuid(p.index);
        return CGuidValue();
    };
    // Every page has its GUID by now, so an element can point forward: Welcome in book 1 holds a
    // jump to First Lesson in book 2.
    for (PendingPage& p : pending) {
        std::vector<CDataChunk> more;
        if (p.page->sampleText)
            for (const CDataChunk& text : SampleTextRecords())
                more.push_back(text);
        for (CDataChunk& question : SampleQuestionRecords(p.page->sampleQuestions)) {
            if (!spec.questionNameTail.empty())
                question.SetString(kQuestionReportName,
                                   question.GetString(kQuestionReportName) + spec.questionNameTail.c_str());
            more.push_back(question);
        }
        // This call depends on no flag of the spec, unlike the pictures, buttons and lines below.
        // The order of these steps is the order of the records in the page file.
        AddSampleBackground(more, p.bookId, p.index);
        if (spec.pictures) {
            std::vector<CDataChunk> pictures = PictureRecords(p.bookId, p.index, books);
            more.insert(more.end(), pictures.begin(), pictures.end());
        }
        if (spec.buttons)
            AddSampleButtons(p.bookId, p.page->name, p.page->hidden, findPage, more);
        if (spec.pageLines)
            for (const CDataChunk& line : PageLineRecords(p.page->name))
                more.push_back(line);
        // The elements the course text gives, in their stored form.
        if (!WriteRecordFile(store, p.book->GetPageFileName(p.index), p.record, more, p.page->records))
            return Fail(problem, "can't write a page file");
    }
    if (!WriteSampleTest(store, books, spec.testTitle))
        return Fail(problem, "can't write the sample test");
    if (spec.writeBookList) {
        if (!books.SaveBooks(&store))
            return Fail(problem, "can't write the books");
    } else {
        for (int i = 0; i < books.GetSize(); ++i)
            if (!books.GetAt(i)->Save(0))
                return Fail(problem, "can't write a book");
    }
    // The books were made with the store's address, so the array is emptied while the store is
    // still open. The book pointers in pending must not be used after this.
    books.RemoveAll(0);
    store.Flush();
    store.FlushFile();
    store.Close();
    return true;
}

} // namespace samplecourse
