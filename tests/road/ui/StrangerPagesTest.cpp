// Pages a stranger made to overwhelm the reader: more elements than a page
// holds, and pictures that would take gigabytes once decoded. The page
// shows what fits, with one message for the page, and the pictures stay
// within the memory decoded pictures may take.
#include "tests/road/ui/AuthorRoad.h"

#include "foundation/RunApplication.h"
#include "images/PictureBudget.h"
#include "shell/ProgramSetup.h"
#include "text/FunctionAction.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PeakAllowance.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace road;

std::string BigPicture()
{
    // 8000 x 8000 RGB, one colour, 200 KB (tests/images/data/big/README.md).
    return WholeFile(std::string(MEDIA_TEST_DATA) + "/../../images/data/big/png_8000x8000.png");
}

CDataChunk ImageRecord(int i, const std::string& media)
{
    CDataChunk record = PlacedRecord("IMAGE", 10 + (i % 20) * 10, 10 + (i / 20) * 10, 40, 30);
    if (!media.empty())
        record.SetString(DC_APP_MEDIA, media.c_str());
    record.UpdateCRC(TRUE);
    return record;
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
        bool bOncePerCourse;           // told with the first page only
    };
    std::vector<CDataChunk> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(ImageRecord(i, std::string()));
    const Case cases[] = {
        {"three pictures of 8000 x 8000",
         {ImageRecord(0, "BIG1.PNG"), ImageRecord(1, "BIG2.PNG"), ImageRecord(2, "BIG3.PNG")},
         {{"BIG1.PNG", big}, {"BIG2.PNG", big}, {"BIG3.PNG", big}},
         {"The picture BIG1.PNG is too large", "The picture BIG2.PNG is too large",
          "The picture BIG3.PNG is too large"},
         true},
        {"500 pictures", many, {}, {"Too Many Images."}, false},
    };
    CProgramSetup program;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = user.file(std::string("Stranger") + std::to_string(&c - cases) + ".QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        PlantOnEveryPage(path, c.records, c.files);
        const long nPeakBefore = PeakKilobytes();

        // Read as a learner: the first page, then the next and back. A
        // picture too large to show is told once for the course; a page
        // beyond its limits at each visit.
        answers.messages.clear();
        Start(FALSE, path);
        for (UINT nID : {UINT(0), UINT(ID_NEXT_PAGE), UINT(ID_PREV_PAGE)}) {
            if (nID) {
                answers.messages.clear();
                Command(nID);
                ASSERT_TRUE(WaitForJump(View()));
            }
            if (nID && c.bOncePerCourse) {
                EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
                continue;
            }
            ASSERT_EQ(answers.messages.size(), 1u) << "one message for the page";
            for (const std::string& told : c.told)
                EXPECT_TRUE(Contains(answers.messages.front(), told)) << told << " in " << answers.messages.front();
            EXPECT_LE(images::ChargedPictureBytes(), images::kProgramPictureBytes);
        }
        EXPECT_LT(PeakKilobytes() - nPeakBefore, 120 * 1024) << "kilobytes more at the peak";
        Quit();
    }
}

// Bytes of a field of /proc/self/status (VmRSS, VmHWM); -1 without it.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stoll(line.substr(n + 1)) * 1024;
    return -1;
}

// Pictures of a few kilobytes whose headers ask for hundreds of megabytes
// (tests/images/data/big), each on the pages of a course a learner reads:
// two GIFs of one pixel on a screen of 8000 x 8000 (as a stranger's course
// was found to hold) are told as too large in the page's one message; a
// JPEG of 8000 x 8000 cut to 8 KB is told as claiming more than its file
// holds; a palette
// TIFF of 6400 x 6400 and a run-length BMP of 8000 x 8000 are shown
// without a word; what is told is told once for the course, not again as
// the page is turned.
struct HugeCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> told; // in the page's one message; none when empty
};

std::vector<HugeCase> HugeCases()
{
    auto picture = [](const char* name) { return WholeFile(std::string(IMAGES_TEST_DATA) + "/big/" + name); };
    return {
        {"nothing planted", {}, {}},
        {"two GIFs of one pixel on a screen of 8000 x 8000",
         {{"G8000.GIF", picture("gif_screen_8000x8000.gif")}, {"H8000.GIF", picture("gif_screen_8000x8000.gif")}},
         {"The picture G8000.GIF is too large", "The picture H8000.GIF is too large"}},
        // Cut to 8 KB, far less than its data takes: told once, with its
        // size and the file's.
        {"a JPEG of 8000 x 8000",
         {{"J8000.JPG", picture("jpeg_8000x8000_cut.jpg")}},
         {"The picture J8000.JPG cannot be shown: its header claims 8,000 x 8,000 pixels, more than its file of 8,192 "
          "bytes can hold."}},
        {"a palette TIFF of 6400 x 6400", {{"T6400.TIF", picture("tiff_palette_6400x6400.tif")}}, {}},
        {"a run-length BMP of 8000 x 8000", {{"R8000.BMP", picture("bmp_rle_8000x8000_cut.bmp")}}, {}},
    };
}

// One case in a program of its own (started by the test below): the
// learner reads the course's first page, the next and back, and the peak of
// the program's resident memory is printed. A program of its own has a peak
// of its own, which no earlier test and no memory kept from one can move.
class StrangerPagesRun : public AuthorRoad {};

