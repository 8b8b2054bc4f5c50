// The author's road: steps that drive the whole program as an author does,
// through the view's commands, the dialogs (answered here as the author
// would) and mouse and key input on the page's elements, and that read back
// what reached the course file, record by record.
//
// A test of another element kind adds its own steps with a few lines: run
// its insert command with Command(), answer its dialogs in answers.onDialog,
// place it with answers.onTracking (see PlaceWith), then Save, Reopen and
// compare Records().
#pragma once

#include "tests/shell/ui/ShellTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TimerHand.h"

#include "foundation/ui/StartupSplash.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TreeCtrl.h"
#include "resources/ids/InterchangeDlg.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/CoursePasswords.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettings.h"
#include "shell/EnterPasswordDlg.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/PageBufferHolder.h"
#include "text/Editor.h"
#include "text/EditorElement.h"

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace road {

using namespace shelltest;

// The author's answers to every modal step the program shows. Message
// boxes are answered by the first reply whose text begins the message (else
// with their default button) and recorded; file dialogs take the queued
// paths; the Enter Password dialog takes the queued passwords; placement
// loops and other dialogs go to the callbacks.
class Answers {
public:
    Answers()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) { return Answer(step); });
    }
    ~Answers() { platform::SetModalHook(m_previous); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // Answers every message box that begins with the text.
    void Reply(const std::string& start, int answer) { replies.emplace_back(start, answer); }
    void ClearReplies() { replies.clear(); }
    bool Saw(const std::string& start) const
    {
        for (const std::string& m : messages)
            if (m.rfind(start, 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> messages;
    std::vector<std::pair<std::string, int>> replies;
    std::deque<std::string> files;
    std::deque<std::string> passwords;
    // File dialogs shown with no path queued (they were cancelled).
    int unansweredFiles = 0;
    std::function<std::optional<int>(platform::ModalStep&)> onDialog;
    std::function<std::optional<int>(platform::ModalStep&)> onTracking;

private:
    std::optional<int> MessageAnswer(const std::string& text, UINT type)
    {
        messages.push_back(text);
        for (const auto& [start, answer] : replies)
            if (text.rfind(start, 0) == 0)
                return answer;
        return platform::DefaultMessageBoxAnswer(type);
    }
    std::optional<int> Answer(platform::ModalStep& step)
    {
        switch (step.kind) {
        case platform::ModalKind::MessageBox:
            return MessageAnswer(step.text.GetString(), step.type);
        case platform::ModalKind::FileDialog:
            if (files.empty()) {
                ++unansweredFiles;
                return IDCANCEL;
            }
            step.text = files.front().c_str();
            files.pop_front();
            return IDOK;
        case platform::ModalKind::Tracking:
            return onTracking ? onTracking(step) : std::optional<int>(IDCANCEL);
        case platform::ModalKind::Dialog:
            break;
        }
        if (step.templateId == IDD_CONFIRM_MESSAGE_BOX) {
            auto* box = static_cast<CConfirmMessageBox*>(step.window);
            return MessageAnswer(box->m_strText.GetString(), box->m_nType);
        }
        if (step.templateId == IDD_ENTER_PASSWORD) {
            auto* d = static_cast<CEnterPasswordDlg*>(step.window);
            if (passwords.empty())
                return IDCANCEL;
            d->m_editPassword.SetWindowText(passwords.front().c_str());
            passwords.pop_front();
            d->OnOK();
            return d->m_bAccepted ? IDOK : IDCANCEL;
        }
        if (onDialog)
            if (auto answer = onDialog(step))
                return answer;
        return std::nullopt;
    }

    platform::ModalHook m_previous;
};

// Answers a placement loop of the view as the author's hand does: while
// placements are left, one is used, and the pointer moves to the point in
// the view and clicks there (from the hand's timer, so that it arrives
// inside the loop); with none left the placement is cancelled. While the
// hand still holds input (a drag under way), the loop runs on.
inline std::optional<int> ClickToPlace(testsupport::TimerHand& hand, int& placements, HWND hView, POINT at)
{
    if (hand.Pending())
        return std::nullopt;
    if (placements <= 0)
        return IDCANCEL;
    --placements;
    hand.Post([hView, at] {
        platform::SimulateMouseMove(hView, at);
        platform::SimulateMouseButton(hView, WM_LBUTTONDOWN, at);
        platform::SimulateMouseButton(hView, WM_LBUTTONUP, at);
    });
    return std::nullopt;
}

// A context menu the program pops up, answered with the author's next
// queued choice, or closed choosing nothing (0) when none is queued.
inline int NextMenuChoice(std::deque<UINT>& choices)
{
    if (choices.empty())
        return 0;
    const UINT chosen = choices.front();
    choices.pop_front();
    return int(chosen);
}

// A click at the point: the button pressed and let go.
inline void Press(HWND hWnd, POINT at, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
{
    platform::SimulateMouseButton(hWnd, down, at);
    platform::SimulateMouseButton(hWnd, up, at);
    AfxPumpPendingMessages();
}

// A drag from the point by the offset, the button let go at its end: the
// hand moves the mouse from inside the element's own drag loop.
inline void Drag(testsupport::TimerHand& hand, HWND hWnd, POINT from, CSize by)
{
    const POINT to{from.x + by.cx, from.y + by.cy};
    hand.Post([=] {
        platform::SimulateMouseMove(hWnd, POINT{from.x + by.cx / 2, from.y + by.cy / 2});
        platform::SimulateMouseMove(hWnd, to);
        platform::SimulateMouseButton(hWnd, WM_LBUTTONUP, to);
    });
    platform::SimulateMouseButton(hWnd, WM_LBUTTONDOWN, from);
    PumpUntil([&hand] { return !hand.Pending(); });
    AfxPumpPendingMessages();
}

// Ctrl+Z where the keyboard is: the window with the focus, else the
// program's main window.
inline void CtrlZ(CWnd* pMain)
{
    CWnd* focus = CWnd::GetFocus();
    HWND hWnd = focus ? focus->GetSafeHwnd() : pMain->GetSafeHwnd();
    platform::SimulateKey(hWnd, 'Z', true, "", MK_CONTROL);
    platform::SimulateKey(hWnd, 'Z', false, "", MK_CONTROL);
    AfxPumpPendingMessages();
}

// A click on an item of a tree, brought into sight first, as the author
// clicks it.
inline void ClickTreeItem(CTreeCtrl& tree, HTREEITEM h)
{
    tree.EnsureVisible(h);
    AfxPumpPendingMessages();
    CRect rc;
    tree.GetItemRect(h, &rc, TRUE);
    platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButtonAt(tree.GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    AfxPumpPendingMessages();
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Upper-case hexadecimal digits of bytes, as the text interchange form and
// the record dumps write them.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The program's cache on a small file system of its own in the user's
// folder (a disk that fills), while this lives. disk.Available() is false
// where no file system can be mounted.
struct SmallCache {
    SmallCache(const std::string& strFolder, uint64_t nBytes)
        : folder(strFolder), made(::mkdir(strFolder.c_str(), 0700) == 0), disk(strFolder, nBytes),
          home("XDG_CACHE_HOME", strFolder)
    {
    }
    // Takes away what disk.FillLeaving put there.
    bool Emptied() const { return ::unlink((folder + "/filler").c_str()) == 0; }

    const std::string folder;
    const bool made;
    testsupport::SmallTmpfs disk;
    testsupport::ScopedEnv home;
};

// Whether a record dump holds the text, as it stands or in the hexadecimal
// form the dump gives character arrays (rich text, for one).
inline bool HoldsText(const std::string& records, const std::string& text)
{
    if (Contains(records, text))
        return true;
    std::string joined;
    for (size_t i = 0; i < records.size(); ++i) {
        // The dump breaks long byte arrays into quoted lines.
        if (records.compare(i, 3, "\"\n\"") == 0) {
            i += 2;
            continue;
        }
        if (records.compare(i, 4, "\"\r\n\"") == 0) {
            i += 3;
            continue;
        }
        joined += records[i];
    }
    return Contains(joined, Hex(text));
}

inline std::string FileBytes(const std::string& path)
{
    return WholeFile(path);
}

inline bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The records of a page file as text, one dump per record.
inline std::string RecordsText(const BYTE* p, int nLength)
{
    std::string text;
    for (int nOffset = 0; nOffset < nLength;) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(p + nOffset, nLength - nOffset, &nTotal) || nTotal <= 0) {
            text += "<damaged rest>\n";
            break;
        }
        CMemFile out(1024);
        record.DumpText(out, TRUE, TRUE, 0, 0);
        text.append(reinterpret_cast<const char*>(out.GetBufferPtr()), static_cast<size_t>(out.GetLength()));
        nOffset += nTotal;
    }
    return text;
}

// Every sub-file of a course file: pages as the text of their records,
// everything else as its bytes. Empty when the file does not open.
inline std::map<std::string, std::string> Records(const std::string& path)
{
    std::map<std::string, std::string> contents = CourseSubFiles(path);
    CPmtStore store;
    if (contents.empty() || !store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return contents;
    for (auto& [name, text] : contents) {
        if (name.size() <= 3 || CString(name.substr(name.size() - 3).c_str()).CompareNoCase(".PG") != 0)
            continue;
        CPage page(nullptr, nullptr, CGuidValue(), name.c_str(), &store, 0);
        CPageBufferHolder buffer;
        text = page.LoadPageFileToBuffer(buffer) ? RecordsText(buffer.GetData(), buffer.GetLength()) : "<unreadable>";
    }
    store.Close();
    return contents;
}

// The page records of a course only (what the author put on the pages).
inline std::map<std::string, std::string> PageRecords(const std::string& path)
{
    std::map<std::string, std::string> pages;
    for (auto& [name, text] : Records(path))
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".PG") == 0)
            pages[name] = text;
    return pages;
}

// A page's record of the kind, its element at x,y and cx by cy; the caller
// adds what the kind holds and sums it (UpdateCRC).
inline CDataChunk PlacedRecord(const char* pszKind, int x, int y, int cx, int cy)
{
    CDataChunk record;
    record.SetName(pszKind);
    record.SetInt(0, x);
    record.SetInt(1, y);
    record.SetInt(2, cx);
    record.SetInt(3, cy);
    return record;
}

// What a stranger's course may hold: the records put at the end of every
// page of the course, and the files put into it as sub-files.
inline void PlantOnEveryPage(const std::string& path, std::vector<CDataChunk> records,
                             const std::map<std::string, std::string>& files)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE) && store.LoadTables());
    CMemFile extra;
    for (CDataChunk& record : records)
        record.WriteToFile(extra);
    const std::string added(reinterpret_cast<const char*>(extra.GetBufferPtr()),
                            static_cast<size_t>(extra.GetLength()));
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        const CString name = names->GetAt(i);
        if (name.GetLength() <= 3 || name.Right(3).CompareNoCase(".PG") != 0)
            continue;
        CPage page(nullptr, nullptr, CGuidValue(), name, &store, 0);
        CPageBufferHolder buffer;
        ASSERT_TRUE(page.LoadPageFileToBuffer(buffer));
        const std::string bytes(reinterpret_cast<const char*>(buffer.GetData()),
                                static_cast<size_t>(buffer.GetLength()));
        ASSERT_NO_FATAL_FAILURE(storetest::WriteSubFile(store, name, bytes + added));
    }
    for (const auto& [name, bytes] : files)
        ASSERT_NO_FATAL_FAILURE(storetest::WriteSubFile(store, name.c_str(), bytes));
    store.Flush();
    ASSERT_TRUE(store.Close());
}

