// Pictures too large to show (tests/images/data/big: a few kilobytes that
// ask for hundreds of megabytes once decoded). Whichever way the author puts
// one on a page, it is told and nothing is placed or kept, as a film that
// cannot be shown; one a course already holds is told once for the course,
// however often its page is visited.
#include "tests/road/ui/AuthorRoad.h"

#include "foundation/ui/AppPropertyPage.h"
#include "images/Image.h"
#include "images/PictureBudget.h"
#include "media/MediaLibraryDlg.h"
#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "resources/ids/MediaChooser.h"
#include "shell/ProgramSetup.h"
#include "store/AppFile.h"
#include "store/model/Page.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"
#include "text/FunctionAction.h"
#include "text/FunctionButton.h"
#include "text/PageFunctBtnFunction.h"
#include "text/SheetFunctBtn.h"

#include <deque>
#include <filesystem>
#include <functional>

namespace {

using namespace road;

std::string Picture(const char* name)
{
    return std::string(IMAGES_TEST_DATA) + "/" + name;
}

// A record that shows the named file through the variable nVar, 20,20 to
// 80,60 on its page.
CDataChunk HolderRecord(const char* pszRecord, int nVar, const std::string& name)
{
    CDataChunk record = PlacedRecord(pszRecord, 20, 20, 60, 40);
    record.SetString(nVar, name.c_str());
    if (std::string(pszRecord) == "FCNBT")
        record.SetInt(FB_VAR_SHOW_IN_READER, 1);
    record.UpdateCRC(TRUE);
    return record;
}

// The author's desk: the whole program, a click wherever a new element is
// to be placed, and the choices made in the elements' menus.
class PictureTooLarge : public AuthorRoad {
protected:
    void SetUp() override
    {
        answers.onTracking = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.caption == "TrackPopupMenu")
                return NextMenuChoice(menuChoices);
            if (!hand.Pending())
                ++placementLoops;
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), POINT{300, 250});
        };
    }
    CPage* Page() const { return View() ? View()->GetCurrentPage() : nullptr; }
    // The function chosen in the function sheet's tree.
    static void ChooseFunction(CSheetFunctBtn& sheet, int nCode)
    {
        CTreeCtrl& tree = static_cast<CPageFunctBtnFunction*>(sheet.GetPage(0))->GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == nCode)
                    tree.SelectItem(item);
    }
    // Insert > Button: the new button's function sheet is filled in and
    // finished by the hand given, and the button placed with a click; a
    // button is made.
    void InsertButton(const std::function<void(CSheetFunctBtn*)>& fill)
    {
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog || step.templateId != 0)
                return std::nullopt;
            auto* sheet = dynamic_cast<CSheetFunctBtn*>(static_cast<CWnd*>(step.window));
            if (!sheet)
                return std::nullopt;
            fill(sheet);
            return IDCANCEL;
        };
        placements = 1;
        const int nButtons = Page()->GetCount(PageSlotTable::Buttons);
        Command(ID_INSERT_BUTTON);
        answers.onDialog = nullptr;
        EXPECT_EQ(Page()->GetCount(PageSlotTable::Buttons), nButtons + 1) << "the button was not made";
    }
    int Pictures() const { return Page() ? Page()->GetCount(PageSlotTable::Images) : -1; }
    // The messages that tell a picture of this name too large to show.
    int ToldTooLarge(const std::string& name) const
    {
        int n = 0;
        for (const std::string& m : answers.messages)
            n += m.find("too large") != std::string::npos && m.find(name) != std::string::npos;
        return n;
    }
    // How many of the messages shown name the file.
    int Named(const std::string& name) const
    {
        int n = 0;
        for (const std::string& m : answers.messages)
            n += m.find(name) != std::string::npos;
        return n;
    }
    // The sample course made afresh at the path, every page holding the
    // record and the course the fixture under the name, opened in the mode.
    void OpenPlanted(const std::string& path, BOOL bWriter, const CDataChunk& record, const std::string& name,
                     const char* fixture)
    {
        std::filesystem::remove(path);
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
        ASSERT_NO_FATAL_FAILURE(PlantOnEveryPage(path, {record}, {{name, WholeFile(Picture(fixture))}}));
        answers.messages.clear();
        Start(bWriter, path);
        AfxPumpPendingMessages(); // what showing the page posted has run
    }
    // Next, back, next, back, each page shown.
    void TurnPages()
    {
        for (UINT nID : {ID_NEXT_PAGE, ID_PREV_PAGE, ID_NEXT_PAGE, ID_PREV_PAGE}) {
            Command(nID);
            ASSERT_TRUE(WaitForPage());
            AfxPumpPendingMessages(); // what showing the page posted has run
        }
    }

    CProgramSetup program;
    testsupport::TimerHand hand;
    std::deque<UINT> menuChoices;
    int placements = 0;
    int placementLoops = 0; // placements the view began
};

