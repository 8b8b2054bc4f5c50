// The author's road with sound and film: a film and a sound clip are put on
// a page through Insert Video (a saved course, the file dialog, the
// placement click), their options set through their own menus, the course
// saved, closed and opened afresh with the chosen files gone from the disk;
// both come back record by record, as the kinds they were, and play from the
// course on the silent output.
#include "tests/road/ui/AuthorRoad.h"

#include "foundation/RegistrySettings.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "media/MciElement.h"
#include "media/MciWndBase.h"
#include "media/MediaLibraryDlg.h"
#include "media/Wave.h"
#include "platform/core/Path.h"
#include "resources/ids/MediaChooser.h"
#include "media/MediaElementKinds.h"
#include "platform/media/AudioOut.h"
#include "platform/media/MediaDevice.h"
#include "resources/resource.h"
#include "shell/ProgramSetup.h"
#include "store/model/Page.h"
#include "store/PmtStore.h"
#include "store/AppFile.h"
#include "store/model/NavObjBase.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "tests/support/RunEvents.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"

#include <filesystem>

namespace {

using namespace road;

std::string Fixture(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

// The picture element, for the roads that put pictures beside films.
PageElementKind ImageKind()
{
    return PageElementKind{"IMAGE", PageSlotTable::Images,
                           [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                               return std::make_unique<CImageElement>(context);
                           },
                           nullptr};
}

// The author's media desk: the program's media kinds, the silent output, a
// click wherever a new element is to be placed, and the choices made in the
// elements' menus.
class MediaRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        platform::UseSilentAudioForTesting(true);
        answers.onTracking = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.caption == "TrackPopupMenu")
                return NextMenuChoice(menuChoices);
            // The placement rectangle: moved to the spot and clicked there.
            if (placing || hand.Pending())
                return std::nullopt;
            placing = true;
            HWND view = View()->GetSafeHwnd();
            const POINT at = placeAt;
            hand.Post([view, at] {
                platform::SimulateMouseMove(view, at);
                platform::SimulateMouseButton(view, WM_LBUTTONDOWN, at);
                platform::SimulateMouseButton(view, WM_LBUTTONUP, at);
            });
            return std::nullopt;
        };
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        platform::UseSilentAudioForTesting(false);
    }

    // Insert Video with the file typed into the file dialog, placed with its
    // centre at the point; the new element, or null.
    CMciElement* InsertMedia(const std::string& path, POINT at)
    {
        const int before = Count();
        placeAt = at;
        placing = false;
        answers.files.push_back(path);
        Command(ID_INSERT_VIDEO);
        return Count() > before ? Media(before) : nullptr;
    }
    int Count() const
    {
        int n = 0;
        for (int i = 0; i < PAGE_MAX_VIDEOS; ++i)
            n += Media(i) != nullptr;
        return n;
    }
    CMciElement* Media(int i) const
    {
        CPage* page = View() ? View()->GetCurrentPage() : nullptr;
        return page ? dynamic_cast<CMciElement*>(page->GetSlot(PageSlotTable::Videos, i)) : nullptr;
    }
    // The author's right click on the element, choosing the menu's item.
    // (The press goes to the window as its message: a simulated press on
    // the window's widget shows the menu only at the next input.)
    void Choose(CMciElement* element, UINT nID)
    {
        menuChoices.push_back(nID);
        element->GetWindow().SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
        element->GetWindow().SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        AfxPumpPendingMessages();
        EXPECT_TRUE(menuChoices.empty()) << "no menu for " << nID;
    }
    // Insert > From Media Library, the file chosen in the library.
    void TakeFromLibrary(const std::string& path)
    {
        answers.onDialog = [path](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_MEDIA_LIBRARY)
                return std::nullopt;
            static_cast<CMediaLibraryDlg*>(step.window)->m_strChosen = path.c_str();
            return IDOK;
        };
        placing = false;
        Command(ID_INSERT_FROM_LIBRARY);
        answers.onDialog = nullptr;
    }
    // How many of the messages shown name the text.
    int Told(const std::string& text) const
    {
        int told = 0;
        for (const std::string& message : answers.messages)
            told += Contains(message, text);
        return told;
    }
    // The film in its own size, the play bar below it; a film narrower
    // than a usable play bar is shown larger, its aspect kept, to make
    // the bar that wide.
    static void ExpectOwnSize(CMciElement* video, int width, int height)
    {
        if (width < MCIWND_MIN_PLAYBAR_WIDTH) {
            height = (height * MCIWND_MIN_PLAYBAR_WIDTH + width / 2) / width;
            width = MCIWND_MIN_PLAYBAR_WIDTH;
        }
        const CRect rc = video->GetRect();
        EXPECT_EQ(rc.Width(), width);
        EXPECT_EQ(rc.Height(), height + MCIWND_PLAYBAR_HEIGHT);
        CRect client;
        video->GetWindow().GetClientRect(&client);
        EXPECT_EQ(client.Width(), width);
        EXPECT_EQ(client.Height() - MCIWND_PLAYBAR_HEIGHT, height);
    }
    // Copies of the fixtures the author picks, which can be taken away.
    std::string Picked(const char* fixture, const char* name)
    {
        const std::string path = user.file(name);
        std::filesystem::copy_file(Fixture(fixture), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    CMediaElementKinds mediaKinds;
    // Sounds from the library come onto the page as buttons that play them.
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
    testsupport::TimerHand hand;
    std::deque<UINT> menuChoices;
    POINT placeAt{200, 200};
    bool placing = false;
};

// Films of two sizes, for the size a new film takes.
const struct {
    const char* fixture;
    int width, height;
} kSizedFilms[] = {{"rgb-sound.avi", 160, 120}, {"stereo-sound.avi", 32, 24}};

// The "VIDEO" records of a page's record dump.
std::vector<std::string> VideoRecords(const std::string& records)
{
    std::vector<std::string> found;
    const std::string head = "OBJECT:VIDEO";
    for (size_t at = records.find(head); at != std::string::npos; at = records.find(head, at + 1))
        found.push_back(records.substr(at, records.find("};", at) - at));
    return found;
}

TEST_F(MediaRoad, AFilmAndASoundClipAreInsertedSavedAndPlayAgainFromTheCourse)
{
    Start(TRUE);
    NewCourse();
    const std::string film = Picked("rgb-sound.avi", "Clip.avi");
    const std::string sound = Picked("tone-11k-mono-8.wav", "Tone.wav");

    // A course never saved has no place for films yet.
    answers.files.push_back(film);
    Command(ID_INSERT_VIDEO);
    EXPECT_TRUE(answers.Saw("Please save this course before adding video."));
    EXPECT_EQ(Count(), 0);
    answers.files.clear();

    const std::string path = user.file("Media.QXC");
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Enabled(ID_INSERT_VIDEO));

    // The film, placed where the author clicks, shows its first picture.
    CMciElement* video = InsertMedia(film, POINT{250, 200});
    ASSERT_NE(video, nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_FALSE(video->IsAudio());
    // It names the course's copy, not the disk file.
    EXPECT_EQ(std::string(video->GetMediaFileName().GetString()), "Clip.avi");
    ASSERT_NE(video->GetWindow().GetDevice(), nullptr);
    EXPECT_EQ(video->GetWindow().GetDevice()->GetType(), platform::MediaDevice::Type::DigitalVideo);
    EXPECT_TRUE(Doc()->IsModified());

    // A sound file chosen in Insert Video makes a sound clip.
    CMciElement* clip = InsertMedia(sound, POINT{250, 500});
    ASSERT_NE(clip, nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_TRUE(clip->IsAudio());
    EXPECT_EQ(std::string(clip->GetMediaFileName().GetString()), "Tone.wav");
    ASSERT_NE(clip->GetWindow().GetDevice(), nullptr);
    EXPECT_EQ(clip->GetWindow().GetDevice()->GetType(), platform::MediaDevice::Type::WaveAudio);
    EXPECT_EQ(Count(), 2);

    // Options through the elements' own menus: the film repeats without its
    // play bar, the sound clip starts by itself. Each marks the course.
    ASSERT_TRUE(Save());
    Choose(video, ID_VIDEO_REPEAT);
    EXPECT_TRUE(Doc()->IsModified());
    Choose(video, ID_VIDEO_PLAYBAR);
    Choose(clip, ID_VIDEO_AUTOPLAY);
    const CRect filmAt = video->GetRect();
    const CRect clipAt = clip->GetRect();
    ASSERT_TRUE(Save());
    EXPECT_TRUE(answers.messages.size() == 1) << answers.messages.back();

    // What reached the file: two "VIDEO" records, each with its own option
    // ids (the film's have names in the dump), and both media inside the
    // course.
    const auto saved = Records(path);
    EXPECT_EQ(saved.count("Clip.avi"), 1u);
    EXPECT_EQ(saved.count("Tone.wav"), 1u);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& records = pages.begin()->second;
    const std::vector<std::string> videos = VideoRecords(records);
    ASSERT_EQ(videos.size(), 2u) << records;
    const bool filmFirst = Contains(videos[0], "Clip.avi");
    const std::string& filmRecord = videos[filmFirst ? 0 : 1];
    const std::string& clipRecord = videos[filmFirst ? 1 : 0];
    for (const char* set : {"LOOP = 1;", "AUTOPLAY = 0;", "PLAYBAR = 0;", "?INT_11011 = 0;", "MEDIA = \"Clip.avi\";"})
        EXPECT_TRUE(Contains(filmRecord, set)) << set << "\n" << filmRecord;
    for (const char* set : {"?INT_11510 = 0;", "?INT_11508 = 1;", "?INT_11503 = 1;", "MEDIA = \"Tone.wav\";"})
        EXPECT_TRUE(Contains(clipRecord, set)) << set << "\n" << clipRecord;
    EXPECT_FALSE(Contains(clipRecord, "LOOP") || Contains(clipRecord, "PLAYBAR")) << clipRecord;

    // Closed, the chosen files gone from the disk, opened afresh.
    CloseCourse(IDCANCEL);
    EXPECT_FALSE(answers.Saw("Save changes"));
    std::filesystem::remove(film);
    std::filesystem::remove(sound);
    Reopen(path);
    ASSERT_EQ(Count(), 2);
    CMciElement* filmAgain = nullptr;
    CMciElement* clipAgain = nullptr;
    for (int i = 0; i < 2; ++i)
        (Media(i)->IsAudio() ? clipAgain : filmAgain) = Media(i);
    ASSERT_NE(filmAgain, nullptr);
    ASSERT_NE(clipAgain, nullptr);
    EXPECT_TRUE(filmAgain->GetRect() == filmAt);
    EXPECT_TRUE(clipAgain->GetRect() == clipAt);
    CMciElementWnd& filmWnd = filmAgain->GetWindow();
    CMciElementWnd& clipWnd = clipAgain->GetWindow();
    EXPECT_EQ(filmWnd.GetRepeat(), 1);
    EXPECT_EQ(filmWnd.m_bPlaybar, 0);
    EXPECT_EQ(filmWnd.m_bAutoPlay, 0);
    EXPECT_EQ(clipWnd.m_bAutoPlay, 1);
    EXPECT_EQ(clipWnd.m_bPlaybar, 1);
    EXPECT_FALSE(Doc()->IsModified());

    // Both play from the course: the sound clip started by itself and ends;
    // the film plays from the menu and moves on.
    ASSERT_NE(clipWnd.GetDevice(), nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
    ASSERT_NE(filmWnd.GetDevice(), nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_TRUE(testsupport::RunUntil([&] { return clipWnd.GetMode() == int(MCI_MODE_STOP); }, 5000));
    EXPECT_GT(clipWnd.GetPosition(), 0);
    Choose(filmAgain, ID_VIDEO_PLAY);
    EXPECT_EQ(filmWnd.GetMode(), int(MCI_MODE_PLAY));
    EXPECT_TRUE(testsupport::RunUntil([&] { return filmWnd.GetPosition() > 0; }, 5000));
    Choose(filmAgain, ID_VIDEO_STOP);
    EXPECT_EQ(filmWnd.GetMode(), int(MCI_MODE_STOP));

    // Read and saved again unchanged, every record is the same.
    ExpectSavedAgainUnchanged(path, saved);
}

// A film that cannot be shown, inserted again and again (twice through
// Insert > Video, then from the media library): the author is told each
// time, nothing is placed, and the saved course keeps neither the film nor a
// record of it. (Told once for the course, the second insertion was not
// told and put a grey "No Device" element on the page, whose film the
// course kept.)
TEST_F(MediaRoad, AFilmThatCannotBeShownIsToldAtEachInsertionAndNothingIsKept)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("K\xC3\xBCrs.QXC");
    ASSERT_TRUE(SaveAs(path));
    // One whose pictures cannot be decoded, one that has no decoder.
    for (const char* fixture : {"undecodable-mjpeg.avi", "undecodable-kind.avi"}) {
        const std::string film = Picked(fixture, "Kaputt.avi");
        for (int nInsertion = 0; nInsertion < 3; ++nInsertion) {
            SCOPED_TRACE(std::string(fixture) + " " + std::to_string(nInsertion));
            answers.messages.clear();
            if (nInsertion < 2) {
                EXPECT_EQ(InsertMedia(film, POINT{250, 200}), nullptr);
            } else {
                TakeFromLibrary(film);
            }
            EXPECT_EQ(Told("Kaputt.avi"), 1);
            EXPECT_EQ(Count(), 0);
            EXPECT_FALSE(placing) << "the film was offered for placement";
        }
    }
    Doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(Save());
    const auto saved = Records(path);
    for (const auto& [name, text] : saved)
        EXPECT_FALSE(Contains(name, "Kaputt")) << name;
    for (const auto& [name, records] : PageRecords(path))
        EXPECT_TRUE(VideoRecords(records).empty()) << name << "\n" << records;
}

// A new film takes its own size, with its play bar below: its picture is
// neither stretched nor squeezed. (Every new film was 320 wide and 240 high
// over its play bar.)
TEST_F(MediaRoad, ANewFilmTakesItsOwnSizeWithItsPlayBarBelow)
{
    Start(TRUE);
    NewCourse();
    ASSERT_TRUE(SaveAs(user.file("Gr\xC3\xB6\xC3\x9F" "en.QXC")));
    int n = 0;
    for (const auto& f : kSizedFilms) {
        SCOPED_TRACE(f.fixture);
        const std::string name = "Film" + std::to_string(n++) + ".avi";
        CMciElement* video = InsertMedia(Picked(f.fixture, name.c_str()), POINT{300, 250});
        ASSERT_NE(video, nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
        ExpectOwnSize(video, f.width, f.height);
    }
}

// A damaged sound that a page's button plays is told with the name of its
// file, which the author can look for. (The message said what was wrong,
// but not with which file.)
TEST_F(MediaRoad, ADamagedSoundAButtonPlaysIsToldWithItsName)
{
    CProgramSetup program; // the buttons' players
    const std::string folder = user.file("\xC3\x9C" "bungen");
    std::filesystem::create_directories(folder);
    const std::string course = folder + "/K\xC3\xBCrs.QXC";
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, course);
    // The sample's chime, its format chunk gone.
    const std::string damaged = std::string("RIFF\x0C\0\0\0WAVEdata\0\0\0\0", 20);
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(platform::ProgramPath(course).GetString(), TRUE) && store.LoadTables());
        CAppFile out;
        out.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(out.OpenFile(&store, "media-chime.wav", CFile::modeCreate | CFile::modeWrite));
        out.Write(damaged.data(), static_cast<UINT>(damaged.size()));
        out.Close();
        store.Flush();
        store.Close();
    }
    Start(FALSE, course);
    // The learner turns to the page of sound and film.
    CNavObjBase* book = View()->GetCourse().FindBookById(2);
    ASSERT_NE(book, nullptr);
    const int nPage = PageNamed(book, "Sound and Film");
    ASSERT_GE(nPage, 0);
    View()->SetCurrentBook(book);
    View()->GoToPage(nPage);
    ASSERT_TRUE(WaitForPage());
    AfxPumpPendingMessages(); // what showing the page posted has run
    CFunctionButtonElement* chime = nullptr;
    for (int i = 0; i < View()->GetCurrentPage()->GetCount(PageSlotTable::Buttons); ++i)
        if (auto* b = dynamic_cast<CFunctionButtonElement*>(View()->GetCurrentPage()->GetSlot(PageSlotTable::Buttons, i)))
            if (b->GetMediaFileName() == "media-chime.wav")
                chime = b;
    ASSERT_NE(chime, nullptr);
    answers.messages.clear();
    CWnd* face = chime->GetElementWindow();
    ASSERT_NE(face, nullptr);
    CRect rc;
    face->GetClientRect(&rc);
    platform::SimulateMouseButton(face->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(face->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    EXPECT_TRUE(PumpUntil([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages, std::vector<std::string>{"Format chunk not found.\n\nmedia-chime.wav"});
}

// A film dropped on the page from the file manager takes its own size with
// its play bar below, as Insert > Video gives it. (A dropped film was 320
// wide and 250 high, its picture stretched.)
TEST_F(MediaRoad, AFilmDroppedOnThePageTakesItsOwnSizeWithItsPlayBarBelow)
{
    Start(TRUE);
    NewCourse();
    const std::string folder = user.file("\xC3\x9C" "bungen");
    std::filesystem::create_directories(folder);
    // The dialog gives the program the name as it takes names from the
    // system.
    ASSERT_TRUE(SaveAs(platform::ProgramPath(folder + "/K\xC3\xBCrs.QXC").GetString()))
        << (answers.messages.empty() ? std::string() : answers.messages.back());
    int n = 0;
    for (const auto& f : kSizedFilms) {
        SCOPED_TRACE(f.fixture);
        const std::string name = "Gedropt" + std::to_string(n++) + ".avi";
        const int before = Count();
        ASSERT_TRUE(platform::SimulateFileDrop(View()->GetSafeHwnd(),
                                               {platform::ProgramPath(Picked(f.fixture, name.c_str()))},
                                               POINT{120 + 40 * n, 100}));
        AfxPumpPendingMessages();
        ASSERT_EQ(Count(), before + 1) << (answers.messages.empty() ? "" : answers.messages.back());
        CMciElement* video = Media(before);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetRect().TopLeft(), CPoint(120 + 40 * n, 100));
        ExpectOwnSize(video, f.width, f.height);
    }
}

} // namespace

namespace {

// A sound chosen in the media library becomes a button that plays it: the
// sound goes into the course and the page names the course's copy, so it
// still plays once the disk file is gone.
TEST_F(MediaRoad, ASoundFromTheLibraryIsKeptInTheCourse)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Library.QXC");
    ASSERT_TRUE(SaveAs(path));
    const std::string sound = Picked("tone-11k-mono-8.wav", "Chime.wav");
    ASSERT_TRUE(Enabled(ID_INSERT_FROM_LIBRARY));
    TakeFromLibrary(sound);
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Save());

    EXPECT_EQ(Records(path).count("Chime.wav"), 1u);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& records = pages.begin()->second;
    EXPECT_TRUE(Contains(records, "Chime.wav")) << records;
    EXPECT_FALSE(Contains(records, sound)) << "a disk path in the page:\n" << records;

    CloseCourse(IDCANCEL);
    std::filesystem::remove(sound);
    Reopen(path);
    EXPECT_TRUE(Contains(PageRecords(path).begin()->second, "Chime.wav"));
}

} // namespace

namespace {

// A film, a picture and a sound are chosen in Insert > From Media Library
// from folders named beyond ASCII. Each shows on the page at once and names its copy in
// the course; the course is saved, the folders are taken away, and the
// course opened again in Reader mode plays the film, shows the picture and
// plays the sound from its own copies.
TEST_F(MediaRoad, MediaTakenFromTheLibraryPlayWithTheirFoldersGone)
{
    CElementKindRegistration imageKind{ImageKind()};
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Kurs.QXC");
    ASSERT_TRUE(SaveAs(path));

    const std::string media = user.file("Médias");
    namespace fs = std::filesystem;
    for (const char* folder : {"Vidéos", "Bilder", "Klänge"})
        fs::create_directories(media + "/" + folder);
    fs::copy_file(Fixture("rgb-sound.avi"), media + "/Vidéos/Farben.avi");
    fs::copy_file(Fixture("rgb.mpg"), media + "/Vidéos/Andere.mpg");
    fs::copy_file(Fixture("pictures/red.png"), media + "/Bilder/Rot.png");
    fs::copy_file(Fixture("pictures/red.gif"), media + "/Bilder/Anders.gif");
    fs::copy_file(Fixture("tone-22k-stereo-16.wav"), media + "/Klänge/Ton.wav");
    fs::copy_file(Fixture("tone-11k-mono-8.wav"), media + "/Klänge/Anderer.wav");
    const CString saved[3] = {g_regVideoPath.GetValue(), g_regPicturePath.GetValue(), g_regSoundPath.GetValue()};
    g_regVideoPath.SetValue(platform::ProgramPath(media + "/Vidéos"));
    g_regPicturePath.SetValue(platform::ProgramPath(media + "/Bilder"));
    g_regSoundPath.SetValue(platform::ProgramPath(media + "/Klänge"));

    // One run of the library, ended with the file the author chose on the
    // page's list (the clicks on the lists are the library's own tests).
    auto takeFromLibrary = [&](int nPage, const char* name) {
        // Each file taken is placed with a click, as an inserted one.
        placing = false;
        bool shown = false;
        answers.onDialog = [&, nPage, name](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_MEDIA_LIBRARY)
                return std::nullopt;
            shown = true;
            auto* library = static_cast<CMediaLibraryDlg*>(step.window);
            EXPECT_TRUE(library->GetSheet().SetActivePage(nPage));
            library->m_strChosen = library->GetSheet().GetPage(nPage)->GetFolder() + name;
            return IDOK;
        };
        Command(ID_INSERT_FROM_LIBRARY);
        answers.onDialog = nullptr;
        EXPECT_TRUE(shown);
    };
    CPage* page = View()->GetCurrentPage();
    takeFromLibrary(3, "Farben.avi");
    ASSERT_EQ(page->GetCount(PageSlotTable::Videos), 1);
    CPageElement* film = page->GetSlot(PageSlotTable::Videos, 0);
    EXPECT_TRUE(film->IsVisible());
    EXPECT_EQ(film->GetMediaFileName(), CString("Farben.avi"));
    takeFromLibrary(1, "Rot.png");
    ASSERT_EQ(page->GetCount(PageSlotTable::Images), 1);
    CPageElement* picture = page->GetSlot(PageSlotTable::Images, 0);
    EXPECT_TRUE(picture->IsVisible());
    EXPECT_EQ(picture->GetMediaFileName(), CString("Rot.png"));
    takeFromLibrary(2, "Ton.wav");
    ASSERT_EQ(page->GetCount(PageSlotTable::Buttons), 1);
    CPageElement* button = page->GetSlot(PageSlotTable::Buttons, 0);
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(button->GetMediaFileName(), CString("Ton.wav"));
    ASSERT_TRUE(Save());
    g_regVideoPath.SetValue(saved[0]);
    g_regPicturePath.SetValue(saved[1]);
    g_regSoundPath.SetValue(saved[2]);

    // No disk path reached the page; the three files are in the course.
    const auto records = Records(path);
    for (const char* member : {"Farben.avi", "Rot.png", "Ton.wav"})
        EXPECT_EQ(records.count(member), 1u) << member;
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(Contains(pages.begin()->second, "Médias")) << pages.begin()->second;
    EXPECT_FALSE(Contains(pages.begin()->second, user.file(""))) << pages.begin()->second;

    CloseCourse(IDCANCEL);
    fs::remove_all(media);
    answers.messages.clear();
    Reopen(path, FALSE);
    page = View()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCount(PageSlotTable::Videos), 1);
    ASSERT_EQ(page->GetCount(PageSlotTable::Images), 1);
    ASSERT_EQ(page->GetCount(PageSlotTable::Buttons), 1);

    // The picture shows from the course.
    auto* image = dynamic_cast<CImageElement*>(page->GetSlot(PageSlotTable::Images, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetImage().HasImage());
    // A click plays the film, which moves on.
    auto* video = dynamic_cast<CMciElement*>(page->GetSlot(PageSlotTable::Videos, 0));
    ASSERT_NE(video, nullptr);
    CMciElementWnd& filmWnd = video->GetWindow();
    ASSERT_NE(filmWnd.GetDevice(), nullptr);
    Click(filmWnd.GetSafeHwnd(), POINT{40, 40});
    EXPECT_TRUE(testsupport::RunUntil([&] { return filmWnd.GetPosition() > 0; }, 5000));
    filmWnd.Stop();
    // The button's sound opens from the course, as its player opens it, and
    // plays.
    auto* sound = dynamic_cast<CFunctionButtonElement*>(page->GetSlot(PageSlotTable::Buttons, 0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetMediaFileName(), CString("Ton.wav"));
    CWave wave;
    wave.m_pStore = View()->GetDocumentStore();
    ASSERT_TRUE(wave.Create("STATIC", "AUDIO", WS_CHILD, CRect(0, 0, 1, 1), View(), 5999));
    ASSERT_EQ(wave.Open(sound->GetMediaFileName()), 0);
    ASSERT_EQ(wave.Play(), 0);
    EXPECT_TRUE(CWave::IsDeviceOpen());
    wave.Stop();
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
}

// A sound clip given another sound through its Select command keeps that
// sound in the course too: it plays once the disk file is gone.
TEST_F(MediaRoad, ASoundChosenThroughSelectIsKeptInTheCourse)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Auswahl.QXC");
    ASSERT_TRUE(SaveAs(path));
    CMciElement* clip = InsertMedia(Picked("tone-11k-mono-8.wav", "Erster.wav"), POINT{250, 300});
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsAudio());
    ASSERT_TRUE(Save());

    const std::string other = Picked("tone-22k-stereo-16.wav", "Zweiter Ton.wav");
    answers.files.push_back(other);
    Choose(clip, ID_VIDEO_SELECT);
    EXPECT_EQ(clip->GetMediaFileName(), CString("Zweiter Ton.wav"));
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Save());
    EXPECT_EQ(Records(path).count("Zweiter Ton.wav"), 1u);
    EXPECT_FALSE(Contains(PageRecords(path).begin()->second, user.file(""))) << PageRecords(path).begin()->second;

    CloseCourse(IDCANCEL);
    std::filesystem::remove(other);
    Reopen(path);
    CMciElement* again = Media(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetMediaFileName(), CString("Zweiter Ton.wav"));
    ASSERT_NE(again->GetWindow().GetDevice(), nullptr);
    Choose(again, ID_VIDEO_PLAY);
    EXPECT_TRUE(testsupport::RunUntil([&] { return again->GetWindow().GetPosition() > 0; }, 3000));
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
}

