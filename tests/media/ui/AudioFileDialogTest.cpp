// The media file chooser: its filters on files of every kind, the preview
// of pictures and films, audition on the silent output, the recent folders
// in the profile, the options, Clear, and Record's empty sound.
#include "foundation/RunApplication.h"
#include "images/Image.h"
#include "images/ImageFilmAdapter.h"
#include "media/AudioFileDialog.h"
#include "media/AviWindow.h"
#include "media/MciDevice.h"
#include "platform/core/Codepage.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "platform/ui/ComboBox.h"
#include "resources/ids/MediaChooser.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "platform/ui/SimulatedInput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FilmHue.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SystemNames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

namespace fs = std::filesystem;

std::string PictureFixture(const char* name)
{
    return Fixture("pictures/") + name;
}

// A folder with a file of every kind the chooser meets, and a sub-folder.
struct MediaFolder {
    testsupport::TempDir dir;
    MediaFolder()
    {
        for (const char* name : {"red.bmp", "red.gif", "red.jpg", "red.png", "red.tif", "red.pcx"})
            fs::copy_file(PictureFixture(name), dir.file(name));
        for (const char* name : {"tone-11k-mono-8.wav", "notes.mid", "rgb-sound.avi", "rgb.mpg", "rgb.mov",
                                 "wide-320x80.mp4", "wide-320x80.webm"})
            fs::copy_file(Fixture(name), dir.file(name));
        for (const char* name : {"readme.txt", "clip.mp", "tune.wavx", "setup.exe"})
            std::ofstream(dir.file(name)) << "x";
        fs::create_directory(dir.file("sub"));
        fs::copy_file(PictureFixture("red.png"), dir.file("sub/inner.png"));
    }
    std::string path() const { return dir.path(); }
};

// Runs the chooser on the folder and hands it to the body, which ends it.
INT_PTR RunChooser(CAudioFileDialog& dialog, const std::function<int(CAudioFileDialog&)>& body)
{
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_AUDIO_FILE, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* chooser = static_cast<CAudioFileDialog*>(static_cast<CWnd*>(step.window));
        const int answer = body(*chooser);
        if (answer == IDOK)
            chooser->OnChooserOK();
        else if (answer == IDCANCEL)
            chooser->OnChooserCancel();
        return answer == IDOK || answer == IDCANCEL ? IDCANCEL : answer;
    });
    return dialog.DoModal();
}

CString In(const MediaFolder& folder, const char* name)
{
    return CString((folder.path() + "/" + name).c_str());
}

