#include "PageTestSupport.h"

#include "store/Crc.h"
#include "store/StoreServices.h"
#include "store/model/KeptRecord.h"

#include <algorithm>
#include <functional>

namespace {

using namespace pagetest;

class PageSave : public PageFixture {};

TEST_F(PageSave, RecordOrderOfSaving)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    // Inserted out of order; written in the order of the page file.
    page->InsertEditor(FALSE, 0, 0, 10, 10, FALSE);
    page->InsertFunctionButton(FALSE, -1, FALSE);
    for (int i = 0; i < 3; ++i)
        page->InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
    page->InsertMultipleChoiceQuestion(FALSE);
    page->InsertVideo(FALSE, "v.avi", TRUE, MEDIA_CHOOSER_VIDEO);
    page->InsertBackgroundImage(FALSE, "b.png", nullptr);
    page->InsertEditor(FALSE, 0, 0, 10, 10, FALSE);
    page->SavePage();
    EXPECT_EQ(RecordNames(ReadPage()), (std::vector<std::string>{"PAGEDATA", "IMAGE", "IMAGE", "IMAGE", "BKGIMG",
                                                                 "VIDEO", "MC", "FCNBT", "TERTEXT", "TERTEXT"}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageSave, RoundTripIsByteIdentical)
{
    FakeKinds kinds;
    Messages messages;
    std::string first;
    {
        auto page = NewPage();
        page->SetPageName("Welcome");
        page->InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
        page->InsertGradientBackground(FALSE);
        page->InsertScoreDisplay(FALSE);
        page->InsertEditor(FALSE, 1, 2, 3, 4, TRUE);
        page->SavePage();
        first = ReadPage();
    }
    for (BOOL bCompressed : {FALSE, TRUE}) {
        SCOPED_TRACE(bCompressed ? "compressed" : "plain");
        m_host.bCompressed = bCompressed;
        auto page = Load();
        EXPECT_EQ(page->GetPageName(), "Welcome");
        page->SavePage();
        m_host.bCompressed = FALSE;
        auto again = Load();
        again->SavePage();
        EXPECT_EQ(ReadPage(), first);
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PageSave, CompressedFormStartsWithItsLengths)
{
    FakeKinds kinds;
    Messages messages;
    m_host.bCompressed = TRUE;
    auto page = NewPage();
    page->InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
    page->SavePage();
    std::string bytes = ReadPage();
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], '!');
    int32_t nPlain = 0, nPacked = 0;
    std::memcpy(&nPlain, bytes.data() + 1, 4);
    std::memcpy(&nPacked, bytes.data() + 5, 4);
    EXPECT_EQ(static_cast<size_t>(nPacked), bytes.size() - 9);
    auto loaded = Load();
    EXPECT_EQ(loaded->GetCount(PageSlotTable::Images), 1);
    EXPECT_GT(nPlain, 2 * DC_HEADER_SIZE);
}

TEST_F(PageSave, ReaderModeWritesNothing)
{
    FakeKinds kinds;
    m_host.bReader = TRUE;
    auto page = NewPage();
    page->SavePage();
    EXPECT_EQ(ReadPage(), "");
}

TEST_F(PageSave, KeptRecordsOfADeletedNeighbourAreStillWritten)
{
    FakeKinds kinds({"IMAGE"});
    Messages messages;
    WritePage(Bytes({Record("IMAGE"), Record("ODD", {{1, 1}})}));
    auto page = Load();
    page->GetSlot(PageSlotTable::Images, 0)->SetSelected(TRUE);
    EXPECT_TRUE(page->DeleteSelectedElement());
    page->SavePage();
    EXPECT_EQ(RecordNames(ReadPage()), (std::vector<std::string>{"PAGEDATA", "ODD"}));
}

TEST_F(PageSave, AFullStoreLeavesTheOldPageFile)
{
    FakeKinds kinds;
    Messages messages;
    CPmtStore small;
    std::string path = m_dir.file("small.qxc");
    ASSERT_TRUE(small.CreateFile(path.c_str(), 16, 8, 256));
    ASSERT_TRUE(small.Open(path.c_str(), TRUE));
    ASSERT_TRUE(small.LoadTables());
    CPage first(&m_host, nullptr, m_guid, "P.PG", &small, 1);
    first.InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
    first.SavePage();
    std::string before;
    {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(f.OpenFile(&small, "P.PG", CFile::modeRead));
        before.resize(f.GetLength());
        f.Read(before.data(), static_cast<UINT>(before.size()));
    }
    ASSERT_FALSE(before.empty());
    CPage big(&m_host, nullptr, m_guid, "P.PG", &small, 1);
    for (int i = 0; i < 20; ++i)
        big.InsertImage(FALSE, "a-long-file-name-to-take-room.png", TRUE, MEDIA_CHOOSER_IMAGES)
            ->GetRecord()
            .SetString(25, "a-long-file-name-to-take-room.png");
    big.SavePage();
    EXPECT_EQ(messages.Count("Can't save page file P.PG"), 1);
    // In one message with what the store found.
    EXPECT_EQ(messages.Count("Can't save page file P.PG\nFile is Full"), 1);
    EXPECT_EQ(messages.Count("File is Full"), 1);
    CAppFile f;
    f.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(f.OpenFile(&small, "P.PG", CFile::modeRead));
    std::string after(f.GetLength(), '\0');
    f.Read(after.data(), static_cast<UINT>(after.size()));
    EXPECT_EQ(after, before);
    f.Close();
    small.Close();
}

TEST_F(PageSave, InsertionLimitsAndMessages)
{
    FakeKinds kinds;
    struct Case {
        const char* what;
        std::function<CPageElement*(CPage&)> insert;
        int nAccepted;
        const char* message;
    } cases[] = {
        {"questions", [](CPage& p) { return p.InsertTrueFalseQuestion(FALSE); }, 25, "Too Many Questions."},
        {"images", [](CPage& p) { return p.InsertImage(FALSE, "a", TRUE, 2); }, 25, "Too Many Images."},
        {"videos", [](CPage& p) { return p.InsertVideo(FALSE, "a", TRUE, 4); }, 25, "Too Many Videos."},
        {"buttons", [](CPage& p) { return p.InsertFunctionButton(FALSE, 1, FALSE); }, 49,
         "Can't add any more function buttons."},
        {"editors", [](CPage& p) { return p.InsertEditor(FALSE, 0, 0, 1, 1, FALSE); }, 19,
         "Too Many Text Edit Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        auto page = NewPage();
        for (int i = 0; i < c.nAccepted; ++i)
            ASSERT_NE(c.insert(*page), nullptr) << i;
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(c.insert(*page), nullptr);
        EXPECT_EQ(messages.Count(c.message), 1);
    }
}

TEST_F(PageSave, VideoNeedsASavedCourse)
{
    FakeKinds kinds;
    Messages messages;
    m_host.strPath.Empty();
    auto page = NewPage();
    EXPECT_EQ(page->InsertVideo(FALSE, "v.avi", TRUE, 4), nullptr);
    EXPECT_EQ(messages.Count("Please save this course before adding video."), 1);
}

TEST_F(PageSave, DeletingShiftsTheFollowingSlots)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    std::vector<CPageElement*> buttons;
    for (int i = 0; i < 30; ++i)
        buttons.push_back(page->InsertFunctionButton(FALSE, 1, FALSE));
    buttons[9]->SetSelected(TRUE);
    EXPECT_TRUE(page->DeleteSelectedElement());
    EXPECT_EQ(page->GetCount(PageSlotTable::Buttons), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(page->GetSlot(PageSlotTable::Buttons, i), buttons[i < 9 ? i : i + 1]);
    for (int i = 29; i < PAGE_MAX_BUTTONS; ++i)
        EXPECT_EQ(page->GetSlot(PageSlotTable::Buttons, i), nullptr);
    EXPECT_FALSE(page->DeleteSelectedElement());
}

// An element asks for its own deletion (its menu's or its editor's Delete)
// without being selected; the page's delete takes it as a selected one.
TEST_F(PageSave, AnElementThatAskedToBeDeletedGoesWithTheSelectedOnes)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    struct Case {
        const char* name;
        std::function<CPageElement*()> insert;
        PageSlotTable table;
    };
    const Case cases[] = {
        {"question", [&] { return page->InsertWebBrowser(FALSE); }, PageSlotTable::Questions},
        {"button", [&] { return page->InsertFunctionButton(FALSE, 1, FALSE); }, PageSlotTable::Buttons},
        {"image", [&] { return page->InsertImage(FALSE, "a.bmp", TRUE, 2); }, PageSlotTable::Images},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageElement* kept = c.insert();
        auto* asked = static_cast<FakeElement*>(c.insert());
        ASSERT_NE(asked, nullptr);
        ASSERT_EQ(page->GetCount(c.table), 2);
        asked->m_bDeleteRequested = TRUE;
        EXPECT_TRUE(page->DeleteSelectedElement());
        ASSERT_EQ(page->GetCount(c.table), 1);
        EXPECT_EQ(page->GetSlot(c.table, 0), kept);
        EXPECT_FALSE(page->DeleteSelectedElement());
        kept->SetSelected(TRUE);
        EXPECT_TRUE(page->DeleteSelectedElement());
    }
}

// A press selects the element pressed on and no other, of any kind; a press
// on the bare page selects none.
TEST_F(PageSave, SelectOnlyLeavesOneElementSelected)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    CPageElement* elements[] = {page->InsertWebBrowser(FALSE), page->InsertFunctionButton(FALSE, 1, FALSE),
                                page->InsertImage(FALSE, "a.bmp", TRUE, 2), page->InsertFunctionButton(FALSE, 2, FALSE)};
    for (CPageElement* chosen : elements) {
        page->SelectOnly(chosen);
        for (CPageElement* e : elements)
            EXPECT_EQ(e->IsSelected(), e == chosen);
    }
    page->SelectOnly(nullptr);
    for (CPageElement* e : elements)
        EXPECT_FALSE(e->IsSelected());
}

