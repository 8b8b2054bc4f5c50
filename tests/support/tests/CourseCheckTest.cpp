/*
 * Tests the course check by breaking copies of a sample course, one kind of fault for each case,
 * and looking for the finding that names it. Most cases rewrite a page or book file: it is read
 * through the store, inflated if packed, changed at known offsets without changing its length, and
 * written back. The store is closed before the check reads the course from its path. The helpers
 * walk the records and their variables by hand, byte by byte.
 */
#include "tests/support/CourseCheck.h"

#include "platform/core/Path.h"
#include "platform/core/StringArray.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CheckCourse;

// A copy of the sample course in a folder named beyond ASCII.
struct CourseCopy {
    // Throws if the folder or the copy cannot be made, so a test never runs on half a course. Each
    // object has its own copy, and damage done to it does not reach the sample.
    CourseCopy()
    {
        std::filesystem::create_directories(dir.file("Übungen"));
        path = dir.file("Übungen/Kürs.QXC");
        std::filesystem::copy_file(SAMPLE_COURSE_FILE, path);
    }
    testsupport::TempDir dir;
    std::string path;
};

// A page file's plain form (packed pages are inflated).
std::string Plain(const std::string& bytes)
{
    // A packed file starts with '!', then holds its plain size in four bytes and the zlib stream
    // from byte 9 on; anything else, an empty file included, is returned as it is.
    if (bytes.empty() || bytes[0] != '!')
        return bytes;
    uint32_t plain = 0;
    std::memcpy(&plain, bytes.data() + 1, 4);
    std::string out(plain, '\0');
    uLongf length = plain;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(bytes.data()) + 9, static_cast<uLong>(bytes.size() - 9)),
              Z_OK);
    return out;
}

