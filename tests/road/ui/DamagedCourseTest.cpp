// A course whose parts fail their checks: opened for editing, it says what
// is damaged, counts nothing as an edit and closes with whatever the author
// answers.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/File.h"
#include "platform/core/FileSystem.h"
#include "images/ImageElement.h"
#include "platform/core/Path.h"
#include "resources/ids/HexDumpDlg.h"
#include "store/Crc.h"
#include "shell/ProgramSetup.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageNames.h"
#include "text/FunctionButtonElement.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/CourseCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <cstring>

namespace {

using namespace road;

// A course named to the store as the program names files.
std::string Prog(const std::string& system)
{
    return platform::ProgramPath(system).GetString();
}

class DamagedCourse : public AuthorRoad {
protected:
    // The sample course, made as "Vorlage.QXC" in the author's folder (the
    // model whose copies the rows damage), and opened in Writer mode to
    // learn its books and pages.
    void OpenModel(std::string& made)
    {
        made = AuthorsFolder() + "/Vorlage.QXC";
        ASSERT_TRUE(samplecourse::MakeCourse(Prog(made), samplecourse::SampleSpec()));
        Start(TRUE, made);
        ASSERT_NE(View(), nullptr);
    }
    // The hex dump of a damaged record the program shows, counted in
    // nHexDumps and closed.
    void CountHexDumps()
    {
        nHexDumps = 0;
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_HEX_DUMP)
                return std::nullopt;
            ++nHexDumps;
            return IDOK;
        };
    }
    int nHexDumps = 0;

    // A copy of the model at the path, in place of the one the last row
    // damaged.
    static void CopyModel(const std::string& made, const std::string& path)
    {
        ::unlink(path.c_str());
        ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
    }
};

// Turns the last byte of every book file of the course, so that each fails
// its check.
void DamageBooks(const std::string& path)
{
    std::map<std::string, std::string> books;
    for (auto& [name, bytes] : CourseSubFiles(path))
        if (name.size() > 4 && CString(name.substr(name.size() - 4).c_str()).CompareNoCase(".NAV") == 0)
            books[name] = bytes;
    ASSERT_FALSE(books.empty());
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    for (auto& [name, bytes] : books) {
        ASSERT_FALSE(bytes.empty());
        bytes.back() ^= 0x55;
        ASSERT_NO_FATAL_FAILURE(storetest::WriteSubFile(store, name.c_str(), bytes));
    }
    store.Flush();
    store.Close();
}

TEST_F(DamagedCourse, ACourseWhoseBooksFailTheirCheckClosesWithTheDefaultAnswer)
{
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Damaged.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    DamageBooks(path);
    const std::string bytes = FileBytes(path);

    CProgramSetup program;
    // Opened to be read, then taken into Writer mode with its button.
    Start(FALSE, path, false);
    EXPECT_TRUE(WaitForFirstPageTime());
    EXPECT_TRUE(answers.Saw("Bad CRC on Nav chunk."));
    EXPECT_TRUE(Enabled(ID_READER_MODE));
    Command(ID_READER_MODE);
    EXPECT_TRUE(WaitForMode(TRUE));
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(View()->IsReaderMode());
    EXPECT_FALSE(answers.Saw("Can't open ."));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsEditing());
    EXPECT_FALSE(Doc()->IsModified());

    // File Close, every question answered with its default button.
    answers.messages.clear();
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(PumpUntil([this] { return Doc() == nullptr || Doc()->GetPathName().IsEmpty(); }));
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_FALSE(answers.Saw("Can't save"));
    EXPECT_TRUE(Doc() == nullptr || Doc()->GetPathName().IsEmpty()) << "the course is still open";
    Quit();
    EXPECT_TRUE(FileBytes(path) == bytes);
}

// Where a sub-file's bytes lie in a course file, and what they are.
struct Held {
    int slot = -1;
    int entry = -1;
    int size = 0;
    std::string bytes;
};

Held HeldBytes(CPmtStore& store, const char* name)
{
    Held held;
    CPmtSubFile sub(&store);
    if (!sub.Open(name))
        return held;
    held = Held{sub.GetSlot(), sub.GetEntryIndex(), sub.GetSize(), std::string()};
    sub.Close();
    return held;
}

std::string ChainBytes(const std::string& path, const Held& held)
{
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return "<no course>";
    std::string bytes(static_cast<size_t>(held.size), '\0');
    bytes.resize(static_cast<size_t>(std::max(0, store.ReadSubFile(held.slot, bytes.data(), held.size, 0))));
    return bytes;
}