TEST_F(PageSave, EditorsAreCaptionedAndDeletedInPlace)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    auto* first = static_cast<FakeElement*>(page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE));
    EXPECT_EQ(first->m_strCaption, "0 - Selected");
    auto* second = static_cast<FakeElement*>(page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE));
    auto* third = static_cast<FakeElement*>(page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE));
    EXPECT_EQ(first->m_strCaption, "0");
    EXPECT_EQ(second->m_strCaption, "1");
    FakeElement stranger("TERTEXT", PageElementContext());
    EXPECT_FALSE(page->DeleteEditor(&stranger));
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 3);
    EXPECT_TRUE(page->DeleteEditor(second));
    EXPECT_EQ(page->GetCount(PageSlotTable::Editors), 2);
    EXPECT_EQ(page->GetSlot(PageSlotTable::Editors, 1), third);
    EXPECT_EQ(page->GetSlot(PageSlotTable::Editors, 2), nullptr);
    EXPECT_EQ(third->m_strCaption, "1");
}

TEST_F(PageSave, BackgroundsReplaceEachOther)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    ASSERT_NE(page->InsertBackgroundImage(FALSE, "b.png", nullptr), nullptr);
    ASSERT_NE(page->InsertGradientBackground(FALSE), nullptr);
    EXPECT_EQ(page->GetBackgroundImage(), nullptr);
    // A second gradient is not made quietly.
    EXPECT_EQ(page->InsertGradientBackground(FALSE), nullptr);
    ASSERT_NE(page->InsertBackgroundImage(FALSE, "b.png", nullptr), nullptr);
    EXPECT_EQ(page->GetGradient(), nullptr);
    EXPECT_EQ(page->GetBackgroundImage()->GetRecord().GetName(), "BKGIMG");
}

