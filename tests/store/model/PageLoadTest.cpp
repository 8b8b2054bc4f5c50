#include "PageTestSupport.h"

#include "platform/core/StringArray.h"
#include "store/Crc.h"
#include "store/model/KeptRecord.h"
#include "store/model/PageBufferHolder.h"

#include <zlib.h>

#include <cstring>
#include <functional>

namespace {

using namespace pagetest;

std::string Compressed(const std::string& plain, int nPlainField = -1, int nPackedField = -1)
{
    uLongf n = compressBound(plain.size());
    std::string packed(n, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    packed.resize(n);
    auto le = [](int v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return s;
    };
    return "!" + le(nPlainField >= 0 || nPlainField < -1 ? nPlainField : static_cast<int>(plain.size())) +
           le(nPackedField >= 0 ? nPackedField : static_cast<int>(n)) + packed;
}

class PageLoad : public PageFixture {};

TEST_F(PageLoad, PageDataFieldsAndBackgroundModeAnyNonZeroIsOne)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Bytes({Record("PAGEDATA", {{201, 5}, {202, 0x123456}, {206, 9}, {7, 42}}, {{203, "Intro"}})}));
    auto page = Load();
    EXPECT_EQ(page->GetBackgroundMode(), 1);
    EXPECT_EQ(page->GetBackgroundColour(), 0x123456u);
    EXPECT_EQ(page->GetPageName(), "Intro");
    EXPECT_EQ(page->GetBookId(), 9);
    EXPECT_EQ(page->GetHardId(), 42);
    EXPECT_TRUE(page->GetGuid() == m_guid); // never from the record
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageLoad, ElementsGoToTheirTablesThroughTheFactory)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Bytes({Record("PAGEDATA"), Record("IMAGE", {}, {{25, "a.png"}}), Record("TERTEXT", {{0, 5}, {1, 6}, {2, 100}, {3, 50}}),
                     Record("MC"), Record("FCNBT"), Record("VIDEO"), Record("EXPLORER"), Record("IMAGE")}));
    auto page = Load();
    EXPECT_EQ(page->GetCount(PageSlotTable::Images), 2);
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 1);
    EXPECT_EQ(page->GetCount(PageSlotTable::Questions), 2);
    EXPECT_EQ(page->GetCount(PageSlotTable::Buttons), 1);
    EXPECT_EQ(page->GetCount(PageSlotTable::Videos), 1);
    EXPECT_TRUE(page->GetKeptRecords().empty());
    // Walk 1 makes the browser before walk 2 makes the multiple-choice holder.
    auto* browser = static_cast<FakeElement*>(page->GetSlot(PageSlotTable::Questions, 0));
    auto* mc = static_cast<FakeElement*>(page->GetSlot(PageSlotTable::Questions, 1));
    EXPECT_EQ(browser->m_nQuestionKind, 2);
    EXPECT_EQ(mc->m_nQuestionKind, 0);
    EXPECT_EQ(page->GetSlot(PageSlotTable::Editors, 0)->GetRect(), CRect(5, 6, 105, 56));
    EXPECT_EQ(page->GetSlot(PageSlotTable::Images, 0)->GetRecord().GetString(25), "a.png");
}

// A page shown blank for its damage says so.
TEST_F(PageLoad, EmptyFileAndNegativeCompressedLengthGiveEmptyPagesAndSaySo)
{
    FakeKinds kinds;
    {
        Messages messages;
        WritePage("");
        auto page = Load();
        EXPECT_EQ(messages.Count("The page file 00000003111111112222222.PG holds nothing: it is shown blank."), 1);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_FALSE(page->IsSaveRefused());
    }
    {
        Messages messages;
        WritePage(Compressed(Bytes({Record("IMAGE")}), -5));
        auto page = Load();
        EXPECT_EQ(page->GetCount(PageSlotTable::Images), 0);
        EXPECT_EQ(messages.Count("The page file 00000003111111112222222.PG is damaged: the length of its compressed form "
                                 "cannot be true. It is shown blank, and it will not be saved."),
                  1);
        // The packed records are still in the file: it must not be replaced.
        EXPECT_TRUE(page->IsSaveRefused());
    }
}

TEST_F(PageLoad, CompressedFormLoadsLikeThePlainOne)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Compressed(Bytes({Record("PAGEDATA", {{7, 3}}), Record("IMAGE"), Record("TERTEXT")})));
    auto page = Load();
    EXPECT_EQ(page->GetHardId(), 3);
    EXPECT_EQ(page->GetCount(PageSlotTable::Images), 1);
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 1);
    EXPECT_FALSE(page->IsSaveRefused());
    EXPECT_TRUE(messages.texts.empty());
}

