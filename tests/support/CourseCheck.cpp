/*
 * Reads a course file and lists, as lines of text, the places where its container, records and
 * references do not hold together. Checker::Run goes in a fixed order, each step using members the
 * earlier ones filled: the container gives the sector chains and named files, the books give the
 * page list, the pages give the jumps, and the jumps are then looked up among the books' pages. A
 * loose end is put in both lists with the same text, so CourseIsSound can take it out again while
 * CourseIsWhole fails on it. Nothing resets the members, so a Checker serves one run.
 */
#include "tests/support/CourseCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

namespace {

using Bytes = std::vector<unsigned char>;

// The container.
constexpr size_t kHeaderSize = 96;
// The four header fields are 32-bit little-endian numbers side by side from byte 54 to 70. They do
// not lie on multiples of four, which is one reason to read them through Le32.
constexpr size_t kSlotCountAt = 54;
constexpr size_t kSectorCountAt = 58;
constexpr size_t kSectorSizeAt = 62;
constexpr size_t kDirSlotAt = 66;
// In the link table this marks a sector that is not in use; in the table of chain heads the same
// value marks a slot without a chain.
constexpr int kSectorFree = -1;
constexpr int kSectorLast = -2;
constexpr size_t kEntrySize = 320;
constexpr size_t kEntryNameAt = 8;
constexpr size_t kEntryNameField = 256;
constexpr size_t kEntrySlotAt = 268;
constexpr size_t kEntrySizeAt = 272;
constexpr size_t kEntryStateAt = 280;
// The end state stops the directory scan, so entries after it are not looked at, whereas a deleted
// entry is only passed over.
constexpr int kStateEnd = 0;
constexpr int kStateInUse = 1;
constexpr int kStateDeleted = 2;

// Records and their variables.
constexpr size_t kRecordHeader = 64;
// Within these 28 bytes the checker reads the version at 4, the id at 8, the whole size at 12, the
// type at 16 and the data length at 20. The size counts the header too.
constexpr size_t kVariableHeader = 28;
constexpr int kTypeInt = 0;
constexpr int kTypeBytes = 1;
constexpr int kTypeRecord = 2;
// The packed form starts with '!' and two 4-byte lengths, plain then packed: 1 + 4 + 4 bytes
// before the deflated data.
constexpr int kPackedHeader = 9;
// Bounds the length a page claims for itself before that much memory is allocated for it.
constexpr int kLargestPlainPage = 64 * 1024 * 1024;

// Variables that name a medium held in the course.
constexpr int kMediaIds[] = {25, 26, 27};
// The elements that show a medium, which they name in variable 25.
constexpr const char* kMediaElements[] = {"IMAGE", "BKGIMG", "VIDEO"};
constexpr int kRunsExternally = 11011; // a film played from its own disk file
constexpr int kHotspots = 10100;
// An action's function and its jump target.
constexpr int kFunction = 14000;
constexpr int kJumpBook = 14004;
constexpr int kJumpGuid[4] = {14005, 14006, 14013, 14014};
constexpr int kJump = 0;
constexpr int kJumpAndReturn = 1;
// A page's own record: the book and the page it belongs to.
constexpr int kPageBook = 206;
constexpr int kPageGuid[4] = {207, 208, 209, 210};
// A book's record.
constexpr int kBookPageCount = 50001;
constexpr int kBookId = 50003;
// The ids from here on are bases to which the entry's index is added. Entry 3 has its page id in
// variable 60003, its name in 90003, and its GUID in 120003, 110003, 160003 and 170003, in that
// order.
constexpr int kBookPageId = 60000;
constexpr int kBookPageName = 90000;
constexpr int kBookPageGuid[4] = {120000, 110000, 160000, 170000};
constexpr int kMostPages = 256;

// Ties a record's name to the type id it must carry. Names that are not in the table are accepted
// with any type id.
struct KindId {
    const char* name;
    int typeId;
};
constexpr KindId kKindIds[] = {
    {"PAGEDATA", 200}, {"IMAGE", 10000}, {"BKGIMG", 10000},  {"VIDEO", 11000},
    {"FCNBT", 100},    {"TERTEXT", 1400}, {"NAV_CHK", 50000},
};

// The bytes are joined as unsigned values, so shifting a high byte into the top bits is well
// defined; FF FF FF FF comes out as -1.
int32_t Le32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string Hex8(uint32_t v)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One variable of a record, its value still in the record's bytes.
struct Variable {
    int id = 0;
    int type = 0;
    // Points into the bytes the record was read from, so that block must outlive the variable.
    const unsigned char* data = nullptr;
    size_t length = 0;
};

// One record: its name, type id and variables in stored order.
struct Record {
    std::string name;
    int typeId = 0;
    std::vector<Variable> variables;