TEST(MediaKindOfFile, TheWholeExtensionDecides)
{
    const struct {
        const char* path;
        MediaFileKind kind;
    } cases[] = {
        {"/m/a.wav", MediaFileKind::Sound},     {"/m/A.MID", MediaFileKind::Sound},
        {"/m/a.gif", MediaFileKind::Picture},   {"/m/a.Jpg", MediaFileKind::Picture},
        {"/m/a.pcx", MediaFileKind::Picture},   {"/m/a.tif", MediaFileKind::Picture},
        {"/m/a.mov", MediaFileKind::Film},      {"/m/a.MPG", MediaFileKind::Film},
        // Every kind the film engine opens.
        {"/m/a.mp4", MediaFileKind::Film},      {"/m/a.M4V", MediaFileKind::Film},
        {"/m/a.mkv", MediaFileKind::Film},      {"/m/a.WebM", MediaFileKind::Film},
        {"/m/a.ts", MediaFileKind::Film},       {"/m/a.vob", MediaFileKind::Film},
        {"/m/a.mpeg", MediaFileKind::Film},     {"/m/a.qt", MediaFileKind::Film},
        {"/m/a.mp4x", MediaFileKind::Unknown},  {"/m/a.web", MediaFileKind::Unknown},
        {"/m/a.t", MediaFileKind::Unknown},     {"/m/a.mpe", MediaFileKind::Unknown},
        // Parts of a known extension are not known kinds.
        {"/m/a.mp", MediaFileKind::Unknown},    {"/m/a.jp", MediaFileKind::Unknown},
        {"/m/a.av", MediaFileKind::Unknown},    {"/m/a.if", MediaFileKind::Unknown},
        {"/m/a.wavx", MediaFileKind::Unknown},  {"/m/a.gifs", MediaFileKind::Unknown},
        {"/m/a.wav/b", MediaFileKind::Unknown}, {"/m/noext", MediaFileKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaKindOfFile(c.path), c.kind) << c.path;
}

TEST(AudioFileDialog, FilterTitleAndTypeOfEachFlagSet)
{
    EXPECT_EQ(CAudioFileDialog::BuildFilter(1), CString("Audio Files (*.wav,*.mid)|*.wav;*.mid|"));
    // Films: every kind the engine opens, and then any file.
    EXPECT_EQ(CAudioFileDialog::BuildFilter(6),
              CString("Image Files (*.jpg,*.bmp,*.gif,*.pcx,*.png,*.wmf,*.plt,*.tif)|*.jpg;*.bmp;*.gif;*.pcx;*.wmf;"
                      "*.png;*.plt;*.tif|Video Files (*.avi,*.mpg,*.mpeg,*.mov,*.mp4,*.m4v,*.mkv,*.webm,*.ts,*.vob)|"
                      "*.avi;*.mpg;*.mpeg;*.mov;*.mp4;*.m4v;*.mkv;*.webm;*.ts;*.vob|All Files (*.*)|*.*|"));
    EXPECT_EQ(CAudioFileDialog::BuildFilter(2).Find("All Files"), -1);
    EXPECT_EQ(CAudioFileDialog::BuildFilter(1).Find("All Files"), -1);
    const CString all = CAudioFileDialog::BuildFilter(31);
    // Audio, image, video, application, document, then the document extras.
    int last = -1;
    for (const char* part : {"Audio Files", "Image Files", "Video Files", "Application Files", "Document Files",
                             "Multimedia", "Speadsheet", "PowerPoint", "All Files (*.*)|*.*|"}) {
        const int at = all.Find(part);
        EXPECT_GT(at, last) << part;
        last = at;
    }
    const struct {
        int flags;
        const char* title;
    } titles[] = {{1, "Select Audio File"}, {2, "Select Image File"}, {4, "Select Video File"},
                  {8, "Select Application"}, {16, "Select Document"}, {6, "Select Media File"}};
    for (const auto& t : titles)
        EXPECT_EQ(CAudioFileDialog::TitleFor(t.flags), CString(t.title)) << t.flags;
    const struct {
        int flags, index, type;
    } types[] = {{31, 1, 1}, {31, 2, 2}, {31, 3, 4}, {31, 4, 8}, {31, 5, 0}, {31, 9, 0},
                 {6, 1, 2},  {6, 2, 4},  {5, 2, 4},  {16, 1, 16}, {16, 2, 0}, {2, 0, 0}};
    for (const auto& t : types)
        EXPECT_EQ(CAudioFileDialog::TypeOfFilterIndex(t.flags, t.index), t.type) << t.flags << "/" << t.index;
}

TEST(AudioFileDialog, EachFilterListsItsKindsAndFoldersFirst)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    const struct {
        int index;
        std::vector<std::string> files;
    } cases[] = {
        {1, {"notes.mid", "tone-11k-mono-8.wav"}},
        {2, {"red.bmp", "red.gif", "red.jpg", "red.pcx", "red.png", "red.tif"}},
        {3, {"rgb-sound.avi", "rgb.mov", "rgb.mpg", "wide-320x80.mp4", "wide-320x80.webm"}},
        {4, {"setup.exe"}},
        {5, {"readme.txt"}},
    };
    CAudioFileDialog dialog(31, TRUE, nullptr, (folder.path() + "/").c_str());
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        for (const auto& c : cases) {
            chooser.SelectFilterIndex(c.index);
            std::vector<CString> expected{"[..]", "[sub]"};
            for (const std::string& f : c.files)
                expected.emplace_back(f.c_str());
            EXPECT_EQ(chooser.ListedNames(), expected) << "filter " << c.index;
        }
        return IDCANCEL;
    });
}

TEST(AudioFileDialog, ControlsFollowTheSelectedType)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    CAudioFileDialog dialog(31, TRUE, nullptr, folder.path().c_str());
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        auto on = [&](UINT id) { return chooser.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; };
        chooser.SelectFilterIndex(1); // audio
        EXPECT_TRUE(on(IDC_CHOOSER_RECORD));
        EXPECT_FALSE(on(IDC_CHOOSER_STOP));
        EXPECT_FALSE(on(IDC_CHOOSER_TILE));
        chooser.SelectFilterIndex(2); // image
        EXPECT_FALSE(on(IDC_CHOOSER_RECORD));
        EXPECT_TRUE(on(IDC_CHOOSER_TILE));
        EXPECT_TRUE(on(IDC_CHOOSER_PLAY));
        EXPECT_FALSE(on(IDC_CHOOSER_RUN_EXTERNALLY));
        chooser.SelectFilterIndex(3); // video
        EXPECT_TRUE(on(IDC_CHOOSER_RUN_EXTERNALLY));
        EXPECT_TRUE(on(IDC_CHOOSER_STOP));
        EXPECT_FALSE(on(IDC_CHOOSER_CENTER));
        // The fifth filter and beyond select no type: only the file controls
        // and O&K and Cancel stay.
        chooser.CheckDlgButton(IDC_CHOOSER_AUDITION, BST_CHECKED);
        chooser.SelectFilterIndex(5);
        for (UINT id : {IDC_CHOOSER_PLAY, IDC_CHOOSER_EDIT, IDC_CHOOSER_AUDITION, IDC_CHOOSER_STRETCH})
            EXPECT_FALSE(on(id)) << id;
        EXPECT_EQ(chooser.IsDlgButtonChecked(IDC_CHOOSER_AUDITION), UINT(BST_UNCHECKED));
        for (UINT id : {IDC_CHOOSER_OK, IDC_CHOOSER_CANCEL, IDC_CHOOSER_FILES, IDC_CHOOSER_FILE_NAME})
            EXPECT_TRUE(on(id)) << id;
        return IDCANCEL;
    });
}