int32_t Get32(const std::string& b, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void Put32(std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Calls back with the offset of each top-level record of a chunk file.
void ForEachRecord(const std::string& file, const std::function<void(size_t)>& visit)
{
    // The header size stands at +20 and the data size at +28; the next record follows both: 64 and
    // 100 at offset 0 put it at 164. A header size of 0 ends the walk. The sizes are read again
    // after the visit, so a visitor must leave them alone.
    for (size_t at = 0; at + 64 <= file.size() && file.compare(at, 3, "CHK") == 0 && Get32(file, at + 20) != 0;
         at += static_cast<size_t>(Get32(file, at + 20) + Get32(file, at + 28)))
        visit(at);
}

// The offset of the data of an integer variable of the record at `record`,
// 0 when the record has none of that id.
size_t IntAt(const std::string& file, size_t record, int id)
{
    // Variables fill the record's data, each with its id at +8, its whole size at +12, its kind at
    // +16 and its value from +28. With a header of 64 at record 100, the first variable starts at
    // 164 and its value at 192; a size of 32 puts the next at 196.
    const size_t data = record + static_cast<size_t>(Get32(file, record + 20));
    const size_t end = data + static_cast<size_t>(Get32(file, record + 28));
    // A size of 0 or less ends the walk, which would otherwise stand still or run backwards. Kind
    // 0 is taken as an integer; the loops that look for variable 25 ask for kind 1, a string.
    for (size_t at = data; at + 28 <= end && Get32(file, at + 12) > 0; at += static_cast<size_t>(Get32(file, at + 12)))
        if (Get32(file, at + 8) == id && Get32(file, at + 16) == 0)
            return at + 28;
    return 0;
}

std::string RecordName(const std::string& file, size_t record) { return file.substr(record + 4, std::strlen(file.c_str() + record + 4)); }

// The list from the store is owned and freed here; a null one gives no names. The suffix is
// compared with its case, and a name that is nothing but the suffix is left out.
std::vector<std::string> SubFileNames(CPmtStore& store, const std::string& suffix)
{
    std::vector<std::string> names;
    std::unique_ptr<CStringArray> all(store.GetSubFileNames());
    for (INT_PTR i = 0; all && i < all->GetSize(); ++i) {
        const std::string name = all->GetAt(i).GetString();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    return names;
}

// Opens the course for writing, lets the damage change it, and closes it.
void Damage(const std::string& path, const std::function<void(CPmtStore&)>& damage)
{
    storetest::MessageRecorder messages;
    CPmtStore store;
    // A failed ASSERT leaves only the function it stands in: here no damage is done, but one
    // inside a damage function returns to this one, which still closes the store.
    ASSERT_TRUE(store.Open(platform::ProgramPath(path), TRUE));
    ASSERT_TRUE(store.LoadTables());
    damage(store);
    ASSERT_TRUE(store.Close());
}

// Changes the records that `change` accepts in the first file with the
// suffix that has any, and writes that file back in its plain form.
void ChangeRecord(CPmtStore& store, const std::string& suffix, const std::function<bool(std::string&, size_t)>& change)
{
    for (const std::string& name : SubFileNames(store, suffix)) {
        std::string file = Plain(storetest::ReadSubFile(store, name.c_str()));
        bool changed = false;
        // The call stands before || so that it runs for every record; the other way round, the
        // first change would end the calls and leave later matching records of the file as they
        // were.
        ForEachRecord(file, [&](size_t record) { changed = change(file, record) || changed; });
        if (changed) {
            storetest::WriteSubFile(store, name.c_str(), file);
            return;
        }
    }
    // Without this, a case that found nothing to change would look like a fault the check had
    // missed.
    ADD_FAILURE() << "no record to change in the " << suffix << " files";
}

bool SetTypeId(std::string& file, size_t record, const std::string& name, int32_t typeId)
{
    if (RecordName(file, record) != name)
        return false;
    Put32(file, record + 24, typeId);
    return true;
}

// The first medium a page record names (variable 25).
std::string NamedMedium(CPmtStore& store)
{
    for (const std::string& name : SubFileNames(store, ".PG")) {
        const std::string file = Plain(storetest::ReadSubFile(store, name.c_str()));
        std::string medium;
        ForEachRecord(file, [&](size_t record) {
            const size_t data = record + static_cast<size_t>(Get32(file, record + 20));
            const size_t end = data + static_cast<size_t>(Get32(file, record + 28));
            // Stops at the first name that is not empty. The remaining records are still visited,
            // but for them the loop ends before its first step.
            for (size_t at = data; medium.empty() && at + 28 <= end && Get32(file, at + 12) > 0;
                 at += static_cast<size_t>(Get32(file, at + 12)))
                if (Get32(file, at + 8) == 25 && Get32(file, at + 16) == 1)
                    medium = file.c_str() + at + 28;
        });
        if (!medium.empty())
            return medium;
    }
    ADD_FAILURE() << "no page names a medium";
    return std::string();
}

bool Mentions(const std::vector<std::string>& findings, const std::string& text)
{
    for (const std::string& finding : findings)
        if (finding.find(text) != std::string::npos)
            return true;
    return false;
}

std::string Listed(const std::vector<std::string>& findings)
{
    std::string text;
    for (const std::string& finding : findings)
        text += "\n  " + finding;
    return text;
}

// The ground for the damage cases: only if the untouched copy gives no findings can a finding
// there be put down to the damage.
TEST(CourseCheck, FindsNothingInTheSampleCourse)
{
    CourseCopy course;
    const std::vector<std::string> findings = CheckCourse(course.path);
    EXPECT_TRUE(findings.empty()) << Listed(findings);
    EXPECT_COURSE_WHOLE(course.path);
}

struct DamageCase {
    // Becomes the end of the test's name, so it must be unique among the cases and hold no spaces
    // or punctuation.
    const char* what;
    std::function<void(CPmtStore&)> damage;
    const char* finding; // a part of the text the check gives
    // A jump to a page that no book lists: a loose end, not damage.
    bool looseEnd = false;
};

class CourseCheckDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(CourseCheckDamage, FindsTheFault)
{
    const DamageCase& c = GetParam();
    CourseCopy course;
    Damage(course.path, c.damage);
    const std::vector<std::string> findings = CheckCourse(course.path);
    EXPECT_TRUE(Mentions(findings, c.finding)) << "looked for \"" << c.finding << "\" in:" << Listed(findings);
    // EXPECT_NONFATAL_FAILURE passes only if its statement fails exactly once, not fatally, and
    // with this text in the message: the assertion itself must report the damage, not just the
    // list of findings.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(testsupport::CourseIsWhole(course.path)), c.finding);
    const std::vector<std::string> loose = testsupport::LooseEnds(course.path);
    // CheckCourse reports a loose end as well, but LooseEnds tells it apart and the milder
    // EXPECT_COURSE_SOUND lets it pass. Real damage must leave LooseEnds empty and fail both
    // assertions.
    if (c.looseEnd) {
        EXPECT_TRUE(Mentions(loose, c.finding)) << "looked for \"" << c.finding << "\" in:" << Listed(loose);
        EXPECT_COURSE_SOUND(course.path);
    } else {
        EXPECT_TRUE(loose.empty()) << Listed(loose);
        EXPECT_NONFATAL_FAILURE(EXPECT_COURSE_SOUND(course.path), c.finding);
    }
}


INSTANTIATE_TEST_SUITE_P(
    Faults, CourseCheckDamage,
    ::testing::Values(
        DamageCase {"PageFileGone",
                    [](CPmtStore& store) {
                        const std::vector<std::string> pages = SubFileNames(store, ".PG");
                        ASSERT_FALSE(pages.empty());
                        EXPECT_TRUE(CPmtSubFile(&store).Delete(pages.front().c_str()));
                    },
                    "no page file"},
        DamageCase {"MediumGone",
                    [](CPmtStore& store) {
                        // The name is taken from a page, so that something in the course still
                        // asks for the medium once it is gone.
                        const std::string medium = NamedMedium(store);
                        EXPECT_TRUE(CPmtSubFile(&store).Delete(medium.c_str())) << medium;
                    },
                    "which the course does not hold"},
        // No book lists the page: to the check it is one the author
        // deleted after the jump was made, a loose end.
        DamageCase {"JumpToAnUnlistedPage",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) {
                            const size_t code = IntAt(file, record, 14000);
                            const size_t guid = IntAt(file, record, 14005);
                            // Takes records whose variable 14000 is 0 and whose 14005 is not, so
                            // that there is a target to spoil. An offset of 0 means the variable
                            // is missing, and is tested before Get32 reads there.
                            if (!code || !guid || Get32(file, code) != 0 || Get32(file, guid) == 0)
                                return false;
                            // XOR with a constant other than 0 changes whatever value stands
                            // there: 1 becomes 0x5A5A5A5B.
                            Put32(file, guid, Get32(file, guid) ^ 0x5A5A5A5A);
                            return true;
                        });
                    },
                    "which that book does not list", true},
        // The page is there, but in another book than the jump names: a
        // reader looks for it in that book only.
        DamageCase {"JumpNamingAnotherBook",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) {
                            const size_t code = IntAt(file, record, 14000);
                            const size_t book = IntAt(file, record, 14004);
                            const size_t guid = IntAt(file, record, 14005);
                            if (!code || !book || !guid || Get32(file, code) != 0 || Get32(file, guid) == 0)
                                return false;
                            // Picks a book that differs from the present one: 1 becomes 2, and
                            // anything else becomes 1. Variable 14005 is left alone, so only the
                            // pairing of book and page is wrong.
                            Put32(file, book, Get32(file, book) == 1 ? 2 : 1);
                            return true;
                        });
                    },
                    "which that book does not list"},
        DamageCase {"JumpToNoBook",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) {
                            const size_t code = IntAt(file, record, 14000);
                            const size_t book = IntAt(file, record, 14004);
                            if (!code || !book || Get32(file, code) != 0)
                                return false;
                            Put32(file, book, 4711);
                            return true;
                        });
                    },
                    "in book 4711, which is no book of the course"},
        DamageCase {"PageRecordOfAnotherBook",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) {
                            const size_t book = IntAt(file, record, 206);
                            if (RecordName(file, record) != "PAGEDATA" || !book)
                                return false;
                            Put32(file, book, Get32(file, book) + 100);
                            return true;
                        });
                    },
                    "\"PAGEDATA\": names page"},
        DamageCase {"PictureWithoutItsMedium",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) {
                            if (RecordName(file, record) != "IMAGE")
                                return false;
                            const size_t data = record + static_cast<size_t>(Get32(file, record + 20));
                            const size_t end = data + static_cast<size_t>(Get32(file, record + 28));
                            for (size_t at = data; at + 28 <= end && Get32(file, at + 12) > 0;
                                 at += static_cast<size_t>(Get32(file, at + 12)))
                                if (Get32(file, at + 8) == 25 && Get32(file, at + 16) == 1) {
                                    // A zero first byte makes the name an empty string while the
                                    // variable keeps its size, so the walk over records and
                                    // variables still works.
                                    file[at + 28] = '\0';
                                    return true;
                                }
                            return false;
                        });
                    },
                    "\"IMAGE\": an element without the name of its medium"},
        DamageCase {"ChainNoEntryNames",
                    [](CPmtStore& store) {
                        // A free slot given a free sector as its chain, in
                        // the tables as they stand in the file.
                        const CString held = store.GetFilePath();
                        const std::string path = platform::NativePath(held.GetString());
                        int slot = 0;
                        // A head of -1 marks a free slot; the directory's own slot is passed over
                        // whatever its head is.
                        while (slot < store.GetSlotCount() &&
                               (store.GetSlotHead(slot) != -1 || slot == store.GetDirectorySlot()))
                            ++slot;
                        int sector = 0;
                        while (sector < store.GetSectorCount() && store.GetSectorLink(sector) != -1)
                            ++sector;
                        ASSERT_LT(sector, store.GetSectorCount());
                        const size_t slots = static_cast<size_t>(store.GetSlotCount());
                        // The file holds 96 bytes, four bytes for each slot, four for each sector,
                        // then the sectors. With 10 slots, 20 sectors of 512 bytes and sector 3
                        // chosen, that sector ends at 96 + 120 + 4 * 512 = 2264.
                        const size_t end = 96 + 4 * (slots + static_cast<size_t>(store.GetSectorCount())) +
                                           (static_cast<size_t>(sector) + 1) * static_cast<size_t>(store.GetSectorSize());
                        // Closed first, so that the bytes are edited while the store does not have
                        // the file open; the counts above had to be read before this.
                        ASSERT_TRUE(store.Close());
                        std::vector<unsigned char> bytes = storetest::ReadBytes(path);
                        if (bytes.size() < end)
                            bytes.resize(end);
                        // With the same numbers and slot 4, the head goes to 96 + 16 = 112 and the
                        // link to 96 + 4 * 13 = 148. The link is -2 because -1 would leave the
                        // sector free.
                        storetest::PutLe32(bytes, 96 + 4 * static_cast<size_t>(slot), static_cast<uint32_t>(sector));
                        storetest::PutLe32(bytes, 96 + 4 * (slots + static_cast<size_t>(sector)), static_cast<uint32_t>(-2));
                        storetest::WriteBytes(path, bytes);
                        // Opened again because Damage closes the store after this and expects that
                        // to succeed.
                        ASSERT_TRUE(store.Open(held, FALSE));
                    },
                    "no directory entry names it"},
        DamageCase {"BookOfAnotherTypeId",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".NAV", [](std::string& file, size_t record) { return SetTypeId(file, record, "NAV_CHK", 1); });
                    },
                    "record \"NAV_CHK\" has type id 1, not 50000"},
        DamageCase {"ButtonOfAnotherTypeId",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) { return SetTypeId(file, record, "FCNBT", 12345); });
                    },
                    "record \"FCNBT\" has type id 12345, not 100"},
        DamageCase {"PictureOfAnotherTypeId",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) { return SetTypeId(file, record, "IMAGE", 7); });
                    },
                    "record \"IMAGE\" has type id 7, not 10000"},
        DamageCase {"UnsetPictureId",
                    [](CPmtStore& store) {
                        // An id of -1 is tried besides the wrong positive ones: an unset id must
                        // be reported too, not passed over.
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) { return SetTypeId(file, record, "IMAGE", -1); });
                    },
                    "record \"IMAGE\" has type id -1, not 10000"},
        DamageCase {"UnsetPageId",
                    [](CPmtStore& store) {
                        ChangeRecord(store, ".PG", [](std::string& file, size_t record) { return SetTypeId(file, record, "PAGEDATA", -1); });
                    },
                    "record \"PAGEDATA\" has type id -1, not 200"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.what); });

TEST(CourseCheck, SaysWhyAFileIsNoCourse)
{
    testsupport::TempDir dir;
    storetest::WriteBytes(dir.file("x.QXC"), std::vector<unsigned char>(200, 'x'));
    // The whole list is compared, so the reason must be the only finding, with nothing after it.
    EXPECT_EQ(CheckCourse(dir.file("x.QXC")), std::vector<std::string> {"not a course file (no course header)"});
    EXPECT_EQ(CheckCourse(dir.file("none.QXC")), std::vector<std::string> {"cannot be read"});
}

} // namespace