// Compressed pages whose header lies: what inflates is shown, the page is
// never saved over the file, and nothing is allocated for a lie.
TEST_F(PageLoad, CompressedLengthsThatLie)
{
    FakeKinds kinds;
    std::string plain = Bytes({Record("IMAGE"), Record("IMAGE"), Record("IMAGE")});
    struct Case {
        const char* what;
        std::string file;
        int nImages;
    } cases[] = {
        {"plain length too large", Compressed(plain, 1 << 25), 3},
        {"plain length too small", Compressed(plain, static_cast<int>(plain.size()) / 2), 1},
        {"packed length past the end", Compressed(plain, -1, 1 << 30), 3},
        {"stream cut short", Compressed(plain).substr(0, 30), 0},
        {"header cut short", std::string("!\x10\x00", 3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        WritePage(c.file);
        auto page = Load();
        EXPECT_LE(page->GetCount(PageSlotTable::Images), c.nImages);
        EXPECT_TRUE(page->IsSaveRefused());
        EXPECT_GE(messages.texts.size(), 1u);
        std::string before = ReadPage();
        page->SavePage();
        EXPECT_EQ(ReadPage(), before);
    }
}

TEST_F(PageLoad, TooLargeInflatedSizeIsRefused)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Compressed(Bytes({Record("IMAGE")}), PAGE_MAX_PLAIN_LENGTH + 1));
    auto page = Load();
    EXPECT_EQ(messages.Count("too large"), 1);
    EXPECT_TRUE(page->IsSaveRefused());
}

TEST_F(PageLoad, MissingPageFileGivesMessageAndAnEmptyPage)
{
    FakeKinds kinds;
    Messages messages;
    auto page = Load();
    EXPECT_EQ(messages.Count("Can't open page file 00000003111111112222222.PG."), 1);
    // Nothing was there to lose: the page may be written.
    EXPECT_FALSE(page->IsSaveRefused());
}

TEST_F(PageLoad, BadCrcKeepsEarlierElementsAndIsReportedOnce)
{
    FakeKinds kinds;
    Messages messages;
    std::string bytes = Bytes({Record("IMAGE"), Record("TERTEXT"), Record("IMAGE", {{1, 1}}), Record("TERTEXT")});
    size_t third = 2 * (DC_HEADER_SIZE + Record("IMAGE").GetUsedLength());
    // Second record is TERTEXT: find the third by walking.
    size_t offset = 0;
    for (int i = 0; i < 2; ++i) {
        uint32_t used;
        std::memcpy(&used, bytes.data() + offset + 28, 4);
        offset += DC_HEADER_SIZE + used;
    }
    (void)third;
    bytes[offset + DC_HEADER_SIZE + 30] ^= 0x55; // a data byte of the third record
    WritePage(bytes);
    auto page = Load();
    EXPECT_EQ(page->GetCount(PageSlotTable::Images), 1);
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 1);
    // Every walk stops there; the author is told once.
    EXPECT_EQ(messages.Count("Bad CRC on page chunk: IMAGE."), 1);
    // The damaged rest is kept and written back after the records.
    auto kept = page->GetKeptRecords();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0]->IsRest());
    page->SavePage();
    std::string saved = ReadPage();
    EXPECT_EQ(saved.substr(saved.size() - (bytes.size() - offset)), bytes.substr(offset));
}

