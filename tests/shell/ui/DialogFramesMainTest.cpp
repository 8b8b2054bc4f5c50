// Dialogs and property sheets of the shell, the store, the shared user
// interface, the pictures and the texts, opened as the program opens them,
// each with its own class and the values its caller gives it: every shown
// control stands inside the frame the skin paints round the window, no two
// controls lie partly over each other, and every text shows whole. A window
// that holds tabs or opens further windows is checked on each tab and in
// each window a user reaches through its buttons.
#include "tests/shell/ui/DialogFrameCheck.h"

#include "foundation/GuidValue.h"
#include "foundation/ProfileTexts.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/AlertDlg.h"
#include "foundation/ui/AppColorDialog.h"
#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/AppPropertySheet.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "images/Image.h"
#include "images/ImageViewerDlg.h"
#include "images/MarkerDlg.h"
#include "images/ZoomImageDlg.h"
#include "platform/profile/Profile.h"
#include "platform/ui/CommandIds.h"
#include "resources/ids/AboutDlg.h"
#include "resources/ids/AppColorDialog.h"
#include "resources/ids/BookAttributesDlg.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/ChunkListDlg.h"
#include "resources/ids/ConfirmMessageBox.h"
#include "resources/ids/CopyProgressDlg.h"
#include "resources/ids/CoursePasswords.h"
#include "resources/ids/DebugRegistryDlg.h"
#include "resources/ids/EditHypertextDlg.h"
#include "resources/ids/EditToolTipDlg.h"
#include "resources/ids/ExtendedTextDlg.h"
#include "resources/ids/HexDumpDlg.h"
#include "resources/ids/ImageMenu.h"
#include "resources/ids/ImageViewerDlg.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/LinkStatic.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/NavObjInfoDlg.h"
#include "resources/ids/NewFeaturesDlg.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/PmtDirectoryDlg.h"
#include "resources/ids/SmallDialogs.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ToolTipManagerDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/EnterPasswordDlg.h"
#include "store/DataChunk.h"
#include "store/StoreServices.h"
#include "store/ui/CopyProgressDlg.h"
#include "store/ui/StoreUiServices.h"
#include "text/EditHypertextDlg.h"
#include "text/ExtendedTextDlg.h"
#include "text/FunctionAction.h"
#include "tests/support/SolidBmp.h"
#include "text/MemoryBuffer.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

namespace {

using dialogframes::ButtonAction;
using dialogframes::DialogWindow;
using dialogframes::Faults;

// Looks at a window as it shows now; the label names what is shown (a tab).
using Look = std::function<void(const std::string& label)>;

// One row of the table. The fixture starts the program, installs a hook for modal windows and
// calls open; the hook then runs for each window as it appears and calls inside with it. The
// templates the hook saw are compared with opens as a whole list, so a missing window, an extra
// one or a changed order fails the case.
struct MainFrameCase {
    // Printed with a failing case through the stream operator. It holds spaces and commas, which
    // GoogleTest does not accept in a test name, so CaseName builds the name from the row's
    // position instead.
    const char* what;
    // The windows the case opens, in order, by template.
    std::vector<UINT> opens;
    // Opens the window as the program does, on the running program; folder
    // is a folder of the test's own for the files the case needs.
    std::function<void(CMentoraView& view, CWnd& frame, const std::string& folder)> open;
    // Handed to Start before anything opens. A row that sets only what, opens and open runs as
    // Writer and does nothing further inside its windows.
    BOOL bWriter = TRUE;
    // What a user does in a window the case opened, before it closes: shows
    // another tab (and looks again) or presses a button that opens a further
    // window (checked as every other).
    std::function<void(CWnd& wnd, UINT templateId, const Look& look)> inside = nullptr;
};

// GoogleTest prints a parameter through this operator when it finds one; without it a failure
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const MainFrameCase& c) { return os << c.what; }

// The first row becomes Case0, the next Case1 and so on, so a row put in the middle renames those
// after it, and a test filter naming them must follow.
std::string CaseName(const ::testing::TestParamInfo<MainFrameCase>& info)
{
    return "Case" + std::to_string(info.index);
}

