// The program's start-up in a process of its own, for the shell tests: it
// starts like the program (a course on the command line, or the course
// appended to a copy of this file), waits for the first page and prints
// what it shows (network=<0|1> printing=<0|1> secrets=<0|1>: whether the
// network module or libcurl, the print module or Qt Print Support, and
// libsecret are mapped; the others below):
//   title=<document title>  book=<book name>  page=<index>
//   packaged=<0|1>  menu=<0|1>  message: <text of each message box>
//   engine=<0|1>: whether the browser engine's libraries are mapped
//   media=<0|1>: whether any library of the sound and film engine is mapped
//   page=<name>: with BREVAL_PROBE_PAGE set to a page's name, the reader
//   presses Page Down until that page is shown (at most 40 times)
//   bar=<texts> picture=<0|1>: with BREVAL_PROBE_FILM set to "first", the
//   page's first video element watched from the moment its page is shown
//   until its first picture is there (at most 20 s): the texts its play bar
//   showed in turn, joined by "|", and whether the picture came
//   film=<colours>: with BREVAL_PROBE_FILM set otherwise, the first film on the page
//   (a video element's, else a picture's, else the one the page's first
//   function button with a media file plays when it is clicked as a person clicks it, in the
//   window the button's action opens) watched until it stops at its end
//   (at most 20 s): the colours its pictures showed in turn (R, G, B; ? for
//   others), then " mode=<its mode> at=<position>/<length>"; a picture's
//   film whose device is gone shows "device=none"
//   saved=<0|1>: with BREVAL_PROBE_SAVE set, the course is taken into Writer
//   mode, marked changed and saved as File > Save does; "kill" ends the
//   program by SIGKILL once the new course is whole beside the old one,
//   before it takes the course's place; "limit:N" saves under a file-size
//   limit of N bytes (the signal that limit sends is left as the program
//   sets it); "kill-as:<path>" is killed the same way in a Save As to that
//   path; "edit-kill" renames the second page of the first book, writes it
//   into the working copy (edited=1) and ends by SIGKILL without saving;
//   "type-kill" types "Zugabe" into the first text on the page as a person
//   types, lets the program run 3 s (typed=1) and ends it the same way;
//   "mark-kill" only marks the course changed before it ends it;
//   "kill-step:N" renames that page as "edit-kill" does, saves and is
//   killed at the N-th step of the save (each file made beside another,
//   each rename over one, before and after each of the save's own steps),
//   printing "step=<what>" first; "kill-as-step:N:<path>" is the same in a
//   Save As to that path;
//   "writer" asks for Writer mode as the author does (the Reader Mode
//   button) and prints writer=<0|1> editing=<0|1> page=<index shown>;
//   "hold" does the same, then stays (at most 120 s) until it is ended;
//   "rename-save" renames that page as "edit-kill" does and saves the course
//   as File > Save does (saved=<0|1>); "save-edit-kill" saves the course
//   first (saved=<0|1>: a new file takes its place), then goes on as
//   "edit-kill".
//   "work-kill:<what>:N" renames that page the same way, then is killed
//   just before its N-th file call (a write, a sync, a size change, a
//   create, a rename or a removal) under the working copies' folder, printing
//   "killed=<N> <call>" first: <what> is "save" (File > Save, saved=<0|1>)
//   or "pause" (the changes written into the working copy as after the
//   author's pause, kept=<0|1>) or "grow" (the same after a medium larger
//   than the room left was written into it, so that it grows) or
//   "after-grow" (the working copy grown so and written at a pause first,
//   grown=<0|1>, then text typed and a page renamed: the next pause's
//   writes are the ones counted) or "type" (text typed, then the pause:
//   the typing's writes are counted too, so that a course with no room
//   left grows among them); when it gets through, "calls=<how many>".
//   "save-kill:N" renames that page the same way and saves as File > Save
//   does, killed just before its N-th file call outside the user's cache
//   (beside the course and in the trash), printing "killed=<N> <call>
//   <path>" first; when it gets through, saved=<0|1> and "calls=<how many>".
//   With BREVAL_PROBE_EARLY_KEY set, the reader presses Page Down as soon as
//   the window is there, before the first page comes; the page then shown
//   is printed once the first page's time has long passed. With
//   BREVAL_PROBE_BOX_READ set to N, every message box stays open N
//   milliseconds (timers and posted messages run meanwhile, as they do
//   while a person reads a box) before it is answered.
#include "foundation/ui/ConfirmMessageBox.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/ImageFilmAdapter.h"
#include "media/AviWindow.h"
#include "media/MciElement.h"
#include "media/MciWndBase.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/media/MediaDevice.h"
#include "platform/core/Modal.h"
#include "platform/core/FileSteps.h"
#include "platform/core/Path.h"
#include "resources/resource.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Menu.h"
#include "shell/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "shell/ProgramSetup.h"
#include "store/AppFile.h"
#include "store/model/Page.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "tests/support/FilmHue.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/RunEvents.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const auto g_tStart = std::chrono::steady_clock::now();