// A film that cannot be shown chosen through Select of a film on the page:
// the author is told each time, and the element keeps its film; the course
// keeps no copy of the broken one. (It was told once for the course, and the
// element then showed a grey "No Device" and named the broken film.)
TEST_F(MediaRoad, AFilmThatCannotBeShownChosenThroughSelectIsToldAndTheOldFilmStays)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Auswahl Fïlm.QXC");
    ASSERT_TRUE(SaveAs(path));
    CMciElement* video = InsertMedia(Picked("rgb-sound.avi", "Gut.avi"), POINT{250, 300});
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(Save());
    const std::string broken = Picked("undecodable-kind.avi", "Kaputt.avi");
    for (int nTry = 0; nTry < 2; ++nTry) {
        SCOPED_TRACE(nTry);
        answers.messages.clear();
        answers.files.push_back(broken);
        Choose(video, ID_VIDEO_SELECT);
        EXPECT_EQ(Told("Kaputt.avi"), 1);
        EXPECT_EQ(video->GetMediaFileName(), CString("Gut.avi"));
        EXPECT_NE(video->GetWindow().GetDevice(), nullptr);
    }
    Doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(Save());
    for (const auto& [name, text] : Records(path))
        EXPECT_FALSE(Contains(name, "Kaputt")) << name;
    const std::vector<std::string> videos = VideoRecords(PageRecords(path).begin()->second);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_TRUE(Contains(videos[0], "MEDIA = \"Gut.avi\";")) << videos[0];
}

} // namespace