// A course whose directory is damaged: the entry of the page shown first has
// a state of no meaning, and the name of the book list has no end. Opened
// for editing, a page added and the course saved: the page's entry is in
// use again (its chain is whole and nothing else names it), told once, and
// the page is shown and saved with its own bytes; the book list keeps its
// bytes where they were, and the file is a sound course.
TEST_F(DamagedCourse, DamagedDirectoryEntriesKeepTheirBytesThroughAnEditAndASave)
{
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Directory.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    CProgramSetup program;
    Start(TRUE, path);
    ASSERT_NE(View(), nullptr);
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString();
    Quit();

    Held page, list;
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        page = HeldBytes(store, pageFile.c_str());
        list = HeldBytes(store, "NAV.LST");
        ASSERT_GE(page.slot, 0);
        ASSERT_GE(list.slot, 0);
        const uint32_t state = 0x3F3F3F3F;
        ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &state, 4, page.entry * PMT_DIR_ENTRY_SIZE + 280));
        std::string name = "NAV.LST";
        name.resize(256, '~');
        ASSERT_EQ(256, store.WriteSubFile(store.GetDirectorySlot(), name.data(), 256, list.entry * PMT_DIR_ENTRY_SIZE + 8));
        ASSERT_TRUE(store.Close());
    }
    page.bytes = ChainBytes(path, page);
    list.bytes = ChainBytes(path, list);
    ASSERT_EQ(static_cast<size_t>(page.size), page.bytes.size());

    answers.messages.clear();
    Start(TRUE, path, false);
    EXPECT_TRUE(WaitForFirstPageTime());
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(answers.Saw("Can't open page"));
    bool reported = false;
    int nKept = 0;
    // (The course is read as it will be mended when it is edited: the
    // mend's words say it, in the one message of its reading.)
    for (const std::string& m : answers.messages) {
        reported = reported || m.find("has an unknown state") != std::string::npos ||
                   m.find("It is read as it will be mended when it is edited") != std::string::npos;
        nKept += m.find("had a damaged state; it is kept in the course.") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(nKept, 1);
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    EXPECT_NE(pageFile, std::string(View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString()));
    // The name without its end stays as it is: the course check would list
    // it.
    checkSavedCourses = false;
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    Quit();

    EXPECT_EQ(list.bytes, ChainBytes(path, list));
    const std::vector<std::string> problems = storetest::StoreProblems(path);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The page is in the course again, with its own bytes.
    const std::map<std::string, std::string> saved = CourseSubFiles(path);
    ASSERT_EQ(1u, saved.count(pageFile));
    EXPECT_TRUE(saved.at(pageFile) == page.bytes);
}

} // namespace

namespace {

// The in-use directory entries of a course: name by entry number.
std::map<int, std::string> DirectoryEntries(const std::string& path)
{
    std::map<int, std::string> entries;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return entries;
    CPmtSubFile sub(&store);
    for (int i = sub.FindFirst(); i >= 0; i = sub.FindNext(i))
        entries[i] = sub.EntryName().GetString();
    store.Close();
    return entries;
}

// Writes a state word into a directory entry of a course file.
void PutState(const std::string& path, int entry, uint32_t state)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &state, 4, entry * PMT_DIR_ENTRY_SIZE + 280));
    ASSERT_TRUE(store.Close());
}

bool EndsWith(const std::string& name, const char* end)
{
    const size_t n = std::strlen(end);
    return name.size() >= n && CString(name.substr(name.size() - n).c_str()).CompareNoCase(end) == 0;
}

} // namespace

// The state word of one directory entry damaged (the free state, which
// would end every walk of the directory there; the deleted state on an
// entry that still names its sectors; states of no meaning), on the entry
// of the page shown first or on one before the book files. Opened in Writer
// mode, a page added and saved twice: the author is told by the course's
// name, and once the word is put back every book and page is there.
TEST_F(DamagedCourse, ADamagedDirectoryStateLosesNoPageThroughTwoSaves)
{
    CProgramSetup program;
    std::string made;
    ASSERT_NO_FATAL_FAILURE(OpenModel(made));
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString();
    Quit();
    const std::map<int, std::string> entries = DirectoryEntries(Prog(made));
    int pageEntry = -1, firstBook = -1;
    for (const auto& [k, name] : entries) {
        if (name == pageFile)
            pageEntry = k;
        if (firstBook < 0 && EndsWith(name, ".NAV"))
            firstBook = k;
    }
    ASSERT_GE(pageEntry, 0);
    ASSERT_GT(firstBook, 0);
    // The entry in use just before the first book file.
    int beforeBooks = -1;
    for (const auto& [k, name] : entries)
        if (k < firstBook)
            beforeBooks = k;
    ASSERT_GE(beforeBooks, 0);
    const std::map<std::string, std::string> original = CourseSubFiles(Prog(made));
    const std::vector<std::string> checkedBefore = testsupport::CheckCourse(made);
    // The saves keep the damaged entry as it is found: the course is checked
    // once its byte is put back, below.
    checkSavedCourses = false;

    for (int entry : {pageEntry, beforeBooks}) {
        for (uint32_t state : {0u, 2u, 3u, 5u, 0xFFFFFFFFu}) {
            SCOPED_TRACE("entry " + std::to_string(entry) + " (" + entries.at(entry) + "), state " +
                         std::to_string(state));
            const std::string path = AuthorsCourse();
            ASSERT_NO_FATAL_FAILURE(CopyModel(made, path));
            PutState(Prog(path), entry, state);

            answers.messages.clear();
            Start(TRUE, path, false);
            EXPECT_TRUE(WaitForFirstPageTime());
            ASSERT_NE(View(), nullptr);
            int nTold = 0;
            for (const std::string& m : answers.messages)
                if (m.find("is damaged") != std::string::npos) {
                    ++nTold;
                    EXPECT_NE(m.find("The course file " + Prog(path)),
                              std::string::npos)
                        << m;
                    EXPECT_EQ(m.find("/work/"), std::string::npos) << m;
                }
            EXPECT_EQ(nTold, 1);
            for (int i = 0; i < 2; ++i) {
                Command(ID_PAGE_NEW);
                ASSERT_TRUE(WaitForPage());
                ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
            }
            Quit();

            PutState(Prog(path), entry, 1);
            const std::map<std::string, std::string> after = CourseSubFiles(Prog(path));
            for (const auto& [name, bytes] : original) {
                if (!EndsWith(name, ".PG") && !EndsWith(name, ".NAV"))
                    continue;
                ASSERT_EQ(after.count(name), 1u) << name;
                if (EndsWith(name, ".PG"))
                    EXPECT_TRUE(after.at(name) == bytes) << name;
            }
            const std::vector<std::string> problems = storetest::StoreProblems(path);
            EXPECT_TRUE(problems.empty()) << problems.front();
            // Nothing points at nothing that did not before the damage (the
            // sample names a medium of a link it does not hold).
            EXPECT_EQ(testsupport::CheckCourse(path), checkedBefore);
        }
    }
}

