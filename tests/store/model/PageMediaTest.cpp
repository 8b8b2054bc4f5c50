/*
 * Checks what a page does with media files and with its editors and questions, using fake elements
 * and a fake host. The host notes each file it is asked to copy in m_host.copies, the elements
 * write the calls they get to Log(), and Messages gathers the texts shown to the user.
 * Expectations compare these records with the page's slot tables and return values. The records
 * build up, so a test clears them after its set-up or between cases, before the call it measures.
 */
#include "PageTestSupport.h"

namespace {

using namespace pagetest;

class PageMedia : public PageFixture {};

// Text files differ from the rest: letter.rtf and notes.txt return 0 and copy nothing, yet leave
// one editor on the page. For report.doc, a name without an extension and clip.mp4.part, the table
// named is merely one that must stay empty. The last of these shows that only the final extension
// counts.
TEST_F(PageMedia, DroppedFilesByExtension)
{
    FakeKinds kinds;
    struct Case {
        const char* path;
        int nResult;
        PageSlotTable table;
        int nCount;
        bool bCopied;
    } cases[] = {
        {"/m/photo.jpg", 1, PageSlotTable::Images, 1, true},
        {"/m/PHOTO.JpG", 1, PageSlotTable::Images, 1, true},
        {"/m/scan.tif", 1, PageSlotTable::Images, 1, true},
        {"/m/clip.qt", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.MPG", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.mpeg", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.mp4", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.M4V", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.mkv", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.webm", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.ts", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.vob", 1, PageSlotTable::Videos, 1, true},
        {"/m/clip.mp4.part", 0, PageSlotTable::Videos, 0, false},
        {"/m/sound.wav", 1, PageSlotTable::Buttons, 1, true},
        {"/m/tune.mid", 1, PageSlotTable::Buttons, 1, true},
        {"/m/TUNE.MID", 1, PageSlotTable::Buttons, 1, true},
        {"/m/letter.rtf", 0, PageSlotTable::Editors, 1, false},
        {"/m/notes.txt", 0, PageSlotTable::Editors, 1, false},
        {"/m/report.doc", 0, PageSlotTable::Images, 0, false},
        {"/m.d/noextension", 0, PageSlotTable::Images, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Messages messages;
        // The host outlives the cases, so a copy noted for the previous path would otherwise make
        // bCopied true here.
        m_host.copies.clear();
        auto page = NewPage();
        EXPECT_EQ(page->InsertMediaFile(30, 40, c.path), c.nResult);
        EXPECT_EQ(page->GetCount(c.table), c.nCount);
        EXPECT_EQ(!m_host.copies.empty(), c.bCopied);
        if (c.nCount && c.table != PageSlotTable::Editors) {
            auto* element = static_cast<FakeElement*>(page->GetSlot(c.table, 0));
            EXPECT_EQ(element->GetRect().TopLeft(), CPoint(30, 40));
            // The element names the course's copy, not the disk file, and
            // shows at once.
            const std::string member = std::string(c.path).substr(3);
            // Dropping the three characters of "/m/" leaves the member name with its case kept:
            // "/m/PHOTO.JpG" gives "PHOTO.JpG". Comparing the whole vector also proves there was
            // exactly one copy.
            EXPECT_EQ(m_host.copies, std::vector<std::string>{member});
            EXPECT_EQ(std::string(element->GetMediaFileName().GetString()), member);
            if (c.table != PageSlotTable::Buttons) {
                EXPECT_EQ(element->m_nShow, ELEMENT_SW_SHOW);
            }
        }
    }
}

TEST_F(PageMedia, AFailedCopyInsertsNothing)
{
    FakeKinds kinds;
    Messages messages;
    // The host's answer has to be set before the insertion, which asks for the copy while it runs.
    m_host.nCopyAnswer = IDCANCEL;
    auto page = NewPage();
    EXPECT_EQ(page->InsertMediaFile(0, 0, "/m/photo.png"), 0);
    EXPECT_EQ(page->GetCount(PageSlotTable::Images), 0);
}

TEST_F(PageMedia, IndexTextIsAllOfEachEditorsText)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    // Punctuation keeps what follows it (it was cut off at the first of
    // ~`!@#$%^&); line ends part words, and each editor's words stay apart
    // from the next one's.
    const char* texts[] = {"Intro~more words", "no separator\r\nhere", "Second&x", "@", "Last\tone",
                           "Welcome! Q&A `a` #1 $2 %3 ^4"};
    for (const char* t : texts)
        static_cast<FakeElement*>(page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE))->m_strText = t;
    // Each control character becomes one space, so "\r\n" leaves two between "separator" and
    // "here" and the tab leaves one. A single space joins neighbouring editors, with none after
    // the last.
    EXPECT_EQ(page->GetIndexText(), "Intro~more words no separator  here Second&x @ Last one Welcome! Q&A `a` #1 $2 %3 ^4");
}

