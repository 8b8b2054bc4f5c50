/*
 * Keeps a book as a fixed table of page entries and moves it between memory and its sub-file in
 * the store. Load reads the bytes, LoadFromBuffer checks the records and hands the NAV_CHK one to
 * SerializeChunk, which fills the entries; saving goes the other way through SerializeChunk and
 * WriteBookFile. The pages in use sit at the front of the table, m_nPageCount says how many, and a
 * page id of -1 marks a free entry. Inserting and deleting shift entries to keep that order. Save
 * writes only a listed book that has a store and m_bModified set.
 */
#include "store/model/NavObjBase.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/WriteFailure.h"
#include "platform/core/Exception.h"
#include "platform/core/Modal.h"
#include "store/model/ModelServices.h"
#include "platform/core/StringArray.h"
#include "store/model/QuestionScore.h"
#include "store/AppFile.h"
#include "store/model/BookHtml.h"
#include "store/PmtStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNAMIC(CNavObjBase, CObject)

namespace {

// A book file holds one record of at most 256 entries; anything far larger
// is not a book file.
constexpr DWORD kMaxBookFileSize = 64u * 1024u * 1024u;

void StopBox(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// Without an installed dialog the password is asked through the modal hook;
// nobody to ask means the book stays closed.
BOOL AskThroughModalHook(const CString&)
{
    platform::ModalStep step;
    step.kind = platform::ModalKind::Dialog;
    step.templateId = 207;
    step.caption = "Enter Password";
    std::optional<int> answer = platform::AskModalHook(step);
    return answer && *answer == IDOK;
}

} // namespace

CNavObjBase::CNavObjBase() : CNavObjBase(nullptr, -1) {}

CNavObjBase::CNavObjBase(CPmtStore* pStore, int nBookId)
    : m_bRestrictUsers(0), m_bAllowReview(0), m_bShowScore(0), m_bShowCertificate(0), m_nCertBookId(-1),
      m_CertPageGuid(1), m_dMinPercent(0.0), m_nPageNumbering(0), m_nChapterNumbering(0), m_BookGuid(1),
      m_pStore(nullptr), m_nBookId(0), m_nCurrentPage(0), m_nPageCount(0), m_bModified(0), m_bAutoChapterNames(0),
      m_bListed(1)
{
    Init(pStore, nBookId);
}

// Last chance to write unsaved changes. The result is dropped, so a failure shows only through the
// message that WriteBookFile gives.
CNavObjBase::~CNavObjBase()
{
    Save(0);
}

// Puts the book back to an empty, listed, unchanged state bound to the given store. An id of -1
// asks for a random one.
void CNavObjBase::Init(CPmtStore* pStore, int nBookId)
{
    m_bRestrictUsers = 0;
    m_bAllowReview = 0;
    m_bShowScore = 0;
    m_bShowCertificate = 0;
    m_dMinPercent = 0.0;
    m_nCertBookId = -1;
    m_strCertPageName.Empty();
    m_nCurrentPage = 0;
    m_nPageCount = 0;
    m_nPageNumbering = 0;
    m_nChapterNumbering = 0;
    m_nBookId = nBookId == -1 ? RandomNumber(-1) : nBookId;
    m_strPassword1.Empty();
    m_strPassword2.Empty();
    m_bAutoChapterNames = 0;
    m_bListed = 1;
    m_bModified = 0;
    m_bDamaged = 0;
    m_pStore = pStore;
    for (NavPageEntry& entry : m_Entries)
        entry.Reset();
    m_strName = "MAIN";
    m_strFileName = CString("MAIN") + ".NAV";
    m_Record.SetTypeId(NAV_RECORD_TYPE_ID);
    // Comes last so that the record is filled from the defaults set above and matches the members
    // from the start.
    SerializeChunk(1);
}

// Direction 1 copies the members into m_Record; any other value reads them back from it. A page's
// values are stored under a base id plus the page index, so the name of page 3 is variable
// DC_NAV_PAGE_NAME + 3. Passwords, numbering styles, tags and the test settings are not part of
// the record.
void CNavObjBase::SerializeChunk(int nDirection)
{
    if (nDirection == 1) {
        m_Record.SetName("NAV_CHK");
        // The page count is stored under this id. Deleting a page does not remove its variables
        // from the record here, so the reader needs the count to tell live pages from left-over
        // ones.
        m_Record.SetInt(DC_NAV_NEW_PAGE_ID, m_nPageCount);
        m_Record.SetInt(DC_NAV_ORG_BOOK_ID, m_nBookId);
        m_Record.SetString(DC_NAV_NAME, m_strName);
        m_Record.SetInt(DC_NAV_AUTO_CHAPTER_NAMING, m_bAutoChapterNames);
        // Stops at the first free entry, so a page behind a gap would not be written; the used
        // entries must stay contiguous.
        for (int i = 0; i < NAV_MAX_PAGES && m_Entries[i].nPageId != -1; ++i) {
            const NavPageEntry& e = m_Entries[i];
            m_Record.SetInt(DC_NAV_PAGE_ID + i, e.nPageId);
            m_Record.SetInt(DC_NAV_PAGE_HIDDEN + i, e.bHidden);
            m_Record.SetInt(DC_NAV_CHAPTER_START + i, e.bChapterStart);
            m_Record.SetInt(DC_NAV_PAGE_AUTONAME + i, e.bAutoNamed);
            m_Record.SetString(DC_NAV_PAGE_NAME + i, e.strPageName);
            m_Record.SetString(DC_NAV_CHAPTER_NAME + i, e.strChapterName);
            DWORD d[4];
            e.PageGuid.GetDWords(d[0], d[1], d[2], d[3]);
            m_Record.SetInt(DC_NAV_PAGE_GUID1 + i, static_cast<int>(d[0]));
            m_Record.SetInt(DC_NAV_PAGE_GUID2 + i, static_cast<int>(d[1]));
            m_Record.SetInt(DC_NAV_PAGE_GUID3 + i, static_cast<int>(d[2]));
            m_Record.SetInt(DC_NAV_PAGE_GUID4 + i, static_cast<int>(d[3]));
        }
        DWORD b[4];
        m_BookGuid.GetDWords(b[0], b[1], b[2], b[3]);
        for (int k = 0; k < 4; ++k)
            m_Record.SetInt(DC_NAV_BOOK_GUID + k, static_cast<int>(b[k]));
        return;
    }

    // One walk over the record indexes its variables; a book holds some
    // 2,800 of them, too many to look each one up from the start.
    // A damaged entry (of another version, or of a size no walk passes) is
    // mended as a page's records are: told once for the course, its value
    // kept when its head still tells its size, and the entries behind it
    // read. The record itself is mended, so that a change writes a sound
    // book file; until then the file keeps its bytes.
    if (m_Record.HasDamagedEntries()) {
        m_bDamaged = 1;
        CString strWhat;
        // The name and the CRC together form the key for telling this once, so the same book with
        // different damaged bytes is told again.
        strWhat.Format("book %s:%08X", m_strFileName.GetString(), static_cast<unsigned>(m_Record.GetCRC()));
        if (!m_pStore || m_pStore->FirstTelling(strWhat))
            m_Record.ReportBadVersion();
        // Mending can mark the record as changed. The flag is put back so that merely opening a
        // damaged book does not count as an edit.
        const BOOL bStoredModified = m_Record.IsModified();
        m_Record.DropDamagedEntries(FALSE);
        m_Record.SetModified(bStoredModified);
    }
    const CDataChunk* pRead = &m_Record;
    // The map points into the buffer of m_Record, so the record must not be changed while the map
    // is in use.
    std::unordered_map<int, const DC_VARIABLE*> vars;
    const BYTE* buffer = pRead->GetBuffer();
    const int used = pRead->GetUsedLength();
    for (int offset = 0; buffer && used - offset >= DC_VAR_HEADER_SIZE;) {
        const auto* var = reinterpret_cast<const DC_VARIABLE*>(buffer + offset);
        int size = var->GetSize();
        if (var->GetVersion() != 0)
            break;
        // A variable must cover at least its own header and end within the used bytes. The lower
        // limit also makes sure that offset moves on, so the loop ends. Variables read before a
        // bad one are kept.
        if (size < DC_VAR_HEADER_SIZE || size > used - offset
            || var->GetDataLength() < 0 || var->GetDataLength() > size - DC_VAR_HEADER_SIZE)
            break;
        // emplace keeps the first variable when an id occurs twice.
        vars.emplace(var->GetId(), var);
        offset += size;
    }
    // Gives false and leaves out untouched when the variable is absent, of another type or shorter
    // than four bytes, so callers keep the value they had. The bytes are stored lowest first: 2C
    // 01 00 00 is 300.
    auto getInt = [&vars](int id, int& out) {
        auto it = vars.find(id);
        if (it == vars.end() || it->second->GetType() != DC_DATA_INT || it->second->GetDataLength() < 4)
            return false;
        const BYTE* d = it->second->GetData();
        out = static_cast<int>(static_cast<DWORD>(d[0]) | (static_cast<DWORD>(d[1]) << 8)
                               | (static_cast<DWORD>(d[2]) << 16) | (static_cast<DWORD>(d[3]) << 24));
        return true;
    };
    auto getString = [&vars](int id) {
        auto it = vars.find(id);
        if (it == vars.end() || it->second->GetType() != DC_DATA_PCH)
            return CString();
        const char* d = reinterpret_cast<const char*>(it->second->GetData());
        int length = it->second->GetDataLength();
        // Copies up to the first zero byte or the stored length, whichever comes first, so text
        // without a terminator does not run into the next variable.
        int n = 0;
        while (n < length && d[n])
            ++n;
        return CString(d, n);
    };

    // The entries the record holds: one past the last that has any value.
    auto entriesHeld = [&vars](int below) {
        const int perPage[] = {DC_NAV_PAGE_ID,       DC_NAV_PAGE_HIDDEN,   DC_NAV_PAGE_NAME, DC_NAV_CHAPTER_START,
                               DC_NAV_PAGE_GUID1,    DC_NAV_PAGE_GUID2,    DC_NAV_PAGE_GUID3, DC_NAV_PAGE_GUID4,
                               DC_NAV_CHAPTER_NAME,  DC_NAV_PAGE_AUTONAME};
        for (int i = std::min(below, NAV_MAX_PAGES) - 1; i >= 0; --i)
            for (int id : perPage)
                if (vars.count(id + i))
                    return i + 1;
        return 0;
    };
    int count = 0;
    const bool bCounted = getInt(DC_NAV_NEW_PAGE_ID, count);
    // The count was what the damage took: the book holds the pages whose
    // entries are left.
    if (!bCounted && m_bDamaged)
        count = entriesHeld(NAV_MAX_PAGES);
    // A damaged or foreign record may claim more pages than it holds
    // entries for (entries past the count are those of deleted pages, and
    // no contradiction): the entries tell how many pages there are.
    if (bCounted && count > 0) {
        // If the record claims 10 pages and the last one with a variable is index 6, held is 7 and
        // the book gets seven pages. The search starts no higher than NAV_MAX_PAGES, so this step
        // also keeps an oversized count from reaching past the end of m_Entries.
        const int held = entriesHeld(count);
        if (held < count) {
            CString strWhat;
            strWhat.Format("The book file %s says it holds %d pages, but it has entries for %d; it is read as a book "
                           "of %d pages.",
                           m_strFileName.GetString(), count, held, held);
            if (!m_pStore || m_pStore->FirstTelling(strWhat))
                StopBox(strWhat);
            count = held;
        }
    }
    if (count < 0)
        count = 0;
    m_nPageCount = count;
    m_nBookId = 0;
    getInt(DC_NAV_ORG_BOOK_ID, m_nBookId);
    m_strName = getString(DC_NAV_NAME);
    int value = 0;
    if (getInt(DC_NAV_AUTO_CHAPTER_NAMING, value))
        m_bAutoChapterNames = value;

    // Starts from the words the GUID already has and replaces only those the record holds, so a
    // missing word keeps its earlier value.
    auto readGuid = [&getInt](CGuidValue& guid, const int ids[4]) {
        DWORD d[4];
        guid.GetDWords(d[0], d[1], d[2], d[3]);
        for (int k = 0; k < 4; ++k) {
            int word = 0;
            if (getInt(ids[k], word))
                d[k] = static_cast<DWORD>(word);
        }
        guid.SetDWords(d[0], d[1], d[2], d[3]);
    };

    // Pages whose file name lost a part to the damage.
    std::vector<int> unnamed;
    for (int i = 0; i < m_nPageCount; ++i) {
        NavPageEntry& e = m_Entries[i];
        if (getInt(DC_NAV_PAGE_ID + i, value))
            e.nPageId = value;
        // The page's file name is built from the page id and the GUID words, so losing one of them
        // to damage means the name may no longer lead to the file. In an undamaged book a missing
        // word is simply taken as not stored.
        if (m_bDamaged && (!vars.count(DC_NAV_PAGE_ID + i) || !vars.count(DC_NAV_PAGE_GUID1 + i) ||
                           !vars.count(DC_NAV_PAGE_GUID2 + i) || !vars.count(DC_NAV_PAGE_GUID3 + i) ||
                           !vars.count(DC_NAV_PAGE_GUID4 + i)))
            unnamed.push_back(i);
        if (getInt(DC_NAV_PAGE_HIDDEN + i, value))
            e.bHidden = value;
        if (getInt(DC_NAV_CHAPTER_START + i, value))
            e.bChapterStart = value;
        if (getInt(DC_NAV_PAGE_AUTONAME + i, value))
            e.bAutoNamed = value;
        e.strPageName = getString(DC_NAV_PAGE_NAME + i);
        e.strChapterName = getString(DC_NAV_CHAPTER_NAME + i);
        const int ids[4] = {DC_NAV_PAGE_GUID1 + i, DC_NAV_PAGE_GUID2 + i, DC_NAV_PAGE_GUID3 + i,
                            DC_NAV_PAGE_GUID4 + i};
        readGuid(e.PageGuid, ids);
    }
    const int bookIds[4] = {DC_NAV_BOOK_GUID, DC_NAV_BOOK_GUID + 1, DC_NAV_BOOK_GUID + 2, DC_NAV_BOOK_GUID + 3};
    readGuid(m_BookGuid, bookIds);
    // Clears what an earlier load or edit left behind the last page, so that entries past the
    // count are free again.
    for (int i = m_nPageCount; i < NAV_MAX_PAGES; ++i)
        m_Entries[i].Reset();
    // Runs after all entries are read, because the search rules out files that other pages name
    // and may fall back on the book id.
    for (int i : unnamed)
        FindLostPageFile(i, vars.count(DC_NAV_PAGE_ID + i) != 0,
                         {vars.count(DC_NAV_PAGE_GUID1 + i) != 0, vars.count(DC_NAV_PAGE_GUID2 + i) != 0,
                          vars.count(DC_NAV_PAGE_GUID3 + i) != 0, vars.count(DC_NAV_PAGE_GUID4 + i) != 0});
}

void CNavObjBase::FindLostPageFile(int nIndex, bool bHasId, const std::array<bool, 4>& hasWord)
{
    // The page's file is the one page file of the store whose name agrees
    // with every part the book still holds and that no other page names.
    NavPageEntry& e = m_Entries[nIndex];
    DWORD d[4];
    e.PageGuid.GetDWords(d[0], d[1], d[2], d[3]);
    std::unique_ptr<CStringArray> names(m_pStore ? m_pStore->GetSubFileNames() : nullptr);
    int nFound = 0;
    unsigned foundId = 0;
    DWORD found[4] = {0, 0, 0, 0};
    for (int k = 0; names && k < names->GetSize(); ++k) {
        const CString name = names->GetAt(k);
        // A page file is named with 24 or 40 hex digits and ".PG", the two forms GetPageFileName
        // makes. For names shorter than the extension nHex is negative and they are passed over
        // here.
        const int nHex = name.GetLength() - 3;
        if ((nHex != 24 && nHex != 40) || name.Mid(nHex).CompareNoCase(".PG") != 0)
            continue;
        bool bHex = true;
        for (int c = 0; c < nHex && bHex; ++c)
            bHex = std::isxdigit(static_cast<unsigned char>(name[c])) != 0;
        if (!bHex)
            continue;
        unsigned id = static_cast<unsigned>(std::strtoul(name.Mid(0, 8).GetString(), nullptr, 16));
        DWORD w[4] = {0, 0, 0, 0};
        // The first eight digits are the page id and the rest are GUID words: 24 digits give 24 /
        // 8 - 1 = 2 words, 40 give 4. With the short form the last two words stay 0, which is what
        // that form stands for.
        for (int n = 0; n < nHex / 8 - 1; ++n)
            w[n] = static_cast<DWORD>(std::strtoul(name.Mid(8 + 8 * n, 8).GetString(), nullptr, 16));
        // Only parts that survived are compared; a lost part fits whatever the file name says.
        bool bAgrees = !bHasId || id == static_cast<unsigned>(e.nPageId);
        for (int n = 0; n < 4 && bAgrees; ++n)
            bAgrees = !hasWord[static_cast<size_t>(n)] || w[n] == d[n];
        // A file that belongs to another page is ruled out. Pages are mended in index order, so a
        // file found for one lost page is no longer a candidate for the next.
        for (int other = 0; other < m_nPageCount && bAgrees; ++other)
            bAgrees = other == nIndex || GetPageFileName(other).CompareNoCase(name) != 0;
        if (!bAgrees)
            continue;
        ++nFound;
        foundId = id;
        std::copy(std::begin(w), std::end(w), std::begin(found));
    }
    // Only a single candidate is accepted. With two or more there is no telling which is right,
    // and a page that still has its id then keeps its entry as it was read.
    if (nFound == 1) {
        e.nPageId = static_cast<int>(foundId);
        e.PageGuid.SetDWords(found[0], found[1], found[2], found[3]);
    } else if (!bHasId) {
        // No file to go by: the page is the book's own, as a page this
        // program adds is, and stays in its place among the others.
        e.nPageId = m_nBookId;
    }
}

// Returns 1 once the file's bytes were read, even if they hold no usable record; LoadBooks asks
// HeldNoRecord to tell the difference. bQuiet silences the messages about a file that cannot be
// opened or examined, but not those about its size or damaged records.
BOOL CNavObjBase::Load(BOOL bQuiet)
{
    std::vector<BYTE> buffer;
    DWORD length = 0;
    try {
        CAppFile file;
        // Book names come from the course: they name sub-files of its store
        // only, never files on disk.
        file.SetMode(APPFILE_SUBFILE);
        if (!m_pStore || !file.OpenFile(m_pStore, m_strFileName, CFile::modeRead)) {
            if (!bQuiet) {
                CString text;
                text.Format("Can't open nav object file: %s", m_strFileName.GetString());
                StopBox(text);
            }
            return 0;
        }
        CFileStatus status;
        if (!file.GetStatus(status)) {
            if (!bQuiet)
                StopBox("Can't get nav object's file status");
            return 0;
        }
        if (status.m_size > kMaxBookFileSize) {
            StopBox("Can't allocate memory for page.");
            return 0;
        }
        length = static_cast<DWORD>(status.m_size);
        // The spare zero bytes give an empty file a valid buffer too. They are not counted in the
        // length passed on, so they are not read as data.
        buffer.assign(static_cast<size_t>(length) + 32, 0);
        DWORD got = length ? file.Read(buffer.data(), length) : 0;
        // Only the bytes really read are parsed, which may be fewer than the file status promised.
        length = got;
        file.Close();
    } catch (CException* e) {
        e->Delete();
        if (!bQuiet) {
            CString text;
            text.Format("Can't open nav object file: %s", m_strFileName.GetString());
            StopBox(text);
        }
        return 0;
    }

    LoadFromBuffer(buffer.data(), static_cast<int>(length));
    m_bModified = 0;
    return 1;
}

BOOL CNavObjBase::LoadFromBuffer(const BYTE* pData, int nLength)
{
    m_bDamaged = 0;
    // Stays 1 only if the data does not begin with a record header. A damaged first record clears
    // it, so LoadBooks keeps that book instead of treating it as missing.
    m_bNoRecord = 1;
    // Walk the records; zero bytes after the last one end the walk.
    int offset = 0;
    const int end = pData ? nLength : 0;
    while (end - offset >= DC_HEADER_SIZE) {
        const BYTE* p = pData + offset;
        int headerSize = static_cast<int>(p[20] | (p[21] << 8) | (p[22] << 16) | (static_cast<DWORD>(p[23]) << 24));
        if (std::memcmp(p, "CHK", 3) != 0 || headerSize == 0)
            break;
        m_bNoRecord = 0;
        CDataChunk record;
        int total = 0;
        CString why;
        // Damaged entries are the book record's to tell and read past.
        if (!record.LoadFromBlock(p, end - offset, &total, &why, TRUE) || total <= 0) {
            CString text;
            text.Format("The book file %s is damaged (%s).", m_strFileName.GetString(), why.GetString());
            StopBox(text);
            break;
        }
        if (!record.CheckCRC(0, 1)) {
            StopBox("Bad CRC on Nav chunk.");
            break;
        }
        // Records with other names are stepped over. A second NAV_CHK record would be read over
        // the first.
        if (record.GetName() == "NAV_CHK") {
            m_Record = record;
            SerializeChunk(0);
        }
        offset += total;
    }
    m_bModified = 0;
    return 1;
}

// Returns 1 when there is nothing to do: the book is unlisted, unchanged or has no store. After a
// failed write m_bModified stays set, so the next Save, at the latest the one in the destructor,
// tries again.
BOOL CNavObjBase::Save(int)
{
    if (!m_bListed)
        return 1;
    if (!m_bModified || !m_pStore)
        return 1;
    if (!WriteBookFile())
        return 0;
    m_bModified = 0;
    return 1;
}

BOOL CNavObjBase::WriteBookFile()
{
    // The members are what edits change, so they must go into the record before it is written, or
    // the file would get the old state.
    SerializeChunk(1);
    CString text;
    text.Format("Can't save book file %s.", m_strFileName.GetString());
    const CString strOtherwise = "The course's store did not take the file.";
    CWriteStep step;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(m_pStore, m_strFileName, CFile::modeCreate | CFile::modeWrite)) {
            step.TellFailure(text, strOtherwise);
            return 0;
        }
        // A record that cannot be written ends in Abort instead of Close, and the caller gets 0
        // just as it does when an exception is caught.
        if (!m_Record.WriteToAppFile(file)) {
            file.Abort();
            step.TellFailure(text, strOtherwise);
            return 0;
        }
        file.Close();
        return 1;
    } catch (CException* e) {
        e->Delete();
        step.TellFailure(text, strOtherwise);
        return 0;
    }
}