namespace {

// The plain form of a page file of a course (a compressed page inflated);
// the course named as the system names files.
std::string PlainPage(const std::string& path, const std::string& name)
{
    CPmtStore store;
    if (!store.Open(platform::ProgramPath(path), FALSE) || !store.LoadTables())
        return std::string();
    CPage page(nullptr, nullptr, CGuidValue(), name.c_str(), &store, 0);
    CPageBufferHolder buffer;
    std::string bytes;
    if (page.LoadPageFileToBuffer(buffer))
        bytes.assign(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
    store.Close();
    return bytes;
}

void PutSubFile(const std::string& path, const std::string& name, const std::string& bytes)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE) && store.LoadTables());
    ASSERT_NO_FATAL_FAILURE(storetest::WriteSubFile(store, name.c_str(), bytes));
    ASSERT_TRUE(store.Close());
}

int32_t At32(const std::string& b, size_t at)
{
    int32_t n = 0;
    std::memcpy(&n, b.data() + at, 4);
    return n;
}

// The check sum of the record that starts there made right again after one
// of its entries was changed, so that only the entry is wrong.
void SumAgain(std::string& b, size_t record)
{
    const unsigned used = static_cast<unsigned>(At32(b, record + 28));
    const DWORD crc = ComputeCrc32(b.data() + record + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
    std::memcpy(b.data() + record + 40, &crc, 4);
}

// One variable entry of a record in a page file.
struct Entry {
    size_t at;
    int id;
    int version;
    std::string data;
};

// The records of a plain page file: name and entries, in file order.
std::vector<std::pair<std::string, std::vector<Entry>>> PageEntries(const std::string& b, std::vector<size_t>* pAt = nullptr)
{
    std::vector<std::pair<std::string, std::vector<Entry>>> records;
    size_t offset = 0;
    while (offset + DC_HEADER_SIZE <= b.size() && b.compare(offset, 3, "CHK") == 0) {
        const size_t used = static_cast<size_t>(At32(b, offset + 28));
        std::vector<Entry> entries;
        for (size_t at = offset + DC_HEADER_SIZE; at + DC_VAR_HEADER_SIZE <= offset + DC_HEADER_SIZE + used;) {
            const int32_t size = At32(b, at + 12);
            if (size <= 0)
                break;
            entries.push_back({at, At32(b, at + 8), At32(b, at + 4),
                               b.substr(at + DC_VAR_HEADER_SIZE, static_cast<size_t>(At32(b, at + 20)))});
            at += static_cast<size_t>(size);
        }
        records.emplace_back(b.c_str() + offset + 4, std::move(entries));
        if (pAt)
            pAt->push_back(offset);
        offset += DC_HEADER_SIZE + used;
    }
    return records;
}

// The sample course with its pictures and buttons as the program makes them.
class DamagedRecords : public DamagedCourse {
protected:
    CElementKindRegistration imageKind{
        PageElementKind{"IMAGE", PageSlotTable::Images,
                        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                            return std::make_unique<CImageElement>(context);
                        },
                        nullptr}};
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
};

} // namespace