TEST_F(PageSave, DestroyAllElementsEmptiesEveryTableAndInvalidatesOnce)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    page->InsertImage(FALSE, "a", TRUE, 2);
    page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE);
    page->InsertBackgroundImage(FALSE, "b.png", nullptr);
    m_host.nInvalidations = 0;
    page->DestroyAllElements();
    EXPECT_EQ(m_host.nInvalidations, 1);
    for (PageSlotTable t : {PageSlotTable::Images, PageSlotTable::Editors, PageSlotTable::BackgroundImage}) {
        EXPECT_EQ(page->GetCount(t), 0);
        EXPECT_EQ(page->GetSlot(t, 0), nullptr);
    }
}

TEST_F(PageSave, PageWithoutHostHasColourZero)
{
    CPage page(nullptr, nullptr, m_guid, m_strName, &m_store, 3);
    EXPECT_EQ(page.GetBackgroundColour(), 0u);
    auto hosted = NewPage();
    EXPECT_EQ(hosted->GetBackgroundColour(), RGB(1, 2, 3));
}

} // namespace

namespace {

// The variable ids of the page record at the start of a plain page file,
// every entry counted whatever its version, and how many are of another
// version than 0.
std::vector<int> PageRecordIds(const std::string& bytes, int* pnDamaged)
{
    std::vector<int> ids;
    *pnDamaged = 0;
    if (bytes.size() < DC_HEADER_SIZE || bytes.compare(4, 8, "PAGEDATA") != 0)
        return ids;
    auto field = [&](size_t at) {
        int32_t n = 0;
        std::memcpy(&n, bytes.data() + at, 4);
        return n;
    };
    const size_t used = static_cast<size_t>(field(28));
    for (size_t at = DC_HEADER_SIZE; at + DC_VAR_HEADER_SIZE <= DC_HEADER_SIZE + used;) {
        const int32_t size = field(at + 12);
        if (size <= 0)
            break;
        ids.push_back(field(at + 8));
        *pnDamaged += field(at + 4) != 0;
        at += static_cast<size_t>(size);
    }
    return ids;
}

} // namespace