// Book password 1 is kept in m_strPassword2 and any other number in m_strPassword1.
// CheckBookPassword uses the same mapping, so the two must change together.
void CNavObjBase::SetBookPassword(int nWhich, const CString& password)
{
    (nWhich == 1 ? m_strPassword2 : m_strPassword1) = password;
}

BOOL CNavObjBase::CheckBookPassword(int nWhich)
{
    const CString& password = nWhich == 1 ? m_strPassword2 : m_strPassword1;
    // A book without a password of this kind opens without a question.
    if (password.IsEmpty())
        return 1;
    const auto& checkBookPassword = GetModelServices().checkBookPassword;
    if (checkBookPassword)
        return checkBookPassword(password) ? 1 : 0;
    return AskThroughModalHook(password);
}

// ---------------------------------------------------------------------------
// Entries

NavPageEntry* CNavObjBase::EntryFor(int nIndex)
{
    // Checks against the size of the table, not the page count, so it also reaches free entries.
    // IsUsed is the stricter test, for code that needs a real page.
    return (nIndex >= 0 && nIndex < NAV_MAX_PAGES) ? &m_Entries[nIndex] : nullptr;
}

const NavPageEntry* CNavObjBase::EntryFor(int nIndex) const
{
    return (nIndex >= 0 && nIndex < NAV_MAX_PAGES) ? &m_Entries[nIndex] : nullptr;
}