// The records of each kind (the page's own, a button, a text, a picture) on
// the first page of the sample course that holds them all, one entry in the
// middle of each damaged so that no walk passes it, with the record's check
// sum right: its version set to 1, or its size set to 0, to a negative size
// or to one past the record's end. The course opened in Writer mode and
// paged to it tells it once, with one window of the record, and is saved
// twice: every record holds each of its ids once and every value as it was
// (an entry of another version loses its own). A reader of the saved course
// is told nothing.
TEST_F(DamagedRecords, ADamagedEntryInAnyRecordLosesOnlyItsOwnValue)
{
    struct Row {
        const char* what;
        int at;       // the field of the entry changed
        int32_t value;
        bool bLosesOwnValue;
    };
    const Row rows[] = {
        {"version 1", 4, 1, true},
        {"size 0", 12, 0, false},
        {"negative size", 12, -48, false},
        {"size past the record's end", 12, 0x40000, false},
    };
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string made = user.file("courses/Vorlage.QXC");
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, made);
    const char* const kinds[] = {"PAGEDATA", "FCNBT", "TERTEXT", "IMAGE"};
    CProgramSetup program;
    Start(TRUE, made);
    ASSERT_NE(View(), nullptr);
    std::vector<std::string> pages;
    for (int i = 0; i < View()->GetCurrentBook()->GetPageCount(); ++i)
        pages.push_back(View()->GetCurrentBook()->GetPageFileName(i).GetString());
    Quit();
    std::string pageFile;
    int nPage = -1;
    for (int i = 0; i < static_cast<int>(pages.size()) && nPage < 0; ++i) {
        const std::string& name = pages[static_cast<size_t>(i)];
        const auto records = PageEntries(PlainPage(made, name));
        if (std::all_of(std::begin(kinds), std::end(kinds), [&](const char* kind) {
                return std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.first == kind; });
            })) {
            pageFile = name;
            nPage = i;
        }
    }
    std::string seen;
    for (const std::string& name : pages) {
        seen += name + ":";
        for (const auto& r : PageEntries(PlainPage(made, name)))
            seen += " " + r.first;
        seen += "\n";
    }
    ASSERT_GE(nPage, 1) << seen;
    const std::string sound = PlainPage(made, pageFile);
    std::vector<size_t> recordAt;
    const auto soundRecords = PageEntries(sound, &recordAt);
    CountHexDumps();
    // Opened for editing, paged to the page and saved twice; the page's
    // records as saved, each kind's records numbered in file order.
    auto saveThrough = [&](const std::string& path) {
        std::map<std::pair<std::string, int>, std::vector<Entry>> records;
        Start(TRUE, path);
        while (View()->GetShownPageIndex() < nPage) {
            const int nWas = View()->GetShownPageIndex();
            Command(ID_NEXT_PAGE);
            EXPECT_TRUE(WaitForPage());
            if (View()->GetShownPageIndex() <= nWas)
                break;
        }
        EXPECT_EQ(View()->GetShownPageIndex(), nPage);
        for (int i = 0; i < 2; ++i) {
            Doc()->SetModifiedFlag(TRUE);
            EXPECT_TRUE(Save());
        }
        Quit();
        std::map<std::string, int> seen;
        for (auto& [name, entries] : PageEntries(PlainPage(path, pageFile)))
            records[{name, seen[name]++}] = std::move(entries);
        return records;
    };
    const std::string basePath = user.file("courses/Heil.QXC");
    ASSERT_EQ(0, platform::CopyFileAtomically(made, basePath, false));
    const auto baseline = saveThrough(basePath);
    ASSERT_EQ(nHexDumps, 0);
    for (const Row& row : rows) {
        for (const char* kind : kinds) {
            size_t r = 0;
            while (r < soundRecords.size() && soundRecords[r].first != kind)
                ++r;
            ASSERT_LT(r, soundRecords.size());
            const auto& entries = soundRecords[r].second;
            ASSERT_GE(entries.size(), 3u);
            const Entry& lost = entries[entries.size() / 2];
            SCOPED_TRACE(std::string(row.what) + ", " + kind + ", id " + std::to_string(lost.id));
            std::string damaged = sound;
            std::memcpy(damaged.data() + lost.at + static_cast<size_t>(row.at), &row.value, 4);
            SumAgain(damaged, recordAt[r]);
            const std::string path = user.file("courses/Besch\xC3\xA4"
                                               "digt.QXC");
            ASSERT_NO_FATAL_FAILURE(CopyModel(made, path));
            PutSubFile(path, pageFile, damaged);

            answers.messages.clear();
            nHexDumps = 0;
            // The damage a save keeps is the value lost, and only that: a
            // picture whose medium's name was the damaged entry stays on the
            // page for the author to choose its picture again, and is the one
            // thing the course check finds.
            checkSavedCourses = false;
            const auto saved = saveThrough(path);
            checkSavedCourses = true;
            const auto findings = testsupport::CheckCourse(path);
            if (row.bLosesOwnValue && std::string(kind) == "IMAGE" && lost.id == DC_APP_MEDIA) {
                ASSERT_EQ(findings.size(), 1u);
                EXPECT_NE(findings[0].find("without the name of its medium"), std::string::npos) << findings[0];
            } else {
                EXPECT_COURSE_WHOLE(path);
            }
            // Told once, saying what is wrong: another version, or which
            // entry's size does not hold.
            const std::string told = row.at == 4 ? std::string("Invalid Variable Version")
                                                 : "Invalid Variable Size: the entry " + std::to_string(lost.id) +
                                                       " of the record " + kind + " gives its size as " +
                                                       std::to_string(row.value) + " bytes";
            int nTold = 0;
            for (const std::string& m : answers.messages)
                nTold += m.find(told) != std::string::npos;
            EXPECT_EQ(nTold, 1) << (answers.messages.empty() ? std::string() : answers.messages.front());
            EXPECT_EQ(nHexDumps, 1);

            // Every record as the sound page saves it, each id once, but the
            // damaged value.
            ASSERT_EQ(saved.size(), baseline.size());
            for (const auto& [key, baseEntries] : baseline) {
                ASSERT_EQ(saved.count(key), 1u) << key.first << " " << key.second;
                std::map<int, std::string> after;
                for (const Entry& e : saved.at(key)) {
                    EXPECT_EQ(e.version, 0) << key.first << " " << e.id;
                    EXPECT_TRUE(after.emplace(e.id, e.data).second) << key.first << ": id " << e.id << " twice";
                }
                for (const Entry& e : baseEntries) {
                    if (row.bLosesOwnValue && key.first == kind && e.id == lost.id)
                        continue;
                    EXPECT_TRUE(after.count(e.id) && after[e.id] == e.data) << key.first << ": id " << e.id;
                }
            }
            answers.messages.clear();
            nHexDumps = 0;
            Start(FALSE, path);
            for (int i = 0; i < nPage; ++i) {
                Command(ID_NEXT_PAGE);
                ASSERT_TRUE(WaitForPage());
            }
            ASSERT_TRUE(WaitForJump(View()));
            Quit();
            EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
            EXPECT_EQ(nHexDumps, 0);
        }
    }
}