TEST(AudioFileDialog, PreviewShowsEveryPictureKindAndFilms)
{
    testsupport::IsolatedProfile profile;
    mediatest::SilentAudio silent;
    MediaFolder folder;
    CImage::FilmFactory previous = CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    CAudioFileDialog dialog(6, TRUE, nullptr, folder.path().c_str());
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        CImage* preview = chooser.GetPreview();
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return IDCANCEL;
        for (const char* name : {"red.bmp", "red.gif", "red.jpg", "red.png", "red.tif", "red.pcx"}) {
            EXPECT_TRUE(chooser.SelectListed(name)) << name;
            chooser.OnPlay();
            EXPECT_TRUE(preview->HasImage()) << name;
            EXPECT_EQ(chooser.m_strPath, In(folder, name));
        }
        chooser.SelectFilterIndex(2);
        for (const char* name : {"rgb.mov", "rgb.mpg", "rgb-sound.avi"}) {
            EXPECT_TRUE(chooser.SelectListed(name)) << name;
            chooser.OnPlay();
            EXPECT_NE(preview->GetFilm(), nullptr) << name;
        }
        chooser.OnStopButton();
        EXPECT_EQ(preview->GetFilm(), nullptr);
        return IDCANCEL;
    });
    CImage::SetFilmFactory(previous);
}

// The chooser as Insert > Video opens it (films, then sounds, on the films
// first) lists every kind of film the engine opens and then all files; an
// MP4 and a WebM film chosen there are previewed at their own shape (a
// 4 : 1 film in the preview's box, not stretched over it), and chosen.
TEST(AudioFileDialog, InsertVideosChooserOffersEveryFilmKindAndPreviewsThemAtTheirShape)
{
    testsupport::IsolatedProfile profile;
    mediatest::SilentAudio silent;
    MediaFolder folder;
    CImage::FilmFactory previous = CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    // Stretch To Fit on and off: the film is larger than the box either way.
    for (const auto& [name, stretch] : {std::pair{"wide-320x80.mp4", 1}, {"wide-320x80.webm", 1},
                                        {"wide-320x80.mp4", 0}, {"wide-320x80.webm", 0}}) {
        SCOPED_TRACE(testing::Message() << name << (stretch ? " stretched" : " at its size"));
        CAudioFileDialog dialog(5, TRUE, nullptr, (folder.path() + "/").c_str());
        dialog.m_nInitialFilterIndex = 2;
        dialog.m_bStretchToFit = stretch;
        RunChooser(dialog, [&](CAudioFileDialog& chooser) {
            auto* types = static_cast<CComboBox*>(chooser.GetDlgItem(IDC_CHOOSER_FILE_TYPE));
            EXPECT_NE(types, nullptr);
            if (!types)
                return IDCANCEL;
            EXPECT_EQ(types->GetCount(), 3);
            CString last;
            types->GetLBText(types->GetCount() - 1, last);
            EXPECT_EQ(last, CString("All Files (*.*)"));
            const std::vector<CString> films{"[..]", "[sub]", "rgb-sound.avi", "rgb.mov", "rgb.mpg",
                                             "wide-320x80.mp4", "wide-320x80.webm"};
            EXPECT_EQ(chooser.ListedNames(), films);
            EXPECT_TRUE(chooser.SelectListed(name));
            chooser.OnPlay();
            CImage* preview = chooser.GetPreview();
            CImageFilm* film = preview ? preview->GetFilm() : nullptr;
            EXPECT_NE(film, nullptr);
            if (!film)
                return IDCANCEL;
            // Once the film is ready its picture stands at its shape in the
            // middle of the box.
            CRect box, shown;
            preview->GetClientRect(&box);
            EXPECT_TRUE(RunUntil(
                [&] {
                    CWnd* display = film->GetDisplayWindow();
                    if (!display || !(display->GetStyle() & WS_VISIBLE))
                        return false;
                    display->GetWindowRect(&shown);
                    return shown.Width() > 0 && std::abs(shown.Width() - 4 * shown.Height()) <= 4;
                },
                10000))
                << shown.Width() << " x " << shown.Height() << " in a box of " << box.Width() << " x " << box.Height();
            EXPECT_EQ(shown.Width(), std::min(box.Width(), 4 * box.Height()));
            chooser.OnStopButton();
            // The last filter lists every file.
            chooser.SelectFilterIndex(3);
            EXPECT_GT(chooser.ListedNames().size(), films.size() + 6);
            chooser.SelectFilterIndex(2);
            EXPECT_TRUE(chooser.SelectListed(name));
            return IDOK;
        });
        EXPECT_EQ(dialog.GetPathName(), In(folder, name));
    }
    CImage::SetFilmFactory(previous);
}