TEST_F(PageMedia, SpellCheckStopsWhenTheUserStops)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    for (int i = 0; i < 3; ++i)
        page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE);
    // A spelling result of 0 from the middle editor plays the user stopping there.
    static_cast<FakeElement*>(page->GetSlot(PageSlotTable::Editors, 1))->m_nSpell = 0;
    Log().clear();
    EXPECT_EQ(page->SpellCheck(), 0);
    // Two entries for three editors: the first and the second were checked, the third was not
    // reached.
    EXPECT_EQ(Log().size(), 2u);
    page->MarkIndexBookmarks("Word");
    // The stop does not outlast the spell check, as marking still gets to the third editor.
    EXPECT_EQ(Log().back(), "TERTEXT 3: mark Word 16777215 128");
}

TEST_F(PageMedia, SelectAnswerGoesToEveryMatchingQuestion)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    for (const char* id : {"Q1", "Q2", "Q1"})
        static_cast<FakeElement*>(page->InsertMultipleChoiceQuestion(FALSE))->m_strId = id;
    Log().clear();
    page->SelectAnswer("Q1", "B");
    // Both questions with the id Q1 are answered, in slot order, and Q2 between them is passed
    // over.
    EXPECT_EQ(Log(), (std::vector<std::string>{"MC 1: answer B", "MC 3: answer B"}));
    EXPECT_TRUE(messages.texts.empty());
}

// A medium larger than the room left goes into a store that grows as it
// fills (the working copy of a course being edited) without a question;
// one that cannot grow says so. Neither marks the store for growth at the
// next opening. (The author was asked to mark the store for expansion, then
// to close and reopen the course.)
TEST_F(PageMedia, MediaLargerThanTheRoomLeftGoesIntoAStoreThatGrows)
{
    FakeKinds kinds;
    std::string big = m_dir.file("big.png");
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        // The file is as long as the store's whole free space, measured before either pass of the
        // loop.
        std::string bytes(static_cast<size_t>(m_store.GetFreeBytes()), 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (BOOL bGrows : {TRUE, FALSE}) {
        SCOPED_TRACE(bGrows ? "a store that grows" : "a store that cannot grow");
        m_store.SetGrowsWhenFull(bGrows);
        m_host.copies.clear();
        Messages messages;
        // The refusal value 2 equals IDCANCEL.
        EXPECT_EQ(NewPage()->HandleMediaTooLarge(big.c_str()), bGrows ? IDOK : 2);
        EXPECT_EQ(m_host.copies.size(), bGrows ? 1u : 0u);
        EXPECT_EQ(messages.Count("too large to fit"), 0);
        EXPECT_EQ(messages.Count("reopen"), 0);
        EXPECT_EQ(messages.Count("big.png cannot be put into this course"), bGrows ? 0 : 1);
        EXPECT_EQ(m_store.GetRequestedSectors(), 0);
    }
    Messages messages;
    // A file that does not exist gives the same 2, but without any message.
    EXPECT_EQ(NewPage()->HandleMediaTooLarge(m_dir.file("missing.png").c_str()), 2);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageMedia, MediaAlreadyInTheStoreIsNotCopiedAgain)
{
    FakeKinds kinds;
    Messages messages;
    std::string path = m_dir.file("small.png");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite("12345", 1, 5, f);
        std::fclose(f);
    }
    EXPECT_EQ(NewPage()->HandleMediaTooLarge(path.c_str()), IDOK);
    EXPECT_EQ(m_host.copies, (std::vector<std::string>{"small.png"}));
    // Imports the file under its bare name, the one the host was asked to copy it as, so the next
    // call finds it in the store.
    ASSERT_TRUE(CAppFile().ImportFile(&m_store, path.c_str(), "small.png"));
    m_host.copies.clear();
    // IDOK is also 1, so the return value cannot tell this case from the first call; the empty
    // copy list below does.
    EXPECT_EQ(NewPage()->HandleMediaTooLarge(path.c_str()), 1);
    EXPECT_TRUE(m_host.copies.empty());
}

} // namespace