// A message box runs the event loop, where a timer or a posted message may
// act on the page: what a load meets (a text record with a wrong check sum,
// a damaged entry) is told only once the page stands whole, shown and
// stacked, as the load's last act.
TEST_F(PageLoad, ItsMessagesComeOnceThePageStandsWhole)
{
    FakeKinds kinds;
    CDataChunk damaged = Record("FCNBT", {{1, 1}, {2, 2}});
    std::string bytes = Bytes({Record("PAGEDATA", {{201, 1}}), Record("IMAGE"), damaged, Record("TERTEXT"),
                               Record("TERTEXT", {{3, 3}})});
    // The button's first entry of version 1 (its check sum made right), and
    // a data byte of the last text changed.
    size_t offsets[5] = {};
    for (size_t i = 1, at = 0; i < 5; ++i) {
        uint32_t used = 0;
        std::memcpy(&used, bytes.data() + at + 28, 4);
        at += DC_HEADER_SIZE + used;
        offsets[i] = at;
    }
    bytes[offsets[2] + DC_HEADER_SIZE + 4] = 1;
    uint32_t used = 0;
    std::memcpy(&used, bytes.data() + offsets[2] + 28, 4);
    const DWORD crc = ComputeCrc32(bytes.data() + offsets[2] + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
    std::memcpy(bytes.data() + offsets[2] + 40, &crc, 4);
    bytes[offsets[4] + DC_HEADER_SIZE + 30] ^= 0x55;
    WritePage(bytes);
    m_host.bLogShowing = TRUE;
    std::vector<size_t> logAtMessage;
    platform::ModalHook previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        logAtMessage.push_back(Log().size());
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    auto page = Load();
    platform::SetModalHook(previous);
    ASSERT_EQ(logAtMessage.size(), 1u);
    EXPECT_EQ(logAtMessage[0], Log().size());
    EXPECT_NE(std::find(Log().begin(), Log().end(), "host: transition"), Log().end());
    EXPECT_EQ(page->GetCount(PageSlotTable::Buttons), 1);
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 1);
}

// Entries that every walk passes but that the program never writes so (an
// entry whose tag says an integer while it holds bytes, an id a record holds
// twice) are told once for the course, however often the page is read, and
// a save writes them as they were.
TEST_F(PageLoad, OddEntriesAreToldOnceAndSavedAsTheyWere)
{
    FakeKinds kinds;
    // Offsets of the records of a page, and of their first two entries.
    auto recordAt = [](const std::string& bytes, int n) {
        size_t at = 0;
        for (int i = 0; i < n; ++i) {
            uint32_t used = 0;
            std::memcpy(&used, bytes.data() + at + 28, 4);
            at += DC_HEADER_SIZE + used;
        }
        return at;
    };
    auto sumAgain = [](std::string& bytes, size_t at) {
        uint32_t used = 0;
        std::memcpy(&used, bytes.data() + at + 28, 4);
        const DWORD crc = ComputeCrc32(bytes.data() + at + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
        std::memcpy(bytes.data() + at + 40, &crc, 4);
    };
    const struct {
        const char* what;
        CDataChunk record;
        std::function<void(std::string&, size_t)> damage;
        const char* told;
    } cases[] = {
        {"bytes under an integer tag", Record("IMAGE", {}, {{25, "a.png"}}),
         [](std::string& b, size_t at) { std::memcpy(b.data() + at + DC_HEADER_SIZE, "INT", 4); },
         "The entry 25 of the record IMAGE is marked INT but holds a value of type 1"},
        {"an id twice", Record("TERTEXT", {{0, 5}, {1, 6}}),
         [](std::string& b, size_t at) {
             const uint32_t id = 0;
             std::memcpy(b.data() + at + DC_HEADER_SIZE + DC_VAR_HEADER_SIZE + 4 + 8, &id, 4);
         },
         "The record TERTEXT holds the entry 0 twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Bytes({Record("PAGEDATA", {{201, 1}}), c.record});
        const size_t at = recordAt(bytes, 1);
        c.damage(bytes, at);
        sumAgain(bytes, at);
        WritePage(bytes);
        // The record's entries (the save gives it its kind's type id).
        const std::string odd = bytes.substr(at + DC_HEADER_SIZE);
        Messages messages;
        for (int i = 0; i < 2; ++i) {
            auto page = Load();
            page->SavePage();
            EXPECT_NE(ReadPage().find(odd), std::string::npos) << "the record is not as it was";
        }
        EXPECT_EQ(messages.Count(c.told), 1) << (messages.texts.empty() ? "" : messages.texts.front());
        EXPECT_EQ(messages.texts.size(), 1u);
    }
}

// A page record with a wrong check sum stays the page's record: saving and
// opening again and again writes no default record in front of it, adds
// nothing, and tells of it once at every opening.
TEST_F(PageLoad, APageRecordWithABadCrcIsKeptAsThePageRecord)
{
    FakeKinds kinds;
    std::string bytes = Bytes({Record("PAGEDATA", {{201, 1}, {202, 0x00FF00}}), Record("IMAGE")});
    bytes[DC_HEADER_SIZE + 30] ^= 0x55; // a data byte of the page record
    WritePage(bytes);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Messages messages;
        auto page = Load();
        EXPECT_EQ(messages.Count("Bad CRC on page chunk: PAGEDATA."), 1);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(page->GetCount(PageSlotTable::Images), 0);
        EXPECT_TRUE(page->SavePage());
        EXPECT_EQ(ReadPage(), bytes);
    }
    // Settings the author gives the page are its own record, in front.
    Messages messages;
    auto page = Load();
    page->SetBackgroundColour(0x0000FF);
    EXPECT_TRUE(page->SavePage());
    const std::string saved = ReadPage();
    EXPECT_EQ(0, saved.compare(4, 8, "PAGEDATA"));
    EXPECT_EQ(saved.substr(saved.size() - bytes.size()), bytes);
}

// Records that run past the page or lie about their sizes end the walk with
// a message; what came before is shown and the rest is kept.
TEST_F(PageLoad, DamagedRecordHeaders)
{
    FakeKinds kinds;
    std::string good = Bytes({Record("IMAGE")});
    std::string second = Bytes({Record("IMAGE", {{1, 2}})});
    auto patched = [&](size_t field, uint32_t value) {
        std::string s = second;
        std::memcpy(s.data() + field, &value, 4);
        return good + s;
    };
    struct Case {
        const char* what;
        std::string file;
        bool bMessage;
    } cases[] = {
        {"used length past the page", patched(28, 100000), true},
        {"used length negative", patched(28, 0xFFFFFFF0u), true},
        {"capacity below used", patched(32, 1), true},
        {"header size not 64", patched(20, 32), true},
        {"record cut short", good + second.substr(0, second.size() - 3), true},
        {"header cut short", good + second.substr(0, 40), true},
        {"trailing bytes that are no record", good + "garbage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        WritePage(c.file);
        auto page = Load();
        EXPECT_EQ(page->GetCount(PageSlotTable::Images), 1);
        EXPECT_EQ(messages.texts.size(), c.bMessage ? 1u : 0u);
        EXPECT_FALSE(page->IsSaveRefused());
        page->SavePage();
        std::string saved = ReadPage();
        // Nothing of the file is lost: the rest follows the records.
        std::string rest = c.file.substr(good.size());
        ASSERT_GE(saved.size(), rest.size());
        EXPECT_EQ(saved.substr(saved.size() - rest.size()), rest);
    }
}

TEST_F(PageLoad, UnknownAndUnbuiltKindsAreKeptInTheirPlace)
{
    FakeKinds kinds({"IMAGE"});
    Messages messages;
    auto pagedata = NewPage();
    pagedata->UpdatePageDataChunk(1);
    // The picture is stored as the program stores one, with its type id.
    CDataChunk image = Record("IMAGE");
    image.SetTypeId(10000);
    image.UpdateCRC(TRUE);
    std::string bytes = Bytes({pagedata->GetPageData(), Record("WHATSIT", {{1, 1}}), image,
                               Record("FCNBT", {{2, 2}}), Record("MC"), Record("TERTEXT", {{0, 3}})});
    WritePage(bytes);
    auto page = Load();
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(page->GetCount(PageSlotTable::Images), 1);
    auto kept = page->GetKeptRecords();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0]->GetName(), "WHATSIT");
    page->SavePage();
    EXPECT_EQ(ReadPage(), bytes);
}

