// The user's cache folder (and so the working copy) on a disk that is
// full. A save, whether the page fits into the course's store or the store
// has to grow for it, ends with one message that names the working copy's
// folder and says that the disk is full (never that the course's store
// is), the course file is as it was, and once there is room again the same
// save goes through. The pauses of the author's changes tell once that the
// working copy cannot take them, and a page whose changes it cannot take is
// not left. Writer mode and File New, which need a working copy, say why they
// cannot have one and leave the open course as it was.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/SmallDialogs.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/BookMarkDlg.h"
#include "shell/IndexDlg.h"
#include "shell/TocDlg.h"
#include "shell/IndexTable.h"
#include "shell/ProgramSetup.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/NavObjArray.h"
#include "store/model/ElementFactory.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/FileFaults.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "text/FunctionAction.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/PointArray.h"
#include "tests/support/SolidBmp.h"
#include "tools/samplecourse/SampleQuestions.h"
#include "resources/ids/LoginDlg.h"
#include "foundation/RunApplication.h"
#include "foundation/ui/EditNumberDlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

struct DiskCase {
    const char* what;
    int freeSectors; // left free in the course's store; -1: as the sample has them
};

class FullDiskSave : public ::testing::Test {
protected:
    // The sample course as "Übungen/Kürs.QXC", its store with that many
    // sectors free; with bPageLines, a line of text on every page.
    void MakeCourseWithFree(int nFree, bool bPageLines = false, bool bQuiz = false)
    {
        const std::string folder = user.file("\xC3\x9C"
                                             "bungen");
        ::mkdir(folder.c_str(), 0700);
        path = folder + "/K\xC3\xBCrs.QXC";
        const std::string programPath = platform::ProgramPath(path).str();
        std::remove(path.c_str());
        samplecourse::CourseSpec sample = samplecourse::SampleSpec();
        sample.pageLines = bPageLines;
        // Pages of a line each: what the author types is most of a page.
        if (bPageLines)
            for (samplecourse::BookSpec& book : sample.books)
                for (samplecourse::PageSpec& page : book.pages)
                    page.sampleText = false;
        if (bQuiz)
            samplecourse::AddSampleQuiz(sample);
        ASSERT_TRUE(samplecourse::MakeCourse(programPath, sample));
        if (nFree >= 0) {
            CPmtStore store;
            ASSERT_TRUE(store.Open(programPath.c_str(), FALSE));
            ASSERT_TRUE(store.LoadTables());
            sample.storeSectors = store.GetSectorCount() - store.CountFreeSectors() + nFree;
            store.Close();
            std::remove(path.c_str());
            ASSERT_TRUE(samplecourse::MakeCourse(programPath, sample));
        }
        original = WholeFile(path);
    }

    // The cache folder on a small file system of its own; false (the test
    // skips) when none can be mounted.
    bool CacheOnSmallDisk()
    {
        cache = user.file("smallcache");
        if (::mkdir(cache.c_str(), 0700) != 0)
            return false;
        disk = std::make_unique<testsupport::SmallTmpfs>(cache, 4u << 20);
        if (!disk->Available())
            return false;
        cacheHome = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", cache);
        return true;
    }
    bool RoomAgain() { return ::unlink((cache + "/filler").c_str()) == 0; }
    // A pause after a change of the author's (a page renamed), waited for.
    bool PauseAfterAChange(RunningApp& running)
    {
        CNavObjBase* book = running.view()->FindBookById(1);
        if (!book)
            return false;
        lastName = "Renamed " + std::to_string(++nChanges);
        book->SetPageName(1, lastName.c_str());
        book->SetModified(TRUE);
        running.doc()->SetModifiedFlag(TRUE);
        running.view()->NoteCourseChanged();
        return PumpUntil([&running] { return !running.view()->IsAwaitingPause(); }, 30000);
    }

