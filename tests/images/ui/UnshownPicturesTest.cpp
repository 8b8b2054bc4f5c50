// A picture that cannot be shown (an empty file, one cut short, one with
// bytes changed: of every kind the program reads; a file of a kind it does
// not read) is told in exactly one message that names the file, whether it
// is a picture of the page, the page's background or a button's face, and
// however often its page is visited while the course is open; opened
// again, the course tells it again. A picture that can be shown is told
// nothing.
#include "ImageTestSupport.h"
#include "images/FacePictureReader.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/PictureBudget.h"
#include "images/PictureProblems.h"
#include "platform/core/Codepage.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "platform/ui/Wnd.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using imagetest::Fixture;
using imagetest::MessageRecorder;

// A view of 160 x 120 in Reader mode.
class ViewHost : public CPageHost {
public:
    ViewHost() { view.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, CRect(0, 0, 160, 120), nullptr, 0); }
    BOOL HasWindow() const override { return TRUE; }
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    CRect GetClientRect() const override { return CRect(0, 0, 160, 120); }
    BOOL IsReaderMode() const override { return TRUE; }
    CWnd view;
};

enum class Holder { Picture, Background, ButtonFace };

class UnshownPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_imageKind = CImageElement::RegisterKind();
        m_path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(m_path.c_str(), 512, 4096, 512));
        // Named as the program names the course it opens.
        m_store.SetCourseName(platform::ProgramPath(m_path));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
        m_guid.SetDWords(0x11111111, 0x22222222, 0, 0);
        // The pictures lie in a folder named beyond ASCII.
        std::filesystem::create_directory(m_dir.file("Bilder \xC3\x9C"));
    }
    void TearDown() override { m_store.Close(); }

    // The course closed and opened again, as the program opens a course.
    void OpenCourseAgain()
    {
        m_store.Close();
        m_store.SetCourseName(CString());
        m_store.SetCourseName(platform::ProgramPath(m_path));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
    }

    // The fixture copied into the folder; its name as the program holds it.
    CString Place(const std::string& fixture)
    {
        const std::string name = std::filesystem::path(fixture).filename().string();
        const std::string target = m_dir.file("Bilder \xC3\x9C/" + name);
        std::filesystem::copy_file(Fixture(fixture.c_str()), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return platform::ProgramPath(target);
    }

    // Shows the picture as the holder does, and lets the page finish
    // loading.
    void Show(Holder holder, const CString& strFile)
    {
        if (holder == Holder::ButtonFace) {
            const HBITMAP hFace = ReadFacePicture(strFile, &m_store, 40, 30);
            if (hFace)
                DeleteObject(hFace);
            return;
        }
        CDataChunk record;
        record.SetName(holder == Holder::Background ? "BKGIMG" : "IMAGE");
        record.SetTypeId(IMAGE_RECORD_TYPE_ID);
        record.SetInt(0, 10);
        record.SetInt(1, 10);
        record.SetInt(2, 80);
        record.SetInt(3, 60);
        record.SetString(IMAGE_VAR_FILE, strFile);
        record.UpdateCRC(TRUE);
        CMemFile memory;
        record.WriteToFile(memory);
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, m_strName, CFile::modeCreate | CFile::modeWrite));
        file.Write(memory.GetBufferPtr(), static_cast<UINT>(memory.GetLength()));
        file.Close();
        auto page = std::make_unique<CPage>(&m_host, nullptr, m_guid, m_strName, &m_store, 3);
        page->LoadPage();
    }

    ViewHost m_host;
    testsupport::TempDir m_dir;
    std::unique_ptr<CElementKindRegistration> m_imageKind;
    std::string m_path;
    CPmtStore m_store;
    CGuidValue m_guid;
    CString m_strName = "00000003111111112222222.PG";
};

TEST_F(UnshownPictures, EachIsToldOnceNamingTheFileWhereverItIsShown)
{
    const struct {
        const char* fixture;
        bool shown;
    } cases[] = {
        {"damaged/empty.bmp", false},    {"damaged/cut.bmp", false},     {"damaged/flipped.bmp", false},
        {"damaged/header.bmp", false},   {"damaged/empty.gif", false},   {"damaged/cut.gif", false},
        {"damaged/flipped.gif", false},  {"damaged/empty.jpg", false},   {"damaged/cut.jpg", false},
        {"damaged/flipped.jpg", false},  {"damaged/empty.pcx", false},   {"damaged/cut.pcx", false},
        {"damaged/flipped.pcx", false},  {"damaged/empty.png", false},   {"damaged/cut.png", false},
        {"damaged/flipped.png", false},  {"damaged/halfway.png", false}, {"damaged/empty.tif", false},
        {"damaged/cut.tif", false},      {"damaged/flipped.tif", false}, {"damaged/halfway.tif", false},
        {"damaged/empty.wmf", false},    {"damaged/cut.wmf", false},     {"damaged/flipped.wmf", false},
        {"damaged/empty.emf", false},    {"damaged/cut.emf", false},     {"damaged/flipped.emf", false},
        {"damaged/empty.plt", false},    {"damaged/cut.plt", false},     {"damaged/flipped.plt", false},
        // Files of no kind the program shows: a text, and a picture named
        // as a text.
        {"damaged/notes.xyz", false},    {"damaged/quad.txt", false},
        // Pictures that show are told nothing.
        {"bmp_24bit.bmp", true},         {"gif_quad.gif", true},         {"jpeg_colour.jpg", true},
        {"pcx_8bit.pcx", true},          {"png_rgb8.png", true},         {"tiff_lzw.tif", true},
        {"emf_inkscape.emf", true},      {"wmf_inkscape_placeable.wmf", true}, {"plt_graph.plt", true},
    };
    const struct {
        Holder holder;
        const char* name;
    } holders[] = {
        {Holder::Picture, "picture"},
        {Holder::Background, "background"},
        {Holder::ButtonFace, "button face"},
    };
    auto check = [](const MessageRecorder& messages, bool shown, const CString& file) {
        if (shown) {
            EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
            return;
        }
        EXPECT_EQ(messages.texts.size(), 1u);
        for (const std::string& text : messages.texts)
            EXPECT_NE(text.find("[" + std::string(file.GetString()) + "]"), std::string::npos) << text;
    };
    for (const auto& c : cases) {
        const CString file = Place(c.fixture);
        // Its page visited three times, in a course opened anew for each
        // holder.
        for (const auto& h : holders) {
            SCOPED_TRACE(std::string(c.fixture) + " as " + h.name);
            OpenCourseAgain();
            MessageRecorder messages;
            for (int nVisit = 0; nVisit < 3; ++nVisit)
                Show(h.holder, file);
            check(messages, c.shown, file);
        }
        // Shown by every holder while the course is open: told once.
        SCOPED_TRACE(std::string(c.fixture) + " by every holder");
        OpenCourseAgain();
        MessageRecorder messages;
        for (const auto& h : holders)
            Show(h.holder, file);
        check(messages, c.shown, file);
    }
}

