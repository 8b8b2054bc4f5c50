// The view's course tools: new pages at the end of the current book, pages
// read from an interchange file into the course through the view, and the
// media those pages name brought in from beside the file.
#include "tests/shell/ui/ShellTestSupport.h"

#include "exchange/TemplateFileParser.h"
#include "platform/core/StringArray.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "tests/support/SolidBmp.h"

#include <fstream>
#include <memory>

namespace {

using namespace shelltest;

class ViewTools : public SampleCourseRun {
protected:
    void SetUp() override
    {
        SampleCourseRun::SetUp();
        if (!HasFatalFailure())
            Start(TRUE);
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(user.file(name), std::ios::binary) << text;
    }
    bool Stored(const char* name) { return CAppFile::SubFileExists(v->GetPageStore(), name) != FALSE; }
};

TEST_F(ViewTools, CreateNewPageAddsAnUnloadedPageAtTheEndOfTheCurrentBook)
{
    CNavObjBase* book = v->GetCurrentBook();
    ASSERT_NE(book, nullptr);
    const int before = book->GetPageCount();
    const CString file = v->CreateNewPage();
    ASSERT_FALSE(file.IsEmpty());
    EXPECT_EQ(before + 1, book->GetPageCount());
    EXPECT_EQ(before, book->GetCurrentPage());
    EXPECT_EQ(file, book->GetPageFileName(before));
    EXPECT_EQ("Page Name", book->GetPageName(before));
    EXPECT_EQ("Chapter Name", book->GetEntry(before).strChapterName);
    EXPECT_FALSE(book->IsChapterStart(before));
    ASSERT_NE(v->GetCurrentPage(), nullptr);
    EXPECT_EQ(file, v->GetCurrentPage()->GetFileName());
    EXPECT_TRUE(v->GetCurrentPage()->GetGuid() == book->GetPageGuid(before));
    EXPECT_TRUE(running->doc()->IsModified());

    // Without a current book there is nowhere to add a page.
    v->SetCurrentBook(nullptr);
    EXPECT_TRUE(v->CreateNewPage().IsEmpty());
}

TEST_F(ViewTools, AFullBookGivesNoPage)
{
    CNavObjBase* book = v->GetCurrentBook();
    while (book->GetPageCount() < NAV_MAX_PAGES)
        ASSERT_GE(book->AddPage("x", "", FALSE, FALSE), 0);
    EXPECT_TRUE(v->CreateNewPage().IsEmpty());
    EXPECT_TRUE(script.Saw("Can't add any more pages."));
}

TEST_F(ViewTools, CourseImportAddsPagesAndBringsInTheirMediaFromBesideTheFile)
{
    ::mkdir(user.file("in").c_str(), 0700);
    ::mkdir(user.file("in/COMMON").c_str(), 0700);
    ::mkdir(user.file("in/art").c_str(), 0700);
    testsupport::WriteSolidBmp(user.file("in/beside.bmp"), 8, 8, 200, 40, 40);
    testsupport::WriteSolidBmp(user.file("in/COMMON/shared.bmp"), 8, 8, 200, 40, 40);
    testsupport::WriteSolidBmp(user.file("in/art/deep.bmp"), 8, 8, 200, 40, 40);
    testsupport::WriteSolidBmp(user.file("outside.bmp"), 8, 8, 200, 40, 40);
    Write("in/course.kxf",
          "OBJECT:COURSE{OBJECT:BOOK{\n"
          "OBJECT:PAGE{PAGE_NAME=\"One\";OBJECT:IMAGE{MEDIA=\"beside.bmp\";};OBJECT:IMAGE{MEDIA=\"shared.bmp\";};};\n"
          "OBJECT:PAGE{PAGE_NAME=\"Two\";OBJECT:IMAGE{?PCH_25=\"art\\deep.bmp\";};"
          "OBJECT:IMAGE{?PCH_25=\"../outside.bmp\";};OBJECT:IMAGE{MEDIA=\"missing.bmp\";};};\n"
          "};};\n");
    // An absolute name in the page (the writer keeps only file names, so it
    // comes from a hand-made file).
    CNavObjBase* book = v->GetCurrentBook();
    const int before = book->GetPageCount();

    CTemplateFileParser parser;
    parser.SetHost(v);
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFileIntoCourse(user.file("in/course.kxf").c_str(), &line, v->GetPageStore()));
    ASSERT_EQ(before + 2, book->GetPageCount());
    EXPECT_EQ(before + 1, v->GetShownPageIndex());
    EXPECT_TRUE(v->IsPageShown());
    EXPECT_TRUE(Stored("beside.bmp"));
    EXPECT_TRUE(Stored("shared.bmp"));
    // A medium is a member under its file name, as Insert stores it.
    EXPECT_TRUE(Stored("deep.bmp"));
    EXPECT_FALSE(Stored("../outside.bmp"));
    EXPECT_FALSE(Stored("outside.bmp"));
    EXPECT_FALSE(Stored("missing.bmp"));
    // What did not come is told once, when the import ends.
    EXPECT_TRUE(script.messages.empty());
    v->ImportEnds();
    ASSERT_EQ(1u, script.messages.size());
    EXPECT_NE(std::string::npos, script.messages[0].find("\n../outside.bmp (outside the folder)"));
    EXPECT_NE(std::string::npos, script.messages[0].find("\nmissing.bmp"));
}