    IsolatedUser user;
    ModalScript script;
    std::string path, original;
    std::string cache;
    std::unique_ptr<testsupport::SmallTmpfs> disk;
    std::unique_ptr<ScopedEnv> cacheHome;
    int nChanges = 0;
    std::string lastName;
};

TEST_F(FullDiskSave, AWorkingCopyOnAFullDiskSaysSoAndTheSaveGoesThroughOnceThereIsRoom)
{
    const DiskCase cases[] = {
        {"the store has room for the page", -1},
        {"the store must grow for the page", 2},
    };
    int n = 0;
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The working copies live on a small file system of their own.
        const std::string cache = user.file("cache" + std::to_string(++n));
        ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
        testsupport::SmallTmpfs disk(cache, 4u << 20);
        if (!disk.Available())
            GTEST_SKIP() << "no small file system can be mounted here";
        ScopedEnv cacheHome("XDG_CACHE_HOME", cache);
        MakeCourseWithFree(c.freeSectors);

        ScopedMode writer(TRUE);
        RunningApp running({path});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        CMentoraDoc* doc = running.doc();
        ASSERT_TRUE(doc->IsEditing());
        ASSERT_TRUE(disk.FillLeaving(0));
        script.messages.clear();
        doc->SetModifiedFlag(TRUE);
        // File > Save: the message names the working copy's folder, on the
        // disk that is full, not the course's.
        const std::string working = doc->GetWorkingPath().GetString();
        running.frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
        AfxPumpPendingMessages();
        const std::string told = "Can't save file.\nThe changes cannot be kept in the working copy of the course in\n" +
                                 working.substr(0, working.rfind('/')) + "\nThe disk is full.";
        EXPECT_EQ(script.messages, std::vector<std::string>{told});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(WholeFile(path) == original);

        // Room again: the same save goes through, and the course is whole.
        ASSERT_EQ(::unlink((cache + "/filler").c_str()), 0);
        script.messages.clear();
        EXPECT_TRUE(doc->DoFileSave());
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_COURSE_WHOLE(path);
    }
}

TEST_F(FullDiskSave, PausesOnAFullDiskTellItOnceAndTheChangesStayToBeSaved)
{
    if (!CacheOnSmallDisk())
        GTEST_SKIP() << "no small file system can be mounted here";
    MakeCourseWithFree(-1);
    ScopedMode writer(TRUE);
    RunningApp running({path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    CMentoraDoc* doc = running.doc();
    ASSERT_TRUE(doc->IsEditing());
    const std::string working = doc->GetWorkingPath().GetString();
    const std::string folder = working.substr(0, working.rfind('/'));
    const std::string told = "The changes cannot be kept in the working copy of the course in\n" + folder +
                             "\nThe disk is full.\nThey stay in the course open here; save it once the working "
                             "copy can be written again.";

    ASSERT_TRUE(disk->FillLeaving(0));
    script.messages.clear();
    doc->SetModifiedFlag(TRUE);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(PauseAfterAChange(running)) << i;
    EXPECT_EQ(script.messages, std::vector<std::string>{told});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsEditing());
    EXPECT_TRUE(running.view()->IsPageShown());
    EXPECT_TRUE(WholeFile(path) == original);

    // Room again: the next pause writes quietly. A write refused after that
    // (here by a limit on file sizes, which refuses also where the copy
    // has its room) is told again, once.
    ASSERT_TRUE(RoomAgain());
    script.messages.clear();
    ASSERT_TRUE(PauseAfterAChange(running));
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    {
        testsupport::FileSizeLimit limit(1);
        ASSERT_TRUE(limit.Set());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(PauseAfterAChange(running)) << i;
    }
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"The changes cannot be kept in the working copy of the course in\n" + folder +
                                       "\nThe file would be larger than this system lets the program write.\nThey "
                                       "stay in the course open here; save it once the working copy can be written "
                                       "again."});

    // A save once writes go through keeps everything.
    script.messages.clear();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(script.messages.empty()) << script.messages.front();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_COURSE_WHOLE(path);
    // With the author's last change.
    const CString strBookFile = running.view()->FindBookById(1)->GetFileName();
    CPmtStore check;
    ASSERT_TRUE(check.Open(platform::ProgramPath(path), FALSE) && check.LoadTables());
    CNavObjBase book(&check, -1);
    book.SetFileName(strBookFile);
    ASSERT_TRUE(book.Load(1));
    EXPECT_EQ(book.GetPageName(1), lastName.c_str());
    check.Close();
}