// An 8000 x 8000 CMYK JPEG and an 8000 x 8000 PNG (ImageMagick), past the
// memory pictures may take, a 9000 x 9000 PNG, past the largest picture
// the program builds, a JPEG of 791 bytes whose header claims 8000 x 8000
// pixels, and a PNG and a TIFF cut inside their picture data, each put on
// the page of a saved course by Insert > Image, Insert > From Media Library,
// a drop, Select on a picture already there, Insert > Background Image (on a
// bare page and over a background), as the face of a new button and as the
// picture a new button displays: each time the author is told once, no
// picture is added (Select and the background keep the one they showed, the
// button its text face and no picture to display), nothing of the picture is
// written into the course, so that a road that places nothing leaves the
// course unchanged, and the saved course holds neither the file nor a record
// of it. (The picture was told, then placed as a grey element, and the
// course kept its file; the background, the face and the picture to display
// were taken without a word; the others wrote the picture into the course
// and took it out again, which marked the course changed. The 9000 x 9000
// PNG was called damaged and placed as a grey element, its file copied into
// the course, and Background Image took it afterwards without a word; the
// lying JPEG was placed as a grey picture of 8000 x 8000 without a word;
// the damaged PNG and TIFF were told, then placed as grey elements and
// kept in the course.)
TEST_F(PictureTooLarge, IsToldAndNeitherPlacedNorKeptOnEveryRoad)
{
    Start(TRUE);
    NewCourse();
    const std::string folder = AuthorsFolder();
    const std::string path = folder + "/K\xC3\xBCrs.QXC";
    ASSERT_TRUE(SaveAs(platform::ProgramPath(path).GetString()));
    // A picture of the author's own, for Select and for the background.
    const std::string small = user.file("Hafen.bmp");
    testsupport::WriteSolidBmp(small, 120, 80, 30, 90, 200);
    placements = 1;
    answers.files.push_back(small);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Pictures(), 1) << (answers.messages.empty() ? "" : answers.messages.back());
    auto* shown = dynamic_cast<CImage*>(Page()->GetSlot(PageSlotTable::Images, 0)->GetElementWindow());
    ASSERT_NE(shown, nullptr);
    const std::string smallName = shown->GetFileName().GetString();
    ASSERT_TRUE(shown->HasImage());
    auto background = [&]() -> std::string {
        const CPageElement* pBackground = Page()->GetBackgroundImage();
        return pBackground ? std::string(pBackground->GetMediaFileName().GetString()) : std::string("(none)");
    };
    auto faces = [&]() {
        std::string names;
        for (int i = 0; i < PAGE_MAX_BUTTONS; ++i)
            if (CPageElement* pButton = Page()->GetSlot(PageSlotTable::Buttons, i))
                if (auto* button = dynamic_cast<CFunctionButton*>(pButton->GetElementWindow()))
                    names += std::string(button->m_Action.m_strFaceImage.GetString()) + "|" +
                             button->m_Action.m_strRolloverImage.GetString() + "|" +
                             button->m_Action.m_strMediaFile.GetString() + ";";
        return names;
    };

    const struct {
        const char* what;
        std::function<void(const std::string&)> insert;
        // Whether the page and the course are left as they were (a button
        // is made all the same, with its text face).
        bool bPlacesNothing = true;
        // What the author did before, saved.
        std::function<void()> prepare;
    } roads[] = {
        {"Insert > Image",
         [&](const std::string& file) {
             placements = 1;
             answers.files.push_back(platform::ProgramPath(file).GetString());
             Command(ID_INSERT_IMAGE);
         }},
        {"Insert > From Media Library",
         [&](const std::string& file) {
             placements = 1;
             answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
                 if (step.templateId != IDD_MEDIA_LIBRARY)
                     return std::nullopt;
                 static_cast<CMediaLibraryDlg*>(step.window)->m_strChosen = platform::ProgramPath(file);
                 return IDOK;
             };
             Command(ID_INSERT_FROM_LIBRARY);
             answers.onDialog = nullptr;
         }},
        {"a drop",
         [&](const std::string& file) {
             EXPECT_TRUE(platform::SimulateFileDrop(View()->GetSafeHwnd(), {platform::ProgramPath(file)}, POINT{300, 250}));
             AfxPumpPendingMessages();
         }},
        {"Select on the picture",
         [&](const std::string& file) {
             const HWND hPicture = shown->GetSafeHwnd();
             Press(View()->GetSafeHwnd(), POINT{5, 5});
             Press(hPicture, POINT{10, 10});
             EXPECT_TRUE(shown->m_bSelected);
             menuChoices.push_back(ID_IMAGE_SELECT);
             answers.files.push_back(platform::ProgramPath(file).GetString());
             Press(hPicture, POINT{10, 10}, WM_RBUTTONDOWN, WM_RBUTTONUP);
             EXPECT_TRUE(menuChoices.empty());
             Press(View()->GetSafeHwnd(), POINT{5, 5});
         }},
        {"Insert > Background Image",
         [&](const std::string& file) {
             answers.files.push_back(platform::ProgramPath(file).GetString());
             Command(ID_INSERT_BACKGROUND_IMAGE);
         }},
        {"Insert > Background Image over the page's own",
         [&](const std::string& file) {
             answers.files.push_back(platform::ProgramPath(file).GetString());
             Command(ID_INSERT_BACKGROUND_IMAGE);
         },
         true,
         [&] {
             // The page gets a background of the author's own first.
             answers.files.push_back(platform::ProgramPath(small).GetString());
             Command(ID_INSERT_BACKGROUND_IMAGE);
             EXPECT_NE(Page()->GetBackgroundImage(), nullptr);
         }},
        {"a new button's face",
         [&](const std::string& file) {
             InsertButton([&](CSheetFunctBtn* sheet) {
                 ChooseFunction(*sheet, FA_CLOSE_BOOK);
                 sheet->PressButton(PSBTN_NEXT);
                 sheet->GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_IMAGE,
                                                        platform::ProgramPath(file).GetString());
                 sheet->PressButton(PSBTN_FINISH);
             });
         },
         false},
        {"a new button that displays an image",
         [&](const std::string& file) {
             InsertButton([&](CSheetFunctBtn* sheet) {
                 ChooseFunction(*sheet, FA_IMAGE);
                 auto onMedia = [sheet] {
                     return static_cast<CAppPropertyPage*>(sheet->GetActivePage())->GetTemplateId() ==
                            IDD_FUNCTBTN_MEDIA;
                 };
                 for (int i = 0; i < 5 && !onMedia(); ++i)
                     sheet->PressButton(PSBTN_NEXT);
                 EXPECT_TRUE(onMedia());
                 sheet->GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE,
                                                        platform::ProgramPath(file).GetString());
                 sheet->PressButton(PSBTN_FINISH);
                 // Told, the author is still on the page, which names no
                 // picture again; Finish makes the button without one.
                 CString named;
                 sheet->GetActivePage()->GetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, named);
                 if (onMedia() && named.IsEmpty())
                     sheet->PressButton(PSBTN_FINISH);
             });
         },
         false},
    };
    // Each told with its size and the limit it passes: the memory pictures
    // may take, or the largest picture the program builds; or with what
    // keeps it from being shown at all.
    const struct {
        const char* fixture;
        const char* name;
        const char* told;
    } pictures[] = {
        {"big/jpeg_cmyk_8000x8000_cut.jpg", "Riesig.jpg", "8,000 x 8,000 pixels, more than the memory left for pictures"},
        {"big/png_8000x8000.png", "Riesig.png", "8,000 x 8,000 pixels, more than the memory left for pictures"},
        {"big/png_9000x9000.png", "Riesig9000.png",
         "9,000 x 9,000 pixels; the largest picture this program shows is 67,108,864 pixels (8,192 x 8,192)"},
        {"damaged/lying.jpg", "Riesig8000.jpg",
         "cannot be shown: its header claims 8,000 x 8,000 pixels, more than its file of 791 bytes can hold."},
        {"damaged/halfway.png", "Kaputt.png", "Kaputt.png] cannot be shown: the file is damaged"},
        {"damaged/halfway.tif", "Kaputt.tif", "Kaputt.tif] cannot be shown"},
    };
    for (const auto& picture : pictures) {
        const char* fixture = picture.fixture;
        const std::string name = picture.name;
        const std::string file = folder + "/" + name;
        std::filesystem::copy_file(Picture(fixture), file, std::filesystem::copy_options::overwrite_existing);
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(fixture) + ", " + road.what);
            if (road.prepare)
                road.prepare();
            if (Doc()->IsModified())
                ASSERT_TRUE(Save());
            answers.messages.clear();
            placementLoops = 0;
            const std::string backgroundBefore = background();
            const std::string facesBefore = faces();
            road.insert(file);
            AfxPumpPendingMessages();
            EXPECT_EQ(Named(name), 1) << (answers.messages.empty() ? "" : answers.messages.front());
            EXPECT_EQ(answers.messages.size(), 1u);
            for (const std::string& message : answers.messages)
                EXPECT_NE(message.find(picture.told), std::string::npos) << message;
            EXPECT_EQ(Pictures(), 1);
            EXPECT_EQ(std::string(shown->GetFileName().GetString()), smallName);
            EXPECT_TRUE(shown->HasImage());
            EXPECT_EQ(background(), backgroundBefore);
            EXPECT_FALSE(CAppFile::SubFileExists(View()->GetDocumentStore(), name.c_str()))
                << "the picture was written into the course";
            if (road.bPlacesNothing) {
                EXPECT_EQ(placementLoops, 0) << "the picture was offered for placement";
                EXPECT_EQ(faces(), facesBefore);
                EXPECT_FALSE(Doc()->IsModified()) << "the course was marked changed";
            } else {
                EXPECT_EQ(faces().find(name), std::string::npos) << faces();
            }
            placements = 0;
        }
    }
    Doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(Save());
    for (const auto& [sub, text] : Records(platform::ProgramPath(path).GetString())) {
        EXPECT_EQ(sub.find("Riesig"), std::string::npos) << sub;
        EXPECT_EQ(sub.find("Kaputt"), std::string::npos) << sub;
    }
    const auto pages = PageRecords(platform::ProgramPath(path).GetString());
    ASSERT_EQ(pages.size(), 1u);
    const std::string& records = pages.begin()->second;
    size_t nImages = 0;
    for (size_t at = records.find("OBJECT:IMAGE"); at != std::string::npos; at = records.find("OBJECT:IMAGE", at + 1))
        ++nImages;
    EXPECT_EQ(nImages, 1u) << records;
    EXPECT_EQ(records.find("Riesig"), std::string::npos) << records;
    EXPECT_EQ(records.find("Kaputt"), std::string::npos) << records;
}

