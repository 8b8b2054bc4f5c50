/*
 * Checks the file copy dialog at two levels: CopyFiles called directly on a dialog that is not
 * shown, and DoModal with its worker, run through the fixture's Run. The fixture makes a new store
 * in a temporary folder for each test, and files are copied from disk into its sub-files and out
 * again. The pairs and modes are set first, then the copy runs, then the destinations are read
 * back and compared along with the messages Run collected. The main rule under test is that a
 * destination ends up either complete or as it was before.
 */
#include <filesystem>
#include "store/ui/CopyProgressDlg.h"

#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/WinThread.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Whether a file whose name begins with the prefix is in the folder (the
// temporary files beside a target carry a fresh ending).
bool AnyBeginningWith(const std::string& folder, const std::string& prefix)
{
    // With an error_code the iterator of a folder that cannot be opened is simply the end
    // iterator, so such a folder counts as holding no match instead of throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            return true;
    return false;
}


// Replaces what the file held. The stream is a temporary that is flushed and closed at the end of
// the statement, so the caller can open the file for reading straight away.
void WriteFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Where a test has
// to know that a file is absent, it asks stat instead.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The second source is a folder, so its open succeeds and the error comes only at the first read,
// when the copy of that pair is already under way. The pair before it must stay copied and the
// pair after it must not be started.
TEST(CopyProgressDlg, DiskCopyStopsAtFailureAndLeavesThatDestinationAsItWas)
{
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    WriteFile(dir.file("a.bin"), std::string(128001, 'a'));
    ::mkdir(dir.file("broken").c_str(), 0700); // opens, but cannot be read
    WriteFile(dir.file("c.bin"), "ccc");
    WriteFile(dir.file("out-b"), "previous content");

    CCopyProgressDlg dlg(nullptr);
    dlg.m_nSourceMode = APPFILE_DISK;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(dir.file("a.bin").c_str(), dir.file("out-a").c_str());
    dlg.AddFilePair(dir.file("broken").c_str(), dir.file("out-b").c_str());
    dlg.AddFilePair(dir.file("c.bin").c_str(), dir.file("out-c").c_str());
    EXPECT_FALSE(dlg.CopyFiles());
    EXPECT_TRUE(dlg.HadError());
    EXPECT_EQ(ReadFile(dir.file("out-a")), std::string(128001, 'a'));
    EXPECT_EQ(ReadFile(dir.file("out-b")), "previous content");
    struct stat st;
    // stat has to fail here: c.bin is a good source, so out-c is absent only because the list
    // stopped at the pair before it.
    EXPECT_NE(::stat(dir.file("out-c").c_str(), &st), 0);
    // A temporary file beside the target would be called "out-b." plus an ending. The dot keeps
    // out-b itself from matching.
    EXPECT_FALSE(AnyBeginningWith(dir.path(), "out-b."));
}