// A page record with one entry of version 1 (a damaged entry, which ends
// every look-up): told once as the page loads, the values behind it read,
// and a save writes each variable once.
TEST_F(PageSave, ADamagedPageRecordEntryIsToldOnceAndReplacedBySaving)
{
    FakeKinds kinds;
    {
        Messages quiet;
        auto page = NewPage();
        page->SetPageName("Seite \xDC");
        page->SavePage();
    }
    const std::string sound = ReadPage();
    int nDamaged = 0;
    const std::vector<int> ids = PageRecordIds(sound, &nDamaged);
    ASSERT_EQ(ids.size(), 9u);
    ASSERT_EQ(nDamaged, 0);
    for (size_t nEntry : {size_t{0}, size_t{4}, size_t{8}}) {
        SCOPED_TRACE(nEntry);
        // The version word of that entry, and the record's check again.
        std::string bytes = sound;
        size_t at = DC_HEADER_SIZE;
        for (size_t i = 0; i < nEntry; ++i) {
            int32_t size = 0;
            std::memcpy(&size, bytes.data() + at + 12, 4);
            at += static_cast<size_t>(size);
        }
        bytes[at + 4] = 1;
        int32_t used = 0;
        std::memcpy(&used, bytes.data() + 28, 4);
        const DWORD crc = ComputeCrc32(bytes.data() + DC_HEADER_SIZE, static_cast<unsigned>(used), 0xFFFFFFFFu);
        std::memcpy(bytes.data() + 40, &crc, 4);
        WritePage(bytes);

        Messages messages;
        auto page = Load();
        EXPECT_EQ(messages.Count("Invalid Variable Version"), 1);
        // The name lies behind the first entry: read unless it is the
        // damaged one itself.
        if (ids[nEntry] != DC_PG_NAME)
            EXPECT_EQ(page->GetPageName(), "Seite \xDC");
        page->InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
        page->SavePage();
        page->SavePage();
        EXPECT_EQ(messages.Count("Invalid Variable Version"), 1);

        std::vector<int> saved = PageRecordIds(ReadPage(), &nDamaged);
        EXPECT_EQ(nDamaged, 0);
        std::sort(saved.begin(), saved.end());
        std::vector<int> expected = ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(saved, expected);
        auto again = Load();
        EXPECT_EQ(again->GetPageName(), ids[nEntry] == DC_PG_NAME ? "" : "Seite \xDC");
        EXPECT_EQ(messages.Count("Invalid Variable Version"), 1);
    }
}