// An index outside the table gives a reference to one shared blank entry, so the caller has
// something valid to read in any case.
const NavPageEntry& CNavObjBase::GetEntry(int nIndex) const
{
    static const NavPageEntry reset;
    const NavPageEntry* e = EntryFor(nIndex);
    return e ? *e : reset;
}

BOOL CNavObjBase::IsUsed(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nPageCount && m_Entries[nIndex].nPageId != -1;
}

BOOL CNavObjBase::IsValidPage(int nIndex) const
{
    return IsUsed(nIndex);
}

BOOL CNavObjBase::SetCurrentPage(int nIndex)
{
    // A refused index returns 0 and leaves the current page as it was.
    const NavPageEntry* e = EntryFor(nIndex);
    if (!e || e->nPageId == -1)
        return 0;
    m_nCurrentPage = nIndex;
    return 1;
}

int CNavObjBase::GetPageId(int nIndex) const
{
    const NavPageEntry* e = EntryFor(nIndex);
    return e ? e->nPageId : -1;
}

CGuidValue CNavObjBase::GetPageGuid(int nIndex) const
{
    const NavPageEntry* e = EntryFor(nIndex);
    return e ? e->PageGuid : CGuidValue();
}

void CNavObjBase::SetPageGuid(int nIndex, const CGuidValue& guid)
{
    // The GUID is part of the page's file name, so a new one changes what GetPageFileName returns;
    // no file is renamed here.
    if (NavPageEntry* e = EntryFor(nIndex)) {
        e->PageGuid = guid;
        m_bModified = 1;
    }
}