TEST(CopyProgressDlg, CancelledCopyWritesNothing)
{
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    WriteFile(dir.file("a.bin"), "data");
    CCopyProgressDlg dlg(nullptr);
    dlg.m_nSourceMode = APPFILE_DISK;
    dlg.m_nDestMode = APPFILE_DISK;
    dlg.AddFilePair(dir.file("a.bin").c_str(), dir.file("out-a").c_str());
    // The request comes before the copy begins, so CopyFiles must notice it before it creates the
    // first destination.
    dlg.RequestCancel();
    EXPECT_FALSE(dlg.CopyFiles());
    struct stat st;
    EXPECT_NE(::stat(dir.file("out-a").c_str(), &st), 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Copies into a course and out again, through the dialog and its worker.

namespace {

// Gives each test an open, empty store inside its own temporary folder, and the helpers to fill
// it, to run the dialog over it and to read back what arrived.
class CopyIntoCourse : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, because dialogs need the application and
    // their embedded resources to exist before they are created.
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        // The file must be created before it can be opened, and opened before its tables are
        // loaded. A failed ASSERT in SetUp makes the test body be skipped, so no test runs on a
        // half-prepared store.
        course = dir.file("course.qxc");
        ASSERT_TRUE(store.CreateFile(course.c_str(), 64, 1024, 512));
        ASSERT_TRUE(store.Open(course.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
    }
    // Members are destroyed only after TearDown, so the store is closed while its folder still
    // exists.
    void TearDown() override { store.Close(); }

    // Runs the dialog until its worker ends it; the message boxes it shows
    // are answered and kept.
    INT_PTR Run(CCopyProgressDlg& dlg, const std::function<void(CCopyProgressDlg&)>& atStart = nullptr)
    {
        // The hook lasts for this one call. A dialog step gives atStart its chance to act on the
        // window and then lets the dialog run on; other steps are taken as message boxes, whose
        // text is added to messages. The list is not emptied here, so a test that runs several
        // dialogs clears it between them where it matters.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog) {
                if (atStart)
                    atStart(*static_cast<CCopyProgressDlg*>(step.window));
                return std::nullopt; // let it run
            }
            messages.push_back(step.text.GetString());
            return IDOK;
        });
        const INT_PTR result = dlg.DoModal();
        return result;
    }

    // The text "<missing>" stands for a sub-file that is not there. No test stores that text, so
    // absence can be compared like any content.
    std::string Sub(const char* name) { return storetest::ReadSubFile(store, name, "<missing>"); }
    // Gives 0 when the sub-file cannot be opened, which differs from the fixed time that Disk puts
    // on its files.
    time_t SubTime(const char* name)
    {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        return f.OpenFile(&store, name, CFile::modeRead) ? f.GetModificationTime().GetTime() : 0;
    }
    void PutSub(const char* name, const std::string& data) { storetest::WriteSubFile(store, name, data); }
    // Writes a source file and returns its full path. The default time is noon UTC of that day,
    // long past, so a copy stamped with the current time cannot pass for one that took over the
    // source's time.
    std::string Disk(const std::string& name, const std::string& data, time_t tTime = 978350400) // 2001-01-01
    {
        const std::string path = dir.file(name);
        WriteFile(path, data);
        // The first entry is the access time and the second the modification time; both are set to
        // whole seconds. This must follow the write, which would otherwise set the modification
        // time anew.
        struct timespec times[2] = {{tTime, 0}, {tTime, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    // Makes data in which a misplaced or repeated block shows. The term i * 7 repeats every 256
    // bytes, and i >> 9 adds one more for every 512: byte 0 is the seed, while byte 512 is seed +
    // 3584 + 1, which in eight bits is seed + 1.
    static std::string Pattern(size_t n, char seed)
    {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(seed + i * 7 + (i >> 9));
        return s;
    }
    // Matches a whole message, not a part of one.
    bool Saw(const std::string& text) const
    {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    std::string course;
    CPmtStore store;
    std::vector<std::string> messages;
};

TEST_F(CopyIntoCourse, ListGoesInAndComesOutByteForByte)
{
    const std::string big = Pattern(128001, 'a');   // two blocks: 128000 and 1
    const std::string exact = Pattern(128000, 'b'); // one block
    // The Disk calls write the source files while this table is being built, so they exist before
    // the first dialog runs.
    const struct {
        std::string disk;
        const char* sub;
        std::string data;
    } files[] = {
        {Disk("big.bin", big), "BIG.BIN", big},
        {Disk("exact.bin", exact), "EXACT.BIN", exact},
        {Disk("empty.txt", ""), "EMPTY.TXT", ""},
    };
    {
        // Both modes left at -1: disk files (no such sub-file) into sub-files.
        CCopyProgressDlg in(nullptr);
        // Only the source store is given, and the sub-files are still expected in that same store.
        in.m_pSourceStore = &store;
        for (const auto& f : files)
            in.AddFilePair(f.disk.c_str(), f.sub);
        EXPECT_EQ(IDOK, Run(in));
        // The run itself replaces the -1 in both modes, so the resolved values can be read only
        // after it.
        EXPECT_EQ(APPFILE_SUBFILE_OR_DISK, in.m_nSourceMode);
        EXPECT_EQ(APPFILE_SUBFILE, in.m_nDestMode);
    }
    EXPECT_TRUE(messages.empty());
    for (const auto& f : files) {
        SCOPED_TRACE(f.sub);
        // For EMPTY.TXT the empty result shows that the sub-file was created, since an absent one
        // would read as "<missing>".
        EXPECT_EQ(f.data, Sub(f.sub));
        EXPECT_EQ(978350400, SubTime(f.sub)) << "the sub-file takes the source's time";
    }
    {
        // On the way out the modes must be given, because left at -1 the destination would resolve
        // to a sub-file, as the first half showed.
        CCopyProgressDlg out(nullptr);
        out.m_pSourceStore = &store;
        out.m_nSourceMode = APPFILE_SUBFILE;
        out.m_nDestMode = APPFILE_DISK;
        out.m_bQuiet = 1;
        for (const auto& f : files)
            out.AddFilePair(f.sub, (dir.file(f.sub) + ".out").c_str());
        EXPECT_EQ(IDOK, Run(out));
    }
    for (const auto& f : files)
        EXPECT_EQ(f.data, ReadFile(dir.file(f.sub) + ".out")) << f.sub;
}

TEST_F(CopyIntoCourse, EmptyListEndsAtOnceAndUnequalListsCopyNothing)
{
    // A list without pairs counts as success: the dialog closes itself with IDOK.
    CCopyProgressDlg none(nullptr);
    none.m_pSourceStore = &store;
    EXPECT_EQ(IDOK, Run(none));

    CCopyProgressDlg unequal(nullptr);
    unequal.m_pSourceStore = &store;
    // Filling m_saInputs directly, without AddFilePair, leaves one input against no output. The
    // dialog must refuse the whole list before it copies X.BIN.
    unequal.m_saInputs.Add(Disk("x.bin", "x").c_str());
    EXPECT_EQ(IDCANCEL, Run(unequal));
    EXPECT_TRUE(Saw("Output files must equal input files."));
    EXPECT_EQ("<missing>", Sub("X.BIN"));
}

TEST_F(CopyIntoCourse, OnePairHidesTheGroupBarAndShortensTheDialog)
{
    // Filled by the run with two pairs and compared in the run with one, so the runs have to stay
    // in this order. If the first callback did not run, the 0 left here would make the comparison
    // fail.
    int nFullHeight = 0;
    CCopyProgressDlg two(nullptr);
    two.m_pSourceStore = &store;
    two.AddFilePair(Disk("a", "a").c_str(), "A");
    two.AddFilePair(Disk("b", "b").c_str(), "B");
    Run(two, [&](CCopyProgressDlg& d) {
        CRect rc;
        d.GetWindowRect(&rc);
        nFullHeight = rc.Height();
        // Reads the control's own style bit, which does not depend on whether the parent window is
        // visible.
        EXPECT_TRUE(d.m_progressGroup.GetStyle() & WS_VISIBLE);
    });
    CCopyProgressDlg one(nullptr);
    one.m_pSourceStore = &store;
    // The one pair is given through the single input and output members instead of AddFilePair;
    // the last check shows that it is copied all the same.
    one.m_strSingleInput = Disk("c", "c").c_str();
    one.m_strSingleOutput = "C";
    one.m_strTitle = "Replacing File";
    Run(one, [&](CCopyProgressDlg& d) {
        CRect rc;
        d.GetWindowRect(&rc);
        EXPECT_LT(rc.Height(), nFullHeight);
        EXPECT_FALSE(d.m_progressGroup.GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(d.m_staticGroup.GetStyle() & WS_VISIBLE);
        CString title;
        d.GetWindowText(title);
        EXPECT_STREQ("Replacing File", title.GetString());
    });
    EXPECT_EQ("c", Sub("C"));
}

// A failure in the middle of the list: the pairs before it stay copied, the
// failing destination keeps what it held, the rest is not touched.
TEST_F(CopyIntoCourse, FailureInTheMiddleKeepsThatDestinationAsItWas)
{
    // Both targets hold old content, so a failed copy has something to preserve that can be
    // recognised afterwards.
    PutSub("MID.BIN", "old middle");
    PutSub("FULL.BIN", "old full");
    const struct {
        const char* what;
        std::string source; // missing, or too large for the store
    } failures[] = {
        {"missing source", dir.file("missing.bin")},
        {"store fills up half way", Disk("huge.bin", Pattern(600 * 1024, 'h'))},
    };
    // The two rounds fail at different points: the missing source yields no data at all, while the
    // huge one is 614400 bytes, or five blocks of up to 128000, and runs out of room after writing
    // has begun.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        messages.clear();
        // Each failure gets its own target, chosen by the source's name, so the second round does
        // not depend on what the first left in MID.BIN.
        const char* target = f.source.find("missing") != std::string::npos ? "MID.BIN" : "FULL.BIN";
        const std::string before = Sub(target);
        CCopyProgressDlg in(nullptr);
        in.m_pSourceStore = &store;
        // FIRST.BIN is copied in both rounds; in the second it replaces the sub-file from the
        // first with the same text.
        in.AddFilePair(Disk("first.bin", "first").c_str(), "FIRST.BIN");
        in.AddFilePair(f.source.c_str(), target);
        in.AddFilePair(Disk("last.bin", "last").c_str(), "LAST.BIN");
        EXPECT_EQ(IDCANCEL, Run(in));
        EXPECT_TRUE(Saw("File error encountered process aborted"));
        EXPECT_EQ("first", Sub("FIRST.BIN"));
        EXPECT_EQ(before, Sub(target));
        EXPECT_EQ("<missing>", Sub("LAST.BIN"));
    }
    // A store that filled up and was put back still opens clean.
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.SelfTest());

    // Out again, with a sub-file missing in the middle.
    WriteFile(dir.file("mid.out"), "disk middle");
    messages.clear();
    CCopyProgressDlg out(nullptr);
    out.m_pSourceStore = &store;
    out.m_nSourceMode = APPFILE_SUBFILE;
    out.m_nDestMode = APPFILE_DISK;
    out.AddFilePair("FIRST.BIN", dir.file("first.out").c_str());
    out.AddFilePair("NOT.THERE", dir.file("mid.out").c_str());
    // MID.BIN is present in the store, so last.out can be absent only because the list stopped at
    // NOT.THERE.
    out.AddFilePair("MID.BIN", dir.file("last.out").c_str());
    EXPECT_EQ(IDCANCEL, Run(out));
    EXPECT_TRUE(Saw("File error encountered process aborted"));
    EXPECT_EQ("first", ReadFile(dir.file("first.out")));
    EXPECT_EQ("disk middle", ReadFile(dir.file("mid.out")));
    struct stat st;
    EXPECT_NE(0, ::stat(dir.file("last.out").c_str(), &st));
}

TEST_F(CopyIntoCourse, WorkerCopiesBelowNormalPriority)
{
    CCopyProgressDlg in(nullptr);
    in.m_pSourceStore = &store;
    in.AddFilePair(Disk("p.bin", "priority").c_str(), "P.BIN");
    EXPECT_EQ(IDOK, Run(in));
    EXPECT_EQ("priority", Sub("P.BIN"));
    // Asked after the dialog has ended, so the dialog has to keep the priority its worker ran at.
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, in.GetRunPriority());
}

// Cancel: the dialog ends with IDCANCEL, shows no error, and every
// destination is either complete or as it was, never half written.
TEST_F(CopyIntoCourse, CancelLeavesEveryDestinationWholeOrAsItWas)
{
    // Both fit into the store together, so a cancel that arrives late (on a
    // loaded machine) meets no full store either.
    const std::string a = Pattern(200000, 'x');
    const std::string b = Pattern(200000, 'y');
    // B.BIN starts with old content and A.BIN does not exist, so the two cover both kinds of "as
    // it was".
    PutSub("B.BIN", "old b");
    CCopyProgressDlg in(nullptr);
    in.m_pSourceStore = &store;
    in.AddFilePair(Disk("a.bin", a).c_str(), "A.BIN");
    in.AddFilePair(Disk("b.bin", b).c_str(), "B.BIN");
    EXPECT_EQ(IDCANCEL, Run(in, [](CCopyProgressDlg& d) {
                  EXPECT_TRUE(d.m_btnCancel.IsWindowEnabled());
                  // The message is sent and not posted, so the cancel is handled before this
                  // callback returns and the dialog runs on.
                  d.SendMessage(WM_COMMAND, IDCANCEL, 0);
              }));
    EXPECT_TRUE(in.WasCancelled());
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // message.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string gotA = Sub("A.BIN");
    const std::string gotB = Sub("B.BIN");
    // How far the worker got before it saw the cancel is a matter of timing, so each destination
    // has two accepted results. Any other content would be a partly written file.
    EXPECT_TRUE(gotA == a || gotA == "<missing>");
    EXPECT_TRUE(gotB == b || gotB == "old b");

    // Cancelled before it starts: nothing at all is written.
    CCopyProgressDlg early(nullptr);
    early.m_pSourceStore = &store;
    early.m_nSourceMode = APPFILE_DISK;
    early.m_nDestMode = APPFILE_SUBFILE;
    early.AddFilePair(Disk("c.bin", "c").c_str(), "C.BIN");
    early.RequestCancel();
    EXPECT_FALSE(early.CopyFiles());
    EXPECT_EQ("<missing>", Sub("C.BIN"));
}

} // namespace

namespace {

// "メディア" (media) as the program holds it: five bytes a character.
std::string JapaneseName(int nCharacters)
{
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows: written in one piece, the digits of 30E1 would become part of the escape.
    static const char* kUnits[] = {"\x81"
                                   "30E1",
                                   "\x81"
                                   "30C7",
                                   "\x81"
                                   "30A3",
                                   "\x81"
                                   "30A2"};
    std::string name;
    // The four units repeat in turn, so 60 characters are 15 rounds and 300 bytes.
    for (int i = 0; i < nCharacters; ++i)
        name += kUnits[i % 4];
    return name;
}

// Names the course's directory cannot hold are refused with a message that
// says so; a disk file's long path is no reason to refuse.
TEST_F(CopyIntoCourse, ANameTheCourseCannotHoldIsRefusedWithAMessageThatSaysSo)
{
    // A source in a folder far past 260 bytes as the program holds it.
    const std::string folder = dir.file(platform::NativePath(JapaneseName(60)));
    // The folder is made under its native name, while the dialog is later given the same path in
    // the program's own form.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string source = folder + "/clip.bin";
    WriteFile(source, "clip");
    const CString heldSource = platform::ProgramPath(source);
    // Makes sure the first case tests what it says: the 60 characters of the folder alone take 300
    // bytes in this form, so the whole path must be longer than that.
    ASSERT_GT(heldSource.GetLength(), 300);
    // The limit applies to the name's bytes in the program's form. 255 fits and 256 does not, and
    // the 60 Japanese characters with ".avi" come to 304 bytes although they are only 64
    // characters.
    const struct {
        const char* what;
        std::string sub;
        bool copied;
    } cases[] = {
        {"a short name from a long path", "CLIP.BIN", true},
        {"the longest name a course holds", std::string(255, 'n'), true},
        {"one byte longer", std::string(256, 'n'), false},
        {"60 Japanese characters", JapaneseName(60) + ".avi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        CCopyProgressDlg in(nullptr);
        in.m_pSourceStore = &store;
        in.m_pDestStore = &store;
        in.m_nSourceMode = APPFILE_DISK;
        in.m_nDestMode = APPFILE_SUBFILE;
        in.AddFilePair(heldSource, c.sub.c_str());
        EXPECT_EQ(c.copied ? IDOK : IDCANCEL, Run(in));
        if (c.copied) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ("clip", Sub(c.sub.c_str()));
        } else {
            // A refusal must show in three ways: the dialog ends with IDCANCEL, the error code
            // says the name is too long, and the message repeats the refused name in the form it
            // was given.
            EXPECT_EQ(in.GetErrorCode(), ERROR_FILENAME_EXCED_RANGE);
            EXPECT_TRUE(Saw("File error encountered process aborted\nThe name is longer than a course can hold:\n" +
                            c.sub))
                << (messages.empty() ? "" : messages.front());
        }
    }
}

} // namespace