namespace {

// An element that keeps its place and caption in its record, as buttons,
// texts and pictures do: read with defaults, written back whole.
constexpr int kCaptionId = 30;

class FieldElement : public FakeElement {
public:
    using FakeElement::FakeElement;
    BOOL UpdateDataChunk(int nDirection, int) override
    {
        if (nDirection == 1) {
            for (int i = 0; i < 4; ++i)
                m_Record.SetInt(i, place[i]);
            m_Record.SetString(kCaptionId, caption);
            return TRUE;
        }
        const int defaults[4] = {0, 0, 100, 100};
        for (int i = 0; i < 4; ++i)
            if (!m_Record.GetInt(i, place[i]))
                place[i] = defaults[i];
        if (!m_Record.LookupString(kCaptionId, caption))
            caption.Empty();
        return TRUE;
    }
    int place[4] = {0, 0, 100, 100};
    CString caption;
};

// Button, text and picture kinds made of FieldElement.
class FieldKinds {
public:
    FieldKinds()
    {
        for (const char* name : {"FCNBT", "TERTEXT", "IMAGE"}) {
            PageElementKind kind;
            kind.strRecordName = name;
            kind.table = FakeKinds::TableOf(name);
            CString strKind = name;
            kind.create = [strKind](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                return std::make_unique<FieldElement>(strKind, context);
            };
            m_registrations.push_back(std::make_unique<CElementKindRegistration>(kind));
        }
    }

private:
    std::vector<std::unique_ptr<CElementKindRegistration>> m_registrations;
};

// Counts the record windows ("Chunk") that damage opens.
class HexDumps {
public:
    HexDumps() : m_install(Services(this)) {}
    int count = 0;

private:
    static StoreServices Services(HexDumps* self)
    {
        StoreServices services = GetStoreServices();
        services.showHexDump = [self](CDataChunk&) { ++self->count; };
        return services;
    }
    StoreServicesInstaller m_install;
};

// The entries of the first record of that name in a plain page file: where
// each lies, its id and its version.
struct EntryAt {
    size_t at;
    int id;
    int version;
};
struct RecordAt {
    size_t at = 0;
    std::vector<EntryAt> entries;
};

int32_t Field32(const std::string& bytes, size_t at)
{
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    return n;
}

RecordAt FindRecord(const std::string& bytes, const std::string& name)
{
    RecordAt record;
    size_t offset = 0;
    while (offset + DC_HEADER_SIZE <= bytes.size() && bytes.compare(offset, 3, "CHK") == 0) {
        const size_t used = static_cast<size_t>(Field32(bytes, offset + 28));
        if (name == bytes.c_str() + offset + 4) {
            record.at = offset;
            for (size_t at = offset + DC_HEADER_SIZE; at + DC_VAR_HEADER_SIZE <= offset + DC_HEADER_SIZE + used;) {
                const int32_t size = Field32(bytes, at + 12);
                if (size <= 0)
                    break;
                record.entries.push_back({at, Field32(bytes, at + 8), Field32(bytes, at + 4)});
                at += static_cast<size_t>(size);
            }
            return record;
        }
        offset += DC_HEADER_SIZE + used;
    }
    return record;
}

// The entry's version set to 1, and the record's check sum made right again.
std::string DamageEntry(std::string bytes, const std::string& name, size_t nEntry)
{
    const RecordAt record = FindRecord(bytes, name);
    bytes[record.entries.at(nEntry).at + 4] = 1;
    const unsigned used = static_cast<unsigned>(Field32(bytes, record.at + 28));
    const DWORD crc = ComputeCrc32(bytes.data() + record.at + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
    std::memcpy(bytes.data() + record.at + 40, &crc, 4);
    return bytes;
}

const char* const kRecordKinds[] = {"PAGEDATA", "FCNBT", "TERTEXT", "IMAGE"};

FieldElement* FieldOf(CPage& page, const std::string& name)
{
    const PageSlotTable table = FakeKinds::TableOf(name);
    return dynamic_cast<FieldElement*>(page.GetSlot(table, 0));
}

} // namespace

class DamagedEntries : public PageFixture {
protected:
    // A page with a named page record, a button, a text and a picture,
    // each placed and captioned.
    std::string SoundPage()
    {
        Messages quiet;
        auto page = NewPage();
        page->SetPageName("Seite \xDC");
        page->InsertFunctionButton(FALSE, -1, FALSE);
        page->InsertEditor(FALSE, 40, 50, 120, 30, FALSE);
        page->InsertImage(FALSE, "x.png", TRUE, MEDIA_CHOOSER_IMAGES);
        for (const char* name : {"FCNBT", "TERTEXT", "IMAGE"}) {
            FieldElement* pElement = FieldOf(*page, name);
            EXPECT_NE(pElement, nullptr) << name;
            if (!pElement)
                continue;
            const int place[4] = {40, 50, 120, 30};
            std::copy(place, place + 4, pElement->place);
            pElement->caption = CString("Weiter \xDC ") + name;
        }
        EXPECT_TRUE(page->SavePage());
        return ReadPage();
    }

