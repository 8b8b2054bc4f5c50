// Helpers of the page tests: a course store in a temporary folder, fake
// element kinds registered with the element factory that log what the page
// asks of them, a host that answers like a view, page files made record by
// record, and a recorder of message boxes.
#pragma once

#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"
#include "store/model/PageTransition.h"
#include "store/model/RecordTypeIds.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

// Answers every message box with its default button and keeps its text.
class Messages {
public:
    // The hook holds a pointer to this object, which is why copying is deleted. The destructor
    // puts back the hook that was there before, so recorders that overlap have to be destroyed in
    // reverse order of their creation. Modal steps other than message boxes get nullopt and leave
    // no text.
    Messages()
    {
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::MessageBox)
                return std::nullopt;
            texts.push_back(step.text.GetString());
            return answer >= 0 ? answer : platform::DefaultMessageBoxAnswer(step.type);
        });
    }
    ~Messages() { platform::SetModalHook(m_previous); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // Counts the messages that contain the text anywhere, each once however often it occurs in it.
    // An empty text matches every message.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos)
                ++n;
        return n;
    }

    std::vector<std::string> texts;
    // A value of 0 or more is returned for every box; a negative one leaves the choice to the
    // box's default button.
    int answer = -1;

private:
    platform::ModalHook m_previous;
};

// What the fake elements were asked, in order ("IMAGE 1: show 5", ...).
inline std::vector<std::string>& Log()
{
    // One log serves all source files that include this header, and it outlives a single test.
    // FakeKinds empties it.
    static std::vector<std::string> log;
    return log;
}

class FakeElement : public CPageElement {
public:
    // The serial is counted up before it is taken, so the first element after a reset is number 1.
    FakeElement(const CString& strKind, const PageElementContext& context)
        : CPageElement(strKind.GetString()), m_strKind(strKind), m_rc(context.rcCreate),
          m_nQuestionKind(context.nQuestionKind), m_nSerial(++Serial())
    {
        // Its record is saved as the real element of its kind saves it.
        m_Record.SetTypeId(RecordTypeIdOf(strKind.GetString()));
    }
    // The counter runs across all kinds: an IMAGE made first and a VIDEO made next log as "IMAGE
    // 1" and "VIDEO 2".
    static int& Serial()
    {
        static int n = 0;
        return n;
    }
    std::string Tag() const { return std::string(m_strKind.GetString()) + " " + std::to_string(m_nSerial); }
    void Note(const std::string& what) { Log().push_back(Tag() + ": " + what); }

