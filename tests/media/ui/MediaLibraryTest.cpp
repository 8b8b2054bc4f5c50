// The Multimedia Library: its default folders, its four pages listing and
// previewing the program's sample media, the playback buttons, OK, and
// Select Media Directories.
#include "foundation/RegistrySettings.h"
#include "images/Image.h"
#include "media/MciWndBase.h"
#include "media/MediaLibraryDlg.h"
#include "media/MidiPlayerWnd.h"
#include "media/Wave.h"
#include "platform/core/Path.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/MediaChooser.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

namespace fs = std::filesystem;

using testsupport::ScopedEnv;

// The four settings, put back afterwards.
class ScopedLibrarySettings {
public:
    // The values are read when the object is created, so it has to be declared before a test
    // writes any of the four settings. Whatever stands in them at that moment is what the
    // destructor writes back.
    ScopedLibrarySettings()
    {
        for (int i = 0; i < 4; ++i)
            m_saved[i] = Setting(i).GetValue();
    }
    ~ScopedLibrarySettings()
    {
        for (int i = 0; i < 4; ++i)
            Setting(i).SetValue(m_saved[i]);
    }
    // The index picks the global setting itself, not a copy, so SetValue on the result changes
    // what the program reads. 0 is animation, 1 pictures, 2 sounds and 3 videos, the same order as
    // the pages of the library's sheet. The index is not checked and must lie in 0 to 3.
    static CRegStringSetting& Setting(int i)
    {
        CRegStringSetting* settings[4] = {&g_regAnimationPath, &g_regPicturePath, &g_regSoundPath, &g_regVideoPath};
        return *settings[i];
    }

private:
    CString m_saved[4];
};

// Walks the top-level siblings and does not descend, so a folder counts as one name whether or not
// it is expanded. The set makes the comparison independent of the order in the tree, and two items
// with the same text would count once.
std::set<CString> TopLevelNames(CBrowsePageBase& page)
{
    std::set<CString> names;
    CAppTreeCtrl& tree = page.GetTree();
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
        names.insert(tree.GetItemText(h));
    return names;
}

TEST(MediaLibraryFolders, UnsetOrForeignSettingsFallBackToTheUsersFolders)
{
    testsupport::TempDir home;
    fs::create_directories(home.file(".config"));
    for (const char* dir : {"Musik", "Vidéos", "Bilder"})
        fs::create_directories(home.file(dir));
    // The stream is a temporary, destroyed at the end of this statement, so the file is complete
    // and closed before any folder is looked up.
    std::ofstream(home.file(".config/user-dirs.dirs")) << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                          "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n"
                                                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The entries written above start with $HOME, so both variables have to point into the
    // temporary folder for the expected paths to come out.
    ScopedEnv envHome("HOME", home.path());
    ScopedEnv envConfig("XDG_CONFIG_HOME", home.file(".config"));
    ScopedLibrarySettings keep;
    // Each row stores a value and names the folder that must come back. A drive-letter path leads
    // to the user's folder for that kind, and an empty animation setting leads to the pictures
    // folder, since the desktop file names none for animations. The last row is a usable path and
    // must return unchanged, final slash included.
    const struct {
        LibraryKind kind;
        int setting;
        const char* stored;
        std::string expected;
    } cases[] = {
        {LibraryKind::Sounds, 2, "C:\\MEDIA\\SOUND", home.file("Musik")},
        {LibraryKind::Videos, 3, "C:\\MEDIA\\VIDEO", home.file("Vidéos")},
        {LibraryKind::Pictures, 1, "C:\\MEDIA\\PICT", home.file("Bilder")},
        {LibraryKind::Animation, 0, "", home.file("Bilder")},
        // A folder the author chose stays.
        {LibraryKind::Sounds, 2, "/srv/sounds/", "/srv/sounds/"},
    };
    for (const auto& c : cases) {
        // Rows 0 and 4 both write setting 2, so each row sets its own value first and does not
        // depend on what an earlier one left.
        ScopedLibrarySettings::Setting(c.setting).SetValue(c.stored);
        // A folder of the desktop's comes in the program's encoding.
        EXPECT_EQ(LibraryFolderFromSetting(c.kind), platform::ProgramPath(c.expected)) << c.stored;
    }
    // Without the user's folder, the program's own sample media.
    fs::remove(home.file("Musik"));
    // The desktop file still names Musik, but the empty folder has just been removed, so the entry
    // leads nowhere and the lookup has to go on to the sample media.
    const CString fallback = DefaultLibraryFolder(LibraryKind::Sounds);
    // "/sample/media" is 13 characters long, so just the end of the path is compared and the place
    // of the source tree does not matter.
    EXPECT_EQ(fallback.Right(13), CString("/sample/media"));
    EXPECT_EQ(fallback.Find("C:"), -1);
}