// A user types the name of a film with sound into the chooser and presses
// Play: the preview plays the film through on the program's own audio output
// (no silent output put in for the test), drawing it all the while, and the
// chooser is still there at the end. (The preview of a film with sound used
// to stop with a stream error, and drawing it then read a closed device.)
class ChooserFilmWithSound : public ::testing::TestWithParam<const char*> {};

// Clicks the chooser's Play button.
void ClickPlay(CAudioFileDialog& chooser)
{
    CWnd* play = chooser.GetDlgItem(IDC_CHOOSER_PLAY);
    ASSERT_NE(play, nullptr);
    CRect rc;
    play->GetClientRect(&rc);
    platform::SimulateMouseButton(play->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(play->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
}

// Clicks into the chooser's name field, types the name key by key and
// clicks Play, as a person does; false when a control is missing.
bool TypeNameAndPlay(CAudioFileDialog& chooser, const char* name)
{
    CWnd* edit = chooser.GetDlgItem(IDC_CHOOSER_FILE_NAME);
    CWnd* play = chooser.GetDlgItem(IDC_CHOOSER_PLAY);
    EXPECT_TRUE(edit && play);
    if (!edit || !play)
        return false;
    CRect rc;
    edit->GetClientRect(&rc);
    platform::SimulateMouseButton(edit->GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(edit->GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    for (const char* c = name; *c; ++c) {
        const char text[2] = {*c, 0};
        const UINT vk = *c == '.'   ? 0xBE // the period key
                        : *c == '-' ? 0xBD // the minus key
                                    : UINT(std::toupper(static_cast<unsigned char>(*c)));
        platform::SimulateKey(edit->GetSafeHwnd(), vk, true, text);
        platform::SimulateKey(edit->GetSafeHwnd(), vk, false, "");
    }
    CString typed;
    edit->GetWindowText(typed);
    EXPECT_STREQ(typed.GetString(), name);
    ClickPlay(chooser);
    return true;
}

TEST_P(ChooserFilmWithSound, PlaysThroughInThePreview)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    const char* name = GetParam();
    if (!fs::exists(folder.dir.file(name)))
        fs::copy_file(Fixture(name), folder.dir.file(name));
    CImage::FilmFactory previous = CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    CAudioFileDialog dialog(4, TRUE, nullptr, folder.path().c_str());
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        // Click into the name, type it, click Play.
        if (!TypeNameAndPlay(chooser, name))
            return IDCANCEL;
        CImage* preview = chooser.GetPreview();
        auto device = [&]() -> platform::MediaDevice* {
            auto* film = preview ? dynamic_cast<CImageFilmAdapter<CAviWindow>*>(preview->GetFilm()) : nullptr;
            return film ? film->m_player.GetDevice() : nullptr;
        };
        EXPECT_NE(device(), nullptr) << name;
        std::string seen;
        const bool ended = RunUntil(
            [&] {
                chooser.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                platform::MediaDevice* d = device();
                COLORREF c = 0;
                if (d && d->FramePixel(80, 60, c)) {
                    const char hue = testsupport::FilmHue(c);
                    if (hue != '?' && (seen.empty() || seen.back() != hue))
                        seen += hue;
                }
                return !d || (d->GetMode() == MCI_MODE_STOP && d->GetPosition() >= d->GetLength());
            },
            10000);
        EXPECT_TRUE(ended) << name;
        EXPECT_NE(device(), nullptr) << name << ": the film closed with an error";
        // The pictures come in order from the first. The player keeps only
        // the newest picture for the window, so a machine too busy to draw
        // may pass over later ones (the first picture on an X server waits
        // for the graphics stack to start); it never shows them out of order.
        const bool inOrder = seen == "R" || seen == "RG" || seen == "RB" || seen == "RGB";
        EXPECT_TRUE(inOrder) << name << ": " << seen;
        return IDCANCEL;
    });
    CImage::SetFilmFactory(previous);
}

INSTANTIATE_TEST_SUITE_P(Films, ChooserFilmWithSound,
                         ::testing::Values("rgb-msvideo1.avi", "rgb-sound.avi", "rgb-sound.mpg"));

// A film with sound that opens and shows its first pictures, and then
// stops with a stream error as it plays (its table of picture sizes is
// damaged further on): the preview tells the user once and keeps no device
// of it, draws on, and Play plays the film again from its start. (A play
// that failed used to close the device while the preview still drew from
// it.)
TEST(AudioFileDialog, AFilmThatFailsWhilePlayingInThePreviewIsToldOnce)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    const char* name = "rgb-sound-damaged.mov";
    fs::copy_file(Fixture(name), folder.dir.file(name));
    CImage::FilmFactory previous = CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    CAudioFileDialog dialog(4, TRUE, nullptr, folder.path().c_str());
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_AUDIO_FILE, [&](platform::ModalStep& step) -> std::optional<int> {
        auto& chooser = *static_cast<CAudioFileDialog*>(static_cast<CWnd*>(step.window));
        CImage* preview = chooser.GetPreview();
        auto player = [&]() -> CAviWindow* {
            auto* film = preview ? dynamic_cast<CImageFilmAdapter<CAviWindow>*>(preview->GetFilm()) : nullptr;
            return film ? &film->m_player : nullptr;
        };
        auto playing = [&] {
            platform::MediaDevice* d = player() ? player()->GetDevice() : nullptr;
            return d && d->GetMode() == MCI_MODE_PLAY && d->GetPosition() > 0;
        };
        auto redraw = [&] { chooser.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); };
        EXPECT_TRUE(TypeNameAndPlay(chooser, name));
        EXPECT_TRUE(RunUntil([&] { redraw(); return playing(); }, 10000));
        // It fails as it plays: the film stays, without a device.
        EXPECT_TRUE(RunUntil([&] { redraw(); return player() && !player()->GetDevice(); }, 15000));
        EXPECT_NE(player(), nullptr);
        if (player()) {
            EXPECT_EQ(player()->m_bOpen, 0);
        }
        redraw();
        // Play again (the name is still there): the film opens anew and
        // plays from its start.
        ClickPlay(chooser);
        EXPECT_TRUE(RunUntil([&] { redraw(); return playing(); }, 10000));
        chooser.OnChooserCancel();
        return IDCANCEL;
    });
    // The box comes while the dialog's step runs, once.
    script.ExpectMessageBox("rgb-sound-damaged.mov: The specified file cannot be played on the specified device. "
                            "The file may be damaged",
                            IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    CImage::SetFilmFactory(previous);
}