TEST_F(UnshownPictures, APictureShownInPartIsToldOnceNamingTheFile)
{
    // Files cut inside their picture data: each shows the part it holds,
    // and is told once while its course is open, whatever shows it and
    // however often; opened again, the course tells it again.
    const char* fixtures[] = {"damaged/partly.bmp", "damaged/partly.gif", "damaged/partly.jpg", "damaged/partly.pcx"};
    for (const char* fixture : fixtures) {
        const CString file = Place(fixture);
        const std::string expected =
            "[" + std::string(file.GetString()) + "] ends before its picture does: only the part the file holds is shown.";
        for (int nOpening = 0; nOpening < 2; ++nOpening) {
            SCOPED_TRACE(std::string(fixture) + " opening " + std::to_string(nOpening));
            OpenCourseAgain();
            MessageRecorder messages;
            for (int nVisit = 0; nVisit < 3; ++nVisit) {
                Show(Holder::Picture, file);
                Show(Holder::Background, file);
                Show(Holder::ButtonFace, file);
            }
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_NE(messages.texts[0].find(expected), std::string::npos) << messages.texts[0];
        }
        // Shown, all the same.
        CImage image;
        image.m_pStore = &m_store;
        EXPECT_TRUE(image.LoadImageFile(file.GetString(), TRUE)) << fixture;
        EXPECT_TRUE(image.HasImage()) << fixture;
    }
}

TEST_F(UnshownPictures, WithoutACourseEachIsToldOnceWhileTheProgramRuns)
{
    // Pictures read from the disk by a picture of no course (a slide, a
    // preview): one shown in part, one too large to show and one whose
    // header claims more than its file holds are each told once, naming
    // the file, however often they are read; the last two hold nothing.
    images::ForgetToldWithoutCourse();
    const CString partly = Place("damaged/partly.gif");
    const CString huge = Place("big/png_9000x9000.png");
    const CString lying = Place("damaged/lying.bmp");
    MessageRecorder messages;
    for (int nRead = 0; nRead < 3; ++nRead) {
        CImage shown;
        EXPECT_TRUE(shown.LoadImageFile(partly.GetString(), TRUE));
        for (const CString& file : {huge, lying}) {
            CImage refused;
            EXPECT_FALSE(refused.LoadImageFile(file.GetString(), TRUE));
            EXPECT_FALSE(refused.HasImage());
            EXPECT_TRUE(refused.WasRefusedForMemory());
        }
    }
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(messages.texts[0], "[" + std::string(partly.GetString()) +
                                     "] ends before its picture does: only the part the file holds is shown.");
    EXPECT_EQ(messages.texts[1].rfind("The picture " + std::string(huge.GetString()) + " is too large to show", 0), 0u)
        << messages.texts[1];
    EXPECT_EQ(messages.texts[2], "The picture " + std::string(lying.GetString()) +
                                     " cannot be shown: its header claims 6,000 x 6,000 pixels, more than its file "
                                     "of 1,054 bytes can hold.");
}

TEST_F(UnshownPictures, AHeaderThatClaimsMoreThanItsFileHoldsIsToldOnceAndKeepsNothing)
{
    // A BMP of 1,054 bytes whose header claims 6000 x 6000 pixels (108 MB
    // of rows), shown by every holder, three times over: told once while
    // the course is open, naming it; nothing of it is held.
    const CString file = Place("damaged/lying.bmp");
    OpenCourseAgain();
    MessageRecorder messages;
    for (int nVisit = 0; nVisit < 3; ++nVisit) {
        Show(Holder::Picture, file);
        Show(Holder::Background, file);
        Show(Holder::ButtonFace, file);
    }
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("The picture " + std::string(file.GetString()) +
                                     " cannot be shown: its header claims 6,000 x 6,000 pixels"),
              std::string::npos)
        << messages.texts[0];
    EXPECT_EQ(images::ChargedPictureBytes(&m_host), 0u);
}

} // namespace