// A course whose pages each hold a picture too large to show (a TIFF, a
// PNG, a BMP, a PCX, a JPEG), read and edited: the author or learner is told
// once while the course is open, not at each visit of a page (first, next,
// back, next, back). (Each visit told it again.)
TEST_F(PictureTooLarge, APictureACourseHoldsIsToldOncePerCourse)
{
    const struct {
        const char* fixture;
        const char* name;
    } pictures[] = {
        {"tiff_budget_one_strip.tif", "STREIFEN.TIF"},
        {"big/png_8000x8000.png", "RIESIG.PNG"},
        {"big/bmp_rgb_8000x8000_cut.bmp", "RIESIG.BMP"},
        {"big/pcx_rgb_8000x8000_cut.pcx", "RIESIG.PCX"},
        {"big/jpeg_cmyk_8000x8000_cut.jpg", "RIESIG.JPG"},
    };
    const std::string path = AuthorsCourse();
    for (const auto& picture : pictures) {
        for (BOOL bWriter : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(picture.fixture) + (bWriter ? ", Writer mode" : ", Reader mode"));
            ASSERT_NO_FATAL_FAILURE(OpenPlanted(path, bWriter, HolderRecord("IMAGE", DC_APP_MEDIA, picture.name),
                                                picture.name, picture.fixture));
            EXPECT_EQ(ToldTooLarge(picture.name), 1);
            ASSERT_NO_FATAL_FAILURE(TurnPages());
            EXPECT_EQ(ToldTooLarge(picture.name), 1);
            EXPECT_EQ(Named(picture.name), 1);
            Quit();
        }
    }
}