    // Every value of the four records is as saved, but the damaged one
    // (nLostId of record strLost), which has its default.
    void ExpectValues(CPage& page, const std::string& strLost, int nLostId)
    {
        EXPECT_EQ(page.GetPageName(), strLost == "PAGEDATA" && nLostId == DC_PG_NAME ? "" : "Seite \xDC");
        for (const char* name : {"FCNBT", "TERTEXT", "IMAGE"}) {
            SCOPED_TRACE(name);
            FieldElement* pElement = FieldOf(page, name);
            ASSERT_NE(pElement, nullptr);
            const int saved[4] = {40, 50, 120, 30};
            const int defaults[4] = {0, 0, 100, 100};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(pElement->place[i], strLost == name && nLostId == i ? defaults[i] : saved[i]) << i;
            EXPECT_EQ(pElement->caption, strLost == name && nLostId == kCaptionId ? CString()
                                                                                  : CString("Weiter \xDC ") + name);
        }
    }
};

// One entry of a page, button, text or picture record set to version 1 (a
// damaged entry, which ends every look-up), the record's check sum right:
// the page opens with every other value, tells it once, and a save writes
// each id of every record once, the damaged entry gone.
TEST_F(DamagedEntries, AnyRecordKeepsItsOtherValuesAndASaveWritesEachIdOnce)
{
    FakeKinds others({"GRADIENT", "VIDEO", "MC"});
    FieldKinds kinds;
    const std::string sound = SoundPage();
    std::map<std::string, std::vector<int>> soundIds;
    for (const char* name : kRecordKinds) {
        const RecordAt record = FindRecord(sound, name);
        ASSERT_GE(record.entries.size(), 5u) << name;
        for (const EntryAt& e : record.entries)
            soundIds[name].push_back(e.id);
        std::sort(soundIds[name].begin(), soundIds[name].end());
    }
    for (const char* name : kRecordKinds) {
        const size_t nEntries = FindRecord(sound, name).entries.size();
        for (size_t nEntry : {size_t{0}, nEntries / 2, nEntries - 1}) {
            SCOPED_TRACE(std::string(name) + " entry " + std::to_string(nEntry));
            const int nLostId = FindRecord(sound, name).entries[nEntry].id;
            WritePage(DamageEntry(sound, name, nEntry));
            Messages messages;
            HexDumps dumps;
            {
                auto page = Load();
                ExpectValues(*page, name, nLostId);
                EXPECT_TRUE(page->SavePage());
                EXPECT_TRUE(page->SavePage());
            }
            const std::string saved = ReadPage();
            for (const char* kind : kRecordKinds) {
                std::vector<int> ids;
                for (const EntryAt& e : FindRecord(saved, kind).entries) {
                    EXPECT_EQ(e.version, 0) << kind << " " << e.id;
                    ids.push_back(e.id);
                }
                std::sort(ids.begin(), ids.end());
                EXPECT_EQ(ids, soundIds[kind]) << kind;
            }
            auto again = Load();
            ExpectValues(*again, name, nLostId);
            EXPECT_EQ(messages.Count("Invalid Variable Version"), 1);
            EXPECT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(dumps.count, 1);
        }
    }
}

// A reader visits a page with a damaged entry three times (a new page each
// time, as the view makes one): the message and the record's window come
// once for the course, and again only when the course is opened anew.
TEST_F(DamagedEntries, ThreeVisitsTellItOnce)
{
    FakeKinds others({"GRADIENT", "VIDEO", "MC"});
    FieldKinds kinds;
    const std::string sound = SoundPage();
    m_host.bReader = TRUE;
    for (const char* name : kRecordKinds) {
        SCOPED_TRACE(name);
        WritePage(DamageEntry(sound, name, 1));
        m_store.SetCourseName(CString("Kurs \xDC ") + name + ".QXC");
        Messages messages;
        HexDumps dumps;
        for (int nVisit = 0; nVisit < 3; ++nVisit) {
            auto page = Load();
            EXPECT_EQ(page->GetPageName(), "Seite \xDC");
        }
        EXPECT_EQ(messages.Count("Invalid Variable Version"), 1);
        EXPECT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(dumps.count, 1);
        // A book counting its questions reads the page too, quietly now.
        EXPECT_EQ(NewPage()->CollectQuestions(nullptr), 0);
        EXPECT_EQ(messages.texts.size(), 1u);
        m_store.SetCourseName(CString());
        m_store.SetCourseName(CString("Kurs \xDC ") + name + ".QXC");
        Load();
        EXPECT_EQ(messages.Count("Invalid Variable Version"), 2);
        EXPECT_EQ(dumps.count, 2);
    }
}

namespace {

// Ways an entry can be damaged, each with the record's check sum right.
enum class Damage {
    SizeZero,   // its size 0
    SizeNegative,
    PastTheEnd, // a size that runs past the record's end
    Version,    // version 1: the entry goes, and its value with it
    Garbled,    // size 0 and its marker spoiled: nothing tells where it ends
};

struct DamageRow {
    const char* what;
    Damage damage;
};

const DamageRow kDamages[] = {
    {"size 0", Damage::SizeZero},
    {"negative size", Damage::SizeNegative},
    {"size past the record's end", Damage::PastTheEnd},
    {"version 1", Damage::Version},
    {"size 0 and no marker", Damage::Garbled},
};

std::string DamageEntryAs(std::string bytes, const std::string& name, size_t nEntry, Damage damage)
{
    const RecordAt record = FindRecord(bytes, name);
    const size_t at = record.entries.at(nEntry).at;
    auto put = [&](size_t where, int32_t n) { std::memcpy(bytes.data() + where, &n, 4); };
    switch (damage) {
    case Damage::SizeZero:
        put(at + 12, 0);
        break;
    case Damage::SizeNegative:
        put(at + 12, -32);
        break;
    case Damage::PastTheEnd:
        put(at + 12, 0x10000);
        break;
    case Damage::Version:
        bytes[at + 4] = 1;
        break;
    case Damage::Garbled:
        put(at + 12, 0);
        bytes[at + 24] = 'x';
        break;
    }
    const unsigned used = static_cast<unsigned>(Field32(bytes, record.at + 28));
    const DWORD crc = ComputeCrc32(bytes.data() + record.at + DC_HEADER_SIZE, used, 0xFFFFFFFFu);
    std::memcpy(bytes.data() + record.at + 40, &crc, 4);
    return bytes;
}

// The record of that name in a page file, header and used bytes.
std::string RecordBytes(const std::string& bytes, const std::string& name)
{
    const RecordAt record = FindRecord(bytes, name);
    if (bytes.compare(record.at + 4, name.size() + 1, name.c_str(), name.size() + 1) != 0)
        return std::string();
    return bytes.substr(record.at, DC_HEADER_SIZE + static_cast<size_t>(Field32(bytes, record.at + 28)));
}

} // namespace

// An entry of a page, button, text or picture record damaged in each way a
// walk cannot pass (first, middle and last entry), the record's check sum
// right. The page opens with every value that can be read and tells it
// once; two saves write each id of every record once and every value that
// was read. An entry whose size alone is wrong keeps its value; where
// nothing tells where the damage ends, the record is written back as read
// until the author changes its element, and then whole.
TEST_F(DamagedEntries, AnEntryNoWalkPassesKeepsEveryReadableValueThroughTwoSaves)
{
    FakeKinds others({"GRADIENT", "VIDEO", "MC"});
    FieldKinds kinds;
    const std::string sound = SoundPage();
    std::map<std::string, std::vector<int>> soundIds;
    for (const char* name : kRecordKinds) {
        for (const EntryAt& e : FindRecord(sound, name).entries)
            soundIds[name].push_back(e.id);
        std::sort(soundIds[name].begin(), soundIds[name].end());
    }
    for (const DamageRow& row : kDamages) {
        for (const char* name : kRecordKinds) {
            const size_t nEntries = FindRecord(sound, name).entries.size();
            for (size_t nEntry : {size_t{0}, nEntries / 2, nEntries - 1}) {
                SCOPED_TRACE(std::string(row.what) + ", " + name + " entry " + std::to_string(nEntry));
                const int nDamagedId = FindRecord(sound, name).entries[nEntry].id;
                const bool bValueLost = row.damage == Damage::Version || row.damage == Damage::Garbled;
                const std::string strLost = bValueLost ? name : "";
                const std::string damaged = DamageEntryAs(sound, name, nEntry, row.damage);
                WritePage(damaged);
                Messages messages;
                HexDumps dumps;
                {
                    auto page = Load();
                    ExpectValues(*page, strLost, nDamagedId);
                    EXPECT_TRUE(page->SavePage());
                    EXPECT_TRUE(page->SavePage());
                }
                const std::string saved = ReadPage();
                for (const char* kind : kRecordKinds) {
                    if (row.damage == Damage::Garbled && std::string(kind) == name) {
                        EXPECT_TRUE(RecordBytes(saved, kind) == RecordBytes(damaged, kind)) << kind << " not as read";
                        continue;
                    }
                    std::vector<int> ids;
                    for (const EntryAt& e : FindRecord(saved, kind).entries) {
                        EXPECT_EQ(e.version, 0) << kind << " " << e.id;
                        ids.push_back(e.id);
                    }
                    std::sort(ids.begin(), ids.end());
                    EXPECT_EQ(ids, soundIds[kind]) << kind;
                }
                {
                    auto again = Load();
                    ExpectValues(*again, strLost, nDamagedId);
                    if (row.damage == Damage::Garbled) {
                        // The author changes the element: now it is written
                        // whole, the value that could not be read given its
                        // default.
                        if (std::string(name) == "PAGEDATA") {
                            again->SetPageName("Neu");
                        } else {
                            FieldElement* pElement = FieldOf(*again, name);
                            ASSERT_NE(pElement, nullptr);
                            pElement->caption = "Neu";
                        }
                        EXPECT_TRUE(again->SavePage());
                        const std::string changed = ReadPage();
                        std::vector<int> ids;
                        for (const EntryAt& e : FindRecord(changed, name).entries) {
                            EXPECT_EQ(e.version, 0) << name << " " << e.id;
                            ids.push_back(e.id);
                        }
                        std::sort(ids.begin(), ids.end());
                        EXPECT_EQ(ids, soundIds[name]) << name;
                    }
                }
                // Told once, saying what is wrong: another version, or
                // which entry's size does not hold.
                const std::string told = row.damage == Damage::Version
                                             ? std::string("Invalid Variable Version")
                                             : "Invalid Variable Size: the entry " + std::to_string(nDamagedId) +
                                                   " of the record " + name + " gives its size as ";
                EXPECT_EQ(messages.Count(told), 1) << (messages.texts.empty() ? "" : messages.texts.front());
                EXPECT_EQ(messages.texts.size(), 1u);
                EXPECT_EQ(dumps.count, 1);
            }
        }
    }
}