// The texts of the shown page, one after the other.
std::string ShownTexts(CMentoraView* view)
{
    std::string text;
    CPage* page = view->GetCurrentPage();
    for (int i = 0; page && i < PAGE_MAX_EDITORS; ++i)
        if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
            text += element->GetText().GetString();
    return text;
}

// The ways off a page in Writer mode, each driven as the author drives it.
struct LeaveCase {
    const char* what;
    // Done in a run of its own before the one in which the author types.
    std::function<void(RunningApp&)> prepare;
    std::function<void(RunningApp&)> leave;
    // The word index of every book goes into the course file first.
    bool bIndexed = false;
    // Where the author goes, with room on the disk, before typing (the
    // first page when none).
    std::function<void(RunningApp&)> arrive = nullptr;
    // The course has the sample's quiz and its test.
    bool bQuiz = false;
    // The way ends on the same page, made again from the working copy.
    bool bComesBack = false;
};

// The pictures of the shown page.
std::vector<CImage*> ShownPictures(CMentoraView* view)
{
    std::vector<CImage*> pictures;
    CPage* page = view->GetCurrentPage();
    for (int i = 0; page && i < 25; ++i)
        if (auto* element = dynamic_cast<CImageElement*>(page->GetSlot(PageSlotTable::Images, i)))
            pictures.push_back(&element->GetImage());
    return pictures;
}

// The author drops a picture on the shown page, and its whole face becomes
// a hot spot that a double click fires with the action (the Hot Spots
// dialog's work, done here on the picture).
void DropHotspotPicture(RunningApp& r, const std::string& bmp, const CFunctionAction& action)
{
    CMentoraView* view = r.view();
    const size_t nBefore = ShownPictures(view).size();
    ASSERT_TRUE(platform::SimulateFileDrop(view->m_hWnd, {CString(platform::ProgramPath(bmp))}, POINT{560, 140}));
    AfxPumpPendingMessages();
    const std::vector<CImage*> pictures = ShownPictures(view);
    ASSERT_EQ(pictures.size(), nBefore + 1);
    CImage& picture = *pictures.back();
    CPointArray region;
    for (const POINT p : {POINT{0, 0}, POINT{120, 0}, POINT{120, 90}, POINT{0, 90}})
        region.Add(p.x, p.y);
    region.m_nFlags = HOTSPOT_LBUTTON | HOTSPOT_DOUBLECLICK;
    region.m_action = action;
    picture.m_hotspots.Add(region);
}

// An action that goes to a page.
CFunctionAction PageAction(int nFunction, CNavObjBase* pBook, int nPage)
{
    CFunctionAction action;
    action.m_nFunction = nFunction;
    if (pBook) {
        action.m_nJumpBookId = pBook->GetBookId();
        action.m_JumpPageGuid = pBook->GetPageGuid(nPage);
        action.m_strJumpName = pBook->GetName();
    }
    return action;
}

// The author double-clicks the picture of the shown page, as the desktop
// delivers a double click (a press, a release, the double click and a
// release). A press on a picture already selected begins a move, which
// the release ends where it began.
void DoubleClickPicture(RunningApp& r)
{
    const std::vector<CImage*> pictures = ShownPictures(r.view());
    ASSERT_FALSE(pictures.empty());
    CImage* picture = pictures.back();
    CRect rc;
    picture->GetClientRect(&rc);
    const POINT at{rc.Width() / 2, rc.Height() / 2};
    const HWND hPicture = picture->m_hWnd;
    platform::ModalHook previous;
    previous = platform::SetModalHook([&previous](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Tracking)
            return IDOK;
        return previous ? previous(step) : std::nullopt;
    });
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        if (!::IsWindow(hPicture))
            break;
        platform::SimulateMouseButtonAt(hPicture, message, at);
    }
    platform::SetModalHook(previous);
    AfxPumpPendingMessages();
    // A return through the history queues its jump while it runs.
    EXPECT_TRUE(PumpUntil([&r] { return !r.view()->GetPendingJump().bPending; }, 10000));
}