// The same on an X server of the test's own, where the pictures are turned
// into images through the graphics stack as on a user's desktop: the cases
// (and the film that fails) run in a process of their own there.
TEST(AudioFileDialog, AFilmWithSoundPlaysInThePreviewOnAnXServer)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.display());
    testsupport::ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    const pid_t child =
        testsupport::StartProgram({"/proc/self/exe", "--gtest_filter=Films/ChooserFilmWithSound.*:"
                                                     "AudioFileDialog.AFilmThatFailsWhilePlayingInThePreviewIsToldOnce"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs), 0);
}

TEST(AudioFileDialog, AnExtensionThatIsOnlyPartOfAKnownOneIsUnrecognized)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    CAudioFileDialog dialog(16, TRUE, nullptr, folder.path().c_str());
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_AUDIO_FILE, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* chooser = static_cast<CAudioFileDialog*>(static_cast<CWnd*>(step.window));
        chooser->SelectFilterIndex(5); // All Files
        EXPECT_TRUE(chooser->SelectListed("clip.mp"));
        chooser->OnPlay();
        EXPECT_FALSE(chooser->GetPreview()->HasImage());
        chooser->OnChooserCancel();
        return IDCANCEL;
    });
    // The box comes while the dialog's step runs.
    script.ExpectMessageBox("Unrecognized file type", IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(AudioFileDialog, AuditionPlaysToTheEndOnTheSilentOutput)
{
    testsupport::IsolatedProfile profile;
    mediatest::SilentAudio silent;
    MediaFolder folder;
    for (const char* name : {"tone-11k-mono-8.wav", "notes.mid"}) {
        CAudioFileDialog dialog(1, TRUE, nullptr, folder.path().c_str());
        int highest = 0;
        bool ended = false;
        RunChooser(dialog, [&](CAudioFileDialog& chooser) {
            EXPECT_TRUE(chooser.SelectListed(name));
            chooser.OnPlay();
            EXPECT_TRUE(chooser.IsAuditioning()) << name;
            // The audition holds the program's sequencer: a MIDI action waits.
            EXPECT_NE(CMciSequencer::GetSequencerId(), 0u);
            EXPECT_FALSE(chooser.GetDlgItem(IDC_CHOOSER_OK)->IsWindowEnabled());
            EXPECT_TRUE(chooser.GetDlgItem(IDC_CHOOSER_STOP)->IsWindowEnabled());
            ended = RunUntil([&] {
                highest = std::max(highest, chooser.GetProgress());
                return !chooser.IsAuditioning();
            }, 8000);
            EXPECT_TRUE(chooser.GetDlgItem(IDC_CHOOSER_OK)->IsWindowEnabled());
            return IDCANCEL;
        });
        EXPECT_TRUE(ended) << name;
        EXPECT_GT(highest, 0) << name;
        EXPECT_EQ(CMciSequencer::GetSequencerId(), 0u);
    }
}

TEST(AudioFileDialog, ASecondSoundWhileOnePlaysFindsTheDeviceBusy)
{
    testsupport::IsolatedProfile profile;
    mediatest::SilentAudio silent;
    MediaFolder folder;
    CAudioFileDialog dialog(1, TRUE, nullptr, folder.path().c_str());
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_AUDIO_FILE, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* chooser = static_cast<CAudioFileDialog*>(static_cast<CWnd*>(step.window));
        // Audition on: a click plays at once.
        chooser->CheckDlgButton(IDC_CHOOSER_AUDITION, BST_CHECKED);
        EXPECT_TRUE(chooser->SelectListed("tone-11k-mono-8.wav"));
        EXPECT_TRUE(chooser->IsAuditioning());
        EXPECT_TRUE(chooser->SelectListed("notes.mid"));
        chooser->OnStopButton();
        EXPECT_FALSE(chooser->IsAuditioning());
        chooser->OnChooserCancel();
        return IDCANCEL;
    });
    script.ExpectMessageBox("Device is Busy.", IDOK);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// A sound in a folder named in any language: the chooser lists it under its