// A reader goes back and forth three times to a page whose own record has
// a damaged entry: the message and the record's window come once.
TEST_F(DamagedRecords, ADamagedPageEntryIsToldOncePerCourseNotPerVisit)
{
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Dreimal.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    CProgramSetup program;
    Start(FALSE, path);
    ASSERT_NE(View(), nullptr);
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString();
    Quit();
    std::string bytes = PlainPage(path, pageFile);
    std::vector<size_t> recordAt;
    const auto records = PageEntries(bytes, &recordAt);
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].first, "PAGEDATA");
    ASSERT_GE(records[0].second.size(), 3u);
    bytes[records[0].second[1].at + 4] = 1;
    const unsigned used = static_cast<unsigned>(At32(bytes, 28));
    const DWORD crc = ComputeCrc32(bytes.data() + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
    std::memcpy(bytes.data() + 40, &crc, 4);
    PutSubFile(path, pageFile, bytes);

    CountHexDumps();
    answers.messages.clear();
    Start(FALSE, path);
    for (int nVisit = 1; nVisit < 3; ++nVisit) {
        Command(ID_NEXT_PAGE);
        ASSERT_TRUE(WaitForPage());
        Command(ID_PREV_PAGE);
        ASSERT_TRUE(WaitForPage());
        EXPECT_EQ(pageFile, std::string(View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString()));
    }
    ASSERT_TRUE(WaitForJump(View()));
    Quit();
    int nTold = 0;
    for (const std::string& m : answers.messages)
        nTold += m.find("Invalid Variable Version") != std::string::npos;
    EXPECT_EQ(nTold, 1);
    EXPECT_EQ(nHexDumps, 1);
    EXPECT_EQ(answers.messages.size(), 1u);
}

namespace {

// A course's table entry (the sector link of nSector) and sector bytes, read
// and written in the file itself.
struct Shape {
    int slots = 0;
    int sectors = 0;
    int size = 0;
};

Shape ShapeOf(const std::string& path)
{
    const auto b = storetest::ReadBytes(path);
    return {static_cast<int>(storetest::Le32(b, 54)), static_cast<int>(storetest::Le32(b, 58)),
            static_cast<int>(storetest::Le32(b, 62))};
}

std::string SectorOf(const std::string& path, int nSector)
{
    const auto b = storetest::ReadBytes(path);
    const Shape shape = ShapeOf(path);
    const size_t at = 96 + 4 * static_cast<size_t>(shape.slots + shape.sectors) +
                      static_cast<size_t>(nSector) * static_cast<size_t>(shape.size);
    if (at + static_cast<size_t>(shape.size) > b.size())
        return std::string();
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + shape.size);
}

void PutLink(const std::string& path, int nSector, int nLink)
{
    auto b = storetest::ReadBytes(path);
    const Shape shape = ShapeOf(path);
    storetest::PutLe32(b, 96 + 4 * static_cast<size_t>(shape.slots + nSector), static_cast<uint32_t>(nLink));
    storetest::WriteBytes(path, b);
}

} // namespace