// Builds the word index of every book into the course file, as Build Index
// does.
void IndexEveryBook(const std::string& path)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE) && store.LoadTables());
    CAppFile list;
    list.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(list.OpenFile(&store, "NAV.LST", CFile::modeRead));
    std::vector<char> text(static_cast<size_t>(list.GetLength()) + 1, 0);
    list.Read(text.data(), static_cast<UINT>(text.size() - 1));
    list.Close();
    CNavObjArray books;
    books.LoadBooks(&store, text.data(), "~");
    for (int i = 0; i < books.GetSize(); ++i)
        if (books.GetAt(i)->GetPageCount() > 0)
            EXPECT_TRUE(CIndexTable::BuildBookIndex(*books.GetAt(i), &store, FALSE, CString()));
    books.RemoveAll(0);
    store.Flush();
    store.FlushFile();
    store.Close();
}

// Another page than the shown one, chosen in a dialog's list with the keys.
void KeyToTocPage(CTocDlg& d, CNavObjBase* pBook, int nIndex)
{
    const HTREEITEM hItem = d.FindPageItem(pBook, nIndex);
    ASSERT_NE(hItem, nullptr);
    d.m_tree.EnsureVisible(hItem);
    d.m_tree.SetFocus();
    platform::SimulateKey(d.m_tree.m_hWnd, VK_HOME, true);
    platform::SimulateKey(d.m_tree.m_hWnd, VK_HOME, false);
    for (int n = 0; n < 40 && d.m_tree.GetSelectedItem() != hItem; ++n) {
        platform::SimulateKey(d.m_tree.m_hWnd, VK_DOWN, true);
        platform::SimulateKey(d.m_tree.m_hWnd, VK_DOWN, false);
    }
    ASSERT_EQ(d.m_tree.GetSelectedItem(), hItem);
}

void Command(RunningApp& running, UINT nId)
{
    running.frame()->SendMessage(WM_COMMAND, nId, 0);
    AfxPumpPendingMessages();
}