// name, plays it and hands back the file, and remembers the folder.
class AudioFileDialogNamedFolder : public ::testing::TestWithParam<testsupport::SystemName> {};

TEST_P(AudioFileDialogNamedFolder, ASoundThereIsListedPlayedAndChosen)
{
    testsupport::IsolatedProfile profile;
    mediatest::SilentAudio silent;
    testsupport::TempDir dir;
    const std::string name = GetParam().name;
    const std::string folder = dir.file(name);
    fs::create_directory(folder);
    const std::string sound = folder + "/" + name + ".wav";
    fs::copy_file(Fixture("tone-11k-mono-8.wav"), sound);
    CAudioFileDialog dialog(1, TRUE, nullptr, platform::ProgramPath(folder).GetString());
    bool ended = false;
    EXPECT_EQ(RunChooser(dialog, [&](CAudioFileDialog& chooser) {
                  EXPECT_TRUE(chooser.SelectListed(platform::ProgramPath(name + ".wav")));
                  chooser.OnPlay();
                  EXPECT_TRUE(chooser.IsAuditioning());
                  ended = RunUntil([&] { return !chooser.IsAuditioning(); }, 8000);
                  return IDOK;
              }),
              IDOK);
    EXPECT_TRUE(ended);
    EXPECT_EQ(platform::NativePath(dialog.GetPathName().str()), sound);
    EXPECT_EQ(platform::ToUtf8(platform::GetProfileString("AudioDirs", "Dir0", "").str()), folder);
}