TEST_F(PageLoad, RecordsBeyondATableAreRefusedWithOneMessageForThePageAndKept)
{
    FakeKinds kinds;
    struct Case {
        const char* name;
        int nRecords;
        PageSlotTable table;
        int nLoaded;
        const char* message;
    } cases[] = {
        {"IMAGE", 26, PageSlotTable::Images, 25, "Too Many Images."},
        {"VIDEO", 26, PageSlotTable::Videos, 25, "Too Many Videos."},
        {"MC", 26, PageSlotTable::Questions, 25, "Too Many Questions."},
        {"FCNBT", 50, PageSlotTable::Buttons, 49, "Can't add any more function buttons."},
        {"TERTEXT", 20, PageSlotTable::Editors, 19, "Too Many Text Edit Windows"},
        {"IMAGE", 500, PageSlotTable::Images, 25, "Too Many Images."},
        {"FCNBT", 500, PageSlotTable::Buttons, 49, "Can't add any more function buttons."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        std::vector<CDataChunk> records;
        for (int i = 0; i < c.nRecords; ++i)
            records.push_back(Record(c.name, {{1, i}}));
        records.push_back(Record("IMAGE", {{99, 1}}));
        std::string bytes = Bytes(records);
        WritePage(bytes);
        auto page = Load();
        EXPECT_EQ(page->GetCount(c.table), c.nLoaded);
        // However many records are refused, one message for the page.
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.Count(c.message), 1);
        EXPECT_FALSE(page->GetKeptRecords().empty());
        page->SavePage();
        // Every record read is written back.
        EXPECT_EQ(RecordNames(ReadPage()).size(), records.size() + 1 /* PAGEDATA */);
    }
}