// The library on the sample media, with an animation folder of its own.
struct LibraryFixture {
    // The order of these members matters. The isolated profile comes first, so the settings are
    // saved from it, and as members are destroyed in reverse, they are written back to it before
    // it goes.
    testsupport::IsolatedProfile profile;
    ScopedLibrarySettings keep;
    testsupport::TempDir animations;
    LibraryFixture()
    {
        fs::copy_file(Fixture("pictures/red.gif"), animations.file("red.gif"));
        // The folder made here holds red.gif and the folder more at the top, with LOUD.GIF inside
        // more. The capital extension shows that the match ignores case.
        fs::create_directories(animations.file("more"));
        fs::copy_file(Fixture("pictures/red.gif"), animations.file("more/LOUD.GIF"));
        // A picture that is no GIF, which the Animation page must leave out of its list.
        fs::copy_file(Fixture("pictures/red.png"), animations.file("still.png"));
        // The tests declare the fixture before the dialog, so these folders are in place whenever
        // the dialog reads them. Pictures, sounds and videos share one folder, which makes each
        // page show that it filters by kind.
        g_regAnimationPath.SetValue(animations.path().c_str());
        for (CRegStringSetting* s : {&g_regPicturePath, &g_regSoundPath, &g_regVideoPath})
            s->SetValue(SAMPLE_MEDIA_DIR);
    }
};