// The sample course made on a store with just nFree sectors to spare once
// made (with none, a new page makes the store grow). What the sample takes
// is learnt from one made at the path, which is taken away again.
inline void SampleWithSectorsToSpare(const std::string& path, int nFree, samplecourse::CourseSpec& spec)
{
    spec = samplecourse::SampleSpec();
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), spec));
    CPmtStore store;
    ASSERT_TRUE(store.Open(platform::ProgramPath(path), FALSE) && store.LoadTables());
    const int nUsed = store.GetSectorCount() - store.CountFreeSectors();
    store.Close();
    ASSERT_GT(nUsed, 0);
    ASSERT_TRUE(std::filesystem::remove(path));
    spec.storeSectors = nUsed + nFree;
}

// The program on the author's desk: an isolated user, the author's answers
// and the running program.
class AuthorRoad : public ::testing::Test {
protected:
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }

    // Starts the program in Writer or Reader mode, on a course or empty.
    void Start(BOOL bWriter, const std::string& course = std::string(), bool bWaitForPage = true)
    {
        running.reset();
        mode.reset();
        mode = std::make_unique<ScopedMode>(bWriter);
        std::vector<std::string> args;
        if (!course.empty())
            args.push_back(course);
        running = std::make_unique<RunningApp>(args);
        ASSERT_TRUE(running->started);
        if (!course.empty() && bWaitForPage) {
            ASSERT_TRUE(WaitForPage());
        }
        if (Frame())
            Frame()->MoveWindow(0, 0, 1000, 800);
        AfxPumpPendingMessages();
        // A program started on no course shows its start-up picture for a
        // while; the user clicks it away before working (the press that
        // closes it does nothing else).
        if (CStartupSplash* splash = CStartupSplash::GetCurrentSplash())
            platform::SimulateMouseButtonAt(splash->GetSafeHwnd(), WM_LBUTTONDOWN, POINT{4, 4});
        AfxPumpPendingMessages();
        ASSERT_EQ(CStartupSplash::GetCurrentSplash(), nullptr);
    }
    // The program ends as File > Exit ends it (the save question included).
    void Quit()
    {
        if (running && Frame())
            Command(ID_APP_EXIT);
        running.reset();
        mode.reset();
    }

    // File > Exit with the answer the save question gets, should it be
    // asked.
    void QuitAnswering(int nAnswer)
    {
        answers.Reply("Save changes", nAnswer);
        Quit();
        answers.ClearReplies();
    }

    CMainFrame* Frame() const { return running ? running->frame() : nullptr; }
    CMentoraView* View() const { return running ? running->view() : nullptr; }
    CMentoraDoc* Doc() const { return running ? running->doc() : nullptr; }

    // A command as a menu item, toolbar button or key sends it.
    void Command(UINT nID)
    {
        Frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    // Whether a menu item or button of the command is enabled now.
    bool Enabled(UINT nID)
    {
        struct Probe : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL bOn) override { enabled = bOn; }
        } ui;
        ui.m_nID = nID;
        Frame()->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled != FALSE;
    }
    bool WaitForPage() { return PumpUntil([this] { return View() && View()->IsPageShown(); }); }
    // Runs the loop until the first page's time has come: it is shown, or a
    // course with no page to show shows none.
    bool WaitForFirstPageTime() { return PumpUntil([this] { return View() && !View()->IsFirstPageDue(); }); }
    // Runs the loop until the program is in the mode asked for (the Reader
    // Mode button switches it) and its first page's time has come.
    bool WaitForMode(BOOL bWriter)
    {
        return PumpUntil([this, bWriter] {
            return View() && (View()->IsReaderMode() == FALSE) == (bWriter != FALSE) && !View()->IsFirstPageDue();
        });
    }
    // Whatever the view writes in the pause after the author's last step,
    // it has written.
    bool WaitForThePause() { return PumpUntil([this] { return !View()->IsAwaitingPause(); }, 30000); }

    // File New: a course of one book and one page, in Writer mode.
    void NewCourse()
    {
        Command(ID_FILE_NEW);
        ASSERT_TRUE(WaitForPage());
    }
    // Save As, typing the path into the file dialog; true when saved.
    // Every course a road saves is checked as a stranger reads it: nothing
    // in it may point at nothing.
    bool SaveAs(const std::string& path)
    {
        answers.files.push_back(path);
        Command(ID_FILE_SAVE_AS);
        const bool saved = !Doc()->IsModified() && std::string(Doc()->GetPathName().GetString()) == path;
        if (saved)
            ExpectSavedCourseWhole();
        return saved;
    }
    bool Save()
    {
        Command(ID_FILE_SAVE);
        const bool saved = !Doc()->IsModified();
        if (saved)
            ExpectSavedCourseWhole();
        return saved;
    }
    void ExpectSavedCourseWhole()
    {
        if (checkSavedCourses) {
            EXPECT_COURSE_WHOLE(platform::NativePath(Doc()->GetPathName().GetString()));
        }
    }
    // Off only for a course damaged on purpose, whose damage a save keeps.
    bool checkSavedCourses = true;
    // File Close with the answer to the save question (IDYES, IDNO, IDCANCEL).
    void CloseCourse(int nAnswer = IDNO)
    {
        answers.Reply("Save changes", nAnswer);
        Command(ID_FILE_CLOSE);
        answers.ClearReplies();
    }
    // The course again in a program started afresh.
    void Reopen(const std::string& path, BOOL bWriter = TRUE) { Start(bWriter, path); }
    // File Open with the path typed into the dialog.
    void Open(const std::string& path)
    {
        answers.files.push_back(path);
        Command(ID_FILE_OPEN);
        WaitForPage();
    }
    // Insert > File: the file dialog takes the path and the import dialog
    // starts its import; then() runs once the dialog has read the file,
    // before it closes.
    void InsertFile(const std::string& file, const std::function<void()>& then = nullptr)
    {
        // The file dialog hands the program the name as the system has it.
        answers.files.push_back(platform::ProgramPath(file).GetString());
        bool shown = false;
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_INTERCHANGE)
                return std::nullopt;
            shown = true;
            static_cast<CWnd*>(step.window)->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INTERCHANGE_IMPORT, BN_CLICKED), 0);
            if (then)
                then();
            return IDOK;
        };
        Command(ID_IMPORT_KXF);
        answers.onDialog = nullptr;
        EXPECT_TRUE(shown);
        EXPECT_TRUE(answers.files.empty());
    }

    // The author's folder "Übungen" in the user's folder, made when it is
    // not there yet: authors keep courses under names beyond ASCII.
    std::string AuthorsFolder() const
    {
        const std::string folder = user.file("\xC3\x9C"
                                             "bungen");
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The author's course "Kürs.QXC" in that folder (not made).
    std::string AuthorsCourse() const { return AuthorsFolder() + "/K\xC3\xBCrs.QXC"; }

    // The course as it stands, marked changed and saved: every sub-file is
    // as it was in the saved records.
    void ExpectSavedAgainUnchanged(const std::string& path, const std::map<std::string, std::string>& saved)
    {
        Doc()->SetModifiedFlag(TRUE);
        ASSERT_TRUE(Save());
        const auto again = Records(path);
        ASSERT_EQ(again.size(), saved.size());
        for (const auto& [name, records] : saved)
            EXPECT_TRUE(again.at(name) == records) << name;
    }

    // ---- elements ----
    // The window of the text element the author works in (the active one).
    HWND ActiveTextWindow() const
    {
        CEditor* editor = CEditorElement::EditorOf(View()->GetActiveEditor());
        return editor ? editor->GetSafeHwnd() : nullptr;
    }
    // Insert Text Box; the new element's window.
    HWND AddTextBox()
    {
        Command(ID_INSERT_TEXT_BOX);
        return ActiveTextWindow();
    }
    static void Click(HWND hWnd, POINT at)
    {
        platform::SimulateMouseButton(hWnd, WM_LBUTTONDOWN, at);
        platform::SimulateMouseButton(hWnd, WM_LBUTTONUP, at);
        AfxPumpPendingMessages();
    }
    // Types the text key by key (letters, digits, blanks and punctuation);
    // bWhereFocused: into whatever has the keyboard in hWnd's top window.
    static void Type(HWND hWnd, const std::string& text, bool bWhereFocused = false)
    {
        auto key = bWhereFocused ? &platform::SimulateKeyToFocus : &platform::SimulateKey;
        for (char c : text) {
            const char typed[2] = {c, 0};
            UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            if (c == ' ')
                vk = VK_SPACE;
            const UINT modifiers = std::isupper(static_cast<unsigned char>(c)) ? MK_SHIFT : 0;
            key(hWnd, vk, true, typed, modifiers);
            key(hWnd, vk, false, "", modifiers);
        }
        AfxPumpPendingMessages();
    }
    // A key with Ctrl held (Ctrl+A selects everything).
    static void CtrlKey(HWND hWnd, char key)
    {
        platform::SimulateKey(hWnd, static_cast<UINT>(key), true, "", MK_CONTROL);
        platform::SimulateKey(hWnd, static_cast<UINT>(key), false, "", MK_CONTROL);
        AfxPumpPendingMessages();
    }
    // The text a text element shows, as plain text.
    static std::string ShownText(HWND hWnd)
    {
        DWORD size = 0;
        HGLOBAL block = GetTerBuffer(hWnd, &size);
        if (!block)
            return std::string();
        std::string text;
        if (const void* p = GlobalLock(block)) {
            text = TerBufferToText(p, size).GetString();
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return text;
    }

    IsolatedUser user;
    Answers answers;
    // The element kinds the program offers (as its start-up registers them);
    // a suite of another kind adds its registration beside these.
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
};

// The author's desk with the program's cache on a small disk of its own
// (4 MB), which a test fills; the test is skipped where no file system can
// be mounted.
class SmallCacheRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        AuthorRoad::SetUp();
        cache = std::make_unique<SmallCache>(user.file("kleiner Cache"), 4u << 20);
        ASSERT_TRUE(cache->made);
        if (!cache->disk.Available())
            GTEST_SKIP() << "no small file system can be mounted here";
    }

    std::unique_ptr<SmallCache> cache;
};

// The media a page's records name, as its text dump shows them (a
// picture's or film's MEDIA, a picture's IMAGE, a button's faces).
inline std::set<std::string> NamedMedia(const std::string& records)
{
    std::set<std::string> names;
    static const std::regex named(R"re((?:MEDIA|IMAGE|\?PCH_2[67]) = "([^"]+)";)re");
    for (std::sregex_iterator it(records.begin(), records.end(), named), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

} // namespace road