TEST_F(PageLoad, LaterBackgroundWinsAndTheEarlierIsKept)
{
    FakeKinds kinds;
    Messages messages;
    std::string bytes = Bytes({Record("PAGEDATA"), Record("BKGIMG", {}, {{25, "b.png"}}), Record("GRADIENT")});
    WritePage(bytes);
    auto page = Load();
    EXPECT_EQ(page->GetBackgroundImage(), nullptr);
    EXPECT_NE(page->GetGradient(), nullptr);
    ASSERT_EQ(page->GetKeptRecords().size(), 1u);
    EXPECT_EQ(page->GetKeptRecords()[0]->GetName(), "BKGIMG");
    page->SavePage();
    auto names = RecordNames(ReadPage());
    EXPECT_EQ(names, (std::vector<std::string>{"PAGEDATA", "BKGIMG", "GRADIENT"}));
}

TEST_F(PageLoad, CollectQuestionsCountsAndAddsScoresWithoutWindows)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Bytes({Record("MC", {{13002, 4}}), Record("TERTEXT"), Record("MC")}));
    CPage page(nullptr, nullptr, m_guid, m_strName, &m_store, 3);
    EXPECT_EQ(page.CollectQuestions(nullptr), 2);
    EXPECT_EQ(page.GetCount(PageSlotTable::Questions), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(PageLoad, BooksCountQuestionsAndListMediaThroughPagesWithoutWindows)
{
    Messages messages;
    CNavObjBase book(&m_store, 3);
    book.AddPage("One", "", FALSE, FALSE);
    m_strName = book.GetPageFileName(0);
    WritePage(Bytes({Record("MC", {{13002, 7}}), Record("FIB"), Record("IMAGE", {}, {{25, "a.png"}})}));
    std::unique_ptr<CStringArray> files;
    {
        const ModelServicesInstaller services(CPage::MakeBookServices());
        book.CollectQuestions();
        files.reset(book.GetReferencedFiles());
    }
    EXPECT_EQ(book.GetScoreList().GetSize(), 2);
    ASSERT_EQ(files->GetSize(), 1);
    EXPECT_EQ(files->GetAt(0), "a.png");
}

TEST_F(PageLoad, CollectQuestionsWithoutAFileSaysSo)
{
    Messages messages;
    CPage page(nullptr, nullptr, m_guid, "MISSING.PG", &m_store, 3);
    EXPECT_EQ(page.CollectQuestions(nullptr), 0);
    EXPECT_EQ(messages.Count("Error: Can't load page to count questions."), 1);
}

TEST_F(PageLoad, ReferencedFilesInRecordOrderWithNestedRecordsAndHotspots)
{
    Messages messages;
    CDataChunk nested = Record("ACTION", {}, {{25, "n.wav"}, {27, "n-roll.png"}});
    CDataChunk button = Record("FCNBT", {}, {{26, "face.png"}});
    button.SetDataChunk(500, &nested);
    button.SetString(25, "click.wav");
    CDataChunk image = Record("IMAGE", {}, {{25, "a.png"}});
    image.SetCharArray(10100, 3, "hs1");
    image.UpdateCRC(TRUE);
    button.UpdateCRC(TRUE);
    WritePage(Bytes({image, button, Record("IMAGE", {}, {{25, "a.png"}, {26, ""}})}));
    auto previous = CElementFactory::SetHotspotNameReader(
        [](const BYTE* p, int n, CStringArray& names) { names.Add(CString(reinterpret_cast<const char*>(p), n) + ".wav"); });
    CPage page(nullptr, nullptr, m_guid, m_strName, &m_store, 3);
    std::unique_ptr<CStringArray> files(page.GetReferencedFiles());
    CElementFactory::SetHotspotNameReader(previous);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < files->GetSize(); ++i)
        got.push_back(files->GetAt(i).GetString());
    EXPECT_EQ(got, (std::vector<std::string>{"a.png", "hs1.wav", "face.png", "n.wav", "n-roll.png", "click.wav",
                                             "a.png"}));
}

} // namespace
