// Dialogs, property sheets and wizards of the shell, the function button and
// the transfers, opened as the program opens them, each with its own class:
// every shown control stands inside the frame the skin paints round the
// window, and every text shows whole.
#include "tests/shell/ui/DialogFrameCheck.h"

#include "exchange/InternetTransferDlg.h"
#include "images/HotspotDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettingsDlg.h"
#include "text/FunctionAction.h"
#include "text/SheetFunctBtn.h"

namespace {

using namespace dialogframes;

class DialogFrames : public DialogFrameRun {};

TEST_P(DialogFrames, ControlsStandInsideTheSkinsFrameWithTheirTextsWhole)
{
    CheckEveryWindowTheCaseOpens();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramWindows, DialogFrames,
    ::testing::Values(
        FrameCase{"Course Properties, every page",
                  [](CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_EDIT_COURSE_PROPERTIES, 0); }},
        FrameCase{"Function Properties, every page",
                  [](CMentoraView& view, CWnd&) {
                      CFunctionAction action = ButtonAction(view);
                      action.EditProperties(FA_LIST_ALL, FALSE, 1, 1, 1, 1, 1, 1, 1, 1);
                  }},
        FrameCase{"Insert Button wizard, every page",
                  [](CMentoraView& view, CWnd&) {
                      CFunctionAction action = ButtonAction(view);
                      action.EditProperties(FA_LIST_ALL, TRUE, 1, 1, 1, 1, 1, 1, 1, 1);
                  }},
        FrameCase{"Internet File Transfer",
                  [](CMentoraView&, CWnd& frame) {
                      CInternetTransferDlg dlg(&frame);
                      dlg.DoModal();
                  }},
        FrameCase{"Internet File Transfer, shrunk to its bar while it transfers",
                  [](CMentoraView&, CWnd& frame) {
                      CInternetTransferDlg dlg(&frame);
                      dlg.m_bAutoTransfer = TRUE;
                      dlg.m_bDownload = TRUE;
                      dlg.DoModal();
                  }},
        FrameCase{"Hot Spot dialog", [](CMentoraView&, CWnd& frame) {
                      CHotspotDlg dlg(&frame);
                      dlg.DoModal();
                  }}),
    CaseName);

} // namespace