TEST_F(ViewTools, ImportPageMediaRefusesNamesOutsideTheFolder)
{
    ::mkdir(user.file("Course").c_str(), 0700);
    testsupport::WriteSolidBmp(user.file("Course/inner.bmp"), 8, 8, 200, 40, 40);
    testsupport::WriteSolidBmp(user.file("abs.bmp"), 8, 8, 200, 40, 40);
    // bRelative 0: the folder named like the file without its extension.
    CNavObjBase* book = v->GetCurrentBook();
    const CString file = v->CreateNewPage();
    CDataChunk page;
    page.SetName("PAGEDATA");
    CDataChunk inner;
    inner.SetName("IMAGE");
    inner.SetString(25, "inner.bmp");
    CDataChunk absolute;
    absolute.SetName("IMAGE");
    absolute.SetString(25, CString(user.file("abs.bmp").c_str()));
    {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(f.OpenFile(v->GetPageStore(), file.GetString(), CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(page.WriteToAppFile(f));
        ASSERT_TRUE(inner.WriteToAppFile(f));
        ASSERT_TRUE(absolute.WriteToAppFile(f));
        f.Close();
    }
    (void)book;
    v->ImportPageMedia(CString(user.file("Course.kxf").c_str()), 0);
    v->ImportEnds();
    EXPECT_TRUE(Stored("inner.bmp"));
    EXPECT_FALSE(Stored(user.file("abs.bmp").c_str()));
    EXPECT_FALSE(Stored("abs.bmp"));
    ASSERT_EQ(1u, script.messages.size());
    EXPECT_NE(std::string::npos, script.messages[0].find(user.file("abs.bmp")));
    // The page names no file the course does not hold: the picture that
    // named one is left out.
    std::unique_ptr<CStringArray> named(v->GetCurrentPage()->GetReferencedFiles());
    ASSERT_TRUE(named);
    ASSERT_EQ(1, named->GetSize());
    EXPECT_EQ(CString("inner.bmp"), named->GetAt(0));

    // Without a source file nothing is looked for.
    script.messages.clear();
    v->ImportPageMedia(CString(), 1);
    v->ImportEnds();
    EXPECT_TRUE(script.messages.empty());
}

// The records of a page file of the course at the path: name, type id and
// the page's GUID words (variables 207 to 210, 0 when missing).
struct StoredRecord {
    std::string name;
    int nTypeId = 0;
    DWORD guid[4] = {};
};

std::vector<StoredRecord> StoredRecords(const std::string& path, const CString& strPage)
{
    std::vector<StoredRecord> out;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return out;
    CPage page(nullptr, nullptr, CGuidValue(), strPage, &store, 0);
    CPageBufferHolder buffer;
    if (page.LoadPageFileToBuffer(buffer)) {
        for (int nOffset = 0; nOffset < buffer.GetLength();) {
            CDataChunk record;
            int nTotal = 0;
            if (!record.LoadFromBlock(buffer.GetData() + nOffset, buffer.GetLength() - nOffset, &nTotal) || nTotal <= 0)
                break;
            StoredRecord stored{record.GetName().GetString(), record.GetTypeId(), {}};
            for (int i = 0; i < 4; ++i) {
                int n = 0;
                record.GetInt(DC_PG_GUID + i, n);
                stored.guid[i] = static_cast<DWORD>(n);
            }
            out.push_back(stored);
            nOffset += nTotal;
        }
    }
    store.Close();
    return out;
}

// Pages read from an interchange file, one carrying another course's page
// record (no type id, that course's GUID): saved, each page record has its
// type id and the GUID of its own page.
TEST_F(ViewTools, ImportedPagesAreSavedWithTheTypeIdOfAPageRecordAndTheirOwnGuids)
{
    ::mkdir(user.file("in").c_str(), 0700);
    testsupport::WriteSolidBmp(user.file("in/beside.bmp"), 8, 8, 200, 40, 40);
    Write("in/course.kxf",
          "OBJECT:COURSE{OBJECT:BOOK{\n"
          "OBJECT:PAGE{OBJECT:PAGEDATA{PAGE_NAME=\"Eins\";?INT_207=11;?INT_208=22;?INT_209=33;?INT_210=44;};"
          "OBJECT:IMAGE{MEDIA=\"beside.bmp\";};};\n"
          "OBJECT:PAGE{PAGE_NAME=\"Zwei\";OBJECT:IMAGE{MEDIA=\"beside.bmp\";};};\n"
          "};};\n");
    CNavObjBase* book = v->GetCurrentBook();
    const int before = book->GetPageCount();
    CTemplateFileParser parser;
    parser.SetHost(v);
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFileIntoCourse(user.file("in/course.kxf").c_str(), &line, v->GetPageStore()));
    ASSERT_EQ(before + 2, book->GetPageCount());
    ASSERT_TRUE(running->doc()->OnSaveDocument(path.c_str()));

    for (int nPage : {before, before + 1}) {
        SCOPED_TRACE(nPage);
        DWORD own[4];
        book->GetPageGuid(nPage).GetDWords(own[0], own[1], own[2], own[3]);
        const std::vector<StoredRecord> records = StoredRecords(path, book->GetPageFileName(nPage));
        ASSERT_FALSE(records.empty());
        int nPageRecords = 0;
        for (const StoredRecord& r : records) {
            if (r.name != "PAGEDATA")
                continue;
            ++nPageRecords;
            EXPECT_EQ(r.nTypeId, PAGE_RECORD_TYPE_ID);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(r.guid[i], own[i]);
        }
        EXPECT_EQ(records.front().name, "PAGEDATA");
        EXPECT_EQ(nPageRecords, 1);
    }
}

} // namespace