// Runs the dialog modally and calls the body while it is open. A body that returns IDOK has the OK
// command sent to the library first; with any other answer the dialog is just cancelled. The modal
// step itself is answered with IDCANCEL either way, so a test reads the outcome from m_strChosen
// and not from the return value.
INT_PTR RunLibrary(CMediaLibraryDlg& dialog, const std::function<int(CMediaLibraryDlg&)>& body)
{
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MEDIA_LIBRARY, [&](platform::ModalStep& step) -> std::optional<int> {
        // The cast down is unchecked. It holds because the dialog expected under this identifier
        // is the CMediaLibraryDlg the caller passed in.
        auto* library = static_cast<CMediaLibraryDlg*>(static_cast<CWnd*>(step.window));
        const int answer = body(*library);
        // SendMessage returns after the command has been handled, so the chosen path is set before
        // the modal step is answered.
        if (answer == IDOK)
            library->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    return dialog.DoModal();
}

TEST(MediaLibrary, PagesListAndPreviewTheirMedia)
{
    // Declared first and so destroyed last, after the dialog and the players it owns.
    mediatest::SilentAudio silent;
    LibraryFixture fixture;
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) {
        CBrowsePropSheet& sheet = library.GetSheet();
        EXPECT_EQ(sheet.GetPageCount(), 4);
        // Animation: GIFs only, and its sub-folder; a folder expanded twice
        // lists its files once.
        EXPECT_EQ(TopLevelNames(library.m_animationPage), (std::set<CString>{"more", "red.gif"}));
        // Paths are given relative to the page's folder. Reaching a file inside more needs that
        // folder's contents in the tree, so the FillTree call that follows fills it a second time.
        EXPECT_TRUE(library.m_animationPage.SelectPath("more/LOUD.GIF"));
        EXPECT_TRUE(library.m_animationPage.FillTree("more/"));
        CAppTreeCtrl& tree = library.m_animationPage.GetTree();
        int inMore = 0;
        // Counts the children of the first top-level item, which has to be more. Had red.gif come
        // first, the count would be 0, as a file has no children; a folder filled twice without
        // care would give 2.
        for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
            ++inMore;
        EXPECT_EQ(inMore, 1);
        EXPECT_TRUE(library.m_animationPage.GetPreview()->HasImage());

        // Pictures.
        EXPECT_TRUE(sheet.SetActivePage(1));
        // The folder also holds the sounds and films that the later pages list, and none of them
        // may appear here.
        EXPECT_EQ(TopLevelNames(library.m_picturePage),
                  (std::set<CString>{"effects-badge.png", "effects-dusk.jpg", "effects-meadow.jpg",
                                     "effects-sunrise.jpg"}));
        EXPECT_TRUE(library.m_picturePage.SelectPath("effects-dusk.jpg"));
        EXPECT_TRUE(library.m_picturePage.GetPreview()->HasImage());

        // Sounds: a wave file opens in the wave player and plays.
        EXPECT_TRUE(sheet.SetActivePage(2));
        EXPECT_EQ(TopLevelNames(library.m_soundPage), (std::set<CString>{"media-chime.wav", "media-tune.mid"}));
        EXPECT_TRUE(library.m_soundPage.SelectPath("media-chime.wav"));
        // The wave player exists as soon as the file is selected, before Play is sent.
        EXPECT_NE(library.m_soundPage.GetWave(), nullptr);
        // The button commands go to the library window and not to the page, so this also covers
        // the way from the dialog to the page that is active.
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_PLAY, 0);
        EXPECT_TRUE(CWave::IsDeviceOpen());
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_STOP, 0);

        // Videos.
        EXPECT_TRUE(sheet.SetActivePage(3));
        EXPECT_EQ(TopLevelNames(library.m_videoPage),
                  (std::set<CString>{"media-colours.mov", "media-testcard.avi"}));
        EXPECT_TRUE(library.m_videoPage.SelectPath("media-testcard.avi"));
        // A failed EXPECT does not leave the body, and ASSERT cannot be used in a lambda that
        // returns a value. The pointer is therefore tested by hand before the lines below use it.
        if (!library.m_videoPage.GetVideo()) {
            ADD_FAILURE() << "no video window";
            return IDCANCEL;
        }
        EXPECT_GT(library.m_videoPage.GetVideo()->GetLength(), 0);
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_PLAY, 0);
        // Playing needs time to move, so the position is polled while messages run, and the wait
        // ends as soon as it passes 0.
        EXPECT_TRUE(RunUntil([&] { return library.m_videoPage.GetVideo()->GetPosition() > 0; }, 5000));
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_STOP, 0);
        // With the film still selected, this makes RunLibrary send OK, which puts the film's full
        // path in m_strChosen for the check after the dialog.
        return IDOK;
    });
    EXPECT_EQ(dialog.m_strChosen, CString(SAMPLE_MEDIA_DIR "/media-testcard.avi"));
}

// The Videos page lists every kind of film the engine opens (and nothing
// else), and an MP4 and a WebM film picked there open in its player.
TEST(MediaLibrary, TheVideosPageListsEveryFilmKind)
{
    mediatest::SilentAudio silent;
    LibraryFixture fixture;
    testsupport::TempDir videos;
    fs::copy_file(Fixture("wide-320x80.mp4"), videos.file("wide.mp4"));
    fs::copy_file(Fixture("wide-320x80.webm"), videos.file("wide.webm"));
    // These files hold a single letter, so they can be listed by name alone. c.MPEG checks that
    // case is ignored. clip.mp is shorter than a known extension and film.webmx longer, so a match
    // on part of an extension would let one of them in.
    for (const char* name : {"a.avi", "b.mpg", "c.MPEG", "d.mov", "e.m4v", "f.mkv", "g.ts", "h.vob", "i.qt",
                             "notes.txt", "tone.wav", "clip.mp", "film.webmx"})
        std::ofstream(videos.file(name)) << "x";
    // Replaces the sample folder the fixture had set. The fixture puts the earlier value back.
    g_regVideoPath.SetValue(videos.path().c_str());
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) -> int {
        EXPECT_TRUE(library.GetSheet().SetActivePage(3));
        EXPECT_EQ(TopLevelNames(library.m_videoPage),
                  (std::set<CString>{"a.avi", "b.mpg", "c.MPEG", "d.mov", "e.m4v", "f.mkv", "g.ts", "h.vob", "i.qt",
                                     "wide.mp4", "wide.webm"}));
        for (const char* name : {"wide.mp4", "wide.webm"}) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(library.m_videoPage.SelectPath(name));
            if (!library.m_videoPage.GetVideo()) {
                ADD_FAILURE() << "no video window";
                return IDCANCEL;
            }
            // A player window alone does not show that the film opened; a length above 0 does, and
            // it may take a while to arrive.
            EXPECT_TRUE(RunUntil([&] { return library.m_videoPage.GetVideo()->GetLength() > 0; }, 10000));
        }
        return IDCANCEL;
    });
}