TEST_F(StrangerPagesRun, ReadsOneCourseOfHugePicturesAndSaysItsPeak)
{
    const char* which = std::getenv("BREVAL_HUGE_CASE");
    if (!which)
        GTEST_SKIP() << "a run of StrangerPages.PicturesThatAskForHugeMemory";
    const std::vector<HugeCase> cases = HugeCases();
    const size_t nCase = std::stoul(which);
    ASSERT_LT(nCase, cases.size());
    const HugeCase& c = cases[nCase];
    CProgramSetup program;
    const std::string path = user.file("Huge.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    std::vector<CDataChunk> records;
    for (const auto& [name, bytes] : c.files)
        records.push_back(ImageRecord(static_cast<int>(records.size()), name));
    PlantOnEveryPage(path, records, c.files);

    answers.messages.clear();
    Start(FALSE, path);
    // Told once for the course, in the first page's one message.
    if (c.told.empty()) {
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    } else {
        ASSERT_EQ(answers.messages.size(), 1u) << "one message for the page";
        for (const std::string& told : c.told)
            EXPECT_TRUE(Contains(answers.messages.front(), told)) << told << " in " << answers.messages.front();
    }
    for (UINT nID : {ID_NEXT_PAGE, ID_PREV_PAGE}) {
        answers.messages.clear();
        Command(nID);
        ASSERT_TRUE(WaitForJump(View()));
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    }
    Quit();
    std::printf("\npeak=%lld\n", StatusBytes("VmHWM"));
    std::fflush(stdout);
}

// Showing the pictures, and turning the page away and back, takes no more
// than the picture budget beyond what the same course takes without them.
// Each course is read in a program of its own, whose whole peak is
// measured. (Measured inside this program, after a reset of its peak, the
// difference depended on what earlier tests had left and once came out
// below zero.)
constexpr long long kPeakAllowance = testsupport::PeakAllowance(images::kPagePictureBytes);

TEST_F(StrangerPages, PicturesThatAskForHugeMemoryAreShownWithinTheBudgetOrToldAsTooLarge)
{
    const std::vector<HugeCase> cases = HugeCases();
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    long long nWithout = -1; // the course's own peak, without the pictures
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string tmp = user.file("tmp" + std::to_string(i));
        ASSERT_TRUE(std::filesystem::create_directories(tmp));
        std::string out;
        int ended = -1;
        {
            testsupport::ScopedEnv what("BREVAL_HUGE_CASE", std::to_string(i));
            // The run's own folders stay inside this test's.
            testsupport::ScopedEnv temp("TMPDIR", tmp);
            out = "\n" + testsupport::ProgramOutput(
                              {self, "--gtest_filter=StrangerPagesRun.ReadsOneCourseOfHugePicturesAndSaysItsPeak"}, -1,
                              &ended);
        }
        ASSERT_EQ(ended, 0) << out;
        const size_t at = out.rfind("\npeak=");
        ASSERT_NE(at, std::string::npos) << out;
        const long long nPeak = std::stoll(out.substr(at + 6));
        ASSERT_GT(nPeak, 0) << out;
        if (nWithout < 0)
            nWithout = nPeak;
        EXPECT_LE(nPeak - nWithout, kPeakAllowance)
            << "bytes more at the peak than without the pictures";
    }
}

// A button of the course opens a document of the course with another
// program. The reader is asked first; answering No copies nothing out of
// the course and runs nothing.
TEST_F(StrangerPages, AnOpenDocumentButtonRefusedByTheReaderCopiesNothing)
{
    CProgramSetup program;
    const std::string path = user.file("Docs.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    CDataChunk button = PlacedRecord("FCNBT", 300, 300, 120, 40);
    button.SetInt(FA_VAR_CODE, FA_OPEN_DOCUMENT);
    button.SetString(FA_VAR_MEDIA, "NOTES.PDF");
    button.UpdateCRC(TRUE);
    PlantOnEveryPage(path, {button}, {{"NOTES.PDF", "%PDF-1.4\n%stranger\n"}});

    std::vector<std::vector<std::string>> launched;
    const foundation::ProcessLauncher previous = foundation::SetProcessLauncher(
        [&](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
    Start(FALSE, path);
    // The planted button among the page's own.
    CFunctionButtonElement* element = nullptr;
    for (int i = 0; i < PAGE_MAX_BUTTONS; ++i) {
        auto* b = dynamic_cast<CFunctionButtonElement*>(View()->GetCurrentPage()->GetSlot(PageSlotTable::Buttons, i));
        if (b && b->GetMediaFileName() == "NOTES.PDF")
            element = b;
    }
    ASSERT_NE(element, nullptr);

    answers.messages.clear();
    answers.Reply("This course wants to open a file", IDNO);
    HWND hButton = element->GetButton().GetSafeHwnd();
    const POINT at{10, 10};
    platform::SimulateMouseButton(hButton, WM_LBUTTONDOWN, at);
    platform::SimulateMouseButton(hButton, WM_LBUTTONUP, at);
    EXPECT_TRUE(PumpUntil([this] { return answers.Saw("This course wants to open a file"); }));
    answers.ClearReplies();
    foundation::SetProcessLauncher(previous);

    EXPECT_TRUE(answers.Saw("This course wants to open a file with another program"));
    EXPECT_TRUE(launched.empty());
    // Nothing of the course went to its media cache, here or elsewhere.
    // (The fallbacks are fresh folders named after the course.)
    std::vector<std::string> folders = {user.file("Docs")};
    for (const auto& [parent, prefix] : {std::pair<std::string, std::string>{user.file("runtime"), "Brevalincoursia-Docs"},
                                         {user.file("cache/Brevalincoursia"), "Docs"}}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(parent, error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                folders.push_back(entry.path().string());
    }
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            ADD_FAILURE() << "copied: " << entry.path();
    }
    Quit();
}

} // namespace