    // When an id occurs twice, the variable stored first wins.
    const Variable* Find(int id) const
    {
        for (const Variable& v : variables)
            if (v.id == id)
                return &v;
        return nullptr;
    }
    // On failure the value is left as it was, so callers set their default beforehand.
    bool Int(int id, int32_t& value) const
    {
        const Variable* v = Find(id);
        if (!v || v->type != kTypeInt || v->length < 4)
            return false;
        value = Le32(v->data);
        return true;
    }
    // The text ends at the first zero byte, or at the variable's length when there is none. A
    // missing variable and one of another type both give an empty string, so callers cannot tell
    // them from an empty text.
    std::string Text(int id) const
    {
        const Variable* v = Find(id);
        if (!v || v->type != kTypeBytes)
            return std::string();
        const auto* end = static_cast<const unsigned char*>(std::memchr(v->data, 0, v->length));
        return std::string(reinterpret_cast<const char*>(v->data), end ? static_cast<size_t>(end - v->data) : v->length);
    }
};

class Checker {
public:
    std::vector<std::string> Run(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Finding("cannot be read");
            return m_findings;
        }
        m_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // After a broken container the chains cannot be relied on, so neither books nor pages are
        // read and the findings so far are the result.
        if (!ReadContainer())
            return m_findings;
        std::vector<std::string> books;
        for (const auto& [name, slot] : m_named)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".NAV") == 0)
                books.push_back(name);
        // Every page GUID the books list, before any jump is followed.
        std::vector<PageEntry> pages;
        for (const std::string& book : books)
            ReadBook(book, [&](const PageEntry& entry) { pages.push_back(entry); });
        // A page listed by several entries is checked once, against the first entry that lists it.
        std::set<std::string> seen;
        for (const PageEntry& page : pages) {
            if (m_named.count(page.file) == 0) {
                Finding(page.where + ": no page file " + page.file);
                continue;
            }
            if (seen.insert(page.file).second)
                CheckPage(page);
        }
        // A reader finds a jump's page as the program does: the book by its
        // id, then the page by its GUID in that book.
        // A jump to a page that no book lists at all is a loose end: the
        // page was deleted after the jump was made. One whose page a book
        // still lists, under another id, was not followed where it went.
        std::set<std::string> listed;
        // The union over the books tells a page that is listed somewhere else from one that is
        // listed nowhere.
        for (const auto& [bookId, guids] : m_pagesByBook)
            listed.insert(guids.begin(), guids.end());
        // Take a jump to page G in book 7, which does not list G. If book 9 lists G, the jump is a
        // plain finding and counts as damage; if no book does, it is a loose end as well. A jump
        // whose book is missing altogether is sorted the same way.
        for (const auto& [jump, where] : m_jumps) {
            const auto book = m_pagesByBook.find(jump.first);
            std::string text;
            if (book == m_pagesByBook.end())
                text = where + ": jumps to page " + jump.second + " in book " + std::to_string(jump.first) +
                       ", which is no book of the course";
            else if (book->second.count(jump.second) == 0)
                text = where + ": jumps to page " + jump.second + " in book " + std::to_string(jump.first) +
                       ", which that book does not list";
            else
                continue;
            if (listed.count(jump.second) == 0) {
                text += " (a loose end: no book lists that page)";
                m_looseEnds.push_back(text);
            }
            Finding(text);
        }
        return m_findings;
    }

    const std::vector<std::string>& LooseEnds() const { return m_looseEnds; }