// The author's mouse on a page's list, delivered as the desktop delivers
// it: to whatever window is shown on top under the pointer.
void ClickItem(CAppTreeCtrl& tree, HTREEITEM item, bool twice)
{
    CRect rc;
    // ASSERT works here because the function returns void, but it leaves just this function: the
    // caller goes on with its own checks. TRUE asks for the rectangle of the item's text instead
    // of the whole row.
    ASSERT_TRUE(tree.GetItemRect(item, &rc, TRUE));
    // A point 4 pixels into the text at half height. For a rectangle with top 20 and height 16
    // that is y = 28.
    const POINT at{rc.left + 4, rc.top + rc.Height() / 2};
    const HWND hWnd = tree.GetSafeHwnd();
    platform::SimulateMouseButtonAt(hWnd, WM_LBUTTONDOWN, at);
    platform::SimulateMouseButtonAt(hWnd, WM_LBUTTONUP, at);
    // A double click arrives as down, up, double-click, up, so the first click has already
    // selected the item when the second one comes.
    if (twice) {
        platform::SimulateMouseButtonAt(hWnd, WM_LBUTTONDBLCLK, at);
        platform::SimulateMouseButtonAt(hWnd, WM_LBUTTONUP, at);
    }
    // Work that the click has posted is carried out here, so the caller can check the result at
    // once.
    AfxPumpPendingMessages();
}

// Each file of the Pictures, Sounds and Videos pages clicked in turn is
// selected and previewed; a double click plays a sound or a film.
TEST(MediaLibrary, ClicksOnAListSelectPreviewAndPlay)
{
    mediatest::SilentAudio silent;
    LibraryFixture fixture;
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) -> int {
        // The base pointer serves the checks that all three pages share. What a page opened
        // differs by kind and is checked in the switch below.
        const struct {
            int page;
            CBrowsePageBase* browse;
        } pages[] = {{1, &library.m_picturePage}, {2, &library.m_soundPage}, {3, &library.m_videoPage}};
        for (const auto& p : pages) {
            EXPECT_TRUE(library.GetSheet().SetActivePage(p.page));
            AfxPumpPendingMessages();
            CAppTreeCtrl& tree = p.browse->GetTree();
            // Twice over, so that every file is clicked after another one.
            std::vector<HTREEITEM> items;
            // The handles are collected once and used again in the second round, so clicking must
            // not rebuild the list.
            for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
                items.push_back(h);
            // With a single file no click could follow one on another file, and the two rounds
            // would prove nothing.
            EXPECT_GE(items.size(), 2u) << p.page;
            for (int round = 0; round < 2; ++round)
                for (HTREEITEM item : items) {
                    const CString path = CString(SAMPLE_MEDIA_DIR "/") + tree.GetItemText(item);
                    SCOPED_TRACE(path.GetString());
                    ClickItem(tree, item, false);
                    EXPECT_EQ(tree.GetSelectedItem(), item);
                    EXPECT_EQ(p.browse->GetSelectedPath(), path);
                    // Selection alone is not enough: the preview, the sound player or the film
                    // window must hold the very file that was clicked, not the one before it.
                    switch (p.page) {
                    case 1:
                        EXPECT_EQ(library.m_picturePage.GetPreview()->GetFileName(), path);
                        break;
                    case 2:
                        EXPECT_EQ(library.m_soundPage.GetOpenFile(), path);
                        break;
                    default:
                        EXPECT_TRUE(library.m_videoPage.GetVideo()
                                    && library.m_videoPage.GetVideo()->GetFileName() == path);
                        break;
                    }
                }
        }
        // A double click plays what it names.
        CAppTreeCtrl& sounds = library.m_soundPage.GetTree();
        EXPECT_TRUE(library.GetSheet().SetActivePage(2));
        for (HTREEITEM h = sounds.GetRootItem(); h; h = sounds.GetNextSiblingItem(h))
            if (sounds.GetItemText(h) == "media-chime.wav") {
                // No Play command is sent here, so an open device shows that the double click
                // itself started the sound.
                ClickItem(sounds, h, true);
                EXPECT_TRUE(CWave::IsDeviceOpen());
                library.SendMessage(WM_COMMAND, IDC_LIBRARY_STOP, 0);
            }
        CAppTreeCtrl& videos = library.m_videoPage.GetTree();
        EXPECT_TRUE(library.GetSheet().SetActivePage(3));
        for (HTREEITEM h = videos.GetRootItem(); h; h = videos.GetNextSiblingItem(h))
            if (videos.GetItemText(h) == "media-testcard.avi") {
                ClickItem(videos, h, true);
                // The mode is read straight after the click, so the film has to be playing by the
                // time the pending messages are done.
                EXPECT_TRUE(library.m_videoPage.GetVideo()
                            && library.m_videoPage.GetVideo()->GetMode() == int(MCI_MODE_PLAY));
                library.SendMessage(WM_COMMAND, IDC_LIBRARY_STOP, 0);
            }
        return IDCANCEL;
    });
}

