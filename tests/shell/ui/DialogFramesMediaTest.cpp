// Dialogs of the media and of the exchanges (choosers, players, the media
// library, slide series, templates, imports, JavaScript and mail), opened as
// the program opens them, each with its own class: every shown control stands
// inside the frame the skin paints round the window, and every text shows
// whole. A dialog that another one opens is reached through that one's
// button, as the user reaches it.
#include "tests/shell/ui/DialogFrameCheck.h"

#include "images/Image.h"
#include "media/MediaActionPlayers.h"
#include "platform/core/Path.h"
#include "platform/media/AudioOut.h"
#include "platform/profile/Profile.h"
#include "platform/ui/TabCtrl.h"
#include "questions/ResultsFile.h"
#include "resources/ids/MediaChooser.h"
#include "shell/ProgramSetup.h"
#include "shell/ResultsSending.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/WaveTestSupport.h"

namespace {

using namespace dialogframes;
using testsupport::FindChild;
using testsupport::NotifyControl;

// The program runs with the services and element kinds it sets up at its
// start (page backgrounds, the picture transition's editor).
class DialogFramesMedia : public DialogFrameRun {
protected:
    // As a member of the fixture it is built anew for each case, after the DialogFrameRun base and
    // before the test body, and it is destroyed before that base.
    CProgramSetup setup;
};

// Each row pairs a template with a function that opens it. Windows passed on the way are answered
// by the helpers below, so the check is left with the window the row names.
TEST_P(DialogFramesMedia, ControlsStandInsideTheSkinsFrameWithTheirTextsWhole)
{
    CheckEveryWindowTheCaseOpens();
}

// While it lives, the dialog of one template is handed to `act` first (the
// user's clicks in it); the answer `act` gives ends that dialog, no answer
// hands it on to the check. Every other modal step goes on to the check.
class Answering {
public:
    // An answer of `act` that lets the dialog run as it does for the user.
    static constexpr int kRunAsUsual = -1;
    using Act = std::function<std::optional<int>(CWnd& dlg)>;
    // Hooks form a chain, the newest asked first. An object made inside a case therefore stands
    // before the hook of the check and can answer a dialog before the check hears of it.
    Answering(UINT nTemplate, Act act) : m_nTemplate(nTemplate), m_act(std::move(act))
    {
        // The call returns the hook that was in place, and the lambda reaches it through this. The
        // object must stay where it is as long as the hook is installed.
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            // Kind, template and window must all fit. A dialog opened from within act has another
            // template as a rule and so falls through to the earlier hook.
            if (step.kind == platform::ModalKind::Dialog && step.templateId == m_nTemplate && step.window) {
                auto* wnd = static_cast<CWnd*>(step.window);
                // Shown and settled first, so act finds the controls as a user would see them.
                EXPECT_TRUE(shelltest::ShowAndSettle(*wnd));
                // Three outcomes: IDCANCEL from act ends the dialog with IDCANCEL; kRunAsUsual,
                // which is -1, returns no answer at once and so bypasses the check; no answer from
                // act goes on to the earlier hook, and there the dialog is measured.
                if (std::optional<int> answer = m_act(*wnd))
                    return *answer == kRunAsUsual ? std::nullopt : answer;
            }
            // The earlier hook may be empty, and calling an empty std::function would throw.
            return m_previous ? m_previous(step) : std::nullopt;
        });
    }
    // Puts back the hook found at construction, so these objects must end in reverse order of
    // their making. Nested scopes see to that; ending an outer one first would later bring back a
    // hook whose object is gone.
    ~Answering() { platform::SetModalHook(m_previous); }
    // A copy would put the hook back a second time, while the installed lambda would still point
    // to the first object.
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

private:
    UINT m_nTemplate;
    Act m_act;
    // What the constructor got back from SetModalHook: the next link of the chain while this
    // object lives, and the hook restored at its end.
    platform::ModalHook m_previous;
};

// While it lives, the platform's file chooser is cancelled as it opens.
class CancellingFileChoosers {
public:
    // Chains in the same way as Answering, but picks its step by kind, since the platform's
    // chooser has no template to match.
    CancellingFileChoosers()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            // Template 0 marks the platform's own chooser. A file dialog with a template of the
            // program's still goes on to the check.
            if (step.kind == platform::ModalKind::FileDialog && step.templateId == 0)
                return IDCANCEL;
            return m_previous ? m_previous(step) : std::nullopt;
        });
    }
    // Restores the earlier hook, under the same rule of nesting as Answering.
    ~CancellingFileChoosers() { platform::SetModalHook(m_previous); }
    CancellingFileChoosers(const CancellingFileChoosers&) = delete;
    CancellingFileChoosers& operator=(const CancellingFileChoosers&) = delete;

