// The program's own element kinds with positions and sizes no author can
// make (a damaged or made-up course): the first page of the sample course
// gets one record of every kind the course holds, each with the row's x, y,
// width and height. Shown in Writer mode, saved, shown again in both modes:
// every element holds its values within their ranges, and so does the saved
// page. No window holds pixels for more of itself than can be seen. Run
// under the sanitizers (tools/sanitize.sh), an
// overflow on the way (the page making a text window of x + width, a
// picture drawn at its size) stops the test.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/FileSystem.h"
#include "platform/core/MemFile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/WindowSurfaces.h"
#include "shell/ProgramSetup.h"
#include "store/AppFile.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "store/model/PageElement.h"
#include "store/model/RecordTypeIds.h"
#include "tests/support/CourseCheck.h"
#include "tools/samplecourse/SampleImages.h"
#include "tools/samplecourse/SampleQuestions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

namespace {

using namespace shelltest;

struct Geometry {
    int x, y, cx, cy;
};

std::string Text(const Geometry& g)
{
    return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.cx) + "x" + std::to_string(g.cy);
}

bool InRange(const Geometry& g)
{
    return g.x >= ELEMENT_COORD_MIN && g.x <= ELEMENT_COORD_MAX && g.y >= ELEMENT_COORD_MIN &&
           g.y <= ELEMENT_COORD_MAX && g.cx >= 0 && g.cx <= ELEMENT_SIZE_MAX && g.cy >= 0 && g.cy <= ELEMENT_SIZE_MAX;
}

Geometry Of(CDataChunk& record)
{
    Geometry g {-7, -7, -7, -7};
    record.GetInt(0, g.x);
    record.GetInt(1, g.y);
    record.GetInt(2, g.cx);
    record.GetInt(3, g.cy);
    return g;
}

// The records of a page file of the course, inflated when the page is
// stored compressed.
std::vector<CDataChunk> PageRecords(CPmtStore& store, const CString& name)
{
    std::vector<CDataChunk> records;
    CPage page(nullptr, nullptr, CGuidValue(), name, &store, 0);
    CPageBufferHolder buffer;
    if (!page.LoadPageFileToBuffer(buffer))
        return records;
    const BYTE* p = buffer.GetData();
    const int nLength = buffer.GetLength();
    for (int at = 0; at + DC_HEADER_SIZE <= nLength && std::memcmp(p + at, "CHK", 3) == 0;) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(p + at, nLength - at, &nTotal) || nTotal <= 0)
            break;
        records.push_back(record);
        at += nTotal;
    }
    return records;
}

bool IsPlacedElement(const CString& name)
{
    // The backgrounds fill the page whatever their record says; a browser
    // starts the web engine, which the sanitized tests leave to their own
    // settings (its kind is in the page tests with the others).
    return name != "PAGEDATA" && name != "BKGIMG" && name != "GRADIENT" && name != "EXPLORER" &&
           name != "WEBMEDIA";
}

class ElementGeometry : public SampleCourseRun {
protected:
    void SetUp() override
    {
        // The sample course with its pictures, question holders and test.
        path = user.file("Sample.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::AddSampleHolderElements(spec);
        samplecourse::AddSampleQuiz(spec);
        samplecourse::AddPictureBook(spec);
        std::string problem;
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec, &problem)) << problem;
        program = std::make_unique<CProgramSetup>();
    }
    void TearDown() override
    {
        SampleCourseRun::TearDown();
        program.reset();
    }
    // The program's element kinds, as its main function registers them.
    std::unique_ptr<CProgramSetup> program;
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    // The first page's file, and one record of each element kind found on
    // the course's pages.
    void Collect(CString& strFirstPage, std::vector<CDataChunk>& firstPage, std::vector<CDataChunk>& kinds)
    {
        Start(TRUE);
        strFirstPage = v->GetCurrentBook()->GetPageFileName(v->GetShownPageIndex());
        running.reset();
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), FALSE) && store.LoadTables());
        firstPage = PageRecords(store, strFirstPage);
        ASSERT_FALSE(firstPage.empty());
        std::set<std::string> seen;
        std::unique_ptr<CStringArray> names(store.GetSubFileNames());
        for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
            std::vector<CDataChunk> records = PageRecords(store, names->GetAt(i));
            if (records.empty() || records.front().GetName() != "PAGEDATA")
                continue; // not a page
            for (CDataChunk& record : records)
                if (IsPlacedElement(record.GetName()) && seen.insert(record.GetName().GetString()).second)
                    kinds.push_back(record);
        }
        store.Close();
        // The sample has no film: a film element without its medium.
        if (!seen.count("VIDEO")) {
            CDataChunk video;
            video.SetName("VIDEO");
            video.SetTypeId(RecordTypeIdOf("VIDEO"));
            kinds.push_back(video);
        }
    }
    void WriteFirstPage(const CString& strName, std::vector<CDataChunk> records)
    {
        CMemFile mem;
        for (CDataChunk& r : records) {
            r.UpdateCRC(TRUE);
            r.WriteToFile(mem);
        }
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&store, strName, CFile::modeCreate | CFile::modeWrite));
        file.Write(mem.GetBufferPtr(), static_cast<UINT>(mem.GetLength()));
        file.Close();
        ASSERT_TRUE(store.Close());
    }
    // The elements of the shown page, each with its record's values.
    std::vector<std::pair<std::string, Geometry>> Shown()
    {
        std::vector<std::pair<std::string, Geometry>> shown;
        CPage* page = v->GetCurrentPage();
        if (!page)
            return shown;
        for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Buttons,
                                    PageSlotTable::Questions, PageSlotTable::Editors})
            for (int i = 0; i < page->GetCount(table); ++i)
                if (CPageElement* pElement = page->GetSlot(table, i)) {
                    shown.emplace_back(pElement->GetRecord().GetName().GetString(), Of(pElement->GetRecord()));
                }
        return shown;
    }
};

} // namespace