namespace {

// Pictures and films larger than the page (wider and taller than it), and a
// film far smaller than a usable play bar, put on a page of a course saved
// in a folder named beyond ASCII by Insert > Image or Video, by Insert >
// From Media Library and by a drop near the page's far corner: each lies
// wholly on the page, its picture's aspect kept, one larger than the page
// scaled down to fill it in one direction; a film is never narrower than a
// usable play bar. Saved and opened again, every element still lies on the
// page. (A 1600 x 1200 film took 1600 x 1226 at (0, 0), its play bar and
// every other element out of sight; a picture took its own size past the
// page's edges; a 4 x 4 film had a play bar 4 pixels wide.)
TEST_F(MediaRoad, WhatIsLargerThanThePageIsPlacedScaledDownToFitIt)
{
    CElementKindRegistration imageKind{ImageKind()};
    Start(TRUE);
    NewCourse();
    const std::string folder = user.file("\xC3\x9C" "bungen/\xD0\x9A\xD1\x83\xD1\x80\xD1\x81");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Kurs.QXC";
    ASSERT_TRUE(SaveAs(platform::ProgramPath(path).GetString()));
    const CSize page = View()->GetClientRect().Size();
    ASSERT_GT(page.cx, MCIWND_MIN_PLAYBAR_WIDTH);
    const std::string wide = folder + "/Breit.bmp";
    testsupport::WriteSolidBmp(wide, 2 * page.cx, 3 * page.cx / 2, 40, 90, 200);
    const std::string tall = folder + "/Hoch.bmp";
    testsupport::WriteSolidBmp(tall, page.cy / 2, 3 * page.cy, 200, 90, 40);

    const struct {
        const char* what;
        std::string file;
        bool bFilm;
        int width, height;
    } media[] = {
        {"a wide picture", wide, false, 2 * page.cx, 3 * page.cx / 2},
        {"a tall picture", tall, false, page.cy / 2, 3 * page.cy},
        {"a film of 1600 x 1200", Fixture("big-1600x1200-mjpeg.avi"), true, 1600, 1200},
        {"a film of 4 x 4", Fixture("tiny-4x4-mjpeg.avi"), true, 4, 4},
    };
    enum class Road { Insert, Library, Drop };
    const struct {
        const char* what;
        Road road;
    } roads[] = {{"Insert", Road::Insert}, {"Insert > From Media Library", Road::Library}, {"a drop", Road::Drop}};
    CPage* shown = View()->GetCurrentPage();
    ASSERT_NE(shown, nullptr);
    auto onPage = [&](const CRect& rc) {
        return rc.left >= 0 && rc.top >= 0 && rc.right <= page.cx && rc.bottom <= page.cy;
    };
    int n = 0;
    for (const auto& medium : media) {
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(medium.what) + ", " + road.what);
            const PageSlotTable table = medium.bFilm ? PageSlotTable::Videos : PageSlotTable::Images;
            // A name of its own each time: each is a new member of the course.
            const std::string ext = medium.file.substr(medium.file.rfind('.'));
            const std::string file = folder + "/Stück" + std::to_string(n++) + ext;
            std::filesystem::copy_file(medium.file, file, std::filesystem::copy_options::overwrite_existing);
            const int before = shown->GetCount(table);
            answers.messages.clear();
            placeAt = POINT{page.cx - 5, page.cy - 5};
            switch (road.road) {
            case Road::Insert:
                placing = false;
                answers.files.push_back(platform::ProgramPath(file).GetString());
                Command(medium.bFilm ? ID_INSERT_VIDEO : ID_INSERT_IMAGE);
                break;
            case Road::Library:
                TakeFromLibrary(platform::ProgramPath(file).GetString());
                break;
            case Road::Drop:
                ASSERT_TRUE(platform::SimulateFileDrop(View()->GetSafeHwnd(), {platform::ProgramPath(file)},
                                                       POINT{page.cx - 5, page.cy - 5}));
                AfxPumpPendingMessages();
                break;
            }
            ASSERT_EQ(shown->GetCount(table), before + 1) << (answers.messages.empty() ? "" : answers.messages.back());
            EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
            const CRect rc = shown->GetSlot(table, before)->GetRect();
            SCOPED_TRACE(testing::Message() << "placed at (" << rc.left << ", " << rc.top << ") " << rc.Width()
                                            << " x " << rc.Height() << " on a page of " << page.cx << " x "
                                            << page.cy);
            EXPECT_TRUE(onPage(rc));
            // The picture above a film's play bar keeps the film's aspect.
            const int pictureHeight = rc.Height() - (medium.bFilm ? MCIWND_PLAYBAR_HEIGHT : 0);
            const int64_t skew = int64_t {rc.Width()} * medium.height - int64_t {pictureHeight} * medium.width;
            EXPECT_LE(std::abs(skew), std::max(medium.width, medium.height)) << "the aspect was not kept";
            if (medium.bFilm)
                EXPECT_GE(rc.Width(), MCIWND_MIN_PLAYBAR_WIDTH);
            if (medium.width > page.cx || medium.height > page.cy)
                EXPECT_TRUE(rc.Width() == page.cx || rc.Height() == page.cy) << "smaller than the page needs";
        }
    }
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    Quit();
    Start(TRUE, path);
    CPage* reopened = View()->GetCurrentPage();
    ASSERT_NE(reopened, nullptr);
    for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Videos}) {
        EXPECT_EQ(reopened->GetCount(table), 6);
        for (int i = 0; i < reopened->GetCount(table); ++i) {
            const CRect rc = reopened->GetSlot(table, i)->GetRect();
            EXPECT_TRUE(onPage(rc)) << "(" << rc.left << ", " << rc.top << ") " << rc.Width() << " x " << rc.Height();
        }
    }
}

} // namespace
