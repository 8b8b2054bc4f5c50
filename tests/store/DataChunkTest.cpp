/*
 * Fixes the stored form of records and their behaviour when bytes are damaged. The checksum
 * routines are compared with known values first, then the layout, growth, value access and nesting
 * of CDataChunk, and later the loading, walking, dumping and mending of stored bytes. Tests with
 * altered bytes build a record, turn it into bytes with StoredRecord, change something at a known
 * offset and load or walk the result. Those offsets assume a 64-byte header followed by entries
 * with a 28-byte head, so a change of layout has to be carried into them by hand.
 */
#include "platform/core/DWordArray.h"
#include "platform/core/MemFile.h"
#include "store/Crc16Table.h"
#include "resources/ids/HexDumpDlg.h"
#include "store/ChunkFile.h"
#include "store/Crc.h"
#include "store/DataChunk.h"
#include "store/StoreServices.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <functional>
#include <vector>

using storetest::Le32;
using storetest::MessageRecorder;
using storetest::StoredRecord;

namespace {

// The record CRC computed bit by bit, as the register update is defined.
uint32_t ReferenceCrc32(const unsigned char* p, size_t n, uint32_t crc)
{
    for (size_t i = 0; i < n; ++i) {
        // The byte enters at the low end of the register and is shifted out to the right, which is
        // why the polynomial is used in its bit-reversed form.
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // The register is returned without a final inversion, so it can serve as the start value of a
    // following range.
    return crc;
}

} // namespace

// ---------------------------------------------------------------------------
// Checksums

TEST(Crc32, CheckValueEmptyRangeAndReference)
{
    // The usual CRC-32 of these nine digits is 0xCBF43926. Without the final inversion the
    // register holds its complement, 0x340BC6D9.
    EXPECT_EQ(0x340BC6D9u, ComputeCrc32("123456789", 9, 0xFFFFFFFFu));
    // An empty range must hand the start value back unchanged.
    EXPECT_EQ(0x12345678u, ComputeCrc32("abc", 0, 0x12345678u));

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<unsigned char> data(5000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    // Lengths that are no multiple of four stand beside 1024, and start values other than all ones
    // are included, so neither the tail of a range nor the start value can be ignored.
    const struct {
        size_t length;
        uint32_t start;
    } cases[] = {{1, 0xFFFFFFFFu}, {3, 0}, {17, 0xDEADBEEFu}, {1024, 0xFFFFFFFFu}, {4999, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceCrc32(data.data(), c.length, c.start),
                  ComputeCrc32(data.data(), static_cast<unsigned>(c.length), c.start))
            << c.length;
    // Chained calls continue where the previous one stopped.
    uint32_t part = ComputeCrc32(data.data(), 100, 0xFFFFFFFFu);
    EXPECT_EQ(ComputeCrc32(data.data(), 300, 0xFFFFFFFFu), ComputeCrc32(data.data() + 100, 200, part));
}

TEST(Crc16, TableAndValues)
{
    // Index 64 shifts down to 1 in six steps; the seventh gives 0xA001 and the eighth (0xA001 >>
    // 1) ^ 0xA001 = 0xF001.
    EXPECT_EQ(0xF001, Crc16Table[64]);
    EXPECT_EQ(0x4040, Crc16Table[255]);
    EXPECT_EQ(0x9738, ComputeCrc16("abc", 3));
    EXPECT_EQ(0, ComputeCrc16("", 0));
    EXPECT_EQ(0x9738, ComputeCrc16String("abc", 0));
    // The string form takes a start register instead of a length, so a text can be checked in
    // pieces: "RIS" continued from the result of "PA" equals "PARIS" in one go.
    EXPECT_EQ(ComputeCrc16("PARIS", 5), ComputeCrc16String("RIS", ComputeCrc16("PA", 2)));
}

TEST(Crc16, ScriptWriter)
{
    CMemFile mem;
    WriteCrc16Script(mem);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    // Writing left the file position at the end; without going back, the read would deliver
    // nothing.
    mem.SeekToBegin();
    mem.Read(text.data(), static_cast<UINT>(text.size()));
    // Position 0 is demanded, not just a match: the script has to begin with the table, four
    // values to a line.
    EXPECT_EQ(0u, text.find("var ct = new Array();\r\n ct[0]=0x0000; ct[1]=0xC0C1; ct[2]=0xC181; ct[3]=0x0140;\r\n"));
    EXPECT_NE(std::string::npos, text.find(" ct[252]=0x4100; ct[253]=0x81C1; ct[254]=0x8081; ct[255]=0x4040;\r\n\r\n"
                                           "function crc16Add(crc, c)\r\n"));
    EXPECT_NE(std::string::npos, text.find("{ return(((crc>>8) & 0x00ff) ^ (ct[(crc ^ c) & 0x00ff])); };\r\n\r\n\r\n"));
    // The tail must be the very end of the text, so its last occurrence is compared with the
    // text's length less the tail's own length.
    EXPECT_EQ(text.size() - std::strlen("  return(uCrc);\r\n};\r\n\r\n"), text.rfind("  return(uCrc);\r\n};\r\n\r\n"));
}

// ---------------------------------------------------------------------------
// Layout

TEST(DataChunk, NewRecordHeaderIsByteExact)
{
    CDataChunk record;
    record.SetName("PAGEDATA");
    record.SetInt(4, 0x01020304);
    auto bytes = StoredRecord(record);
    // A 64-byte header and one integer entry of 32 bytes; the unused part of the capacity is not
    // stored.
    ASSERT_EQ(64u + 32u, bytes.size());
    // Bytes 4 to 15 carry the name: eight letters, the terminator and three blanks as filling.
    const unsigned char head[16] = {'C', 'H', 'K', 0, 'P', 'A', 'G', 'E', 'D', 'A', 'T', 'A', 0, ' ', ' ', ' '};
    EXPECT_EQ(0, std::memcmp(head, bytes.data(), 16));
    EXPECT_EQ(0u, Le32(bytes, 16));
    EXPECT_EQ(64u, Le32(bytes, 20));
    EXPECT_EQ(0xFFFFFFFFu, Le32(bytes, 24)); // type id unset
    // The used length counts the entries alone, without the 64 bytes of the header.
    EXPECT_EQ(32u, Le32(bytes, 28));         // used
    EXPECT_EQ(512u, Le32(bytes, 32));        // capacity
    EXPECT_EQ(0u, Le32(bytes, 36));          // no memory address in a file
    // The CRC covers the entries from byte 64 on. Changing a header word therefore does not make
    // it wrong, which the tests that alter header words have to reckon with.
    EXPECT_EQ(ComputeCrc32(bytes.data() + 64, 32, 0xFFFFFFFFu), Le32(bytes, 40));
    EXPECT_EQ(1u, Le32(bytes, 44)); // modified
    for (int i = 48; i < 60; ++i)
        EXPECT_EQ(0, bytes[static_cast<size_t>(i)]);
    EXPECT_EQ(0, std::memcmp("ECH", bytes.data() + 60, 4));
    // The integer entry.
    const unsigned char entry[32] = {'I', 'N', 'T', 0, 0, 0, 0, 0, 4, 0, 0, 0, 32, 0, 0, 0,
                                     0,   0,   0,   0, 4, 0, 0, 0, '-', '-', '-', '>', 4, 3, 2, 1};
    // In order: type text, version 0, id 4, entry size 32, a zero word, data length 4, the marker
    // "--->" and, from byte 28, the value with its low byte first.
    EXPECT_EQ(0, std::memcmp(entry, bytes.data() + 64, 32));
}

TEST(DataChunk, EntrySizes)
{
    const struct {
        int length;
        int size;
    } strings[] = {{0, 48}, {4, 48}, {13, 48}, {16, 64}, {20, 64}, {100, 144}};
    // The listed sizes fit 32 + 16 * (length / 16 + 1) in whole numbers: 13 gives 48, 16 already
    // gives 64, and 100 gives 144.
    for (const auto& c : strings) {
        CDataChunk record;
        // One character more than the length keeps the source buffer from being empty in the row
        // with length 0.
        std::vector<char> text(static_cast<size_t>(c.length) + 1, 'x');
        ASSERT_TRUE(record.SetCharArray(9, c.length, text.data()));
        EXPECT_EQ(c.size, record.GetUsedLength()) << c.length;
        EXPECT_EQ(c.size, record.FindVariable(9)->GetSize());
        EXPECT_EQ(c.length, record.FindVariable(9)->GetDataLength());
    }
    CDataChunk record;
    record.SetInt(1, 5);
    EXPECT_EQ(32, record.GetUsedLength());
    record.SetDouble(2, 1.5);
    // Numbers are not rounded up as character data is: the double takes its 28-byte head and 8
    // bytes of value, so 32 + 36 = 68.
    EXPECT_EQ(68, record.GetUsedLength());
}

TEST(DataChunk, GrowthAndMoves)
{
    CDataChunk record;
    record.SetInt(1, 1);
    EXPECT_EQ(512, record.GetCapacity());
    std::vector<char> big(600, 'b');
    record.SetCharArray(2, 600, big.data());
    // An entry for 600 bytes takes 640, and 32 + 640 no longer fits into 512. The capacity then
    // grows by the size of the new entry, to 1152.
    EXPECT_EQ(512 + 640, record.GetCapacity());

    CDataChunk moves;
    moves.SetCharArray(1, 13, "thirteen byte");
    moves.SetInt(2, 7);
    int used = moves.GetUsedLength();
    moves.SetCharArray(1, 20, "twenty bytes of text");
    // With 13 bytes the entry takes 48, with 20 it takes 64. The old entry is removed and a larger
    // one appended, so the record grows from 80 to 96 bytes.
    EXPECT_EQ(used + 16, moves.GetUsedLength());
    EXPECT_EQ(2, moves.GetVariableAt(0)->GetId()); // the string moved behind the integer
    EXPECT_EQ(1, moves.GetVariableAt(1)->GetId());
    EXPECT_EQ(64, moves.GetVariableAt(1)->GetSize());
    // The caller owns the returned list. Its ids follow the order of storage, which the move above
    // has changed, so an index kept from before a setter call may point at another variable.
    std::unique_ptr<CDWordArray> ids(moves.GetVariableIds());
    ASSERT_TRUE(ids);
    ASSERT_EQ(2, ids->GetSize());
    EXPECT_EQ(2u, ids->GetAt(0));
    EXPECT_EQ(1u, ids->GetAt(1));

    EXPECT_TRUE(moves.DeleteVariable(2));
    // Deleting closes the gap: 96 - 32 leaves 64, and the string moves up to index 0.
    EXPECT_EQ(64, moves.GetUsedLength());
    EXPECT_EQ(1, moves.GetVariableAt(0)->GetId());
    EXPECT_FALSE(moves.DeleteVariable(2));
}

TEST(DataChunk, GettersSettersAndModifiedFlag)
{
    CDataChunk record;
    record.SetInt(10, 42);
    // Adding the entry marked the record as modified, so the flag is cleared before each write
    // whose effect on it is to be seen.
    record.SetModified(0);
    EXPECT_TRUE(record.SetInt(10, 42));
    EXPECT_FALSE(record.IsModified());
    EXPECT_TRUE(record.SetInt(10, 43));
    EXPECT_TRUE(record.IsModified());

    int value = 0;
    // A missing id gives FALSE, yet the default is still written to the output.
    EXPECT_FALSE(record.GetIntOrDefault(99, -7, value));
    EXPECT_EQ(-7, value);
    // An id keeps the type it was created with. Setters of another type refuse and do not replace
    // the entry.
    EXPECT_FALSE(record.SetDouble(10, 1.0)); // another type under that id
    EXPECT_FALSE(record.SetPsz(10, "x"));

    record.SetCharArray(20, 6, "ab\0cd");
    // All six bytes are stored, but reading as a string ends at the first zero, so "cd" is not
    // seen.
    EXPECT_EQ(CString("ab"), record.GetString(20));
    CString out = "untouched";
    // Unlike GetIntOrDefault, a failed LookupString leaves the output as it was.
    EXPECT_FALSE(record.LookupString(21, out));
    EXPECT_EQ(CString("untouched"), out);
    // Id 10 exists but is an integer; asking for it as a string gives an empty one.
    EXPECT_EQ(CString(""), record.GetString(10));

    // A string stored without its terminator is not read past its data.
    record.SetCharArray(22, 3, "xyz");
    EXPECT_EQ(CString("xyz"), record.GetString(22));

    record.SetModified(0);
    EXPECT_TRUE(record.SetString(23, "same"));
    // The first SetString added the entry and set the flag. It is cleared once more so that the
    // repeated write is judged alone.
    record.SetModified(0);
    EXPECT_TRUE(record.SetString(23, "same"));
    EXPECT_FALSE(record.IsModified());

    double d = 0;
    record.SetDouble(30, 2.25);
    EXPECT_TRUE(record.GetDouble(30, d));
    EXPECT_EQ(2.25, d);
}

TEST(DataChunk, NumbersAreComparedAsValuesAndKeepTheirType)
{
    CDataChunk record;
    ASSERT_TRUE(record.SetInt(1, -5));
    // Negative zero equals 0.0 as a value but differs in its bytes, so the row "equal double"
    // would fail if the setter compared bytes.
    ASSERT_TRUE(record.SetDouble(2, -0.0));
    struct Case {
        const char* what;
        std::function<BOOL(CDataChunk&)> set;
        bool modified;
    } cases[] = {
        {"same integer", [](CDataChunk& r) { return r.SetInt(1, -5); }, false},
        {"other integer", [](CDataChunk& r) { return r.SetInt(1, 5); }, true},
        {"equal double", [](CDataChunk& r) { return r.SetDouble(2, 0.0); }, false},
        {"other double", [](CDataChunk& r) { return r.SetDouble(2, 0.25); }, true},
        {"new integer", [](CDataChunk& r) { return r.SetInt(3, 0); }, true},
        {"new double", [](CDataChunk& r) { return r.SetDouble(4, 0.0); }, true},
    };
    // The rows share one record and depend on their order: "same integer" must run while id 1
    // still holds -5, and the reads after the loop expect the last values written, 5 and 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.SetModified(0);
        EXPECT_TRUE(c.set(record));
        EXPECT_EQ(c.modified, record.IsModified() != 0);
    }
    int n = 0;
    double d = 1;
    EXPECT_TRUE(record.GetInt(1, n));
    EXPECT_EQ(5, n);
    EXPECT_TRUE(record.GetDouble(2, d));
    EXPECT_EQ(0.25, d);
    EXPECT_FALSE(record.GetInt(2, n)); // a double is no integer
    EXPECT_FALSE(record.GetDouble(1, d));
    EXPECT_FALSE(record.SetInt(2, 1));
    // The refused GetInt on the double did not touch n, which still holds the value read from id
    // 1.
    EXPECT_EQ(5, n);
    // Entries of 32 and 36 bytes.
    EXPECT_EQ(32, record.FindVariable(3)->GetSize());
    // A double entry is its 28-byte head and 8 bytes of value, four more than an integer entry.
    EXPECT_EQ(36, record.FindVariable(4)->GetSize());
}

TEST(DataChunk, CrcCheckReportsOnce)
{
    MessageRecorder boxes;
    CDataChunk record;
    record.SetInt(1, 1);
    EXPECT_TRUE(record.CheckCRC(TRUE, FALSE)); // disabled: nothing computed
    record.UpdateCRC(TRUE);
    EXPECT_TRUE(record.CheckCRC(TRUE, TRUE));
    // Setting a value does not bring the stored CRC up to date, so the next enabled check finds a
    // difference.
    record.SetInt(1, 2);
    // The first argument asks for a message, the second turns the check on. The silent failure
    // does not take over the new CRC either, or the reporting call below would succeed.
    EXPECT_FALSE(record.CheckCRC(FALSE, TRUE));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(record.CheckCRC(TRUE, TRUE));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("Invalid Chunk CRC", boxes.texts[0]);
    EXPECT_TRUE(record.CheckCRC(TRUE, TRUE)); // the new CRC was adopted
    record.SetInt(1, 3);
    EXPECT_FALSE(record.CheckCRC(TRUE, TRUE));
    EXPECT_EQ(1u, boxes.texts.size()); // reported at most once
}

TEST(DataChunk, NestedRecordRoundTripAndCopy)
{
    CDataChunk inner;
    inner.SetName("IMAGE");
    inner.SetTypeId(10000);
    inner.SetInt(0, 10);
    inner.SetString(25, "C:\\MEDIA\\PIC.BMP");
    CDataChunk outer;
    outer.SetName("PAGE");
    ASSERT_TRUE(outer.SetDataChunk(500, &inner));

    // Reading through a copy shows that the copied record carries the nested one with it.
    CDataChunk copy(outer);
    // The caller owns the record that GetSubChunk returns; for an id that does not exist it
    // returns null.
    std::unique_ptr<CDataChunk> back(copy.GetSubChunk(500));
    ASSERT_TRUE(back);
    EXPECT_EQ(CString("IMAGE"), back->GetName());
    EXPECT_EQ(10000, back->GetTypeId());
    int x = 0;
    EXPECT_TRUE(back->GetInt(0, x));
    EXPECT_EQ(10, x);
    EXPECT_EQ(CString("C:\\MEDIA\\PIC.BMP"), back->GetString(25));
    // UpdateCRC was never called on the inner record, yet the one read back carries a CRC that
    // matches its entries.
    EXPECT_EQ(ComputeCrc32(back->GetBuffer(), static_cast<unsigned>(back->GetUsedLength()), 0xFFFFFFFFu), back->GetCRC());
    EXPECT_EQ(nullptr, copy.GetSubChunk(501));
}

TEST(DataChunk, UnnamedRecordIsNeverWritten)
{
    MessageRecorder boxes;
    CDataChunk record;
    // The record has a value and lacks only a name, so it is the missing name that makes it
    // refused.
    record.SetInt(1, 1);
    CMemFile mem;
    EXPECT_FALSE(record.WriteToFile(mem));
    // The refusal comes before the first byte, so the file does not end up with half a record.
    EXPECT_EQ(0u, mem.GetLength());
    EXPECT_EQ(nullptr, record.GetHandle(nullptr));
    CDataChunk outer;
    EXPECT_FALSE(outer.SetDataChunk(1, &record));
    EXPECT_TRUE(boxes.Saw("About to write out UNDEF chunk!"));
    EXPECT_TRUE(boxes.Saw("About to write out UNDEF chunk via GetHandle()!"));
}

TEST(DataChunk, BadVersionIsReported)
{
    MessageRecorder boxes;
    // The record also asks for the hex dump on itself.
    std::vector<int> dumped;
    // The installed services are copied and just the hex dump is replaced, which leaves the other
    // callbacks as they were.
    StoreServices services = GetStoreServices();
    services.showHexDump = [&dumped](CDataChunk& record) { dumped.push_back(record.GetUsedLength()); };
    // The vector that the callback refers to is declared earlier and therefore outlives the
    // installer.
    const StoreServicesInstaller installed(services);
    CDataChunk record;
    record.SetName("X");
    record.SetInt(1, 1);
    auto bytes = StoredRecord(record);
    bytes[64 + 4] = 1; // entry version 1
    CDataChunk loaded;
    // Loading accepts the record in spite of the entry's version; the lookup that follows returns
    // null.
    ASSERT_TRUE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(nullptr, loaded.FindVariable(1));
    EXPECT_TRUE(boxes.Saw("Invalid Variable Version"));
    EXPECT_EQ(dumped.size(), 1u);
}

// ---------------------------------------------------------------------------
// Records from outside

TEST(DataChunk, DamagedStoredRecordsAreRefused)
{
    CDataChunk record;
    record.SetName("NAV_CHK");
    record.SetInt(1, 1);
    record.SetString(2, "hello");
    const auto sound = StoredRecord(record);

    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Offsets below 64 are header words: 20 header size, 28 used length, 32 capacity. The integer
    // entry starts at 64 and the string entry at 64 + 32; inside an entry the size lies at 12 and
    // the data length at 20. An integer entry of 28 bytes, for example, would be all head with no
    // room for its four bytes of value.
    const Case cases[] = {
        {"used above capacity", 28, 2000},
        {"used past the end of the data", 32, 0x7FFFFFF0},
        {"negative used length", 28, 0xFFFFFFF0},
        {"header size 65", 20, 65},
        {"negative entry size", 64 + 12, 0xFFFFFFE0},
        {"entry smaller than its head", 64 + 12, 20},
        {"entry past the used length", 64 + 32 + 12, 4096},
        {"data longer than its entry", 64 + 32 + 20, 100},
        {"integer entry without room for its value", 64 + 12, 28},
    };
    for (const Case& c : cases) {
        auto bytes = sound;
        // The used length must not exceed the capacity, or this row would be refused for the same
        // reason as the first one. Both words are raised together, in place of the row's own
        // offset and value.
        if (std::string(c.what) == "used past the end of the data") {
            storetest::PutLe32(bytes, 28, 0x7FFFFF00);
            storetest::PutLe32(bytes, 32, 0x7FFFFF00);
        } else {
            storetest::PutLe32(bytes, c.offset, c.value);
        }
        CDataChunk loaded;
        CString why;
        EXPECT_FALSE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size()), nullptr, &why)) << c.what;
        EXPECT_FALSE(why.IsEmpty()) << c.what;
        // A refused load leaves no buffer behind, so no part of the damaged data can be reached
        // through the record.
        EXPECT_EQ(nullptr, loaded.GetBuffer()) << c.what;
    }
    CDataChunk loaded;
    int total = 0;
    // The third argument receives the length of the whole record, header included.
    ASSERT_TRUE(loaded.LoadFromBlock(sound.data(), static_cast<int>(sound.size()), &total));
    EXPECT_EQ(static_cast<int>(sound.size()), total);
    EXPECT_TRUE(loaded.CheckCRC(FALSE, TRUE));
    EXPECT_EQ(CString("hello"), loaded.GetString(2));
}