// The author types on the shown page and leaves it, by each way off a
// page, while the working copy cannot take the page: the page stays shown
// with what was typed, and the author hears why at each attempt. Once
// there is room the same way off and a save go through, and the saved
// course holds the typing.
TEST_F(FullDiskSave, APageWhoseChangesCannotBeKeptIsNotLeftUntilThereIsRoom)
{
    if (!CacheOnSmallDisk())
        GTEST_SKIP() << "no small file system can be mounted here";
    const CProgramSetup program; // the page's pictures, buttons and actions, as the program has them
    const std::string picture = user.file("\xC3\x9C" "bungen/Bild.bmp");
    const auto dialog = [this](UINT nTemplate, std::function<int(platform::ModalStep&)> hand) {
        script.onDialog = [nTemplate, hand](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId == nTemplate)
                return hand(step);
            return std::nullopt;
        };
    };
    const LeaveCase cases[] = {
        {"Next", nullptr, [](RunningApp& r) { Command(r, ID_NEXT_PAGE_CMD); }},
        {"Last", nullptr, [](RunningApp& r) { Command(r, ID_LAST_PAGE); }},
        {"New Page", nullptr,
         [&](RunningApp& r) {
             dialog(IDD_EDIT_TEXT, [](platform::ModalStep&) { return IDOK; });
             Command(r, ID_PAGE_NEW);
         }},
        {"a page picked in the Table of Contents", nullptr,
         [&](RunningApp& r) {
             CNavObjBase* book = r.view()->GetCurrentBook();
             const int nOther = r.view()->GetShownPageIndex() + 1;
             dialog(IDD_TOC, [book, nOther](platform::ModalStep& step) {
                 auto& d = *static_cast<CTocDlg*>(step.window);
                 KeyToTocPage(d, book, nOther);
                 d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                 return IDOK;
             });
             Command(r, ID_EDIT_TOC);
         }},
        {"Display of a word found in the index", nullptr,
         [&](RunningApp& r) {
             const int nShown = r.view()->GetShownPageIndex();
             dialog(IDD_INDEX, [nShown](platform::ModalStep& step) {
                 auto& d = *static_cast<CIndexDlg*>(step.window);
                 // A word of another page, typed into the search field.
                 bool bFound = false;
                 for (int k = 0; k < d.m_keywords.GetCount() && !bFound; ++k) {
                     CString word;
                     d.m_keywords.GetText(k, word);
                     d.SetDlgItemText(IDC_INDEX_SEARCH, word);
                     d.OnSearchChange();
                     for (int i = 0; i < d.m_topics.GetItemCount() && !bFound; ++i)
                         if (static_cast<int>(d.m_topics.GetItemData(i)) != nShown + 1) {
                             d.m_topics.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
                             bFound = true;
                         }
                 }
                 EXPECT_TRUE(bFound) << "no word of another page in the index";
                 d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INDEX_DISPLAY, BN_CLICKED), 0);
                 return IDOK;
             });
             Command(r, ID_FIND_WORD);
         },
         true},
        {"a bookmark gone to",
         [&](RunningApp& r) {
             // A bookmark on the next page.
             Command(r, ID_NEXT_PAGE_CMD);
             dialog(IDD_BOOKMARK, [](platform::ModalStep& step) {
                 auto& d = *static_cast<CBookMarkDlg*>(step.window);
                 d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
                 d.OnCancel();
                 return IDCANCEL;
             });
             Command(r, ID_BOOKMARKS);
         },
         [&](RunningApp& r) {
             dialog(IDD_BOOKMARK, [](platform::ModalStep& step) {
                 auto& d = *static_cast<CBookMarkDlg*>(step.window);
                 d.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                 d.UpdateControls();
                 d.SendMessage(WM_COMMAND, IDC_BOOKMARK_GOTO, 0);
                 return IDOK;
             });
             Command(r, ID_BOOKMARKS);
         }},
        {"Next from a book's last page into the next book", nullptr,
         [](RunningApp& r) { Command(r, ID_NEXT_PAGE_CMD); }, false,
         [](RunningApp& r) { Command(r, ID_LAST_PAGE); }},
        {"Previous from a book's first page into the book before", nullptr,
         [this](RunningApp& r) {
             // The author agrees to go on into the book before.
             script.messageAnswers = {IDOK};
             Command(r, ID_PREV_PAGE_CMD);
             script.messageAnswers.clear();
             std::erase(script.messages, std::string("Advance To Previous Book?"));
         },
         false,
         [](RunningApp& r) {
             Command(r, ID_LAST_PAGE);
             Command(r, ID_NEXT_PAGE_CMD);
         }},
        {"Spell Check of the book, which begins at its first page", nullptr,
         [](RunningApp& r) { Command(r, ID_SPELL_BOOK); }, false,
         [](RunningApp& r) { Command(r, ID_NEXT_PAGE_CMD); }},
        {"a hot spot that goes to another page",
         [&](RunningApp& r) {
             DropHotspotPicture(r, picture, PageAction(FA_JUMP, r.view()->GetCurrentBook(), 3));
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [](RunningApp& r) { DoubleClickPicture(r); }},
        {"a hot spot that goes to a page of another book",
         [&](RunningApp& r) {
             DropHotspotPicture(r, picture, PageAction(FA_JUMP, r.view()->FindBookById(2), 1));
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [](RunningApp& r) { DoubleClickPicture(r); }},
        {"a hot spot that goes to another page and keeps the way back",
         [&](RunningApp& r) {
             DropHotspotPicture(r, picture, PageAction(FA_JUMP_RETURN, r.view()->GetCurrentBook(), 1));
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [](RunningApp& r) { DoubleClickPicture(r); }},
        {"a hot spot that goes back the way it came",
         [&](RunningApp& r) {
             DropHotspotPicture(r, picture, PageAction(FA_JUMP_RETURN, r.view()->GetCurrentBook(), 1));
             Command(r, ID_NEXT_PAGE_CMD);
             DropHotspotPicture(r, picture, PageAction(FA_RETURN, nullptr, 0));
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [](RunningApp& r) { DoubleClickPicture(r); }, false,
         [](RunningApp& r) { DoubleClickPicture(r); }},
        {"a hot spot that turns to the next page",
         [&](RunningApp& r) {
             DropHotspotPicture(r, picture, PageAction(FA_NEXT_PAGE, nullptr, 0));
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [](RunningApp& r) { DoubleClickPicture(r); }},
        {"a hot spot that starts a test",
         [&](RunningApp& r) {
             CFunctionAction start;
             start.m_nFunction = FA_TEST;
             start.m_strJumpName = "QUIZ.TST";
             DropHotspotPicture(r, picture, start);
             EXPECT_TRUE(r.doc()->DoFileSave());
         },
         [&](RunningApp& r) {
             dialog(IDD_LOGIN, [](platform::ModalStep&) { return IDOK; });
             DoubleClickPicture(r);
         },
         false, nullptr, true},
        {"Grid Size, after which the page is made again", nullptr,
         [&](RunningApp& r) {
             dialog(IDD_EDIT_NUMBER, [](platform::ModalStep& step) {
                 auto* d = static_cast<CEditNumberDlg*>(step.window);
                 d->SetDlgItemText(IDC_EDIT_NUMBER_VALUE, "20");
                 d->SendMessage(WM_COMMAND, IDOK, 0);
                 return IDOK;
             });
             Command(r, ID_GRID_SIZE);
         },
         false, nullptr, false, true},
        {"Save Page as HTML, which shows the pages beside it to write them", nullptr,
         [&](RunningApp& r) {
             const std::string page = user.file("\xC3\x9C" "bungen/Seiten/Seite.htm");
             platform::ModalHook previous;
             previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
                 if (step.kind != platform::ModalKind::FileDialog)
                     return previous ? previous(step) : std::nullopt;
                 step.text = platform::ProgramPath(page);
                 return IDOK;
             });
             const foundation::ProcessLauncher launcher =
                 foundation::SetProcessLauncher([](const std::vector<std::string>&) { return 0; });
             Command(r, ID_EXPORT_PAGE_HTML);
             foundation::SetProcessLauncher(launcher);
             platform::SetModalHook(previous);
             // What the export itself asks, tells and offers (the page it
             // wrote before is replaced).
             std::erase_if(script.messages, [](const std::string& m) {
                 return m.find("already exists.\nDo you want to replace it?") != std::string::npos ||
                        m.rfind("The pages before and after it were written", 0) == 0 ||
                        m.rfind("Do you want to view", 0) == 0;
             });
             EXPECT_TRUE(platform::PathExists(platform::NativePath(platform::ProgramPath(page).GetString())));
         },
         false,
         // A page with pages before and after it.
         [](RunningApp& r) { Command(r, ID_NEXT_PAGE_CMD); },
         false, true},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No sector of the course's store is free (but for the index, which
        // is written into the course file itself): the typed page makes the
        // working copy grow.
        MakeCourseWithFree(c.bIndexed ? -1 : 0, true, c.bQuiz);
        testsupport::WriteSolidBmp(picture, 120, 90, 200, 40, 40);
        if (c.bIndexed) {
            IndexEveryBook(path);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (c.prepare) {
            ScopedMode writer(TRUE);
            RunningApp before({path});
            ASSERT_TRUE(before.started);
            ASSERT_TRUE(before.WaitForFirstPage());
            c.prepare(before);
            script.onDialog = nullptr;
            ASSERT_FALSE(HasFatalFailure());
        }
        int nPage = -1;
        int nBookId = -1;
        {
            ScopedMode writer(TRUE);
            RunningApp running({path});
            ASSERT_TRUE(running.started);
            ASSERT_TRUE(running.WaitForFirstPage());
            CMentoraDoc* doc = running.doc();
            CMentoraView* view = running.view();
            ASSERT_TRUE(doc->IsEditing());
            if (c.arrive) {
                c.arrive(running);
                script.onDialog = nullptr;
                ASSERT_FALSE(HasFatalFailure());
            }
            nPage = view->GetShownPageIndex();
            CNavObjBase* book = view->GetCurrentBook();
            ASSERT_TRUE(book);
            nBookId = book->GetBookId();
            const std::string working = doc->GetWorkingPath().GetString();
            const std::string told = "The changes cannot be kept in the working copy of the course in\n" +
                                     working.substr(0, working.rfind('/')) +
                                     "\nThe disk is full.\nThe page stays open with them; change the page or save "
                                     "once the working copy can be written again.";

            CEditor* editor = nullptr;
            CPage* page = view->GetCurrentPage();
            for (int i = 0; page && i < PAGE_MAX_EDITORS && !editor; ++i)
                if (CPageElement* element = page->GetSlot(PageSlotTable::Editors, i))
                    editor = CEditorElement::EditorOf(element);
            ASSERT_TRUE(editor);
            editor->SetFocus();
            for (const char ch : std::string("Zugabe ")) {
                const char typed[2] = {ch, 0};
                const UINT vk = ch == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(ch));
                platform::SimulateKey(editor->GetSafeHwnd(), vk, true, typed);
                platform::SimulateKey(editor->GetSafeHwnd(), vk, false);
            }
            // Then, in one go (as an input method hands over a text), enough
            // letters that pack badly that the page needs more room in the
            // working copy than its file had there.
            std::string more;
            for (unsigned n = 12345; more.size() < 24000;) {
                n = n * 1103515245u + 12345u;
                more += (n >> 16) % 7 == 0 ? ' ' : static_cast<char>('a' + (n >> 16) % 26);
            }
            platform::SimulateKey(editor->GetSafeHwnd(), 'X', true, more.c_str());
            platform::SimulateKey(editor->GetSafeHwnd(), 'X', false);
            ASSERT_GT(ShownTexts(view).size(), more.size());
            ASSERT_NE(ShownTexts(view).find("Zugabe"), std::string::npos);

            ASSERT_TRUE(disk->FillLeaving(0));
            // Each attempt hears why the page stays, the second as the first.
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                script.messages.clear();
                c.leave(running);
                script.onDialog = nullptr;
                EXPECT_EQ(script.messages, std::vector<std::string>{told});
                EXPECT_TRUE(view->IsPageShown());
                EXPECT_EQ(view->GetShownPageIndex(), nPage);
                EXPECT_EQ(view->GetCurrentBook(), book);
                EXPECT_NE(ShownTexts(view).find("Zugabe"), std::string::npos);
            }
            EXPECT_TRUE(doc->IsModified());

            // Room again: the page is left the same way, and the save keeps
            // what was typed.
            ASSERT_TRUE(RoomAgain());
            script.messages.clear();
            c.leave(running);
            script.onDialog = nullptr;
            if (c.bComesBack) {
                EXPECT_EQ(view->GetShownPageIndex(), nPage);
                EXPECT_EQ(view->GetCurrentBook(), book);
                EXPECT_NE(ShownTexts(view).find("Zugabe"), std::string::npos);
            } else {
                EXPECT_TRUE(view->GetShownPageIndex() != nPage || view->GetCurrentBook() != book);
            }
            EXPECT_TRUE(doc->DoFileSave());
            EXPECT_TRUE(script.messages.empty()) << script.messages.front();
            EXPECT_FALSE(doc->IsModified());
        }
        EXPECT_COURSE_WHOLE(path);
        ScopedMode reader(FALSE);
        RunningApp again({path});
        ASSERT_TRUE(again.started);
        ASSERT_TRUE(again.WaitForFirstPage());
        if (CNavObjBase* typed = again.view()->FindBookById(nBookId); typed && typed != again.view()->GetCurrentBook()) {
            again.view()->SetCurrentBook(typed);
            again.view()->GoToPage(nPage);
        }
        if (again.view()->GetShownPageIndex() != nPage)
            again.view()->GoToPage(nPage);
        ASSERT_EQ(again.view()->GetShownPageIndex(), nPage);
        EXPECT_NE(ShownTexts(again.view()).find("Zugabe"), std::string::npos) << ShownTexts(again.view());
    }
}