    BOOL HasWindow() const override { return TRUE; }
    void Show(int n) override
    {
        m_nShow = n;
        Note("show " + std::to_string(n));
    }
    CRect GetRect() const override { return m_rc; }
    // Changes the rectangle without a log entry, so a test checks a move through GetRect.
    void Move(const CRect& rc, BOOL) override { m_rc = rc; }
    void SetZOrder(ElementZOrder order, const CPoint* pAt) override
    {
        // Indexed by the value of the order, so the names have to stand in the order of
        // ElementZOrder, and a new order needs a name here.
        static const char* names[] = {"top", "bottom", "topmost", "nottopmost"};
        Note(std::string("z ") + names[static_cast<int>(order)]);
        // The point becomes the top left corner and the size stays.
        if (pAt)
            m_rc = CRect(*pAt, m_rc.Size());
    }
    void QueryNewPalette() override { Note("querynewpalette"); }
    void PaletteChanged() override { Note("palettechanged"); }
    void SetCaption(const CString& s) override { m_strCaption = s; }
    // The medium is named in the record, as the program's elements name it.
    void SetMediaFile(const CString& s) override
    {
        m_strMedia = s;
        m_Record.SetString(25, s);
    }
    CString GetMediaFileName() const override { return m_strMedia; }
    CString GetText() const override { return m_strText; }
    int SpellCheck() override
    {
        Note("spellcheck");
        return m_nSpell;
    }
    BOOL ImportFile(const CString& s, BOOL bRtf) override
    {
        Note(std::string(bRtf ? "import rtf " : "import text ") + s.GetString());
        return TRUE;
    }
    void MarkIndexBookmarks(const CString& w, COLORREF a, COLORREF b) override
    {
        Note("mark " + std::string(w.GetString()) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    CString GetElementId() const override { return m_strId; }
    BOOL IsDeleteRequested() const override { return m_bDeleteRequested; }
    void LinkAnswer(const CString& s) override { Note("answer " + std::string(s.GetString())); }

    CString m_strKind;
    BOOL m_bDeleteRequested = FALSE;
    CRect m_rc;
    int m_nQuestionKind;
    int m_nSerial;
    // Stays -1 until the first Show, which tells an element never shown from one shown with 0.
    int m_nShow = -1;
    CString m_strCaption;
    CString m_strMedia;
    CString m_strText;
    CString m_strId;
    // What SpellCheck answers; nothing in this class changes it.
    int m_nSpell = 1;
};

// Registers fake kinds for the given record names (all by default) for the
// life of the object.
class FakeKinds {
public:
    // Empties the log and restarts the serials, so it has to be made before the elements whose
    // entries a test compares. A second object made later wipes what was logged until then.
    explicit FakeKinds(std::vector<std::string> names = AllNames())
    {
        Log().clear();
        FakeElement::Serial() = 0;
        for (const std::string& name : names) {
            PageElementKind kind;
            kind.strRecordName = name.c_str();
            kind.table = TableOf(name);
            // The creator runs after this loop has ended, so it captures its own copy of the name
            // and not the loop's reference.
            CString strKind = name.c_str();
            kind.create = [strKind](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                // A background element is named BKGIMG whatever kind was asked for, and so takes
                // its log tag and its record type from that name.
                return std::make_unique<FakeElement>(context.bBackground ? CString("BKGIMG") : strKind, context);
            };
            m_registrations.push_back(std::make_unique<CElementKindRegistration>(kind));
        }
    }
    static std::vector<std::string> AllNames()
    {
        return {"IMAGE", "GRADIENT", "VIDEO", "FCNBT", "SCORE", "EXPLORER", "WEBMEDIA", "MC",
                "MMC",   "ORDER",    "TF",    "FIB",   "MATCH", "TERTEXT",  "LIST"};
    }
    // Names not listed here count as questions, among them SCORE, EXPLORER, WEBMEDIA and LIST. A
    // misspelt name ends there too, without a failure.
    static PageSlotTable TableOf(const std::string& name)
    {
        if (name == "IMAGE")
            return PageSlotTable::Images;
        if (name == "GRADIENT")
            return PageSlotTable::Gradient;
        if (name == "VIDEO")
            return PageSlotTable::Videos;
        if (name == "FCNBT")
            return PageSlotTable::Buttons;
        if (name == "TERTEXT")
            return PageSlotTable::Editors;
        return PageSlotTable::Questions;
    }

private:
    std::vector<std::unique_ptr<CElementKindRegistration>> m_registrations;
};

// Answers from public fields that a test can set beforehand, and keeps what the page asked for in
// the counters and vectors. With bLogShowing set, its entries share the log with the elements, so
// their order relative to each other can be checked.
class FakeHost : public CPageHost {
public:
    BOOL HasWindow() const override { return TRUE; }
    CRect GetClientRect() const override { return CRect(0, 0, 640, 480); }
    void Invalidate(BOOL) override { ++nInvalidations; }
    void FillClient(COLORREF cr) override { fills.push_back(cr); }
    void RunTransition(CPageTransition& t, COLORREF crFill, BOOL) override
    {
        // The play count is read before CountDown, so the entry holds the count the page came
        // with.
        transitions.push_back({crFill, t.GetPlayCount()});
        t.CountDown();
        if (bLogShowing)
            Log().push_back("host: transition");
    }
    void BeginShowingElements() override
    {
        if (bLogShowing)
            Log().push_back("host: begin showing");
    }
    void EndShowingElements() override
    {
        if (bLogShowing)
            Log().push_back("host: end showing");
    }
    int GetDisplayPaletteSize() const override { return nPaletteSize; }
    COLORREF GetDefaultPageColour() const override { return crDefault; }
    BOOL GetCompressedPages() const override { return bCompressed; }
    BOOL IsReaderMode() const override { return bReader; }
    CPmtStore* GetDocumentStore() const override { return pStore; }
    CString GetDocumentPathName() const override { return strPath; }
    // Copies nothing: it keeps the name, ignores the disk path and returns nCopyAnswer, so a test
    // can play a refused copy by changing that field.
    int CopyIntoStore(const CString& strDiskPath, const CString& strName) override
    {
        copies.push_back(strName.GetString());
        return nCopyAnswer;
    }

    int nInvalidations = 0;
    std::vector<COLORREF> fills;
    std::vector<std::pair<COLORREF, int>> transitions;
    int nPaletteSize = 0;
    COLORREF crDefault = RGB(1, 2, 3);
    BOOL bCompressed = FALSE;
    BOOL bReader = FALSE;
    // Not owned. PageFixture points it at its own store; a host made by itself has none.
    CPmtStore* pStore = nullptr;
    CString strPath = "/tmp/course.qxc";
    std::vector<std::string> copies;
    int nCopyAnswer = IDOK;
    // The transition and the showing of elements together go to the log.
    BOOL bLogShowing = FALSE;
};

// A record with INT and STR variables.
inline CDataChunk Record(const char* name, std::vector<std::pair<int, int>> ints = {},
                         std::vector<std::pair<int, std::string>> strings = {})
{
    CDataChunk record;
    record.SetName(name);
    for (auto& [id, value] : ints)
        record.SetInt(id, value);
    for (auto& [id, value] : strings)
        record.SetString(id, value.c_str());
    // Comes last, since the CRC covers the variables set above.
    record.UpdateCRC(TRUE);
    return record;
}

// Writes the records end to end with nothing between them, as RecordNames walks them. The length
// is passed on because the bytes may hold zeros.
inline std::string Bytes(std::vector<CDataChunk> records)
{
    CMemFile file;
    for (CDataChunk& r : records)
        r.WriteToFile(file);
    return std::string(reinterpret_cast<const char*>(file.GetBufferPtr()), file.GetLength());
}

// The names of the records of a plain page file, in order.
inline std::vector<std::string> RecordNames(const std::string& bytes)
{
    std::vector<std::string> names;
    size_t offset = 0;
    // Ends at the first place without a whole header or the CHK mark, so an empty string gives no
    // names and trailing bytes are ignored.
    while (offset + DC_HEADER_SIZE <= bytes.size() && bytes.compare(offset, 3, "CHK") == 0) {
        names.emplace_back(bytes.c_str() + offset + 4);
        uint32_t used = 0;
        // The length of the record's data stands at byte 28 of its header. It is copied out
        // because the offset need not be aligned.
        std::memcpy(&used, bytes.data() + offset + 28, 4);
        // With 40 bytes of data, the record after one at offset 0 starts at DC_HEADER_SIZE + 40.
        offset += DC_HEADER_SIZE + used;
    }
    return names;
}

// Gives each test its own folder, store and host. A test typically puts bytes in place with
// WritePage, reads them through Load, and looks at what was saved with ReadPage.
class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(m_path.c_str(), 512, 4096, 512));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
        m_host.pStore = &m_store;
        m_guid.SetDWords(0x11111111, 0x22222222, 0, 0);
    }
    // Runs even when an assertion in SetUp has failed.
    void TearDown() override { m_store.Close(); }

    // Makes the page without reading its file; Load does both. The page gets pointers to the
    // fixture's host and store, so it must not outlive the fixture.
    std::unique_ptr<CPage> NewPage(CPageHost* pHost = nullptr)
    {
        return std::make_unique<CPage>(pHost ? pHost : &m_host, nullptr, m_guid, m_strName, &m_store, 3);
    }
    std::unique_ptr<CPage> Load(CPageHost* pHost = nullptr)
    {
        auto page = NewPage(pHost);
        page->LoadPage();
        return page;
    }
    // A failed open returns from this helper only, and the test goes on. Empty bytes still create
    // and close the file, just without a Write.
    void WritePage(const std::string& bytes)
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, m_strName, CFile::modeCreate | CFile::modeWrite));
        if (!bytes.empty())
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    }
    // A page that cannot be opened gives an empty string, the same as an empty page.
    std::string ReadPage()
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&m_store, m_strName, CFile::modeRead))
            return std::string();
        std::string bytes(file.GetLength(), '\0');
        // Cut to what Read delivered, so a short read leaves no padding zeros at the end.
        if (!bytes.empty())
            bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
        file.Close();
        return bytes;
    }

    // Declared before the store, so it is destroyed after it: the store's file lies in this
    // folder.
    testsupport::TempDir m_dir;
    std::string m_path;
    CPmtStore m_store;
    FakeHost m_host;
    CGuidValue m_guid;
    // NewPage, WritePage and ReadPage share this name, so they all work on the same page file.
    CString m_strName = "00000003111111112222222.PG";
};

} // namespace pagetest