private:
    // A page as a book lists it.
    struct PageEntry {
        std::string where;
        std::string file;
        int32_t bookId = -1;
        std::string guid;
    };

    void Finding(const std::string& text) { m_findings.push_back(text); }

    // ---- the container ----

    bool ReadContainer()
    {
        const Bytes& b = m_file;
        if (b.size() < kHeaderSize || std::memcmp(b.data(), "Brevalincoursia", 15) != 0) {
            Finding("not a course file (no course header)");
            return false;
        }
        const int slots = Le32(&b[kSlotCountAt]);
        const int sectors = Le32(&b[kSectorCountAt]);
        m_sectorSize = Le32(&b[kSectorSizeAt]);
        const int dirSlot = Le32(&b[kDirSlotAt]);
        // After the header come one 4-byte head for each slot and one 4-byte link for each sector,
        // and the sectors' data follows. With 10 slots and 100 sectors the data starts at 96 + 4 *
        // 110 = 536.
        m_tables = kHeaderSize + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(sectors));
        if (slots <= 0 || sectors <= 0 || m_sectorSize <= 0 || b.size() < m_tables) {
            Finding("header: impossible shape or tables past the end of the file");
            return false;
        }
        // A store ends where its header says: bytes past its last sector
        // are a write the header never took in (a grow cut short).
        const size_t extent = static_cast<size_t>(sectors) * static_cast<size_t>(m_sectorSize);
        // Only surplus bytes are reported here. A file that is too short is noticed below, when a
        // chain uses a sector that is not there.
        if (b.size() - m_tables > extent)
            Finding("file length: " + std::to_string(b.size() - m_tables) + " bytes after the tables where the header gives " +
                    std::to_string(extent));
        auto head = [&](int slot) { return Le32(&b[kHeaderSize + 4 * static_cast<size_t>(slot)]); };
        auto link = [&](int s) { return Le32(&b[kHeaderSize + 4 * (static_cast<size_t>(slots) + static_cast<size_t>(s))]); };

        // Holds the slot whose chain claimed each sector, or -1. Since a sector may be claimed
        // once, this also ends circular chains: in 3, 5, 3 the second visit to sector 3 finds an
        // owner and stops.
        std::vector<int> owner(static_cast<size_t>(sectors), -1);
        m_chains.assign(static_cast<size_t>(slots), {});
        bool sound = true;
        for (int slot = 0; slot < slots; ++slot) {
            for (int s = head(slot); s != kSectorFree;) {
                const std::string where = "chain of slot " + std::to_string(slot) + ", sector " + std::to_string(s);
                if (s < 0 || s >= sectors) {
                    Finding(where + ": outside the sector table");
                    sound = false;
                    break;
                }
                if (owner[static_cast<size_t>(s)] != -1) {
                    Finding(where + ": also in the chain of slot " + std::to_string(owner[static_cast<size_t>(s)]));
                    sound = false;
                    break;
                }
                owner[static_cast<size_t>(s)] = slot;
                m_chains[static_cast<size_t>(slot)].push_back(s);
                // The walk goes on after this finding, because the links lie in the tables, which
                // are known to be within the file.
                if (m_tables + (static_cast<size_t>(s) + 1) * static_cast<size_t>(m_sectorSize) > b.size()) {
                    Finding(where + ": past the end of the file");
                    sound = false;
                }
                const int next = link(s);
                if (next == kSectorFree) {
                    Finding(where + ": links to a free sector");
                    sound = false;
                    break;
                }
                // The mark of the last sector is turned into the value the loop stops on, so a
                // proper end and an empty slot leave the loop the same way.
                s = next == kSectorLast ? kSectorFree : next;
            }
        }
        // Lost sectors are reported without making the container unsound. When a chain was cut off
        // above, the sectors behind the break can turn up here too.
        for (int s = 0; s < sectors; ++s)
            if (link(s) != kSectorFree && owner[static_cast<size_t>(s)] == -1)
                Finding("sector " + std::to_string(s) + " is in use but in no chain");
        // Past this point the sectors of the chains are known to lie within the file, which Chain
        // needs, as it copies without checking.
        if (!sound)
            return false;

        if (dirSlot < 0 || dirSlot >= slots || m_chains[static_cast<size_t>(dirSlot)].empty()) {
            Finding("header: no directory");
            return false;
        }
        const Bytes dir = Chain(dirSlot, -1);
        // Collects the slots that something accounts for, starting with the directory's own;
        // chains of other slots are reported at the end.
        std::set<int> named {dirSlot};
        for (size_t k = 0; (k + 1) * kEntrySize <= dir.size(); ++k) {
            const unsigned char* e = &dir[k * kEntrySize];
            const int state = Le32(e + kEntryStateAt);
            if (state == kStateEnd)
                break;
            const int slot = Le32(e + kEntrySlotAt);
            const auto* nameEnd = static_cast<const unsigned char*>(std::memchr(e + kEntryNameAt, 0, kEntryNameField));
            const std::string name(reinterpret_cast<const char*>(e + kEntryNameAt),
                                   nameEnd ? static_cast<size_t>(nameEnd - (e + kEntryNameAt)) : kEntryNameField);
            const std::string where = "directory entry " + std::to_string(k) + " " + Quoted(name);
            // The range tests come first because the last one uses the slot as an index. The
            // directory's own slot does not count as a file.
            const bool holds = slot >= 0 && slot < slots && slot != dirSlot && !m_chains[static_cast<size_t>(slot)].empty();
            // A deleted entry does not account for its slot, so a chain it left behind is reported
            // below as having no name.
            if (state == kStateDeleted)
                continue;
            // An entry of a state of no meaning is damaged: it opens nothing,
            // but whatever it names is kept.
            if (state != kStateInUse) {
                if (holds)
                    named.insert(slot);
                continue;
            }
            if (!holds) {
                Finding(where + ": names slot " + std::to_string(slot) + ", which holds no chain");
                continue;
            }
            named.insert(slot);
            const int size = Le32(e + kEntrySizeAt);
            // The size may be smaller than the chain but not larger: three sectors of 512 bytes
            // hold at most 1536. An entry that fails here still accounts for its slot, yet its
            // name cannot be opened.
            if (size < 0 ||
                static_cast<size_t>(size) > m_chains[static_cast<size_t>(slot)].size() * static_cast<size_t>(m_sectorSize)) {
                Finding(where + ": size " + std::to_string(size) + " is longer than its chain");
                continue;
            }
            // When two entries share a name, emplace keeps the first and ignores the later one.
            if (!nameEnd)
                Finding(where + ": name without its end");
            else
                m_named.emplace(name, std::make_pair(slot, size));
        }
        for (int slot = 0; slot < slots; ++slot)
            if (!m_chains[static_cast<size_t>(slot)].empty() && named.count(slot) == 0)
                Finding("chain of slot " + std::to_string(slot) + ": no directory entry names it");
        return true;
    }

    // The bytes of a slot's chain, cut to the size (all of it for -1).
    Bytes Chain(int slot, int size) const
    {
        Bytes bytes;
        for (int s : m_chains[static_cast<size_t>(slot)]) {
            const size_t at = m_tables + static_cast<size_t>(s) * static_cast<size_t>(m_sectorSize);
            bytes.insert(bytes.end(), m_file.begin() + static_cast<long>(at),
                         m_file.begin() + static_cast<long>(at + static_cast<size_t>(m_sectorSize)));
        }
        if (size >= 0 && static_cast<size_t>(size) < bytes.size())
            bytes.resize(static_cast<size_t>(size));
        return bytes;
    }

    // The name must be a key of m_named, since at throws otherwise. Book names are taken from that
    // map, and Run looks page files up in it first.
    Bytes SubFile(const std::string& name) const
    {
        const auto& [slot, size] = m_named.at(name);
        return Chain(slot, size);
    }

    // ---- records ----

    // Reads one record at the start of the block; false (with a finding) for
    // one that does not fit or is not a record.
    bool ReadRecord(const unsigned char* p, size_t length, const std::string& where, Record& record, size_t* total)
    {
        if (length < kRecordHeader || std::memcmp(p, "CHK", 3) != 0) {
            Finding(where + ": not a record");
            return false;
        }
        const int headerSize = Le32(p + 20);
        const int used = Le32(p + 28);
        // The header may be longer than 64 bytes, and the variables start where it says it ends.
        // Both numbers are tested for sign before they are added as unsigned sizes.
        if (headerSize < static_cast<int>(kRecordHeader) || used < 0 ||
            static_cast<size_t>(headerSize) + static_cast<size_t>(used) > length) {
            Finding(where + ": record runs past its end");
            return false;
        }
        const auto* nameEnd = static_cast<const unsigned char*>(std::memchr(p + 4, 0, 12));
        record.name.assign(reinterpret_cast<const char*>(p + 4), nameEnd ? static_cast<size_t>(nameEnd - (p + 4)) : 12);
        record.typeId = Le32(p + 24);
        record.variables.clear();
        const unsigned char* data = p + headerSize;
        // A size of zero ends the variables early. A damaged variable ends them too, but the ones
        // before it are kept and the record still counts as read, since its total length comes
        // from its header.
        for (size_t at = 0; at + kVariableHeader <= static_cast<size_t>(used);) {
            const unsigned char* v = data + at;
            const int size = Le32(v + 12);
            const int dataLength = Le32(v + 20);
            if (size == 0)
                break;
            if (Le32(v + 4) != 0 || size < static_cast<int>(kVariableHeader) || at + static_cast<size_t>(size) > static_cast<size_t>(used) ||
                dataLength < 0 || static_cast<size_t>(dataLength) + kVariableHeader > static_cast<size_t>(size)) {
                Finding(where + " " + Quoted(record.name) + ": damaged variable at byte " + std::to_string(at));
                break;
            }
            record.variables.push_back(Variable {Le32(v + 8), Le32(v + 16), v + kVariableHeader, static_cast<size_t>(dataLength)});
            // The step is the stored size, not the data length, as a variable may take more room
            // than its data fills.
            at += static_cast<size_t>(size);
        }
        if (total)
            *total = static_cast<size_t>(headerSize) + static_cast<size_t>(used);
        return true;
    }

    // Calls back for each record of a chunk file, in order.
    template <class Visit> void WalkRecords(const Bytes& file, const std::string& where, Visit visit)
    {
        // A record that was read is at least 64 bytes long, so the position moves on each time.
        // One that cannot be read ends the walk, because its length is what leads to the next.
        size_t at = 0;
        while (at + kRecordHeader <= file.size()) {
            const unsigned char* p = &file[at];
            // The zeros after the last record end the file.
            if (Le32(p + 20) == 0)
                break;
            Record record;
            size_t total = 0;
            if (!ReadRecord(p, file.size() - at, where + ", byte " + std::to_string(at), record, &total))
                break;
            visit(record);
            at += total;
        }
    }

    void CheckTypeId(const Record& record, const std::string& where)
    {
        for (const KindId& kind : kKindIds) {
            if (record.name != kind.name)
                continue;
            if (record.typeId == kind.typeId)
                return;
            Finding(where + ": record " + Quoted(record.name) + " has type id " + std::to_string(record.typeId) +
                    ", not " + std::to_string(kind.typeId));
        }
    }

    // The media and jumps of a record, of the records nested in it and of
    // the actions of its hot spots.
    void CheckReferences(const Record& record, const std::string& where, int depth = 0)
    {
        const std::string here = where + " " + Quoted(record.name);
        int32_t external = 0;
        // For a film played from disk, variable 25 does not have to name a medium of the course;
        // variables 26 and 27 still do.
        const bool externally = record.Int(kRunsExternally, external) && external != 0;
        // Only records at the top level of a page must name their medium; a nested record or an
        // action of the same name is not asked for it.
        if (depth == 0)
            for (const char* kind : kMediaElements)
                if (record.name == kind && record.Text(kMediaIds[0]).empty())
                    Finding(here + ": an element without the name of its medium");
        for (int id : kMediaIds) {
            const std::string medium = record.Text(id);
            if (!medium.empty() && !(externally && id == kMediaIds[0]) && m_named.count(medium) == 0)
                Finding(here + ": names medium " + Quoted(medium) + ", which the course does not hold");
        }
        int32_t function = -1;
        if (record.Int(kFunction, function) && (function == kJump || function == kJumpAndReturn)) {
            int32_t d[4] = {0, 0, 0, 0};
            bool all = true;
            for (int i = 0; i < 4; ++i)
                all = record.Int(kJumpGuid[i], d[i]) && all;
            // A jump without a book id is filed under book -1 and looked up under that number like
            // the others.
            int32_t book = -1;
            if (!record.Int(kJumpBook, book))
                book = -1;
            // A GUID with a missing word, or with nothing but zeros, is taken as no jump target
            // and is not reported.
            if (all && (d[0] | d[1] | d[2] | d[3]) != 0)
                m_jumps.emplace(std::make_pair(book, GuidText(d)), here);
        }
        // Ends the recursion. A record nine levels down still has its own media and jump checked,
        // but nothing inside it is followed.
        if (depth > 8)
            return;
        for (const Variable& v : record.variables) {
            if (v.type == kTypeRecord) {
                Record nested;
                if (ReadRecord(v.data, v.length, here + " variable " + std::to_string(v.id), nested, nullptr))
                    CheckReferences(nested, here + " variable " + std::to_string(v.id), depth + 1);
            } else if (v.id == kHotspots && v.type == kTypeBytes) {
                CheckHotspots(v, here, depth);
            }
        }
    }

    // The hot-spot block: total size, region count, next id, then each
    // region: its size, point count, id, flags, the points, then the length
    // of its action's record and the record.
    void CheckHotspots(const Variable& v, const std::string& where, int depth)
    {
        // A block too short for its three leading numbers is taken as having no hot spots, without
        // a finding.
        if (v.length < 12)
            return;
        const int count = Le32(v.data + 4);
        size_t at = 12;
        for (int i = 0; i < count && at + 4 <= v.length; ++i) {
            const unsigned char* region = v.data + at;
            const int size = Le32(region);
            const std::string here = where + " hot spot " + std::to_string(i);
            // The loop condition keeps at within the block, so the subtraction cannot wrap. The
            // minimum of 20 covers the region's four numbers and the length of its action.
            if (size < 20 || static_cast<size_t>(size) > v.length - at) {
                Finding(here + ": region runs past the block");
                return;
            }
            const int points = Le32(region + 4);
            // With 3 points the points fill bytes 16 to 40, the action's length stands at 40 and
            // its record starts at 20 + 8 * 3 = 44.
            const size_t recordAt = 20 + 8 * static_cast<size_t>(points);
            if (points < 0 || recordAt > static_cast<size_t>(size)) {
                Finding(here + ": more points than the region holds");
                return;
            }
            const int length = Le32(region + 16 + 8 * static_cast<size_t>(points));
            if (length < 0 || static_cast<size_t>(length) > static_cast<size_t>(size) - recordAt) {
                Finding(here + ": action record runs past the region");
                return;
            }
            Record action;
            // An action of length 0 is reported as well, because ReadRecord takes nothing shorter
            // than 64 bytes for a record.
            if (ReadRecord(region + recordAt, static_cast<size_t>(length), here, action, nullptr))
                CheckReferences(action, here, depth + 1);
            at += static_cast<size_t>(size);
        }
    }

    // The fixed width makes equal GUIDs equal strings, so jumps, books and pages can be compared
    // by text.
    static std::string GuidText(const int32_t d[4])
    {
        return Hex8(static_cast<uint32_t>(d[0])) + "-" + Hex8(static_cast<uint32_t>(d[1])) + "-" +
               Hex8(static_cast<uint32_t>(d[2])) + "-" + Hex8(static_cast<uint32_t>(d[3]));
    }

    // ---- books and pages ----

    template <class PageVisit> void ReadBook(const std::string& book, PageVisit page)
    {
        const std::string where = "book " + Quoted(book);
        WalkRecords(SubFile(book), where, [&](const Record& record) {
            CheckTypeId(record, where);
            if (record.name != "NAV_CHK")
                return;
            int32_t bookId = -1;
            // A book without an id is reported but still read; its pages are filed under -1.
            if (!record.Int(kBookId, bookId))
                Finding(where + ": no book id");
            int32_t count = 0;
            // The return leaves this record only; the walk goes on to the next record of the book.
            if (!record.Int(kBookPageCount, count) || count < 0 || count > kMostPages) {
                Finding(where + ": no page count or an impossible one (" + std::to_string(count) + ")");
                return;
            }
            for (int i = 0; i < count; ++i) {
                const std::string entry = where + " entry " + std::to_string(i) + " " + Quoted(record.Text(kBookPageName + i));
                int32_t pageId = -1;
                int32_t d[4] = {0, 0, 0, 0};
                bool all = record.Int(kBookPageId + i, pageId);
                for (int k = 0; k < 4; ++k)
                    all = record.Int(kBookPageGuid[k] + i, d[k]) && all;
                // An entry counts as empty when its page id or a word of its GUID is missing, or
                // when the page id is -1. The rest of the list is still read.
                if (!all || pageId == -1) {
                    Finding(entry + ": an entry in the page count without its page");
                    continue;
                }
                // The page is noted as listed whether or not its file exists, so a jump to it is
                // not called loose when just the file is missing.
                m_pagesByBook[bookId].insert(GuidText(d));
                // The file name is built from the page id and the GUID's first two words, all in
                // hex. Page id 18 with the GUID words 1, 2, 0, 0 gives
                // 000000120000000100000002.PG; the last two words are added only if one of them is
                // not zero.
                std::string file = Hex8(static_cast<uint32_t>(pageId)) + Hex8(static_cast<uint32_t>(d[0])) +
                                   Hex8(static_cast<uint32_t>(d[1]));
                if (d[2] != 0 || d[3] != 0)
                    file += Hex8(static_cast<uint32_t>(d[2])) + Hex8(static_cast<uint32_t>(d[3]));
                page(PageEntry {entry, file + ".PG", bookId, GuidText(d)});
            }
        });
    }

    void CheckPage(const PageEntry& entry)
    {
        const std::string& name = entry.file;
        const std::string where = "page " + name;
        Bytes file = SubFile(name);
        if (!file.empty() && file[0] == '!') {
            if (file.size() < static_cast<size_t>(kPackedHeader)) {
                Finding(where + ": packed form cut short");
                return;
            }
            const int plain = Le32(&file[1]);
            const int packed = Le32(&file[5]);
            if (plain < 0 || plain > kLargestPlainPage || packed < 0 ||
                static_cast<size_t>(packed) > file.size() - kPackedHeader) {
                Finding(where + ": impossible packed lengths");
                return;
            }
            Bytes out(static_cast<size_t>(plain));
            uLongf outLength = static_cast<uLongf>(plain);
            // outLength goes in as the room in the buffer and comes back as the bytes written.
            // Data that inflates cleanly but to fewer bytes than claimed is therefore caught by
            // the second test.
            if (uncompress(out.data(), &outLength, &file[kPackedHeader], static_cast<uLong>(packed)) != Z_OK ||
                outLength != static_cast<uLongf>(plain)) {
                Finding(where + ": packed form does not inflate to its length");
                return;
            }
            file.swap(out);
        }
        WalkRecords(file, where, [&](const Record& record) {
            CheckTypeId(record, where);
            CheckReferences(record, where);
            // The page's own record names the book and the page that list it.
            if (record.name == "PAGEDATA") {
                int32_t book = -1;
                int32_t d[4] = {0, 0, 0, 0};
                bool all = record.Int(kPageBook, book);
                for (int i = 0; i < 4; ++i)
                    all = record.Int(kPageGuid[i], d[i]) && all;
                // The comparison is made only when the record holds the book id and all four GUID
                // words; one that lacks any of them is passed over.
                if (all && (book != entry.bookId || GuidText(d) != entry.guid))
                    Finding(where + " \"PAGEDATA\": names page " + GuidText(d) + " in book " + std::to_string(book) +
                            ", but book " + std::to_string(entry.bookId) + " lists it as " + entry.guid);
            }
        });
    }

    Bytes m_file;
    int m_sectorSize = 0;
    size_t m_tables = 0;
    std::vector<std::vector<int>> m_chains;
    std::map<std::string, std::pair<int, int>> m_named; // name: slot and size
    std::map<int32_t, std::set<std::string>> m_pagesByBook; // book id: page GUIDs
    // A multimap, so that several jumps to the same page each keep their place and are each
    // reported.
    std::multimap<std::pair<int32_t, std::string>, std::string> m_jumps; // book id and page: where
    std::vector<std::string> m_findings;
    std::vector<std::string> m_looseEnds;
};

} // namespace