private:
    platform::ModalHook m_previous;
};

// A click on one button of the dialog, after which the dialog is closed.
Answering::Act Click(int nButton)
{
    // The button number is captured by value because the function outlives this call. A dialog the
    // button opens has come and gone through the hooks when NotifyControl returns; after that the
    // answer closes the dialog that holds the button.
    return [nButton](CWnd& dlg) -> std::optional<int> {
        NotifyControl(&dlg, nButton);
        return IDCANCEL;
    };
}

// The message is sent, not posted, so the helpers a case declares before this call are still alive
// while the command's windows are up.
void Command(CWnd& frame, UINT nId)
{
    frame.SendMessage(WM_COMMAND, nId, 0);
}

// A picture file of the user's, for the slides.
std::string SlidePicture()
{
    // HOME must be set, as a std::string cannot be built from a null pointer. The result is a path
    // of the host system, which callers turn into the program's form with ProgramPath.
    const std::string path = std::string(getenv("HOME")) + "/Dias Ü.bmp";
    testsupport::WriteSolidBmp(path, 8, 8, 200, 100, 0);
    return path;
}

// The Compose Slide Show dialog with one group of one slide, made through
// its Add Group button; then `act` on the composer.
void InComposerWithOneSlide(CWnd& frame, const std::function<void(CWnd& composer)>& act)
{
    // Kept in a local because the nested functions use it by reference until the command at the
    // end returns.
    const std::string picture = SlidePicture();
    // Nothing happens here until the command below opens the composer. Then its first group is
    // made, act runs on it, and it is cancelled without reaching the check.
    Answering composer(IDD_SLIDE_COMPOSER, [&](CWnd& dlg) -> std::optional<int> {
        {
            // Lives just for the Add Group click. It must be gone before act runs: the cases for a
            // new or changed slide open this same template again, and that second dialog has to
            // reach the check instead of being filled in and accepted here.
            Answering group(IDD_SLIDE_GROUP_PROPS, [&](CWnd& props) -> std::optional<int> {
                props.SetDlgItemText(IDC_GROUPPROPS_GROUP, "Intro");
                props.SetDlgItemText(IDC_GROUPPROPS_SLIDE, "Welcome");
                props.SetDlgItemText(IDC_GROUPPROPS_FILE, platform::ProgramPath(picture));
                // The command runs the dialog's own OK handling while the fields are filled; the
                // answer after it ends the modal step with the same result.
                props.SendMessage(WM_COMMAND, IDOK);
                return IDOK;
            });
            // Returns after the group dialog has been filled in and closed, so the composer holds
            // its slide from here on.
            NotifyControl(&dlg, IDC_COMPOSER_ADD_GROUP);
        }
        // A dialog opened by act passes the composer's hook, whose template differs, and goes on
        // to the check.
        act(dlg);
        return IDCANCEL;
    });
    Command(frame, ID_INSERT_SLIDE_SERIES);
}

// The Media Library with one of its pages chosen by its tab.
void MediaLibraryAtPage(CWnd& frame, int nPage)
{
    // Unlike the other helpers this one gives no answer when it succeeds: it prepares the library
    // and hands the same dialog on to be measured.
    Answering library(IDD_MEDIA_LIBRARY, [nPage](CWnd& dlg) -> std::optional<int> {
        // The sheet is looked up under the id that follows the one of its area.
        CWnd* sheet = dlg.GetDlgItem(IDC_LIBRARY_SHEET_AREA + 1);
        CTabCtrl* tab = nullptr;
        // Goes through the direct children and stops at the first tab control. Without a sheet the
        // loop does not start, so tab stays null and one test below covers both cases.
        for (CWnd* p = sheet ? sheet->GetWindow(GW_CHILD) : nullptr; p && !tab; p = p->GetWindow(GW_HWNDNEXT))
            tab = dynamic_cast<CTabCtrl*>(p);
        // Cancelling here fails the case with a clear message, and it also keeps the code below
        // from using a null sheet.
        if (!tab) {
            ADD_FAILURE() << "the library shows no tabs";
            return IDCANCEL;
        }
        // SetCurSel moves the selection without sending TCN_SELCHANGE, so the pages would not
        // follow by themselves. The notice is therefore built by hand and sent to the sheet, as
        // the control does after a click. With nPage 2, the third tab is selected and the sheet
        // told of it.
        tab->SetCurSel(nPage);
        NMHDR hdr{tab->GetSafeHwnd(), static_cast<UINT_PTR>(tab->GetDlgCtrlID()), TCN_SELCHANGE};
        sheet->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        // The check must not measure the page before, so this waits until the sheet names the new
        // page as active and that page is visible.
        if (auto* pages = dynamic_cast<CPropertySheet*>(sheet))
            EXPECT_TRUE(shelltest::PumpUntil([&] {
                return pages->GetActiveIndex() == nPage && pages->GetActivePage()->IsWindowVisible();
            }));
        // Runs what the change of page posted before the dialog is measured.
        AfxPumpPendingMessages();
        return std::nullopt; // on to the check, at this page
    });
    Command(frame, ID_INSERT_FROM_LIBRARY);
}