// A picture in a folder named beyond ASCII.
std::string Picture(const std::string& folder)
{
    // The folder as well as the file name carries umlauts, so a window that shows or opens this
    // path has to cope with them in both parts.
    const std::string dir = folder + "/Bilder Übung";
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/Grün Blatt.bmp";
    testsupport::WriteSolidBmp(path, 320, 200, 0x40, 0xA0, 0x80);
    return path;
}

// A record as the store keeps it: a few variables of each kind.
CDataChunk SampleRecord()
{
    // A string beyond ASCII and a negative number give the record windows more than plain digits
    // to show. The record is returned by value, so each case has its own.
    CDataChunk record;
    record.SetInt(1, 42);
    record.SetString(2, "Überschrift der Seite");
    record.SetInt(3, -7);
    return record;
}

// SendMessage returns after the handler has run. A command that opens a modal window therefore
// comes back once the hook has looked at that window and answered it.
void Command(CWnd& wnd, UINT nId) { wnd.SendMessage(WM_COMMAND, nId, 0); }

// The whole check runs inside the modal hook, while the program waits in its own call that opened
// the window. The hook is entered again when a window opens another, and the lists it fills belong
// to the checking method.
class MainDialogFrames : public shelltest::SampleCourseRun, public ::testing::WithParamInterface<MainFrameCase> {
protected:
    // Opens the case's windows and checks each one: a property sheet on
    // every page, a window with tabs on every tab the case shows.
    void CheckEveryWindowTheCaseOpens()
    {
        // The start comes before the hook is replaced, so a modal step during the start is not
        // counted among the windows of the case.
        Start(GetParam().bWriter);
        // Both lists are locals that the hook fills by reference, so the hook must be taken out
        // again before this method returns.
        std::vector<std::string> faults;
        std::vector<UINT> opened;
        // The program's own message box is a dialog too: every dialog step
        // comes here first, every other step goes on to the script.
        platform::ModalHook script = platform::SetModalHook(nullptr);
        // The earlier hook was taken out by the call above, because this one captures it and needs
        // it in hand before the first step arrives. Everything is captured by reference, which
        // holds as long as open runs within this method.
        platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
            // Plain message boxes and tracking steps are not windows to measure. They get the
            // script's answer, or none when no script was installed.
            if (step.kind == platform::ModalKind::MessageBox || step.kind == platform::ModalKind::Tracking)
                return script ? script(step) : std::nullopt;
            CWnd* wnd = DialogWindow(step);
            // A step without a window is cancelled and not recorded, so the case fails later on
            // its list of templates rather than here on a null pointer.
            if (!wnd)
                return IDCANCEL;
            // Recorded before the window is used, so an opener stands before the windows opened
            // from it. For the About row the list becomes IDD_ABOUTBOX, then 0 for the sheet.
            opened.push_back(step.templateId);
            // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value,
            // which this lambda with its result cannot do.
            EXPECT_TRUE(shelltest::ShowAndSettle(*wnd));
            CString caption;
            wnd->GetWindowText(caption);
            // Shared by the first look and by those a case asks for in inside. It adds to the list
            // of faults instead of failing at once, so one run reports every tab and page it
            // reaches.
            const Look look = [&](const std::string& label) {
                // What the step before posted (a tab shown, its layout) has run.
                AfxPumpPendingMessages();
                std::string name = caption.GetString();
                // A caption "X" with the label "Shapes tab" gives faults that begin "X, Shapes
                // tab: ", which tells them from those of the first look.
                if (!label.empty())
                    name += ", " + label;
                // A sheet shows one page at a time, so it is measured anew after each turn. The
                // page number in the message counts from 0, and the return keeps the sheet from
                // being measured once more as a plain window.
                if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd)) {
                    for (int i = 0; i < sheet->GetPageCount(); ++i) {
                        EXPECT_TRUE(dialogframes::TurnTo(*sheet, i));
                        for (const std::string& f : Faults(*sheet))
                            faults.push_back(name + ", page " + std::to_string(i) + ": " + f);
                    }
                    return;
                }
                for (const std::string& f : Faults(*wnd))
                    faults.push_back(name + ": " + f);
            };
            // The window is measured as it opens before inside changes anything in it.
            look("");
            // A default row holds an empty std::function, and calling that would throw. The
            // template goes along because the same function is called for the nested windows too.
            if (GetParam().inside)
                GetParam().inside(*wnd, step.templateId, look);
            // Every checked window ends as cancelled. A nested window gets this answer first,
            // since its opener is still waiting inside the call above.
            return IDCANCEL;
        });
        // Declared before open is called and kept to the end of the method, so the files of a case
        // are still there while its windows show them.
        testsupport::TempDir folder;
        // All windows of the case come and go within this call; when it returns, the two lists are
        // complete.
        GetParam().open(*v, *running->frame(), folder.path());
        // Putting the script back ends the use of the locals above and leaves later modal steps,
        // such as those at the program's end, to the script.
        platform::SetModalHook(script);
        // Compares length and order together: with two templates expected, seeing just the first
        // fails, and so does seeing a third.
        EXPECT_EQ(opened, GetParam().opens);
        // The faults are joined and compared with an empty text, so a failure prints the full list
        // in one message, one fault to a line.
        std::string all;
        for (const std::string& f : faults)
            all += f + "\n";
        EXPECT_EQ(all, "");
    }
};