long long Since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t - g_tStart).count();
}

class CProbeApp : public CMentoraApp {
public:
    static void WatchFilm(CMentoraView* view);
    static void PageDownTo(CMentoraView* view, const std::string& name);
    static void WatchFirstPicture(CMentoraView* view);
    static void SaveCourse(CMentoraView* view, const std::string& how);
    BOOL InitInstance() override
    {
        if (!CMentoraApp::InitInstance()) {
            std::printf("started=0\n");
            return FALSE;
        }
        const auto tOpened = std::chrono::steady_clock::now();
        auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
        auto* view = frame ? dynamic_cast<CMentoraView*>(frame->GetActiveView()) : nullptr;
        if (view && std::getenv("BREVAL_PROBE_EARLY_KEY")) {
            platform::SimulateKey(view->GetSafeHwnd(), VK_NEXT, true);
            platform::SimulateKey(view->GetSafeHwnd(), VK_NEXT, false);
        }
        if (view)
            testsupport::RunUntil([view] { return view->IsPageShown() != FALSE; }, 10000);
        if (view && std::getenv("BREVAL_PROBE_EARLY_KEY")) {
            // The first page's timer has come, or the early key stopped
            // it: whatever it would still do has been done.
            testsupport::RunUntil([view] { return !view->IsFirstPageDue(); }, 10000);
            AfxPumpPendingMessages();
        }
        std::printf("started=1\n");
        if (view && view->GetDocument())
            std::printf("title=%s\n", view->GetDocument()->GetTitle().GetString());
        if (view && view->GetCurrentBook())
            std::printf("book=%s\n", view->GetCurrentBook()->GetName().GetString());
        std::printf("page=%d\n", view ? view->GetShownPageIndex() : -1);
        std::printf("packaged=%d\n", m_bPackagedCourse);
        std::printf("menu=%d\n", frame && frame->GetMenu() ? 1 : 0);
        std::printf("engine=%d\n", testsupport::LibraryMapped("libQt6WebEngineCore") ? 1 : 0);
        bool media = false;
        for (const char* library : {"libQt6Multimedia", "libsndfile", "libfluidsynth", "libbrevalincoursia_media"})
            media = media || testsupport::LibraryMapped(library);
        std::printf("media=%d\n", media ? 1 : 0);
        // Microseconds from the program's start: settings bound, course
        // opened (settings and books read), books read, first page painted.
        if (view && view->IsPageShown())
            std::printf("times=%lld %lld %lld %lld\n", Since(g_tStart) + GetStartupTimes().settings,
                        Since(tOpened), Since(view->m_tBooksRead), Since(view->m_tFirstPage));
        std::printf("network=%d printing=%d secrets=%d\n",
                    testsupport::LibraryMapped("libbrevalincoursia_net") || testsupport::LibraryMapped("libcurl"),
                    testsupport::LibraryMapped("libbrevalincoursia_print") ||
                        testsupport::LibraryMapped("libQt6PrintSupport"),
                    testsupport::LibraryMapped("libsecret-1") ? 1 : 0);
        if (view && std::getenv("BREVAL_PROBE_PAGE"))
            PageDownTo(view, std::getenv("BREVAL_PROBE_PAGE"));
        if (view && std::getenv("BREVAL_PROBE_FILM") && std::string(std::getenv("BREVAL_PROBE_FILM")) == "first")
            WatchFirstPicture(view);
        else if (view && std::getenv("BREVAL_PROBE_FILM"))
            WatchFilm(view);
        if (view && std::getenv("BREVAL_PROBE_SAVE"))
            SaveCourse(view, std::getenv("BREVAL_PROBE_SAVE"));
        std::fflush(stdout);
        return FALSE;
    }
};