INSTANTIATE_TEST_SUITE_P(Names, AudioFileDialogNamedFolder, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

TEST(AudioFileDialog, RecentFoldersAreKeptInTheProfile)
{
    testsupport::IsolatedProfile profile;
    MediaFolder first;
    MediaFolder second;
    auto choose = [](const std::string& path) {
        CAudioFileDialog dialog(2, TRUE, nullptr, path.c_str());
        EXPECT_EQ(RunChooser(dialog, [&](CAudioFileDialog& chooser) {
                      chooser.SetDlgItemText(IDC_CHOOSER_FILE_NAME, path.substr(path.rfind('/') + 1).c_str());
                      return IDOK;
                  }),
                  IDOK);
        EXPECT_EQ(dialog.GetPathName(), CString(path.c_str()));
    };
    choose(first.path() + "/red.png");
    EXPECT_EQ(platform::GetProfileString("AudioDirs", "Dir0", ""), CString(first.path().c_str()));
    // A folder already in the list changes nothing.
    choose(second.path() + "/red.gif");
    choose(first.path() + "/red.bmp");
    std::vector<CString> folders = CAudioFileDialog::LoadRecentFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], CString(second.path().c_str()));
    EXPECT_EQ(folders[1], CString(first.path().c_str()));

    // Without a folder of its own the chooser opens in the newest one.
    CAudioFileDialog plain(2);
    RunChooser(plain, [&](CAudioFileDialog& chooser) {
        EXPECT_EQ(chooser.GetFolder(), CString(second.path().c_str()));
        return IDCANCEL;
    });

    // The chooser offers them, and Go opens the one chosen.
    CAudioFileDialog dialog(2, TRUE, nullptr, "/");
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        auto* recent = static_cast<CComboBox*>(chooser.GetDlgItem(IDC_CHOOSER_RECENT));
        EXPECT_EQ(recent->GetCount(), 2);
        recent->SetCurSel(1);
        chooser.OnGo();
        EXPECT_EQ(chooser.GetFolder(), CString(first.path().c_str()));
        return IDCANCEL;
    });
}

// The first time, with no folder chosen before: the course's folder when
// the caller names it, else where the user keeps documents; never the
// folder the program was started from.
TEST(AudioFileDialog, TheFirstChooserOpensInTheCoursesFolderElseTheDocuments)
{
    testsupport::IsolatedProfile profile;
    MediaFolder course;
    MediaFolder started;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(started.path().c_str()), 0);
    CAudioFileDialog plain(2);
    RunChooser(plain, [&](CAudioFileDialog& chooser) {
        EXPECT_EQ(chooser.GetFolder(), platform::DocumentsFolder());
        return IDCANCEL;
    });
    CAudioFileDialog inCourse(2);
    inCourse.m_strDefaultFolder = course.path().c_str();
    RunChooser(inCourse, [&](CAudioFileDialog& chooser) {
        EXPECT_EQ(chooser.GetFolder(), CString(course.path().c_str()));
        return IDCANCEL;
    });
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST(AudioFileDialog, TheRecentListKeepsAtMostNineFolders)
{
    testsupport::IsolatedProfile profile;
    for (int n = 0; n < 10; ++n) {
        CString entry, value;
        entry.Format("Dir%d", n);
        value.Format("/old/%d", n);
        platform::WriteProfileString("AudioDirs", entry, value);
    }
    CAudioFileDialog::RememberFolderOf("/new/place/a.png");
    const std::vector<CString> folders = CAudioFileDialog::LoadRecentFolders();
    ASSERT_EQ(folders.size(), 9u);
    EXPECT_EQ(folders[0], CString("/new/place"));
    EXPECT_EQ(folders[8], CString("/old/7"));
}

TEST(AudioFileDialog, OptionsGoInAndComeBack)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    CAudioFileDialog dialog(2, TRUE, nullptr, folder.path().c_str());
    dialog.m_bTile = 1;
    dialog.m_bCenter = 1;
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        EXPECT_EQ(chooser.IsDlgButtonChecked(IDC_CHOOSER_TILE), UINT(BST_CHECKED));
        EXPECT_EQ(chooser.IsDlgButtonChecked(IDC_CHOOSER_CENTER), UINT(BST_CHECKED));
        EXPECT_EQ(chooser.IsDlgButtonChecked(IDC_CHOOSER_LINE_ART), UINT(BST_UNCHECKED));
        chooser.CheckDlgButton(IDC_CHOOSER_TILE, BST_UNCHECKED);
        chooser.CheckDlgButton(IDC_CHOOSER_LINE_ART, BST_CHECKED);
        EXPECT_TRUE(chooser.SelectListed("red.jpg"));
        return IDOK;
    });
    EXPECT_EQ(dialog.m_bTile, 0);
    EXPECT_EQ(dialog.m_bCenter, 1);
    EXPECT_EQ(dialog.m_bLineArt, 1);
    EXPECT_EQ(dialog.GetPathName(), In(folder, "red.jpg"));
}