// A course whose pages each show the 8000 x 8000 CMYK JPEG as their
// background and as a button's face, read and edited: told once while the
// course is open, naming the picture, however often its pages are visited;
// the button keeps its text face. (The face was refused without a word.)
TEST_F(PictureTooLarge, ABackgroundOrFaceACourseHoldsIsToldOncePerCourse)
{
    const std::string name = "RIESIG.JPG";
    const struct {
        const char* what;
        const char* record;
        int nVar;
    } holders[] = {
        {"a background", "BKGIMG", DC_APP_MEDIA},
        {"a button's face", "FCNBT", FB_VAR_FACE_IMAGE},
    };
    const std::string path = AuthorsCourse();
    for (const auto& holder : holders) {
        for (BOOL bWriter : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(holder.what) + (bWriter ? ", Writer mode" : ", Reader mode"));
            ASSERT_NO_FATAL_FAILURE(OpenPlanted(path, bWriter, HolderRecord(holder.record, holder.nVar, name), name,
                                                "big/jpeg_cmyk_8000x8000_cut.jpg"));
            ASSERT_NO_FATAL_FAILURE(TurnPages());
            EXPECT_EQ(ToldTooLarge(name), 1);
            EXPECT_EQ(Named(name), 1);
            Quit();
        }
    }
}

} // namespace