std::vector<std::string> CheckCourse(const std::string& path)
{
    return Checker().Run(path);
}

std::vector<std::string> LooseEnds(const std::string& path)
{
    Checker checker;
    // Run is called for what it leaves in the checker; its findings are not needed here.
    checker.Run(path);
    return checker.LooseEnds();
}

::testing::AssertionResult CourseIsSound(const std::string& path)
{
    Checker checker;
    const std::vector<std::string> findings = checker.Run(path);
    const std::vector<std::string>& loose = checker.LooseEnds();
    std::vector<std::string> damage;
    // Loose ends are recognised by their full text, so Run must give both lists exactly the same
    // string.
    for (const std::string& finding : findings)
        if (std::find(loose.begin(), loose.end(), finding) == loose.end())
            damage.push_back(finding);
    if (damage.empty())
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << path << " is damaged in " << damage.size() << " place(s):";
    for (const std::string& finding : damage)
        text << "\n  " << finding;
    return ::testing::AssertionFailure() << text.str();
}

::testing::AssertionResult CourseIsWhole(const std::string& path)
{
    // The loose ends are not taken out here, so a course that passes CourseIsSound can still fail
    // this.
    const std::vector<std::string> findings = CheckCourse(path);
    if (findings.empty())
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << path << " points at nothing in " << findings.size() << " place(s):";
    for (const std::string& finding : findings)
        text << "\n  " << finding;
    return ::testing::AssertionFailure() << text.str();
}

} // namespace testsupport