// Writer mode and File New, each from a course open for reading and File
// New also from one being edited, on a cache disk that is full.
struct CopyCase {
    const char* what;
    BOOL bStartAsWriter;
    bool bFileNew;
};

TEST_F(FullDiskSave, NoWorkingCopyOnAFullDiskSaysWhyAndTheOpenCourseStays)
{
    if (!CacheOnSmallDisk())
        GTEST_SKIP() << "no small file system can be mounted here";
    MakeCourseWithFree(-1);
    const CopyCase cases[] = {
        {"Writer mode asked for while reading", FALSE, false},
        {"File New while reading", FALSE, true},
        {"File New while editing", TRUE, true},
    };
    const std::string told = "Can't make a working copy of the course.\n" + cache +
                             "/Brevalincoursia/work\nThe disk is full.";
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMode mode(c.bStartAsWriter);
        RunningApp running({path});
        ASSERT_TRUE(running.started);
        ASSERT_TRUE(running.WaitForFirstPage());
        CMentoraDoc* doc = running.doc();
        ASSERT_EQ(doc->IsEditing(), c.bStartAsWriter);
        const CString title = doc->GetTitle();
        const CString working = doc->GetWorkingPath();
        const int nPage = running.view()->GetShownPageIndex();

        ASSERT_TRUE(disk->FillLeaving(0));
        script.messages.clear();
        if (c.bFileNew)
            running.frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        else
            running.view()->OnReaderMode();
        AfxPumpPendingMessages();
        EXPECT_EQ(script.messages, std::vector<std::string>{told});
        // The course open before is open as it was, in the mode it was.
        EXPECT_EQ(IsWriterMode(), c.bStartAsWriter);
        EXPECT_EQ(doc->IsEditing(), c.bStartAsWriter);
        EXPECT_FALSE(doc->IsNewCourse());
        EXPECT_EQ(doc->GetCoursePath(), platform::ProgramPath(path));
        EXPECT_EQ(doc->GetWorkingPath(), working);
        EXPECT_TRUE(platform::PathExists(platform::NativePath(working.GetString())));
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_TRUE(running.view()->IsPageShown());
        EXPECT_EQ(running.view()->GetShownPageIndex(), nPage);

        // Room again: the same command goes through.
        ASSERT_TRUE(RoomAgain());
        script.messages.clear();
        if (c.bFileNew) {
            running.frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
            AfxPumpPendingMessages();
            EXPECT_TRUE(doc->IsNewCourse());
        } else {
            running.view()->OnReaderMode();
            AfxPumpPendingMessages();
            EXPECT_TRUE(doc->IsEditing());
        }
        EXPECT_TRUE(IsWriterMode());
        // (A new course may speak of the screen's size.)
        for (const std::string& m : script.messages)
            EXPECT_EQ(m.find("working copy"), std::string::npos) << m;
    }
    EXPECT_TRUE(WholeFile(path) == original);
}

} // namespace