namespace {

// A BMP of 1,054 bytes whose header claims 6000 x 6000 pixels (108 MB of
// rows), put on a page by Insert > Image: the author is told, naming it,
// as a picture too large is, nothing is placed or written into the course,
// and the program keeps no memory for it. (It was placed as a black
// 600 x 600 picture without a word, and the program's memory grew by
// 109 MB.)
TEST_F(PictureTooLarge, ABmpWhoseHeaderClaimsMoreThanItsFileHoldsIsToldAndNotPlaced)
{
    Start(TRUE);
    NewCourse();
    const std::string folder = AuthorsFolder();
    ASSERT_TRUE(SaveAs(platform::ProgramPath(folder + "/L\xC3\xBCgen.QXC").GetString()));
    const std::string name = "L\xC3\xBCgner.bmp";
    const std::string file = folder + "/" + name;
    std::filesystem::copy_file(Picture("damaged/lying.bmp"), file, std::filesystem::copy_options::overwrite_existing);
    answers.messages.clear();
    const uint64_t charged = images::ChargedPictureBytes();
    placements = 1;
    placementLoops = 0;
    answers.files.push_back(platform::ProgramPath(file).GetString());
    Command(ID_INSERT_IMAGE);
    AfxPumpPendingMessages();
    placements = 0;
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].find("cannot be shown: its header claims 6,000 x 6,000 pixels, more than its file "
                                       "of 1,054 bytes can hold."),
              std::string::npos)
        << answers.messages[0];
    // The name as the program holds it.
    const std::string held = platform::ProgramPath(name).GetString();
    EXPECT_EQ(Named(held), 1) << answers.messages[0];
    EXPECT_EQ(Pictures(), 0);
    EXPECT_EQ(placementLoops, 0) << "the picture was offered for placement";
    EXPECT_EQ(images::ChargedPictureBytes(), charged);
    EXPECT_FALSE(CAppFile::SubFileExists(View()->GetDocumentStore(), held.c_str()));
    EXPECT_FALSE(Doc()->IsModified()) << "the course was marked changed";
}

} // namespace