CProbeApp theApp;

// The device of the first picture's film on the page, or null.
CAviWindow* PictureFilm(CPage* page)
{
    for (int i = 0; page && i < PAGE_MAX_IMAGES; ++i) {
        auto* element = dynamic_cast<CImageElement*>(page->GetSlot(PageSlotTable::Images, i));
        auto* film = element ? dynamic_cast<CImageFilmAdapter<CAviWindow>*>(element->GetImage().GetFilm()) : nullptr;
        if (film)
            return &film->m_player;
    }
    return nullptr;
}

// The window a function button's film action opened in the view, while it
// is there (the action may close it once the film has stopped).
CMciWndBase* ActionFilmWindow(CMentoraView* view)
{
    for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* film = dynamic_cast<CMciWndBase*>(child))
            return film;
    return nullptr;
}

// Clicks the page's first function button with a media file in its middle
// and waits for the window its action opens; false without.
bool ClickFilmButton(CMentoraView* view, CPage* page)
{
    CFunctionButtonElement* button = nullptr;
    for (int i = 0; page && i < PAGE_MAX_BUTTONS && !button; ++i) {
        button = dynamic_cast<CFunctionButtonElement*>(page->GetSlot(PageSlotTable::Buttons, i));
        if (button && button->GetMediaFileName().IsEmpty())
            button = nullptr; // a page-turning button
    }
    if (!button || !button->GetButton().GetSafeHwnd())
        return false;
    CRect rc;
    button->GetButton().GetClientRect(&rc);
    platform::SimulateMouseButton(button->GetButton().GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(button->GetButton().GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    return testsupport::RunUntil([view] { return ActionFilmWindow(view) != nullptr; }, 10000);
}

void CProbeApp::WatchFilm(CMentoraView* view)
{
    CPage* page = view->GetCurrentPage();
    auto* element = page ? dynamic_cast<CMciElement*>(page->GetSlot(PageSlotTable::Videos, 0)) : nullptr;
    CAviWindow* picture = element ? nullptr : PictureFilm(page);
    const bool action = !element && !picture && ClickFilmButton(view, page);
    if (!element && !picture && !action) {
        std::printf("film=none\n");
        return;
    }
    // The film's device, while it has one.
    auto device = [&]() -> platform::MediaDevice* {
        if (element)
            return element->GetWindow().GetDevice();
        if (picture)
            return picture->GetDevice();
        CMciWndBase* window = ActionFilmWindow(view);
        return window ? window->GetDevice() : nullptr;
    };
    std::string seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        AfxPumpPendingMessages();
        COLORREF c = 0;
        if (device() && device()->FramePixel(0, 0, c)) {
            const char hue = testsupport::FilmHue(c);
            if (seen.empty() || seen.back() != hue)
                seen += hue;
        }
        // Ended: stopped at its end.
        platform::MediaDevice* d = device();
        if (!d || (d->GetMode() == MCI_MODE_STOP && d->GetLength() > 0 && d->GetPosition() == d->GetLength()))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (platform::MediaDevice* d = device())
        std::printf("film=%s mode=%d at=%ld/%ld\n", seen.c_str(), int(d->GetMode()), long(d->GetPosition()),
                    long(d->GetLength()));
    else
        std::printf("film=%s device=none\n", seen.c_str());
    // A word that the film failed as it ended comes through the message
    // loop: it is let in (and its message printed) before the probe ends.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < settle) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The name of the page shown.
std::string ShownPageName(CMentoraView* view)
{
    CPage* page = view->IsPageShown() ? view->GetCurrentPage() : nullptr;
    return page ? page->GetPageName().GetString() : std::string();
}

void CProbeApp::PageDownTo(CMentoraView* view, const std::string& name)
{
    for (int i = 0; i < 40 && ShownPageName(view) != name; ++i) {
        const std::string before = ShownPageName(view);
        platform::SimulateKey(view->GetSafeHwnd(), VK_NEXT, true);
        platform::SimulateKey(view->GetSafeHwnd(), VK_NEXT, false);
        // Until the next page is shown, and no longer: a film on it is
        // watched from the start.
        testsupport::RunUntil([&] { return ShownPageName(view) != before; }, 5000);
    }
    std::printf("page=%s\n", ShownPageName(view).c_str());
}

void CProbeApp::WatchFirstPicture(CMentoraView* view)
{
    CPage* page = view->GetCurrentPage();
    auto* element = page ? dynamic_cast<CMciElement*>(page->GetSlot(PageSlotTable::Videos, 0)) : nullptr;
    if (!element) {
        std::printf("film=none\n");
        return;
    }
    CMciWndBase& window = element->GetWindow();
    std::string bars;
    CString last;
    bool picture = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!picture && std::chrono::steady_clock::now() < end) {
        const CString text = window.GetModeText();
        if (bars.empty() || text != last)
            bars += (bars.empty() ? "" : "|") + std::string(text.GetString());
        last = text;
        platform::MediaDevice* device = window.GetDevice();
        COLORREF c = 0;
        picture = device && !device->IsLoading() && device->FramePixel(0, 0, c);
        if (!picture) {
            AfxPumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (window.GetModeText() != last)
        bars += "|" + std::string(window.GetModeText().GetString());
    std::printf("bar=%s picture=%d\n", bars.c_str(), picture ? 1 : 0);
}

// The author's change of the probe: the second page of the first book
// renamed.
void RenameSecondPage(CMentoraView* view)
{
    if (CNavObjBase* book = view->FindBookById(1)) {
        book->SetPageName(1, "Renamed Page");
        book->SetModified(TRUE);
    }
}

void CProbeApp::SaveCourse(CMentoraView* view, const std::string& how)
{
    CMentoraDoc* doc = view->GetDocument();
    if (how == "writer" || how == "hold") {
        view->OnReaderMode();
        std::printf("writer=%d editing=%d page=%d\n", IsWriterMode() ? 1 : 0, doc && doc->IsEditing() ? 1 : 0,
                    view->IsPageShown() ? view->GetShownPageIndex() : -1);
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (how == "hold" && std::chrono::steady_clock::now() < end) {
            AfxPumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return;
    }
    if (how == "type-kill") {
        // Into Writer mode as the author goes: the shown page is made
        // again with its texts editable.
        view->OnReaderMode();
        CPage* page = view->GetCurrentPage();
        CEditor* editor = nullptr;
        for (int i = 0; page && i < PAGE_MAX_EDITORS && !editor; ++i)
            if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
                editor = CEditorElement::EditorOf(element);
        if (editor) {
            editor->SetFocus();
            for (const char c : std::string("Zugabe")) {
                const char typed[2] = {c, 0};
                platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), true, typed);
                platform::SimulateKey(editor->GetSafeHwnd(), static_cast<UINT>(std::toupper(c)), false);
            }
        }
        // What was typed goes into the working copy in the pause after the
        // last key.
        bool bAwaited = false;
        testsupport::RunUntil(
            [&] {
                bAwaited = bAwaited || view->IsAwaitingPause();
                return bAwaited && !view->IsAwaitingPause();
            },
            10000);
        std::printf("typed=%d\n", editor && doc && doc->IsEditing() ? 1 : 0);
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
    SetWriterMode(TRUE);
    if (!doc || !doc->BeginEditing()) {
        std::printf("editing=0\n");
        return;
    }
    doc->SetModifiedFlag(TRUE);
    if (how == "mark-kill") {
        std::printf("marked=1\n");
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
    if (how == "save-edit-kill") {
        std::printf("saved=%d\n", doc->DoFileSave());
        std::fflush(stdout);
    }
    if (how == "edit-kill" || how == "rename-save" || how == "save-edit-kill") {
        RenameSecondPage(view);
        if (how == "rename-save") {
            std::printf("saved=%d\n", doc->DoFileSave());
            return;
        }
        const BOOL bWritten = doc->SaveViewPages() && doc->GetPageStore()->Flush();
        doc->GetPageStore()->FlushFile();
        std::printf("edited=%d\n", bWritten);
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
    if (how.rfind("work-kill:", 0) == 0) {
        const size_t colon = how.find(':', 10);
        const std::string what = how.substr(10, colon - 10);
        static int s_nCalls = 0;
        static int s_nKillAt = 0;
        s_nKillAt = std::stoi(how.substr(colon + 1));
        RenameSecondPage(view);
        // A medium larger than the room left, as Insert brings one: the
        // working copy grows for it.
        auto grow = [doc] {
            CPmtStore* store = doc->GetPageStore();
            const std::string bytes(static_cast<size_t>(store->GetFreeBytes()) + 8u * store->GetSectorSize(), 'g');
            CAppFile file;
            file.SetMode(APPFILE_SUBFILE);
            if (file.OpenFile(store, "GROW.BIN", CFile::modeCreate | CFile::modeWrite)) {
                file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
                file.Close();
            }
        };
        // Text typed (a sub-file rewritten longer, made when it is new).
        auto typeText = [doc] {
            std::string typed;
            for (int i = 0; typed.size() < 3000; ++i)
                typed += "Zugabe " + std::to_string(i) + " ";
            CAppFile file;
            file.SetMode(APPFILE_SUBFILE);
            if (file.OpenFile(doc->GetPageStore(), "TYPED.BIN", CFile::modeCreate | CFile::modeWrite)) {
                file.Write(typed.data(), static_cast<UINT>(typed.size()));
                file.Close();
            }
        };
        if (what == "after-grow") {
            // The working copy grown and written at a first pause; then the
            // author goes on (text typed: a sub-file rewritten longer) and
            // the next pause writes it.
            grow();
            const BOOL bFirst = doc->SaveViewPages() && doc->GetPageStore()->Flush();
            doc->NoteChangesKept(bFirst, 0, CString());
            std::printf("grown=%d\n", bFirst);
            typeText();
            if (CNavObjBase* book = view->FindBookById(1)) {
                book->SetPageName(0, "Nach dem Wachsen");
                book->SetModified(TRUE);
            }
        }
        static std::string s_work;
        s_work = std::string(CMentoraDoc::WorkingCopyRoot().GetString()) + "/";
        platform::WatchFileCalls([](platform::FileCall call, const std::string& path) {
            if (path.compare(0, s_work.size(), s_work) != 0 || ++s_nCalls != s_nKillAt)
                return;
            static const char* const kCalls[] = {"write", "sync", "resize", "create", "rename", "remove", "link"};
            std::printf("killed=%d %s\n", s_nCalls, kCalls[static_cast<int>(call)]);
            std::fflush(stdout);
            ::raise(SIGKILL);
        });
        if (what == "save") {
            std::printf("saved=%d\n", doc->DoFileSave());
        } else {
            if (what == "grow")
                grow();
            if (what == "type")
                typeText();
            const BOOL bKept = doc->SaveViewPages() && doc->GetPageStore()->Flush();
            doc->NoteChangesKept(bKept, 0, CString());
            std::printf("kept=%d\n", bKept);
        }
        platform::WatchFileCalls(nullptr);
        std::printf("calls=%d\n", s_nCalls);
        return;
    }
    if (how.rfind("save-kill:", 0) == 0) {
        static int s_nCalls = 0;
        static int s_nKillAt = 0;
        s_nKillAt = std::stoi(how.substr(10));
        RenameSecondPage(view);
        static std::string s_cache;
        s_cache = std::string(platform::NativePath(CMentoraView::UserCacheFolder().GetString())) + "/";
        platform::WatchFileCalls([](platform::FileCall call, const std::string& path) {
            if (path.compare(0, s_cache.size(), s_cache) == 0 || ++s_nCalls != s_nKillAt)
                return;
            static const char* const kCalls[] = {"write", "sync", "resize", "create", "rename", "remove", "link"};
            std::printf("killed=%d %s %s\n", s_nCalls, kCalls[static_cast<int>(call)], path.c_str());
            std::fflush(stdout);
            ::raise(SIGKILL);
        });
        std::printf("saved=%d\n", doc->DoFileSave());
        platform::WatchFileCalls(nullptr);
        std::printf("calls=%d\n", s_nCalls);
        return;
    }
    const bool bStepAs = how.rfind("kill-as-step:", 0) == 0;
    if (how.rfind("kill-step:", 0) == 0 || bStepAs) {
        // Killed at the given step of the save, counting from 1: each file
        // made beside another, each rename over a file (just before and
        // just after), and before and after each of the save's own steps.
        // The change is one the course file lacks until the save is done.
        RenameSecondPage(view);
        static int s_nStep = 0;
        static int s_nKillAt = 0;
        s_nKillAt = std::stoi(how.substr(bStepAs ? 13 : 10));
        static auto step = [](const std::string& what) {
            if (++s_nStep != s_nKillAt)
                return;
            std::printf("step=%s\n", what.c_str());
            std::fflush(stdout);
            ::raise(SIGKILL);
        };
        platform::WatchFileSteps([](platform::FileStep fileStep, const std::string&) {
            step(fileStep == platform::FileStep::Made        ? "made"
                 : fileStep == platform::FileStep::Replacing ? "replacing"
                                                             : "replaced");
        });
        CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
        ops.copyWithProgress = [copy = ops.copyWithProgress](CMentoraDoc& d, const CString& from, const CString& to) {
            step("before copy");
            const BOOL bDone = copy(d, from, to);
            step("after copy");
            return bDone;
        };
        ops.keepInTrash = [keep = ops.keepInTrash](const CString& path, platform::TrashEntry* entry) {
            step("before backup");
            const BOOL bDone = keep(path, entry);
            step("after backup");
            return bDone;
        };
        ops.rename = [rename = ops.rename](const CString& from, const CString& to, platform::MovedAside& aside) {
            step("before rename");
            const BOOL bDone = rename(from, to, aside);
            step("after rename");
            return bDone;
        };
        CMentoraDoc::SetSaveFileOps(ops);
    }
    const bool bSaveAs = how.rfind("kill-as:", 0) == 0;
    // The name a Save As writes.
    const std::string as = bSaveAs ? how.substr(8) : bStepAs ? how.substr(how.find(':', 13) + 1) : std::string();
    if (how == "kill" || bSaveAs) {
        CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
        auto copy = ops.copyWithProgress;
        ops.copyWithProgress = [copy](CMentoraDoc& d, const CString& from, const CString& to) {
            const BOOL bCopied = copy(d, from, to);
            std::printf("copied=%d\n", bCopied);
            std::fflush(stdout);
            ::raise(SIGKILL);
            return bCopied;
        };
        CMentoraDoc::SetSaveFileOps(ops);
    } else if (how.rfind("limit:", 0) == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(std::stoull(how.substr(6)));
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!as.empty())
        std::printf("saved=%d\n", doc->DoSave(platform::ProgramPath(as)));
    else
        std::printf("saved=%d\n", doc->DoFileSave());
}

} // namespace

// A person reading a message box: the program's messages run meanwhile.
void ReadBox()
{
    const char* read = std::getenv("BREVAL_PROBE_BOX_READ");
    if (!read)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(read));
    while (std::chrono::steady_clock::now() < end) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int main(int argc, char** argv)
{
    platform::SetModalHook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            std::printf("message: %s\n", step.text.GetString());
            std::fflush(stdout);
            ReadBox();
            return platform::DefaultMessageBoxAnswer(step.type);
        }
        if (step.kind == platform::ModalKind::Dialog && step.templateId == IDD_CONFIRM_MESSAGE_BOX) {
            auto* box = static_cast<CConfirmMessageBox*>(step.window);
            std::printf("message: %s\n", box->m_strText.GetString());
            return platform::DefaultMessageBoxAnswer(box->m_nType);
        }
        return std::nullopt;
    });
    // The program's own start, with its set-up.
    return ProgramMain(argc, argv);
}