CString CNavObjBase::GetPageFileName(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nPageCount)
        return CString();
    const NavPageEntry& e = m_Entries[nIndex];
    DWORD d[4];
    e.PageGuid.GetDWords(d[0], d[1], d[2], d[3]);
    CString name;
    // The last two GUID words are left out when both are 0. Page id 5 with words 1, 2, 0, 0 gives
    // 000000050000000100000002.PG; if either were set, the name would have 40 digits.
    // FindLostPageFile recognises both forms, so a change here must be made there too.
    if (d[2] != 0 || d[3] != 0)
        name.Format("%08X%08X%08X%08X%08X.PG", static_cast<unsigned>(e.nPageId), d[0], d[1], d[2], d[3]);
    else
        name.Format("%08X%08X%08X.PG", static_cast<unsigned>(e.nPageId), d[0], d[1]);
    return name;
}

// Automatic naming comes first, then a fallback for an empty name, then the stored name. At index
// 2 numbering style 1 gives "Page 3" and other styles spell the number out, while the fallback
// uses digits in any style. The index is not checked, so callers must pass a valid page.
CString CNavObjBase::ShownPageName(int nIndex) const
{
    const NavPageEntry& e = m_Entries[nIndex];
    CString name;
    if (e.bAutoNamed) {
        if (m_nPageNumbering == 1)
            name.Format("Page %u", static_cast<unsigned>(nIndex + 1));
        else
            name.Format("Page %s", NumberToWords(static_cast<UINT>(nIndex + 1)).GetString());
        return name;
    }
    if (e.strPageName.IsEmpty()) {
        name.Format("Page %u", static_cast<unsigned>(nIndex + 1));
        return name;
    }
    return e.strPageName;
}