// The first sector link of the course's largest picture, or of its largest
// page, set to end its chain: the course opens with one message that names
// the picture by its file, the page by its book and page; Writer mode mends
// its working copy (the rest of the chain, loose and the one run that fits
// it, is its own again) and says so once, and two Writer-mode saves of new
// pages write a course whose store is sound, with the picture or page whole
// and nothing left loose.
TEST_F(DamagedCourse, ACutChainIsToldWhenTheCourseOpensAndMendedWholeForWriting)
{
    const struct {
        const char* what;
        std::vector<std::string> extensions;
    } kinds[] = {{"the largest picture", {".BMP", ".JPG", ".PNG"}}, {"the largest page", {".PG"}}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::string path = AuthorsCourse();
        // The store's calls take the name as the program names files.
        const std::string prog = platform::ProgramPath(path).GetString();
        ASSERT_TRUE(samplecourse::MakeCourse(prog, samplecourse::SampleSpec()));
        std::string cut, shown;
        Held held;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(prog.c_str(), FALSE) && store.LoadTables());
            for (const auto& [name, bytes] : CourseSubFiles(prog)) {
                const std::string& file = name; // (a binding no lambda may take on every compiler)
                if (std::none_of(kind.extensions.begin(), kind.extensions.end(),
                                 [&](const std::string& ext) { return EndsWith(file, ext.c_str()); }))
                    continue;
                if (bytes.size() > static_cast<size_t>(held.size)) {
                    held = HeldBytes(store, name.c_str());
                    cut = name;
                }
            }
            // How the author knows it: a page by its book and page.
            shown = PageNamer(store)(CString(cut.c_str())).GetString();
            store.Close();
        }
        ASSERT_FALSE(cut.empty());
        ASSERT_EQ(shown.empty(), kind.extensions.front() != ".PG") << shown;
        if (shown.empty())
            shown = cut;
        // (A sentence of the mend starts with it.)
        std::string mended = shown;
        mended[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mended[0])));
        const std::string original = CourseSubFiles(prog).at(cut);
        const Shape shape = ShapeOf(path);
        ASSERT_GT(held.size, 2 * shape.size) << cut;
        std::vector<int> chain;
        {
            const auto b = storetest::ReadBytes(path);
            for (int s = static_cast<int>(storetest::Le32(b, 96 + 4 * static_cast<size_t>(held.slot))); s >= 0;
                 s = static_cast<int>(storetest::Le32(b, 96 + 4 * static_cast<size_t>(shape.slots + s))))
                chain.push_back(s);
        }
        ASSERT_GE(chain.size(), 3u);
        PutLink(path, chain[0], PMT_SECTOR_LAST);

        checkSavedCourses = false;
        CProgramSetup program;
        answers.messages.clear();
        Start(FALSE, path, false);
        EXPECT_TRUE(WaitForFirstPageTime());
        ASSERT_NE(View(), nullptr);
        Command(ID_READER_MODE);
        EXPECT_TRUE(WaitForMode(TRUE));
        ASSERT_TRUE(Doc()->IsEditing());
        for (int i = 0; i < 2; ++i) {
            Command(ID_PAGE_NEW);
            ASSERT_TRUE(WaitForPage());
            ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
        }
        Quit();
        int nTold = 0, nMended = 0;
        for (const std::string& m : answers.messages) {
            nTold += m.find("the sectors of " + shown + " end before its last byte") != std::string::npos;
            nMended += m.find(mended + " ended before its last byte; the rest of its sectors were found and are its own "
                                       "again.") != std::string::npos;
            EXPECT_EQ(m.find("is kept as it was"), std::string::npos) << m;
        }
        // Reader mode reads the course as Writer mode mends it: the mend is
        // told once, as the course opens, and the cut chain is not read.
        EXPECT_EQ(nTold, 0);
        EXPECT_EQ(nMended, 1);
        EXPECT_TRUE(storetest::StoreKept(path).empty());
        const std::vector<std::string> problems = storetest::StoreProblems(path);
        EXPECT_TRUE(problems.empty()) << problems.front();
        const std::map<std::string, std::string> saved = CourseSubFiles(prog);
        ASSERT_EQ(saved.count(cut), 1u);
        EXPECT_TRUE(saved.at(cut) == original);
    }
}