TEST(DataChunk, NestedRecordRunningPastItsEntryIsRefused)
{
    CDataChunk inner;
    inner.SetName("IN");
    inner.SetString(1, "payload");
    CDataChunk outer;
    outer.SetName("OUT");
    outer.SetDataChunk(7, &inner);
    auto bytes = StoredRecord(outer);
    // The nested header claims more used bytes than its entry carries.
    size_t nested = 64 + 28;
    // Raising the capacity as well keeps the nested header consistent in itself; what is wrong is
    // that 5000 bytes do not fit into the entry around it.
    storetest::PutLe32(bytes, nested + 28, 5000);
    storetest::PutLe32(bytes, nested + 32, 5000);
    CDataChunk loaded;
    // The outer record is sound and loads. The nested header is refused when the record is
    // fetched.
    ASSERT_TRUE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(nullptr, loaded.GetSubChunk(7));
}

TEST(DataChunk, HugeCapacityIsNotAllocated)
{
    CDataChunk record;
    record.SetName("R");
    record.SetInt(1, 1);
    auto bytes = StoredRecord(record);
    storetest::PutLe32(bytes, 32, 0x7FFFFFFF);
    CDataChunk loaded;
    ASSERT_TRUE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size())));
    // The buffer follows the 32 used bytes and not the capacity the header names; the next line
    // shows that it can still grow.
    EXPECT_EQ(32, loaded.GetCapacity());
    EXPECT_TRUE(loaded.SetString(2, "grows again"));
}