CString CNavObjBase::GetPageName(int nIndex)
{
    if (!IsValidPage(nIndex))
        return "N/A";
    NavPageEntry& e = m_Entries[nIndex];
    // Stores the fallback name on first use, so a page once called "Page 3" keeps that name when
    // pages are inserted before it. m_bModified is not set, so asking for a name does not make the
    // book count as edited.
    if (!e.bAutoNamed && e.strPageName.IsEmpty())
        e.strPageName = ShownPageName(nIndex);
    return ShownPageName(nIndex);
}

CString CNavObjBase::GetChapterName(int nIndex) const
{
    // A negative index is read as page 0, here and in IsChapterStart.
    if (nIndex < 0)
        nIndex = 0;
    if (!IsValidPage(nIndex))
        return "N/A";
    const NavPageEntry& e = m_Entries[nIndex];
    if (e.bChapterStart) {
        if (!m_bAutoChapterNames)
            return e.strChapterName;
        // The chapter number is the count of chapter starts up to this page: with starts at pages
        // 0, 4 and 9, page 9 is chapter 3.
        int n = 0;
        for (int i = 0; i <= nIndex; ++i)
            if (m_Entries[i].bChapterStart)
                ++n;
        CString prefix;
        if (m_nChapterNumbering == 1)
            prefix.Format("Chapter %u", static_cast<unsigned>(n));
        else
            prefix.Format("Chapter %s", NumberToWords(static_cast<UINT>(n)).GetString());
        return prefix + e.strChapterName;
    }
    // A page inside a chapter takes the name from the nearest chapter start before it; a page
    // ahead of the first start has none and gives "?".
    for (int i = nIndex - 1; i >= 0; --i)
        if (m_Entries[i].bChapterStart)
            return m_Entries[i].strChapterName;
    return "?";
}

void CNavObjBase::SetPageName(int nIndex, const CString& name)
{
    if (!IsValidPage(nIndex))
        return;
    m_bModified = 1;
    m_Entries[nIndex].strPageName = name;
}

void CNavObjBase::SetChapterName(int nIndex, const CString& name)
{
    if (!IsValidPage(nIndex))
        return;
    m_bModified = 1;
    m_Entries[nIndex].strChapterName = name;
}