// Runs once for each row below, each time with a fixture of its own, so no case sees the windows
// or lists of another.
TEST_P(MainDialogFrames, ControlsStandInsideTheSkinsFrameWithTheirTextsWhole)
{
    CheckEveryWindowTheCaseOpens();
}

// A property sheet's step names no template.
constexpr UINT kSheet = 0;

INSTANTIATE_TEST_SUITE_P(
    ProgramWindows, MainDialogFrames,
    ::testing::Values(
        // Shell
        MainFrameCase{"About, and the Properties of its web link", {IDD_ABOUTBOX, kSheet},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_APP_ABOUT); }, TRUE,
                      [](CWnd& wnd, UINT id, const Look&) {
                          // The sheet comes through here as well, with template 0, and must not
                          // send the command again. If the link is not found nothing opens, and
                          // the missing sheet fails the comparison of templates.
                          if (id == IDD_ABOUTBOX)
                              if (CWnd* link = wnd.GetDlgItem(IDC_ABOUT_WEBLINK))
                                  Command(*link, ID_HLINK_PROPERTIES);
                      }},
        MainFrameCase{"Bookmarks", {IDD_BOOKMARK},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_BOOKMARKS); }, FALSE},
        MainFrameCase{"Password", {IDD_ENTER_PASSWORD},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          // Built directly, with its values set before DoModal. The hook answers
                          // it with IDCANCEL, so no password is entered in this case.
                          CEnterPasswordDlg dlg(nullptr);
                          dlg.m_strCaption = "Reader Password";
                          dlg.m_bChecksumMode = 1;
                          dlg.m_dwExpectedChecksum = 0x1234;
                          dlg.DoModal();
                      }},
        MainFrameCase{"Index, after Build Index", {IDD_INDEX},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_BUILD_INDEX); }},
        MainFrameCase{"Table of Contents, Reader", {IDD_TOC},
                      [](CMentoraView& view, CWnd&, const std::string&) {
                          // The chooser takes variables for its result, but the case looks at the
                          // window and leaves their values unread.
                          int nBookId = 1;
                          CGuidValue guid;
                          CString strBook;
                          view.ChoosePage(nBookId, guid, strBook);
                      },
                      FALSE},
        MainFrameCase{"Table of Contents, Writer, with its Add, Edit, New Book and Tech Support windows",
                      {IDD_TOC, IDD_PAGE_ATTRIBUTES, IDD_PAGE_ATTRIBUTES, IDD_BOOK_ATTRIBUTES, IDD_NAVOBJ_INFO},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_EDIT_TOC); }, TRUE,
                      [](CWnd& wnd, UINT id, const Look&) {
                          // The order of the buttons must match opens: Add and Edit each give
                          // IDD_PAGE_ATTRIBUTES, New Book gives IDD_BOOK_ATTRIBUTES, Tech Support
                          // gives IDD_NAVOBJ_INFO. Each command returns before the next is sent,
                          // so the four windows never stand open together. The test of the
                          // template keeps them from pressing buttons in turn.
                          if (id == IDD_TOC)
                              for (UINT button : {IDC_TOC_ADD, IDC_TOC_EDIT, IDC_TOC_NEW_BOOK, IDC_TOC_TECH_SUPPORT})
                                  Command(wnd, button);
                      }},
        // Store
        MainFrameCase{"Course File Information", {IDD_NAVOBJ_INFO},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_NAVOBJ_INFO); }},
        MainFrameCase{"Course Directory", {IDD_PMT_DIRECTORY},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_PMT_DIRECTORY); }},
        MainFrameCase{"Copy Progress", {IDD_COPY_PROGRESS},
                      [](CMentoraView& view, CWnd&, const std::string& folder) {
                          // The temporary path lives to the end of the full expression, so the
                          // pointer stays valid for the whole copy, including the time its
                          // progress window is up.
                          view.CopyIntoStore(Picture(folder).c_str(), "GRUEN.BMP");
                      }},
        MainFrameCase{"Chunk", {IDD_HEX_DUMP},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          CDataChunk record = SampleRecord();
                          MakeStoreUiServices().showHexDump(record);
                      }},
        MainFrameCase{"Chunk List", {IDD_CHUNK_LIST},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          CDataChunk record = SampleRecord();
                          MakeStoreUiServices().showChunkList(record);
                      }},
        // Shared dialogs
        MainFrameCase{"Alert", {IDD_ALERT},
                      [](CMentoraView&, CWnd& frame, const std::string&) {
                          CAlertDlg alert(&frame);
                          alert.DoModal();
                      }},
        MainFrameCase{"Colour", {IDD_APP_COLOR},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          CAppColorDialog dlg(0, 0);
                          // The flags are changed bit by bit to keep whatever the constructor set.
                          // CC_RGBINIT makes the dialog start from the colour in its structure,
                          // and clearing CC_SHOWHELP leaves out the Help button.
                          dlg.m_cc.Flags |= CC_RGBINIT;
                          dlg.m_cc.Flags &= ~CC_SHOWHELP;
                          dlg.DoModal();
                      }},
        MainFrameCase{"Message box, one line", {IDD_CONFIRM_MESSAGE_BOX},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          // This box arrives as a dialog step with a template. Were it a plain
                          // message box step, the script would get it and the case would record no
                          // window.
                          AppMessageBox("Advance To Next Book?", MB_OKCANCEL | MB_ICONQUESTION, "BookAdvanceNext");
                      }},
        MainFrameCase{"Message box, two lines", {IDD_CONFIRM_MESSAGE_BOX},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          // The line break in the text makes the box lay out two lines, while the
                          // next case gives it one long text without a break.
                          AppMessageBox("This course is best authored with a\nWindows display size larger than 800 x 600",
                                        MB_OK | MB_ICONEXCLAMATION, "AuthorScreenSize");
                      }},
        MainFrameCase{"Message box, a long line", {IDD_CONFIRM_MESSAGE_BOX},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          AppMessageBox("The word \"Übungsaufgabenverzeichnis\" will be excluded next time the index "
                                        "is built.",
                                        MB_OKCANCEL | MB_ICONEXCLAMATION, "ExcludeList");
                      }},
        MainFrameCase{"Registry", {IDD_DEBUG_REGISTRY},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_DEBUG_REGISTRY); }},
        MainFrameCase{"Grid size", {IDD_EDIT_NUMBER},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_GRID_SIZE); }},
        MainFrameCase{"Page name", {IDD_EDIT_TEXT},
                      [](CMentoraView&, CWnd& frame, const std::string&) {
                          // The setting is a global object that outlives the case, so its old
                          // value is kept and put back once the command has returned. It must be 1
                          // before the command is sent, as the case expects the name window under
                          // that value.
                          const int nOld = g_regPageAddAskName.GetValue();
                          g_regPageAddAskName = 1;
                          Command(frame, ID_PAGE_NEW);
                          g_regPageAddAskName = nOld;
                      }},
        MainFrameCase{"Static text editor", {IDD_EDIT_TOOLTIP},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          // The number, caption, section and text stand in for what a caller would
                          // pass, and all are set before DoModal creates the window.
                          CEditToolTipDlg dlg(nullptr);
                          dlg.m_nNumber = 916;
                          dlg.SetCaption("Edit Static Text");
                          dlg.SetSection("StaticText");
                          dlg.SetCurrentText("www.example.org");
                          dlg.DoModal();
                      }},
        MainFrameCase{"New Features", {IDD_NEW_FEATURES},
                      [](CMentoraView&, CWnd& frame, const std::string&) { Command(frame, ID_SHOW_NEW_FEATURES); }},
        MainFrameCase{"Tool Tip Manager", {IDD_TOOLTIP_MANAGER},
                      [](CMentoraView&, CWnd& frame, const std::string&) {
                          // Written before the command, so the manager finds an entry in the
                          // section when it opens.
                          platform::WriteProfileString(PROFILE_SECTION_TOOLTIPS, "English-1950973",
                                                       "Double-click a page to go to it");
                          Command(frame, ID_TOOLTIP_MANAGER);
                      }},
        // Pictures
        MainFrameCase{"Image Viewer", {IDD_IMAGE_VIEWER},
                      [](CMentoraView&, CWnd&, const std::string& folder) {
                          CImageViewerDlg::ShowImage(Picture(folder).c_str(), nullptr);
                      }},
        MainFrameCase{"Markers, both tabs", {IDD_MARKER},
                      [](CMentoraView&, CWnd&, const std::string& folder) {
                          CImage image;
                          // The picture is loaded before the editor opens, and the image object
                          // outlives the editor because EditImage is called within the same scope.
                          image.SetImageFile(Picture(folder).c_str());
                          CMarkerDlg::EditImage(image);
                      },
                      TRUE,
                      [](CWnd& wnd, UINT id, const Look& look) {
                          // This test also makes the cast below valid, since a window of another
                          // template need not be a CMarkerDlg.
                          if (id != IDD_MARKER)
                              return;
                          // Tabs count from 0. The tab shown at opening was measured by the first
                          // look, so switching to 1 and looking again covers the second.
                          static_cast<CMarkerDlg&>(wnd).ShowTab(1);
                          look("Shapes tab");
                      }},
        MainFrameCase{"Zoom", {IDD_ZOOM_IMAGE},
                      [](CMentoraView&, CWnd& frame, const std::string& folder) {
                          CZoomImageDlg dialog(&frame);
                          const std::string path = Picture(folder);
                          std::strncpy(dialog.m_szFileName, path.c_str(), sizeof(dialog.m_szFileName) - 1);
                          dialog.DoModal();
                      }},
        // Texts
        MainFrameCase{"Hypertext link", {IDD_EDIT_HYPERTEXT},
                      [](CMentoraView& view, CWnd&, const std::string&) {
                          // Declared before the dialog, which holds a pointer to it. Locals are
                          // destroyed in reverse order, so the action outlives the dialog.
                          CFunctionAction action = ButtonAction(view);
                          CEditHypertextDlg dlg;
                          dlg.m_strLinkText = "Weiter zur Übung";
                          dlg.m_pAction = &action;
                          dlg.DoModal();
                      }},
        MainFrameCase{"Extended text", {IDD_EXTENDED_TEXT},
                      [](CMentoraView&, CWnd&, const std::string&) {
                          // The text has a bold word and a paragraph break, so the window shows
                          // mixed type over two lines. Set takes the length from size(), which
                          // leaves out the closing null byte.
                          const std::string rtf = "{\\rtf1 Popup {\\b text}\\par Zweite Zeile}";
                          CMemoryBuffer text;
                          text.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
                          CExtendedTextDlg::ShowText(text);
                      }}),
    CaseName);

} // namespace