TEST(AudioFileDialog, ClearIsOfferedOnlyWhenAskedAndReported)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    for (int offered : {0, 1}) {
        CAudioFileDialog dialog(2, TRUE, nullptr, folder.path().c_str());
        dialog.m_nCleared = offered;
        EXPECT_EQ(RunChooser(dialog, [&](CAudioFileDialog& chooser) {
                      EXPECT_EQ(chooser.GetDlgItem(IDC_CHOOSER_CLEAR)->IsWindowEnabled() != FALSE, offered != 0);
                      if (offered)
                          chooser.OnClear();
                      else
                          chooser.OnChooserCancel();
                      return 0;
                  }),
                  IDCANCEL);
        EXPECT_EQ(dialog.m_nCleared, offered);
    }
}

TEST(AudioFileDialog, RecordWritesItsSoundUnderTheCacheFolderOnlyWhenAsked)
{
    testsupport::IsolatedProfile profile;
    testsupport::TempDir cache;
    testsupport::TempDir cwd;
    testsupport::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path());
    const fs::path oldCwd = fs::current_path();
    fs::current_path(cwd.path());
    std::vector<std::vector<std::string>> launched;
    foundation::ProcessLauncher previous =
        foundation::SetProcessLauncher([&](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
    MediaFolder folder;
    const std::string stub = cache.path() + "/Brevalincoursia/TEST.WAV";
    CAudioFileDialog dialog(1, TRUE, nullptr, folder.path().c_str());
    RunChooser(dialog, [&](CAudioFileDialog& chooser) {
        // Opening the chooser starts no recorder.
        EXPECT_TRUE(launched.empty());
        chooser.OnRecord();
        return IDCANCEL;
    });
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), stub);
    EXPECT_EQ(CAudioFileDialog::RecordStubPath(), CString(stub.c_str()));
    ASSERT_TRUE(fs::exists(stub));
    EXPECT_EQ(fs::file_size(stub), 23u);
    EXPECT_TRUE(fs::is_empty(cwd.path()));
    EXPECT_FALSE(fs::exists("/TEST.WAV"));

    // A recording already there is handed over as it is.
    std::ofstream(stub, std::ios::binary | std::ios::trunc) << "an author's recording";
    CAudioFileDialog again(1, TRUE, nullptr, folder.path().c_str());
    RunChooser(again, [&](CAudioFileDialog& chooser) {
        chooser.OnRecord();
        return IDCANCEL;
    });
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_EQ(fs::file_size(stub), std::string("an author's recording").size());

    foundation::SetProcessLauncher(previous);
    fs::current_path(oldCwd);
}

// A chosen name that is no file is told for what it is, whether typed into
// the chooser or answered by the file dialog: nothing there is "not
// found", a named pipe is a named pipe. Nothing is chosen.
TEST(AudioFileDialog, ANameThatIsNoFileIsToldForWhatItIs)
{
    testsupport::IsolatedProfile profile;
    MediaFolder folder;
    ASSERT_EQ(::mkfifo(folder.dir.file("pipe.png").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* told;
    } cases[] = {
        {"gone.png", "\nFile not found.\nCheck the file name and try again."},
        {"pipe.png", "\nThis is a named pipe, not a file.\nChoose a file and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = folder.path() + "/" + c.name + c.told;
        {
            SCOPED_TRACE("typed");
            CAudioFileDialog dialog(2, TRUE, nullptr, folder.path().c_str());
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_AUDIO_FILE, [&](platform::ModalStep& step) -> std::optional<int> {
                auto* chooser = static_cast<CAudioFileDialog*>(static_cast<CWnd*>(step.window));
                // Only files are listed (a preview of the pipe would wait for a writer).
                const std::vector<CString> listed = chooser->ListedNames();
                EXPECT_TRUE(std::find(listed.begin(), listed.end(), CString("red.png")) != listed.end());
                EXPECT_TRUE(std::find(listed.begin(), listed.end(), CString(c.name)) == listed.end());
                chooser->SetDlgItemText(IDC_CHOOSER_FILE_NAME, c.name);
                chooser->OnChooserOK();
                chooser->OnChooserCancel();
                return IDCANCEL;
            });
            script.ExpectMessageBox(expected, IDOK);
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
            EXPECT_TRUE(dialog.GetPathName().IsEmpty());
        }
        {
            SCOPED_TRACE("answered");
            CAudioFileDialog dialog(2);
            testsupport::ModalScript script;
            script.ExpectFileDialog(folder.path() + "/" + c.name);
            script.ExpectMessageBox(expected, IDOK);
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
    }
}

TEST(AudioFileDialog, AFileDialogAnswerStillChooses)
{
    MediaFolder folder;
    testsupport::ModalScript script;
    script.ExpectFileDialog(folder.path() + "/red.png");
    CAudioFileDialog dialog(2);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), In(folder, "red.png"));
}

} // namespace