// A score report mailed as a finished test mails it: no server answers.
ResultsMail ScoreReport()
{
    // Port 1 is given through the profile alone, as the mail below has no port set here. Both
    // values are written before the caller passes the mail on.
    platform::WriteProfileString("Scoring", "SMTPServer", "127.0.0.1");
    platform::WriteProfileInt("Scoring", "SMTPPort", 1);
    // Both addresses end in a domain reserved for names that never resolve, and the server is the
    // local machine, so no report can reach a real mailbox.
    ResultsMail mail;
    mail.strTo = "teacher@example.invalid";
    mail.strFrom = "learner@example.invalid";
    mail.strServer = "127.0.0.1";
    mail.strSubject = "Score report";
    mail.strMessage = "Score: 3 of 4";
    return mail;
}

// A wave file of the user's, a quarter second of 22 kHz stereo.
std::string WaveFile()
{
    const std::string path = std::string(getenv("HOME")) + "/Klänge.wav";
    // A quarter of 22050 is 5512.5, cut to 5512 frames. With two channels of 16 bits a frame takes
    // 4 bytes, which makes 22048 bytes of sound.
    const std::vector<uint8_t> bytes = wavetest::MakeWave(1, 2, 22050, 16, 5512);
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete before its path is returned. Binary mode keeps the bytes from being changed as
    // text.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Shared by the playback case and the settings case. The view serves both as the page's view and
// as the parent window, and the store comes from it too.
void PlayAudioWithItsControls(CMentoraView& view)
{
    // Set before the player starts, so the test needs no sound device, and taken back after the
    // call so that later cases do not inherit it.
    platform::UseSilentAudioForTesting(true);
    ActionPlayerContext context;
    context.pView = &view;
    context.pParentWnd = &view;
    context.pStore = view.GetPageStore();
    PlayAudioWithControls(platform::ProgramPath(WaveFile()), context);
    platform::UseSilentAudioForTesting(false);
}


INSTANTIATE_TEST_SUITE_P(
    ProgramWindows, DialogFramesMedia,
    ::testing::Values(
        // ---- choosers and players ----
        FrameCase{"Picture chooser", Shows(IDD_AUDIO_FILE,
                                           [](CMentoraView& view, CWnd&) {
                                               // The path the chooser would fill in is not read,
                                               // since the case is about the window. The next row
                                               // opens the same template for films, so the two
                                               // differ in the kind passed to ChooseMediaFile.
                                               MediaChooserOptions options;
                                               CString path;
                                               view.ChooseMediaFile(MEDIA_CHOOSER_IMAGES, options, path);
                                           })},
        FrameCase{"Film chooser, films with sound", Shows(IDD_AUDIO_FILE,
                                                          [](CMentoraView& view, CWnd&) {
                                                              MediaChooserOptions options;
                                                              CString path;
                                                              view.ChooseMediaFile(MEDIA_CHOOSER_VIDEO, options, path);
                                                          })},
        FrameCase{"Audio Playback",
                  Shows(IDD_AUDIO_PLAYBACK, [](CMentoraView& view, CWnd&) { PlayAudioWithItsControls(view); })},
        FrameCase{"Audio Settings, from Audio Playback", Shows(IDD_AUDIO_SETTINGS,
                                                               [](CMentoraView& view, CWnd&) {
                                                                   // Takes the playback dialog out of the check and
                                                                   // presses its button. The settings dialog has
                                                                   // another template and goes on to be measured.
                                                                   Answering playback(IDD_AUDIO_PLAYBACK,
                                                                                      Click(IDC_AUDIO_CAPS));
                                                                   PlayAudioWithItsControls(view);
                                                               })},
        FrameCase{"Background Color", Shows(IDD_BACKGROUND_COLOR,
                                            [](CMentoraView&, CWnd& frame) {
                                                Command(frame, ID_INSERT_BACKGROUND_COLOR);
                                            })},
        FrameCase{"Edit Effect, a picture's Transition",
                  Shows(IDD_EDIT_EFFECT,
                        [](CMentoraView& view, CWnd&) {
                            // A picture dropped on the page, copied into the course.
                            {
                                // The copy has to finish for the picture to be on the page, so its
                                // progress dialog runs as usual and is kept from the check. The
                                // block ends this before the transition editor is opened.
                                Answering copy(IDD_COPY_PROGRESS,
                                               [](CWnd&) -> std::optional<int> { return Answering::kRunAsUsual; });
                                view.GetCurrentPage()->InsertMediaFile(100, 100,
                                                                       platform::ProgramPath(SlidePicture()), FALSE);
                            }
                            // The picture was put on the page by the copy above. If it is missing,
                            // the assertion leaves this function before the null pointer is used.
                            CImage* image = FindChild<CImage>(&view);
                            ASSERT_NE(image, nullptr);
                            image->SendMessage(WM_COMMAND, ID_IMAGE_TRANSITION, 0);
                        })},
        // ---- the media library, each page by its tab ----
        FrameCase{"Media Library, Animation page",
                  Shows(IDD_MEDIA_LIBRARY, [](CMentoraView&, CWnd& frame) { MediaLibraryAtPage(frame, 0); })},
        FrameCase{"Media Library, Pictures page",
                  Shows(IDD_MEDIA_LIBRARY, [](CMentoraView&, CWnd& frame) { MediaLibraryAtPage(frame, 1); })},
        FrameCase{"Media Library, Sounds page",
                  Shows(IDD_MEDIA_LIBRARY, [](CMentoraView&, CWnd& frame) { MediaLibraryAtPage(frame, 2); })},
        FrameCase{"Media Library, Videos page",
                  Shows(IDD_MEDIA_LIBRARY, [](CMentoraView&, CWnd& frame) { MediaLibraryAtPage(frame, 3); })},
        FrameCase{"Select Media Directories, from the Media Library",
                  Shows(IDD_MEDIA_DIRECTORIES,
                        [](CMentoraView&, CWnd& frame) {
                            // The library is answered by the click on its directories button, so
                            // the check gets the dialog that button opens.
                            Answering library(IDD_MEDIA_LIBRARY, Click(IDC_LIBRARY_DIRECTORIES));
                            Command(frame, ID_INSERT_FROM_LIBRARY);
                        })},
        // ---- slide series ----
        FrameCase{"Compose Slide Show", Shows(IDD_SLIDE_COMPOSER,
                                              [](CMentoraView&, CWnd& frame) {
                                                  Command(frame, ID_INSERT_SLIDE_SERIES);
                                              })},
        FrameCase{"Group Properties, a new group", Shows(IDD_SLIDE_GROUP_PROPS,
                                                         [](CMentoraView&, CWnd& frame) {
                                                             // Here the group dialog is left empty and goes to
                                                             // the check, whereas InComposerWithOneSlide fills it
                                                             // in and accepts it.
                                                             Answering composer(IDD_SLIDE_COMPOSER,
                                                                                Click(IDC_COMPOSER_ADD_GROUP));
                                                             Command(frame, ID_INSERT_SLIDE_SERIES);
                                                         })},
        FrameCase{"Group Properties, a new slide", Shows(IDD_SLIDE_GROUP_PROPS,
                                                         [](CMentoraView&, CWnd& frame) {
                                                             // The template of this row also appears while the
                                                             // first group is made. That earlier dialog is
                                                             // answered inside the helper, so the check sees the
                                                             // one opened by this click.
                                                             InComposerWithOneSlide(frame, [](CWnd& dlg) {
                                                                 NotifyControl(&dlg, IDC_COMPOSER_ADD_SLIDE);
                                                             });
                                                         })},
        FrameCase{"Group Properties, a slide changed", Shows(IDD_SLIDE_GROUP_PROPS,
                                                             [](CMentoraView&, CWnd& frame) {
                                                                 InComposerWithOneSlide(frame, [](CWnd& dlg) {
                                                                     // Works on the slide the helper made; the dialog is
                                                                     // the same template as for a new slide, reached
                                                                     // through another button.
                                                                     NotifyControl(&dlg, IDC_COMPOSER_CONFIGURE);
                                                                 });
                                                             })},
        FrameCase{"Slide Time, a slide double-clicked",
                  Shows(IDD_SLIDE_TIME,
                        [](CMentoraView&, CWnd& frame) {
                            // Passes LBN_DBLCLK as the notification code, so the list reports a
                            // double click and not the default notice the other cases send.
                            InComposerWithOneSlide(
                                frame, [](CWnd& dlg) { NotifyControl(&dlg, IDC_COMPOSER_SLIDES, LBN_DBLCLK); });
                        })},
        FrameCase{"Choose Slide", Shows(IDD_CHOOSE_SLIDE,
                                        [](CMentoraView&, CWnd& frame) {
                                            InComposerWithOneSlide(frame, [](CWnd& dlg) {
                                                NotifyControl(&dlg, IDC_COMPOSER_TEST_CHOOSE);
                                            });
                                        })},
        FrameCase{"Slide test", Shows(IDD_SLIDE_TEST,
                                      [](CMentoraView&, CWnd& frame) {
                                          InComposerWithOneSlide(
                                              frame, [](CWnd& dlg) { NotifyControl(&dlg, IDC_COMPOSER_ACTION); });
                                      })},
        FrameCase{"Select slides to remove, the series' Remove Image",
                  Shows(IDD_SLIDE_SELECT,
                        [](CMentoraView&, CWnd& frame) {
                            InComposerWithOneSlide(frame, [](CWnd& dlg) {
                                // The command belongs to the slide window inside the composer and
                                // is sent to that control. If it is missing, the assertion leaves
                                // this inner function alone and the helper still cancels the
                                // composer.
                                CWnd* series = dlg.GetDlgItem(IDC_COMPOSER_SLIDE_WINDOW);
                                ASSERT_NE(series, nullptr);
                                series->SendMessage(WM_COMMAND, ID_SLIDE_REMOVE_IMAGE, 0);
                            });
                        })},
        // ---- templates, imports, JavaScript ----
        FrameCase{"Page Templates", Shows(IDD_TEMPLATE_MANAGER,
                                          [](CMentoraView&, CWnd& frame) { Command(frame, ID_EDIT_TEMPLATE); })},
        FrameCase{"Add Group, from Page Templates", Shows(IDD_ADD_GROUP,
                                                          [](CMentoraView&, CWnd& frame) {
                                                              // The template manager is answered by its New Group
                                                              // click, and the dialog that opens is the one
                                                              // measured.
                                                              Answering manager(IDD_TEMPLATE_MANAGER,
                                                                                Click(IDC_TEMPLATE_NEW_GROUP));
                                                              Command(frame, ID_EDIT_TEMPLATE);
                                                          })},
        FrameCase{"Import an interchange file", Shows(IDD_INTERCHANGE,
                                                      [](CMentoraView&, CWnd& frame) {
                                                          // The import asks for its file as soon as it shows.
                                                          CancellingFileChoosers cancelled;
                                                          // The chooser is cancelled by its kind, while the
                                                          // import's own dialog is another kind of step and
                                                          // still reaches the check.
                                                          Command(frame, ID_IMPORT_KXF);
                                                      })},
        FrameCase{"JavaScript Wizard", Shows(IDD_JAVASCRIPT_WIZARD,
                                             [](CMentoraView&, CWnd& frame) { Command(frame, ID_INSERT_JAVASCRIPT); })},
        FrameCase{"JavaScript Object Editor, from the wizard's New",
                  Shows(IDD_JAVASCRIPT_OBJECT,
                        [](CMentoraView&, CWnd& frame) {
                            // The wizard is closed after its New button has returned, by which
                            // time the object editor has been measured.
                            Answering wizard(IDD_JAVASCRIPT_WIZARD, Click(IDC_JS_NEW));
                            Command(frame, ID_INSERT_JAVASCRIPT);
                        })},
        // ---- mail ----
        FrameCase{"Send Mail, the mail test",
                  Shows(IDD_SEND_MAIL, [](CMentoraView&, CWnd& frame) { Command(frame, ID_SMTP_TEST); })},
        FrameCase{"Send Mail progress, a score report mailed",
                  Shows(IDD_SEND_MAIL_PROGRESS,
                        [](CMentoraView&, CWnd&) { CResultsSending::MailResults(ScoreReport()); }),
                  FALSE},
        FrameCase{"Send Progress, the results outbox sent",
                  Shows(IDD_SEND_PROGRESS,
                        [](CMentoraView&, CWnd& frame) {
                            {
                                // A report that could not be mailed waits in the outbox.
                                Answering unsent(IDD_SEND_MAIL_PROGRESS,
                                                 [](CWnd&) -> std::optional<int> { return IDCANCEL; });
                                // Sends one report with its progress dialog cancelled, which
                                // leaves it waiting for the next step. The block ends before the
                                // outbox is sent, so this answer does not touch the windows that
                                // follow.
                                CResultsSending::MailResults(ScoreReport());
                            }
                            // Needs the waiting report from the block above, so the two steps
                            // cannot change places.
                            Command(frame, ID_FILE_SEND_OUTBOX);
                        }),
                  FALSE}),
    CaseName);

} // namespace