BOOL CNavObjBase::IsPageHidden(int nIndex) const
{
    return IsValidPage(nIndex) ? m_Entries[nIndex].bHidden : 0;
}

void CNavObjBase::SetEntryFlag(int nIndex, BOOL NavPageEntry::*pFlag, BOOL bValue)
{
    if (!IsValidPage(nIndex))
        return;
    // Only a real change marks the book as modified, so setting a flag to the value it has does
    // not cause a write.
    if (m_Entries[nIndex].*pFlag != bValue)
        m_bModified = 1;
    m_Entries[nIndex].*pFlag = bValue;
}

void CNavObjBase::SetPageHidden(int nIndex, BOOL bHidden)
{
    SetEntryFlag(nIndex, &NavPageEntry::bHidden, bHidden);
}

BOOL CNavObjBase::IsChapterStart(int nIndex) const
{
    if (nIndex < 0)
        nIndex = 0;
    return IsValidPage(nIndex) ? m_Entries[nIndex].bChapterStart : 0;
}

void CNavObjBase::SetChapterStart(int nIndex, BOOL bStart)
{
    SetEntryFlag(nIndex, &NavPageEntry::bChapterStart, bStart);
}

BOOL CNavObjBase::IsPageAutoNamed(int nIndex) const
{
    return IsValidPage(nIndex) ? m_Entries[nIndex].bAutoNamed : 0;
}

void CNavObjBase::SetPageAutoNamed(int nIndex, BOOL bAutoNamed)
{
    if (IsValidPage(nIndex))
        m_Entries[nIndex].bAutoNamed = bAutoNamed;
}

void* CNavObjBase::GetPageTreeItem(int nIndex) const
{
    return IsValidPage(nIndex) ? m_Entries[nIndex].hTreeItem : nullptr;
}

void CNavObjBase::SetPageTreeItem(int nIndex, void* hItem)
{
    if (IsValidPage(nIndex))
        m_Entries[nIndex].hTreeItem = hItem;
}

// Counts chapter starts only, so pages ahead of the first start are not counted as a chapter,
// although GetChapterPageCount groups them as one.
int CNavObjBase::GetChapterCount() const
{
    int n = 0;
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_Entries[i].bChapterStart == 1)
            ++n;
    return n;
}

int CNavObjBase::GetChapterPageCount(int nIndex) const
{
    if (!IsValidPage(nIndex))
        return 0;
    // Pages before the first chapter start count as one chapter from page 0.
    int start = nIndex;
    // Walks back to the start of the chapter and then counts forward. With six pages and chapters
    // starting at 0 and 4, index 5 goes back to 4 and gives 2.
    while (start > 0 && !m_Entries[start].bChapterStart)
        --start;
    int n = 1;
    for (int j = start + 1; IsValidPage(j) && !m_Entries[j].bChapterStart; ++j)
        ++n;
    return n;
}

int CNavObjBase::GetChapterLastPage(int nIndex) const
{
    if (!IsValidPage(nIndex))
        return 0;
    // Runs forward to the next chapter start or the end of the book and steps back one: with
    // starts at 0 and 4, index 1 gives 3. An invalid index gives 0, which is a page index too, so
    // callers should check the index first.
    int j = nIndex + 1;
    while (IsValidPage(j) && !m_Entries[j].bChapterStart)
        ++j;
    return j - 1;
}

// Compares names as GetChapterName shows them, including the number when chapters are named
// automatically. nExcept leaves out the chapter being renamed, which would otherwise clash with
// itself.
BOOL CNavObjBase::IsChapterNameUnique(const CString& name, int nExcept) const
{
    for (int i = 0; i < m_nPageCount; ++i)
        if (i != nExcept && m_Entries[i].bChapterStart && GetChapterName(i) == name)
            return 0;
    return 1;
}

int CNavObjBase::FindPage(int nPageId, const CGuidValue& guid) const
{
    // The first argument is compared with the id of the book, not with that of an entry, so a
    // question or link recorded for another book finds nothing here even if the GUID is listed.
    if (nPageId != m_nBookId)
        return -1;
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_Entries[i].PageGuid == guid)
            return i;
    return -1;
}

int CNavObjBase::FindPageOfScore(const CQuestionScore& score) const
{
    return FindPage(score.GetPageId(), score.m_PageGuid);
}

// Falls back to the GUID of entry 0 when the tag is out of range or no page carries it, so the
// result alone does not show whether the tag was found.
CGuidValue CNavObjBase::GetPageGuidByTag(int nTag) const
{
    if (nTag >= 0 && nTag < m_nPageCount) {
        for (int i = 0; i < m_nPageCount; ++i)
            if (m_Entries[i].nTag == nTag)
                return m_Entries[i].PageGuid;
    }
    return m_Entries[0].PageGuid;
}

void CNavObjBase::SetCurrentPageTag(int nTag)
{
    if (NavPageEntry* e = EntryFor(m_nCurrentPage))
        e->nTag = nTag;
}

void CNavObjBase::ClearAllTags()
{
    for (NavPageEntry& e : m_Entries)
        e.nTag = -1;
}

// ---------------------------------------------------------------------------
// Navigation

int CNavObjBase::GetFirstPage(int bSkipHidden) const
{
    for (int i = 0; i < m_nPageCount; ++i)
        if (IsUsed(i) && !(bSkipHidden == 1 && m_Entries[i].bHidden == 1))
            return i;
    return -1;
}

int CNavObjBase::GetNextPage(int bSkipHidden) const
{
    for (int i = m_nCurrentPage + 1; i < m_nPageCount; ++i)
        if (IsUsed(i) && !(bSkipHidden == 1 && m_Entries[i].bHidden == 1))
            return i;
    return -1;
}