TEST(ChunkFile, WalkStopsAtZerosAndDamage)
{
    std::vector<unsigned char> file;
    for (int i = 0; i < 3; ++i) {
        CDataChunk record;
        CString name;
        name.Format("REC%d", i);
        record.SetName(name);
        record.SetInt(1, i);
        auto bytes = StoredRecord(record);
        // Each record takes 64 + 32 = 96 bytes, so the second one starts at 96 in the changes
        // below.
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    std::vector<CString> seen;
    auto collect = [&](CDataChunk& r) {
        seen.push_back(r.GetName());
        return TRUE;
    };
    std::vector<unsigned char> padded = file;
    padded.resize(file.size() + 32, 0);
    // Zeros behind the last record count as the regular end of the file, not as damage.
    EXPECT_EQ(CHUNKWALK_DONE, WalkChunkFile(padded.data(), static_cast<int>(padded.size()), collect));
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(CString("REC2"), seen[2]);

    seen.clear();
    auto damaged = file;
    storetest::PutLe32(damaged, 96 + 28, 0x10000); // second record's used length
    CString why;
    EXPECT_EQ(CHUNKWALK_DAMAGED, WalkChunkFile(damaged.data(), static_cast<int>(damaged.size()), collect, &why));
    // The walk hands out each record as it reaches it, so the one before the damage has already
    // been seen when the failure is returned.
    EXPECT_EQ(1u, seen.size());
    EXPECT_FALSE(why.IsEmpty());

    seen.clear();
    auto cut = file;
    // The second record keeps 40 bytes, less than its own header needs.
    cut.resize(96 + 40);
    EXPECT_EQ(CHUNKWALK_DAMAGED, WalkChunkFile(cut.data(), static_cast<int>(cut.size()), collect));

    seen.clear();
    auto foreign = file;
    // Breaking the first letter of "CHK" means that no record starts here. The walk ends there as
    // if done, whereas a record with a wrong length is reported as damaged.
    foreign[96] = 'X';
    EXPECT_EQ(CHUNKWALK_DONE, WalkChunkFile(foreign.data(), static_cast<int>(foreign.size()), collect));
    EXPECT_EQ(1u, seen.size());
}

// ---------------------------------------------------------------------------
// Text dump

TEST(DataChunk, TextDump)
{
    CDataChunk inner;
    inner.SetName("ZZZ");
    inner.SetInt(5, -3);
    CDataChunk page;
    page.SetName("PAGEDATA");
    page.SetString(203, "Intro");
    page.SetInt(7, 99);                 // never written
    page.SetString(25, "C:\\A\\B.AVI");   // file name only
    page.SetDouble(40, 0.5);
    const unsigned char bin[3] = {0x00, 0xAB, 0x10};
    page.SetCharArray(1401, 3, bin);
    page.SetDataChunk(600, &inner);

    CMemFile mem;
    // The 2 is the indentation of the outermost object; its members stand four columns further in,
    // and those of the nested object four more.
    ASSERT_TRUE(page.DumpText(mem, TRUE, TRUE, 2, 0));
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    mem.Read(text.data(), static_cast<UINT>(text.size()));
    // Id 203 is printed under a name, while an id without one appears as a question mark, its type
    // and its number. The nested object states its id in its own first line.
    const std::string expected = "  OBJECT:PAGEDATA\r\n"
                                 "  {\r\n"
                                 "      PAGE_NAME = \"Intro\";\r\n"
                                 "      ?PCH_25 = \"B.AVI\";\r\n"
                                 "      ?DOUBLE_40 = 0.500000;\r\n"
                                 "      ?BYTEARRAY_1401 = \"00AB10\";\r\n"
                                 "      OBJECT:ZZZ\r\n"
                                 "      {   SUBCHUNK_ID = 600;\r\n"
                                 "          ?INT_5 = -3;\r\n"
                                 "      };\r\n"
                                 "\r\n"
                                 "  };\r\n"
                                 "\r\n";
    EXPECT_EQ(expected, text);

    CDataChunk empty;
    // A record with neither a name nor entries has nothing to dump, and the call says so.
    EXPECT_FALSE(empty.DumpText(mem, TRUE, TRUE, 0, 0));
}

namespace {

// A stored record whose second entry has size 0: its walks end there, and
// the bytes after it (a third entry) can never be reached.
std::vector<unsigned char> RecordWithAnEndInside()
{
    CDataChunk record;
    record.SetName("PAGEDATA");
    record.SetInt(1, 11);
    record.SetInt(2, 22);
    record.SetInt(3, 33);
    auto bytes = StoredRecord(record);
    storetest::PutLe32(bytes, 64 + 32 + 12, 0); // entry 2's size
    return bytes;
}

} // namespace

TEST(DataChunk, ARecordWithAnEndInsideStopsGrowingOnceItsVariablesAreSet)
{
    auto bytes = RecordWithAnEndInside();
    // As a page saves and reopens its record again and again.
    std::vector<int> used;
    for (int round = 0; round < 3; ++round) {
        CDataChunk record;
        ASSERT_TRUE(record.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size())));
        int value = 0;
        // From the second round on, the value stored in the round before must be found before it
        // is set again.
        if (round > 0) {
            EXPECT_TRUE(record.GetInt(3, value));
            EXPECT_EQ(30, value);
        }
        record.SetInt(1, 10);
        record.SetInt(3, 30);
        EXPECT_TRUE(record.GetInt(3, value));
        EXPECT_EQ(30, value);
        used.push_back(record.GetUsedLength());
        bytes = StoredRecord(record);
    }
    // The one entry that could not be reached is written once, in front of
    // the end; the bytes behind the end stay.
    EXPECT_EQ((std::vector<int>{4 * 32, 4 * 32, 4 * 32}), used);
    const auto original = RecordWithAnEndInside();
    // The last 64 bytes are the entry of size 0 and the old third entry, both still as they were
    // first made.
    EXPECT_TRUE(std::equal(original.begin() + 64 + 32, original.end(), bytes.end() - 2 * 32));
}