TEST_F(ElementGeometry, ExtremePositionsAndSizesOfEveryKindAreHeldWhenShownSavedAndShownAgain)
{
    CString strFirstPage;
    std::vector<CDataChunk> firstPage, kinds;
    ASSERT_NO_FATAL_FAILURE(Collect(strFirstPage, firstPage, kinds));
    std::set<std::string> kindNames;
    for (CDataChunk& k : kinds)
        kindNames.insert(k.GetName().GetString());
    for (const char* expected : {"TERTEXT", "IMAGE", "FCNBT", "VIDEO", "SCORE", "LIST", "MC", "MMC", "TF", "FIB", "MATCH", "ORDER"})
        EXPECT_EQ(kindNames.count(expected), 1u) << expected;
    const Geometry rows[] = {
        {10, 20, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {5, 6, -1, -1},
        {5, 6, 0, 0},
        {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
    };
    const std::string made = user.file("made.QXC");
    ASSERT_EQ(0, platform::CopyFileAtomically(path, made, false));
    for (const Geometry& row : rows) {
        SCOPED_TRACE(Text(row));
        ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
        std::vector<CDataChunk> records = firstPage;
        for (const CDataChunk& kind : kinds) {
            CDataChunk record = kind;
            record.SetInt(0, row.x);
            record.SetInt(1, row.y);
            record.SetInt(2, row.cx);
            record.SetInt(3, row.cy);
            records.push_back(record);
        }
        ASSERT_NO_FATAL_FAILURE(WriteFirstPage(strFirstPage, records));

        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass == 0 ? "written" : pass == 1 ? "saved, Writer mode" : "saved, Reader mode");
            mode.reset();
            mode = std::make_unique<ScopedMode>(pass < 2);
            running = std::make_unique<RunningApp>(std::vector<std::string>{path});
            ASSERT_TRUE(running->started);
            ASSERT_TRUE(running->WaitForFirstPage());
            v = running->view();
            AfxPumpPendingMessages();
            // What the page shows is painted; no window holds pixels for
            // more than can be seen of it, however large its record says
            // it is (the main window's area at most).
            running->frame()->UpdateWindow();
            v->UpdateWindow();
            CRect rcFrame;
            running->frame()->GetWindowRect(&rcFrame);
            EXPECT_LE(platform::LargestWindowSurfacePixels(), static_cast<long long>(rcFrame.Width()) * rcFrame.Height());
            // Every element on the page holds values in their ranges, and
            // every added kind is there.
            // (Each kind makes what it can of the held values: a question
            // frame is at least 25 pixels wide, an element off the page
            // may be brought onto it.)
            std::set<std::string> there;
            for (auto& [name, g] : Shown()) {
                EXPECT_TRUE(InRange(g)) << name << " " << Text(g);
                there.insert(name);
            }
            for (const std::string& name : kindNames)
                EXPECT_EQ(there.count(name), 1u) << name;
            if (pass == 0) {
                running->doc()->SetModifiedFlag(TRUE);
                Command(ID_FILE_SAVE);
                EXPECT_FALSE(running->doc()->IsModified());
            }
            running.reset();
        }
        // The saved page holds values in their ranges, and every added kind.
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), FALSE) && store.LoadTables());
        std::vector<CDataChunk> saved = PageRecords(store, strFirstPage);
        store.Close();
        EXPECT_EQ(saved.size(), records.size());
        std::map<std::string, int> nHeld;
        for (CDataChunk& record : saved) {
            if (!IsPlacedElement(record.GetName()))
                continue;
            EXPECT_TRUE(InRange(Of(record))) << record.GetName().GetString() << " " << Text(Of(record));
            ++nHeld[record.GetName().GetString()];
        }
        for (const std::string& name : kindNames)
            EXPECT_GE(nHeld[name], 1) << name;
    }
}