// The entry of the sample's largest page of plain records given the size
// where its last record, or all but its first, begin: the page's chain and
// its records are whole, only its size leaves them out. A reader is told
// when the course opens, by the page's book and page; Writer mode gives the
// page its records back and says so, and a save of a new page writes the
// page whole.
TEST_F(DamagedCourse, APageSizeAtARecordsEndIsToldWhenTheCourseOpensAndMendedWhole)
{
    for (const bool bLast : {true, false}) {
        SCOPED_TRACE(bLast ? "without its last record" : "with its first record only");
        const std::string path = AuthorsCourse();
        const std::string prog = platform::ProgramPath(path).GetString();
        ASSERT_TRUE(samplecourse::MakeCourse(prog, samplecourse::SampleSpec()));
        std::string page, shown;
        Held held;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(prog.c_str(), FALSE) && store.LoadTables());
            for (const auto& [name, bytes] : CourseSubFiles(prog))
                if (EndsWith(name, ".PG") && storetest::RecordEnds(bytes).size() >= 2 && bytes.size() > held.bytes.size()) {
                    held = HeldBytes(store, name.c_str());
                    held.bytes = bytes;
                    page = name;
                }
            shown = PageNamer(store)(CString(page.c_str())).GetString();
            store.Close();
        }
        ASSERT_FALSE(page.empty());
        ASSERT_FALSE(shown.empty());
        const std::vector<int> ends = storetest::RecordEnds(held.bytes);
        const uint32_t size = static_cast<uint32_t>(bLast ? ends.back() : ends.front());
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(prog.c_str(), TRUE) && store.LoadTables());
            ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &size, 4, held.entry * PMT_DIR_ENTRY_SIZE + 272));
            ASSERT_TRUE(store.Close());
        }
        std::string mended = shown;
        mended[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mended[0])));

        checkSavedCourses = false;
        CProgramSetup program;
        answers.messages.clear();
        Start(FALSE, path, false);
        EXPECT_TRUE(WaitForFirstPageTime());
        ASSERT_NE(View(), nullptr);
        // Read as Writer mode mends it: the mend is told as the course opens.
        int nTold = 0;
        for (const std::string& m : answers.messages)
            nTold += m.find(mended + " was " + std::to_string(size) + " bytes long by its entry, but its own bytes "
                                     "run whole to " + std::to_string(held.bytes.size())) != std::string::npos;
        EXPECT_EQ(nTold, 1);
        Command(ID_READER_MODE);
        EXPECT_TRUE(WaitForMode(TRUE));
        ASSERT_TRUE(Doc()->IsEditing());
        Command(ID_PAGE_NEW);
        ASSERT_TRUE(WaitForPage());
        ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
        Quit();
        int nMended = 0;
        nTold = 0;
        for (const std::string& m : answers.messages) {
            nTold += m.find(shown + " ends, by its entry") != std::string::npos;
            nMended += m.find(mended + " was " + std::to_string(size) + " bytes long by its entry, but its own bytes "
                                       "run whole to " + std::to_string(held.bytes.size())) != std::string::npos;
        }
        EXPECT_EQ(nTold, 0);
        EXPECT_EQ(nMended, 1);
        const std::vector<std::string> problems = storetest::StoreProblems(path);
        EXPECT_TRUE(problems.empty()) << problems.front();
        const std::map<std::string, std::string> saved = CourseSubFiles(prog);
        ASSERT_EQ(saved.count(page), 1u);
        EXPECT_TRUE(saved.at(page) == held.bytes);
    }
}

namespace {

// The entries of the one record of a book file: where each starts.
std::vector<size_t> BookEntries(const std::string& b)
{
    std::vector<size_t> at;
    if (b.size() < DC_HEADER_SIZE || b.compare(0, 3, "CHK") != 0)
        return at;
    const size_t end = DC_HEADER_SIZE + static_cast<size_t>(At32(b, 28));
    for (size_t k = DC_HEADER_SIZE; k + DC_VAR_HEADER_SIZE <= end && k + DC_VAR_HEADER_SIZE <= b.size();) {
        const int32_t size = At32(b, k + 12);
        if (size <= 0)
            break;
        at.push_back(k);
        k += static_cast<size_t>(size);
    }
    return at;
}

} // namespace

// The book file of the sample course with one entry damaged (the first, one
// in the middle, the last) so that no walk passes it, the check sum right:
// its size set to 0, to a negative size or to one past the record's end, or
// its version set to 1. Opened in Writer mode it is told once; New Page,
// Save and Save As go through, and both saved courses, read again, hold
// every page the book held and one more, tell nothing, and pass the store's
// check and the course check. (The book was never written over, so every
// save failed.)
TEST_F(DamagedCourse, ABookWithADamagedEntrySavesWithEveryPage)
{
    CProgramSetup program;
    std::string made;
    ASSERT_NO_FATAL_FAILURE(OpenModel(made));
    CNavObjBase* book = View()->GetCurrentBook();
    const std::string bookFile = book->GetFileName().GetString();
    std::set<std::string> pages;
    for (int i = 0; i < book->GetPageCount(); ++i)
        pages.insert(book->GetPageFileName(i).GetString());
    const int nPages = book->GetPageCount();
    ASSERT_GE(nPages, 3);
    Quit();
    const std::string sound = CourseSubFiles(Prog(made)).at(bookFile);
    const std::vector<size_t> entries = BookEntries(sound);
    ASSERT_GE(entries.size(), 10u);

    struct Row {
        const char* what;
        int at; // the field of the entry changed
        int32_t value;
    };
    const Row rows[] = {
        {"size 0", 12, 0},
        {"negative size", 12, -48},
        {"size past the record's end", 12, 0x40000},
        {"version 1", 4, 1},
    };
    const struct {
        const char* what;
        size_t entry;
    } places[] = {{"first", 0}, {"middle", entries.size() / 2}, {"last", entries.size() - 1}};
    CountHexDumps();
    auto told = [&](const char* text) {
        int n = 0;
        for (const std::string& m : answers.messages)
            n += m.find(text) != std::string::npos;
        return n;
    };
    for (const Row& row : rows) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(row.what) + ", " + place.what + " entry");
            std::string damaged = sound;
            std::memcpy(damaged.data() + entries[place.entry] + static_cast<size_t>(row.at), &row.value, 4);
            SumAgain(damaged, 0);
            const std::string path = AuthorsCourse();
            const std::string copy = AuthorsFolder() + "/K\xC3\xBCrs Kopie.QXC";
            ::unlink(copy.c_str());
            ASSERT_NO_FATAL_FAILURE(CopyModel(made, path));
            PutSubFile(path, bookFile, damaged);

            answers.messages.clear();
            nHexDumps = 0;
            Start(TRUE, path);
            ASSERT_NE(View(), nullptr);
            EXPECT_EQ(View()->GetCurrentBook()->GetPageCount(), nPages);
            Command(ID_PAGE_NEW);
            ASSERT_TRUE(WaitForPage());
            EXPECT_EQ(View()->GetCurrentBook()->GetPageCount(), nPages + 1);
            EXPECT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
            EXPECT_TRUE(SaveAs(Prog(copy))) << (answers.messages.empty() ? "" : answers.messages.back());
            Quit();
            EXPECT_EQ(told("Invalid Variable "), 1);
            EXPECT_EQ(nHexDumps, 1);
            EXPECT_EQ(told("cannot be kept"), 0);
            EXPECT_EQ(told("Can't save"), 0);

            for (const std::string& saved : {path, copy}) {
                SCOPED_TRACE(saved);
                answers.messages.clear();
                nHexDumps = 0;
                Start(FALSE, saved);
                ASSERT_NE(View(), nullptr);
                CNavObjBase* again = View()->GetCurrentBook();
                EXPECT_EQ(again->GetPageCount(), nPages + 1);
                std::set<std::string> held;
                for (int i = 0; i < again->GetPageCount(); ++i)
                    held.insert(again->GetPageFileName(i).GetString());
                for (const std::string& page : pages)
                    EXPECT_EQ(held.count(page), 1u) << page;
                Quit();
                EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
                EXPECT_EQ(nHexDumps, 0);
                const std::vector<std::string> problems = storetest::StoreProblems(saved);
                EXPECT_TRUE(problems.empty()) << problems.front();
                EXPECT_COURSE_WHOLE(saved);
            }
        }
    }
}