TEST(MediaLibrary, MidiOnTheSoundsPagePlaysThroughTheMidiPlayer)
{
    mediatest::SilentAudio silent;
    LibraryFixture fixture;
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) {
        EXPECT_TRUE(library.GetSheet().SetActivePage(2));
        EXPECT_TRUE(library.m_soundPage.SelectPath("media-tune.mid"));
        // Not handed to the wave player, which opens only wave files.
        EXPECT_EQ(library.m_soundPage.GetWave(), nullptr);
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_PLAY, 0);
        // The sequencer is checked as open after Play and as closed after Stop, so stopping must
        // release it and not just pause the tune.
        EXPECT_TRUE(CMidiPlayerWnd::IsSequencerOpen());
        EXPECT_NE(library.m_soundPage.GetMidi(), nullptr);
        // The check above does not end the body when it fails, so the pointer is tested again
        // before it is used.
        if (library.m_soundPage.GetMidi()) {
            EXPECT_EQ(library.m_soundPage.GetMidi()->GetSequencer().GetMode(), DWORD(MCI_MODE_PLAY));
        }
        library.SendMessage(WM_COMMAND, IDC_LIBRARY_STOP, 0);
        EXPECT_FALSE(CMidiPlayerWnd::IsSequencerOpen());
        return IDCANCEL;
    });
}

TEST(MediaLibrary, PlaybackButtonsFollowTheActivePage)
{
    LibraryFixture fixture;
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) -> int {
        // The play column stands for Play and Stop, the pause column for Pause and Seek Back.
        // Sounds can be played but not paused here, while videos allow both. Page 0 comes again at
        // the end to show that buttons enabled for Videos are disabled afterwards.
        const struct {
            int page;
            bool play, pause;
        } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, true}, {0, false, false}};
        for (const auto& c : cases) {
            EXPECT_TRUE(library.GetSheet().SetActivePage(c.page));
            // The state is brought up to date by a direct call, so the checks do not depend on
            // when the dialog would do it by itself.
            library.UpdateButtons();
            EXPECT_EQ(library.GetDlgItem(IDC_LIBRARY_PLAY)->IsWindowEnabled() != FALSE, c.play) << c.page;
            EXPECT_EQ(library.GetDlgItem(IDC_LIBRARY_STOP)->IsWindowEnabled() != FALSE, c.play) << c.page;
            EXPECT_EQ(library.GetDlgItem(IDC_LIBRARY_PAUSE)->IsWindowEnabled() != FALSE, c.pause) << c.page;
            EXPECT_EQ(library.GetDlgItem(IDC_LIBRARY_SEEK_BACK)->IsWindowEnabled() != FALSE, c.pause) << c.page;
        }
        return IDCANCEL;
    });
}

// OK places a file: with no file selected the library says so and stays
// open, and the file selected afterwards is the one taken.
class LibraryShown : public CMediaLibraryDlg {
public:
    // Makes the base's m_bEnded readable, as the test must tell whether OK closed the dialog while
    // its modal step is still running.
    bool Ended() const { return m_bEnded; }
};