int CNavObjBase::GetPrevPage(int bSkipHidden) const
{
    // Deleting pages does not adjust m_nCurrentPage, so it can lie behind the last page. With
    // current page 9 in a book cut to five pages, the search starts at index 4 instead of 8.
    int from = m_nCurrentPage - 1;
    if (from >= m_nPageCount)
        from = m_nPageCount - 1;
    for (int i = from; i >= 0; --i)
        if (IsUsed(i) && !(bSkipHidden == 1 && m_Entries[i].bHidden == 1))
            return i;
    return -1;
}

int CNavObjBase::GetLastPage(int bSkipHidden) const
{
    for (int i = m_nPageCount - 1; i >= 0; --i)
        if (IsUsed(i) && !(bSkipHidden == 1 && m_Entries[i].bHidden == 1))
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Editing

int CNavObjBase::AddPage(const CString& pageName, const CString& chapterName, BOOL bChapterStart, BOOL bHidden)
{
    // A page made here carries the book's own id as its page id; the fresh GUID is what tells the
    // pages of one book apart.
    return AddPage(m_nBookId, pageName, chapterName, bChapterStart, bHidden);
}

int CNavObjBase::AddPage(int nPageId, const CString& pageName, const CString& chapterName, BOOL bChapterStart,
                         BOOL bHidden)
{
    if (m_nPageCount >= NAV_MAX_PAGES) {
        StopBox("Can't add any more pages.");
        return -1;
    }
    NavPageEntry& e = m_Entries[m_nPageCount];
    // The entry is cleared first so that nothing from an earlier use of this slot, such as the
    // auto-name flag, passes to the new page.
    e.Reset();
    e.nPageId = nPageId;
    e.PageGuid.Create();
    e.strPageName = pageName;
    e.strChapterName = chapterName;
    e.bChapterStart = bChapterStart;
    e.bHidden = bHidden;
    m_bModified = 1;
    return m_nPageCount++;
}

int CNavObjBase::InsertPage(int nIndex, const CString& pageName, const CString& chapterName, BOOL bChapterStart,
                            BOOL bHidden, BOOL bAutoNamed)
{
    if (m_nPageCount >= NAV_MAX_PAGES) {
        StopBox("Can't add any more pages.");
        return -1;
    }
    // Keep the used entries contiguous.
    if (nIndex < 0)
        nIndex = 0;
    // An index behind the end turns into an append: 10 in a book of four pages becomes 4.
    if (nIndex > m_nPageCount)
        nIndex = m_nPageCount;
    // Opens the gap, raises the page count and marks the book as modified, so only the fields
    // remain to be filled in below.
    InsertEntryAt(nIndex);
    NavPageEntry& e = m_Entries[nIndex];
    e.nPageId = m_nBookId;
    e.PageGuid.Create();
    e.strPageName = pageName;
    e.strChapterName = chapterName;
    e.bChapterStart = bChapterStart;
    e.bHidden = bHidden;
    e.bAutoNamed = bAutoNamed;
    return nIndex;
}

// Overwrites an entry in place without changing the page count, which is why BuildTestBook raises
// the count itself; only bInsert equal to 1 shifts the later pages. Unlike InsertPage, it refuses
// an index behind the end with -1 instead of moving it.
int CNavObjBase::SetPageEntry(int nIndex, int nPageId, const CGuidValue& guid, const CString& pageName,
                              const CString& chapterName, BOOL bChapterStart, BOOL bHidden, BOOL bAutoNamed,
                              BOOL bInsert)
{
    if (nIndex < 0 || nIndex >= NAV_MAX_PAGES)
        return -1;
    if (bInsert == 1) {
        if (m_nPageCount >= NAV_MAX_PAGES || nIndex > m_nPageCount)
            return -1;
        InsertEntryAt(nIndex);
    }
    NavPageEntry& e = m_Entries[nIndex];
    e.nPageId = nPageId;
    e.PageGuid = guid;
    e.strPageName = pageName;
    e.strChapterName = chapterName;
    e.bChapterStart = bChapterStart;
    e.bHidden = bHidden;
    e.bAutoNamed = bAutoNamed;
    return nIndex;
}

void CNavObjBase::InsertEntryAt(int nIndex)
{
    if (m_nPageCount >= NAV_MAX_PAGES || nIndex < 0 || nIndex > m_nPageCount)
        return;
    // Moves entries from the end downwards so that none is overwritten before it is copied.
    // Inserting at 1 into A, B, C puts C at 3 and B at 2, and slot 1 is then cleared.
    for (int i = m_nPageCount - 1; i >= nIndex; --i)
        m_Entries[i + 1] = m_Entries[i];
    m_Entries[nIndex].Reset();
    ++m_nPageCount;
    m_bModified = 1;
}

void CNavObjBase::DeletePage(int nIndex)
{
    if (!IsUsed(nIndex))
        return;
    for (int i = nIndex; i < m_nPageCount - 1; ++i)
        m_Entries[i] = m_Entries[i + 1];
    // After the shift the last page stands in the table twice; clearing the spare copy frees its
    // entry again. The page's own file in the store is not touched.
    m_Entries[m_nPageCount - 1].Reset();
    --m_nPageCount;
    m_bModified = 1;
}

void CNavObjBase::DeleteAllPages()
{
    for (int i = 0; i < m_nPageCount; ++i)
        m_Entries[i].Reset();
    m_nPageCount = 0;
}

void CNavObjBase::RemovePagesWithoutMisses()
{
    // Goes backwards because DeletePage moves later pages down. Removing page 2 brings page 3 to
    // index 2, and that one has already been checked; going forwards would skip it.
    for (int i = m_nPageCount - 1; i >= 0; --i)
        if (m_ScoreList.CountMissedOnPage(m_Entries[i].PageGuid) < 1)
            DeletePage(i);
}

// ---------------------------------------------------------------------------
// Questions, HTML and text

BOOL CNavObjBase::CollectQuestions()
{
    // Emptied first so that collecting twice does not list questions twice. The installed service
    // adds its finds through AddQuestionScore; without a service the list stays empty.
    m_ScoreList.RemoveAll();
    const ModelServices& services = GetModelServices();
    for (int i = 0; i < m_nPageCount; ++i)
        if (IsUsed(i) && services.collectQuestions)
            services.collectQuestions(*this, i);
    return 1;
}

int CNavObjBase::AddQuestionScore(int nPageId, const CGuidValue& pageGuid, int nKind, const CGuidValue& questionGuid,
                                  const CString& reportName, int nEdition, int nCategory)
{
    return m_ScoreList.AddQuestion(nPageId, pageGuid, nKind, questionGuid, reportName, nEdition, nCategory);
}

CString CNavObjBase::GetHtmlFileName() const
{
    // Made from the book's GUID, so renaming the book does not change the file name.
    return m_BookGuid.GetText(0, 0, 1) + ".htm";
}

namespace {

// A file name made from a page's name: its letters (those of Windows-1252
// too) and digits, each run of other characters as one '_' between them, at
// most 60 characters; "page" for a name with nothing usable.
CString SafeHtmlBaseName(const CString& strPageName)
{
    CString strName;
    BOOL bGap = FALSE;
    for (int i = 0; i < strPageName.GetLength() && strName.GetLength() < 60; ++i) {
        const unsigned char c = static_cast<unsigned char>(strPageName[i]);
        // Besides letters and digits a hyphen is kept. In Windows-1252 0xD7 and 0xF7 are the
        // multiplication and division signs, so they are left out of the range of accented
        // letters.
        const BOOL bKept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                           (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C || c == 0x8E ||
                           c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
        if (!bKept) {
            // A gap is only noted here and written when the next usable character arrives, so the
            // name neither starts nor ends with '_' because of skipped characters. "  Unit 1:
            // Intro!" becomes "Unit_1_Intro".
            bGap = !strName.IsEmpty();
            continue;
        }
        if (bGap)
            strName += '_';
        bGap = FALSE;
        strName += static_cast<char>(c);
    }
    if (strName.IsEmpty())
        strName = "page";
    return strName;
}

} // namespace

CString CNavObjBase::GetPageHtmlFileName(int nIndex) const
{
    if (!IsValidPage(nIndex))
        return CString();
    // Named from the page's name; a page whose name an earlier page of the
    // book already took gets the first free "_2", "_3", ... after it, in
    // any letter case, so that every page of the book has a file of its own.
    std::vector<CString> taken;
    CString name;
    // Names are worked out again from page 0 on each call, so the result depends only on the pages
    // up to nIndex. Pages "Intro", "intro" and "Intro" give Intro.htm, intro_2.htm and
    // Intro_3.htm. Renaming or moving an earlier page can therefore change the file names of later
    // ones.
    for (int i = 0; i <= nIndex; ++i) {
        if (!IsValidPage(i))
            continue;
        const CString base = SafeHtmlBaseName(ShownPageName(i));
        name = base;
        for (int n = 2; std::any_of(taken.begin(), taken.end(), [&](const CString& t) { return t.CompareNoCase(name) == 0; });
             ++n)
            name.Format("%s_%d", base.GetString(), n);
        taken.push_back(name);
    }
    return name + ".htm";
}

CStringArray* CNavObjBase::GetReferencedFiles()
{
    auto* files = new CStringArray;
    const ModelServices& services = GetModelServices();
    if (!services.getReferencedFiles)
        return files;
    for (int i = 0; i < m_nPageCount; ++i) {
        if (!IsUsed(i))
            continue;
        // The service hands over a new array for the page, which is deleted once its names are
        // copied. The combined array goes to the caller, who deletes it; without a service it is
        // empty.
        CStringArray* page = services.getReferencedFiles(*this, i);
        if (page) {
            for (int k = 0; k < page->GetSize(); ++k)
                files->Add(page->GetAt(k));
            delete page;
        }
    }
    return files;
}

BOOL CNavObjBase::DumpText(CFile& out, BOOL bRecurse)
{
    auto line = [&out](const char* text) { out.Write(text, static_cast<UINT>(std::strlen(text))); };
    // The record mirrors the members only once they are written into it.
    SerializeChunk(1);
    line("  OBJECT:BOOK\n");
    line("    {\n");
    m_Record.DumpText(out, bRecurse, FALSE, 2, 0);
    const ModelServices& services = GetModelServices();
    for (int i = 0; i < m_nPageCount; ++i)
        if (m_Entries[i].nPageId != -1 && services.dumpPage)
            services.dumpPage(*this, i, out, 6, bRecurse);
    line("  };\n");
    return 1;
}

void CNavObjBase::WriteHtmlToc(CFile& out, int nBookIndex)
{
    CString var;
    // The book index and the running chapter number make up the script's variable names: the first
    // chapter of the book at index 2 is B2C1, attached to B2.
    var.Format("B%u", static_cast<unsigned>(nBookIndex));
    CString text;
    text.Format("%s = insFld(foldersTree, gFld(\"%s\", \"\"))", var.GetString(), JsStringText(m_strName).GetString());
    WriteHtmlLine(out, text);
    unsigned chapter = 0;
    for (int i = 0; i < m_nPageCount; ++i) {
        if (m_Entries[i].nPageId == -1)
            continue;
        if (m_Entries[i].bChapterStart) {
            ++chapter;
            text.Format("  %sC%u = insFld(%s, gFld(\"%s\", \"\"))", var.GetString(), chapter, var.GetString(),
                        JsStringText(GetChapterName(i)).GetString());
            WriteHtmlLine(out, text);
        }
        // The link is script text inside a script string, so its inner quotes are written with a
        // backslash. A page named Intro gives "javascript:showIt(\"Intro.htm\");", which calls the
        // function that CNavObjArray::WriteHtmlToc puts in the head of the document.
        text.Format("    insDoc(%sC%u, gLnk(3, \"%s\", \"javascript:showIt(\\\"%s\\\");\"));", var.GetString(), chapter,
                    JsStringText(GetPageName(i)).GetString(), JsStringText(GetPageHtmlFileName(i)).GetString());
        WriteHtmlLine(out, text);
    }
}