// A course file whose header asks for a store no course needs (sectors of
// 16 MB). Taken into Writer mode it is told once and the request is dropped
// from the working copy; out of Writer mode and in again, as often as the
// author likes, nothing is told again and the course file keeps its bytes.
// Opened again with File > Open it is told once more. Once saved, the course
// asks for nothing and nothing is told.
TEST_F(DamagedCourse, AStoreNoCourseNeedsIsToldOncePerOpeningNotAtEachWriterEntry)
{
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/K\xC3\xBCrs.QXC";
    const std::string other = folder + "/Andere.QXC";
    for (const std::string& course : {path, other})
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).GetString(), samplecourse::SampleSpec()));
    {
        auto b = storetest::ReadBytes(path);
        storetest::PutLe32(b, 70, 127);
        storetest::PutLe32(b, 74, 16u << 20);
        storetest::WriteBytes(path, b);
    }
    const std::string bytes = FileBytes(path);
    const auto told = [this] {
        int n = 0;
        for (const std::string& m : answers.messages)
            n += m.find("sectors of 16777216 bytes, more than any course needs") != std::string::npos;
        return n;
    };
    // Reader mode to Writer mode and back with the Reader Mode button.
    const auto intoWriterAndOut = [this] {
        Command(ID_READER_MODE);
        EXPECT_TRUE(WaitForMode(TRUE));
        ASSERT_TRUE(Doc()->IsEditing());
        EXPECT_FALSE(View()->IsReaderMode());
        Command(ID_READER_MODE);
        EXPECT_TRUE(WaitForMode(FALSE));
        EXPECT_TRUE(View()->IsReaderMode());
        // Reader mode shows the author's working copy, kept for the author.
        EXPECT_TRUE(Doc()->IsEditing());
    };

    CProgramSetup program;
    Start(FALSE, path);
    EXPECT_EQ(told(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        intoWriterAndOut();
        EXPECT_EQ(told(), 1);
        EXPECT_TRUE(FileBytes(path) == bytes);
    }
    EXPECT_FALSE(answers.Saw("Save changes"));

    // Another opening of the course, after another course: told once more.
    // The file dialog takes the names as the program writes them.
    Open(platform::ProgramPath(other).str());
    ASSERT_EQ(std::string(Doc()->GetPathName().GetString()), platform::ProgramPath(other).str());
    Open(platform::ProgramPath(path).str());
    ASSERT_EQ(std::string(Doc()->GetPathName().GetString()), platform::ProgramPath(path).str());
    intoWriterAndOut();
    intoWriterAndOut();
    EXPECT_EQ(told(), 2);
    EXPECT_TRUE(FileBytes(path) == bytes);

    // Saved with a new page: the course asks for nothing any more.
    Command(ID_READER_MODE);
    EXPECT_TRUE(WaitForMode(TRUE));
    ASSERT_TRUE(Doc()->IsEditing());
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_EQ(told(), 2);
    const auto saved = storetest::ReadBytes(path);
    EXPECT_EQ(storetest::Le32(saved, 74), 0u);
    Quit();
    Start(FALSE, path);
    intoWriterAndOut();
    Quit();
    EXPECT_EQ(told(), 2);
}