TEST(MediaLibrary, OkWithoutAFileSelectedSaysSoAndStaysOpen)
{
    LibraryFixture fixture;
    // A named pipe is no file to pick: it is not listed.
    ASSERT_EQ(::mkfifo(fixture.animations.file("pipe.gif").c_str(), 0600), 0);
    // The expected texts contain the fixture's folder, so the table has to be built after the
    // fixture. A selected folder is named in its message by its full path.
    const struct {
        const char* what;
        const char* select; // item path, or none
        std::string told;
    } cases[] = {
        {"nothing selected", nullptr, "No file is selected.\nSelect a file in the list, then choose OK."},
        {"a folder selected", "more",
         fixture.animations.path() + "/more\nThis is a folder, not a file.\nSelect a file in it, then choose OK."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new dialog, so no selection or chosen path carries over from the one
        // before.
        LibraryShown dialog;
        std::vector<std::string> told;
        bool stayed = false;
        // One hook serves both kinds of window. It is entered for the library first, and again for
        // the message box while the OK command inside it is still being handled, so the message is
        // recorded before SendMessage returns.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                told.push_back(std::string(step.text));
                return IDOK;
            }
            auto& library = *static_cast<LibraryShown*>(static_cast<CWnd*>(step.window));
            EXPECT_EQ(TopLevelNames(library.m_animationPage), (std::set<CString>{"more", "red.gif"}));
            if (c.select) {
                EXPECT_TRUE(library.m_animationPage.SelectPath(c.select));
            }
            library.SendMessage(WM_COMMAND, IDOK, 0);
            // Taken between the two OK commands, as the second one is meant to end the dialog.
            stayed = !library.Ended();
            EXPECT_TRUE(library.m_strChosen.IsEmpty()) << library.m_strChosen.GetString();
            EXPECT_TRUE(library.m_animationPage.SelectPath("more/LOUD.GIF"));
            library.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(library.Ended());
            return IDOK;
        });
        dialog.DoModal();
        EXPECT_TRUE(stayed);
        // The comparison covers the whole list, so the first OK must give exactly one message and
        // the second none.
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_EQ(dialog.m_strChosen, CString((fixture.animations.path() + "/more/LOUD.GIF").c_str()));
    }
}

TEST(MediaLibrary, SelectMediaDirectoriesMovesThePagesAndKeepsTheFolders)
{
    LibraryFixture fixture;
    testsupport::TempDir other;
    fs::copy_file(Fixture("pictures/red.gif"), other.file("other.gif"));
    CMediaLibraryDlg dialog;
    testsupport::ModalScript script;
    // The two handlers nest. This one runs first, and its command opens the directories dialog,
    // whose handler runs to its end before SendMessage comes back. The list can therefore be
    // checked on the next line, with the library still open.
    script.ExpectDialog(IDD_MEDIA_LIBRARY, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* library = static_cast<CMediaLibraryDlg*>(static_cast<CWnd*>(step.window));
        library->SendMessage(WM_COMMAND, IDC_LIBRARY_DIRECTORIES, 0);
        EXPECT_EQ(TopLevelNames(library->m_animationPage), (std::set<CString>{"other.gif"}));
        return IDCANCEL;
    });
    script.ExpectDialog(IDD_MEDIA_DIRECTORIES, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* folders = static_cast<CMediaDirectoriesDlg*>(static_cast<CWnd*>(step.window));
        CString shown;
        folders->GetDlgItemText(IDC_MEDIADIR_SOUNDS, shown);
        // The fixture stored this folder without a final slash, and the dialog shows it with one.
        EXPECT_EQ(shown, CString(SAMPLE_MEDIA_DIR "/"));
        // Just the animation folder is changed, and it is typed without a final slash, which the
        // stored value must have gained.
        folders->SetDlgItemText(IDC_MEDIADIR_ANIMATIONS, other.path().c_str());
        folders->SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    dialog.DoModal();
    // The library was cancelled, yet the folders stay: they are kept by OK in the directories
    // dialog. The untouched sounds folder is written back as it was shown.
    EXPECT_EQ(g_regAnimationPath.GetValue(), CString((other.path() + "/").c_str()));
    EXPECT_EQ(g_regSoundPath.GetValue(), CString(SAMPLE_MEDIA_DIR "/"));
}