// A nested record (a button's action, a text's link) whose second entry no
// walk passes: the outer record counts as damaged, and mending it mends the
// nested record too, every value of which can then be read; where the
// damage cannot be read past, or the nested record's header does not hold,
// its bytes are told unread and the entry stays as it was.
TEST(DataChunk, DamageInANestedRecordIsMendedWithItsOuterRecord)
{
    CDataChunk inner;
    inner.SetName("ACTION");
    for (int id = 1; id <= 3; ++id)
        inner.SetInt(id, id * 10);
    CDataChunk outer;
    outer.SetName("FCNBT");
    outer.SetInt(0, 7);
    outer.SetDataChunk(500, &inner);
    outer.SetInt(1, 8);
    const auto sound = StoredRecord(outer);
    // The nested record starts at its entry's data, behind the outer
    // record's header, first entry and the nested entry's head; its second
    // entry follows its own 64-byte header and first 32-byte entry.
    const size_t nInner = 32 + 28;
    // One row damages one word of the nested record and tells how much of it must be readable
    // after mending.
    struct Row {
        const char* what;
        size_t at;       // from the nested record's start
        uint32_t value;
        int nUnread;     // -1: some, 0: none
        bool bReadable;  // every value of the nested record read
    };
    const Row rows[] = {
        {"size 0", 64 + 32 + 12, 0, 0, true},
        {"negative size", 64 + 32 + 12, 0xFFFFFFE0u, 0, true},
        {"size past the end", 64 + 32 + 12, 0x4000, 0, true},
        {"size 0 and no marker", 64 + 32 + 12, 0, -1, false},
        {"header size 65", 20, 65, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto bytes = sound;
        storetest::PutLe32(bytes, 64 + nInner + row.at, row.value);
        // The marker lies at byte 24 of the nested record's second entry. With both size and
        // marker gone, the entries from there on cannot be recovered.
        if (std::string(row.what) == "size 0 and no marker")
            storetest::PutLe32(bytes, 64 + nInner + 64 + 32 + 24, 0x78787878);
        CDataChunk loaded;
        ASSERT_TRUE(loaded.LoadFromBlock(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, TRUE));
        EXPECT_TRUE(loaded.HasDamagedEntries());
        int nUnread = 0;
        // The result is positive in each row, also where the nested bytes stay as they were;
        // nUnread tells the two outcomes apart.
        EXPECT_GT(loaded.DropDamagedEntries(FALSE, &nUnread), 0);
        if (row.nUnread == 0)
            EXPECT_EQ(nUnread, 0);
        else
            EXPECT_GT(nUnread, 0);
        int n = 0;
        // Ids 0 and 1 lie in front of and behind the nested entry, so mending must keep the outer
        // record whole on both sides.
        EXPECT_TRUE(loaded.GetInt(0, n) && n == 7);
        EXPECT_TRUE(loaded.GetInt(1, n) && n == 8);
        std::unique_ptr<CDataChunk> back(loaded.GetSubChunk(500));
        if (!row.bReadable) {
            // The nested record may be missing altogether when its header does not hold. If it
            // does come back, only the value in front of the damage can be read.
            if (back) {
                EXPECT_TRUE(back->GetInt(1, n) && n == 10);
                EXPECT_FALSE(back->GetInt(2, n));
            }
            continue;
        }
        ASSERT_NE(back, nullptr);
        for (int id = 1; id <= 3; ++id)
            EXPECT_TRUE(back->GetInt(id, n) && n == id * 10) << id;
        // A second look must find nothing left to mend.
        EXPECT_FALSE(loaded.HasDamagedEntries());
    }
}
