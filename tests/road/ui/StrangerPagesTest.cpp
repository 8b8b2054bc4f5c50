// Pages a stranger made to overwhelm the reader: more elements than a page
// holds, and pictures that would take gigabytes once decoded. The page
// shows what fits, with one message for the page, and the pictures stay
// within the memory decoded pictures may take.
#include "tests/road/ui/AuthorRoad.h"

#include "images/PictureBudget.h"
#include "shell/ProgramSetup.h"

#include <sys/resource.h>

namespace {

using namespace road;

std::string BigPicture()
{
    // 8000 x 8000 RGB, one colour, 200 KB (tests/images/data/big/README.md).
    return WholeFile(std::string(MEDIA_TEST_DATA) + "/../../images/data/big/png_8000x8000.png");
}

CDataChunk ImageRecord(int i, const std::string& media)
{
    CDataChunk record;
    record.SetName("IMAGE");
    record.SetInt(0, 10 + (i % 20) * 10);
    record.SetInt(1, 10 + (i / 20) * 10);
    record.SetInt(2, 40);
    record.SetInt(3, 30);
    if (!media.empty())
        record.SetString(DC_APP_MEDIA, media.c_str());
    record.UpdateCRC(TRUE);
    return record;
}

// Puts the records at the end of every page of the course and the files
// into it as sub-files.
void Plant(const std::string& path, std::vector<CDataChunk> records, const std::map<std::string, std::string>& files)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    CMemFile extra;
    for (CDataChunk& r : records)
        r.WriteToFile(extra);
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        const CString name = names->GetAt(i);
        if (name.GetLength() <= 3 || name.Right(3).CompareNoCase(".PG") != 0)
            continue;
        CPage page(nullptr, nullptr, CGuidValue(), name, &store, 0);
        CPageBufferHolder buffer;
        ASSERT_TRUE(page.LoadPageFileToBuffer(buffer));
        std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
        bytes.append(reinterpret_cast<const char*>(extra.GetBufferPtr()), static_cast<size_t>(extra.GetLength()));
        CAppFile out;
        out.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(out.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite));
        out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        out.Close();
    }
    for (const auto& [name, bytes] : files) {
        CAppFile out;
        out.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(out.OpenFile(&store, name.c_str(), CFile::modeCreate | CFile::modeWrite));
        out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        out.Close();
    }
    store.Flush();
    store.Close();
}

long PeakKilobytes()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
}

class StrangerPages : public AuthorRoad {};

TEST_F(StrangerPages, APageBeyondItsLimitsSaysSoOnceAndStaysWithinThePictureBudget)
{
    const std::string big = BigPicture();
    ASSERT_GT(big.size(), 100000u);
    struct Case {
        const char* name;
        std::vector<CDataChunk> records;
        std::map<std::string, std::string> files;
        std::vector<std::string> told; // each in the one message
    };
    std::vector<CDataChunk> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(ImageRecord(i, std::string()));
    const Case cases[] = {
        {"three pictures of 8000 x 8000",
         {ImageRecord(0, "BIG1.PNG"), ImageRecord(1, "BIG2.PNG"), ImageRecord(2, "BIG3.PNG")},
         {{"BIG1.PNG", big}, {"BIG2.PNG", big}, {"BIG3.PNG", big}},
         {"The picture BIG1.PNG is too large", "The picture BIG2.PNG is too large",
          "The picture BIG3.PNG is too large"}},
        {"500 pictures", many, {}, {"Too Many Images."}},
    };
    CProgramSetup program;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = user.file(std::string("Stranger") + std::to_string(&c - cases) + ".QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        Plant(path, c.records, c.files);
        const long nPeakBefore = PeakKilobytes();

        // Read as a learner: the first page, then the next and back.
        Start(FALSE, path);
        PumpFor(300);
        for (UINT nID : {ID_NEXT_PAGE, ID_PREV_PAGE}) {
            answers.messages.clear();
            Command(nID);
            PumpFor(300);
            ASSERT_EQ(answers.messages.size(), 1u) << "one message for the page";
            for (const std::string& told : c.told)
                EXPECT_TRUE(Contains(answers.messages.front(), told)) << told << " in " << answers.messages.front();
            EXPECT_LE(images::ChargedPictureBytes(), images::kProgramPictureBytes);
        }
        EXPECT_LT(PeakKilobytes() - nPeakBefore, 120 * 1024) << "kilobytes more at the peak";
        Quit();
    }
}

} // namespace