// The Sounds and Videos pages shown, as the author's click on their tabs
// shows them, open nothing until a file is picked, even when the first file
// listed cannot be played. (The first show of the Sounds page opened its
// first file, and a broken one said "Data chunk not found."; the Videos page
// did so at times.)
TEST(MediaLibrary, PagesShownOpenNothingUntilAFileIsPicked)
{
    mediatest::SilentAudio silent;
    LibraryFixture fixture;
    testsupport::TempDir sounds;
    testsupport::TempDir videos;
    // The names start with a so that the broken files sort ahead of the good ones, which puts them
    // where an automatic selection would land first.
    for (const std::string& path : {sounds.file("a-broken.wav"), videos.file("a-broken.avi")})
        std::ofstream(path) << "not a medium";
    fs::copy_file(Fixture("tone-11k-mono-8.wav"), sounds.file("b-tone.wav"));
    fs::copy_file(Fixture("rgb.mov"), videos.file("b-colours.mov"));
    g_regSoundPath.SetValue(sounds.path().c_str());
    g_regVideoPath.SetValue(videos.path().c_str());
    CMediaLibraryDlg dialog;
    RunLibrary(dialog, [&](CMediaLibraryDlg& library) -> int {
        CTabCtrl& tabs = library.GetSheet().GetTabCtrl();
        // Each page is shown once for the first time and once again. Ending a round on page 0
        // means that the next click on the Sounds tab really changes the page.
        for (int round = 0; round < 2; ++round)
            for (int page : {2, 3, 0}) {
                SCOPED_TRACE(page);
                // The tab clicked: the page shows, its list takes the focus.
                CRect rc;
                if (!tabs.GetItemRect(page, &rc)) {
                    ADD_FAILURE() << "no tab " << page;
                    return IDCANCEL;
                }
                const POINT at{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
                platform::SimulateMouseButtonAt(tabs.GetSafeHwnd(), WM_LBUTTONDOWN, at);
                platform::SimulateMouseButtonAt(tabs.GetSafeHwnd(), WM_LBUTTONUP, at);
                EXPECT_TRUE(RunUntil([&] { return library.GetSheet().GetActiveIndex() == page; }, 5000));
                // The list is given the focus explicitly, because a tree that gains focus with
                // nothing selected may select its first item, and that must not open a file.
                platform::SimulateFocusIn(library.GetSheet().GetActivePage()->GetTree().GetSafeHwnd());
                // An opening set off by the show or the focus could come late, so messages run for
                // a while before the checks that nothing is open.
                mediatest::RunFor(300);
                EXPECT_EQ(library.m_soundPage.GetOpenFile(), CString());
                EXPECT_EQ(library.m_soundPage.GetWave(), nullptr);
                // The film window may exist already; what counts is that it holds no file and no
                // device.
                if (CMciWndBase* video = library.m_videoPage.GetVideo()) {
                    EXPECT_EQ(video->GetFileName(), CString());
                    EXPECT_EQ(video->GetDevice(), nullptr);
                }
            }
        // The author's pick opens the file.
        CAppTreeCtrl& tree = library.m_soundPage.GetTree();
        // The rounds ended on page 0. The click goes to whatever window is on top under the
        // pointer, so the Sounds page has to be in front first.
        library.GetSheet().SetActivePage(2);
        for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
            if (tree.GetItemText(h) == "b-tone.wav") {
                CRect rc;
                EXPECT_TRUE(tree.GetItemRect(h, &rc, TRUE));
                const POINT at{rc.left + 4, rc.top + rc.Height() / 2};
                platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONDOWN, at);
                platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONUP, at);
                AfxPumpPendingMessages();
            }
        // The good file opens although a broken one stands before it in the list, so the pick
        // decides and not the position.
        EXPECT_EQ(library.m_soundPage.GetOpenFile(), CString(sounds.file("b-tone.wav").c_str()));
        EXPECT_NE(library.m_soundPage.GetWave(), nullptr);
        return IDCANCEL;
    });
}

} // namespace
