/*
 * Checks the bytes an archive writes, what it reads back from them, and the exception cause that
 * damaged input raises. Stored runs a callback on a storing archive over a memory file and hands
 * back the bytes; Loaded runs one on a loading archive over given bytes, so a round trip is the
 * two with the same fields in the same order. ExpectArchiveError wraps either of them where a
 * throw is due. Two small serializable classes supply the objects for the pointer tests, which
 * delete what they read, since neither the archive nor the classes do so.
 */
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Collections.h"
#include "platform/core/MemFile.h"
#include "platform/core/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Close writes out what the archive still holds in its buffer; without that the length
        // taken below could fall short.
        ar.Close();
    }
    const DWORD n = file.GetLength();
    // The bytes are copied out because the file's buffer goes away with the file.
    return Bytes(file.GetBufferPtr(), file.GetBufferPtr() + n);
}

// Reads from a copy of the bytes; the memory file does not own them.
void Loaded(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

Bytes Prefix(const Bytes& b, size_t n)
{
    // The count is held to the size, so a result that is too short compares unequal instead of
    // being read past its end.
    return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}

// Expects the archive to throw CArchiveException* with the cause.
void ExpectArchiveError(int cause, const std::function<void()>& f)
{
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, cause);
        // The exception arrives as a pointer and is given back through its own Delete. An
        // exception of another type passes through to the test framework.
        e->Delete();
    }
}

} // namespace

namespace archivetest {

// Writes its value, then a pointer, which makes the archive store the other object inside this
// one. The pointer is not owned: the destructor leaves it alone, so samples may share an object,
// and whoever loads them deletes each object once.
class CSample : public CObject {
    DECLARE_SERIAL(CSample)
public:
    // Loading makes the object through this constructor before it calls Serialize.
    CSample() = default;
    explicit CSample(int v) : m_value(v) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value << m_pOther;
        else
            ar >> m_value >> m_pOther;
    }
    ~CSample() override = default;
    int m_value = 0;
    CObject* m_pOther = nullptr;
};
// Schema 3 goes into the bytes after the new-class tag, and the tests below spell it out. Changing
// it breaks their expected bytes; the wrong schema case needs a number other than 2 here.
IMPLEMENT_SERIAL(CSample, CObject, 3)

class CSampleOther : public CObject {
    DECLARE_SERIAL(CSampleOther)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_b;
        else
            ar >> m_b;
    }
    BYTE m_b = 0;
};
// Its schema of 1 stands in the expected bytes of the object test, next to the length 0x0C of its
// twelve-letter name.
IMPLEMENT_SERIAL(CSampleOther, CObject, 1)

} // namespace archivetest

using archivetest::CSample;
using archivetest::CSampleOther;

TEST(ArchiveString, LengthPrefixAtTheBoundaries)
{
    struct Case {
        size_t length;
        Bytes prefix;
    };
    // Up to 254 the length is one byte. From 255 an 0xFF comes first and a word follows, but only
    // up to 0xFFFD, because the word 0xFFFE marks wide text. So 0xFFFE already takes the long
    // form: 0xFF, the word 0xFFFF, then four bytes.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const CString s(std::string(c.length, 'x'));
        const Bytes b = Stored([&](CArchive& ar) { ar << s; });
        // The size is asserted first: the string's bytes follow the prefix with no terminator.
        ASSERT_EQ(b.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Prefix(b, c.prefix.size()), c.prefix);
        CString back;
        Loaded(b, [&](CArchive& ar) { ar >> back; });
        EXPECT_EQ(back, s);
    }
}

TEST(ArchiveString, BytesAreKeptAsTheyAre)
{
    // The length of 7 keeps the zero byte inside the string and leaves the z out, so the stored
    // bytes end in 0x00 and the literal's length 3 comes next.
    const CString s("Caf\xE9 \x80\x00z", 7);
    const Bytes b = Stored([&](CArchive& ar) { ar << s << "lit"; });
    EXPECT_EQ(b, (Bytes{7, 'C', 'a', 'f', 0xE9, ' ', 0x80, 0x00, 3, 'l', 'i', 't'}));
    CString a, l;
    Loaded(b, [&](CArchive& ar) { ar >> a >> l; });
    EXPECT_EQ(a, s);
    EXPECT_EQ(l, "lit");
}

TEST(ArchiveString, WideTextIsReadAsWindows1252)
{
    // 0xFF 0xFFFE marks UTF-16 text: "é€" then a plain string.
    CString s, t;
    // The length 2 counts UTF-16 units, so four bytes follow. 0x20AC, the euro sign, becomes the
    // single byte 0x80. The plain string after it shows that the reader stops at the right byte.
    Loaded({0xFF, 0xFE, 0xFF, 0x02, 0xE9, 0x00, 0xAC, 0x20, 0x01, 'z'}, [&](CArchive& ar) { ar >> s >> t; });
    EXPECT_EQ(s, "\xE9\x80");
    EXPECT_EQ(t, "z");
}

TEST(ArchiveString, DamagedLengthEndsAtTheEndOfTheFile)
{
    // Claims 0x7FFFFFFF bytes but holds two.
    ExpectArchiveError(CArchiveException::endOfFile, [] {
        CString s;
        Loaded({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, [&](CArchive& ar) { ar >> s; });
    });
}

TEST(ArchiveCount, WordOrEscapedDword)
{
    struct Case {
        DWORD count;
        Bytes bytes;
    };
    // Only 0xFFFF is taken as the escape here, so 0xFFFE still fits in a word, unlike a string
    // length. The count 0xFFFF itself has to be written as the escape and then four bytes.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0x1234, {0x34, 0x12}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
        DWORD back = 0;
        Loaded(c.bytes, [&](CArchive& ar) { back = ar.ReadCount(); });
        EXPECT_EQ(back, c.count);
    }
}

TEST(ArchiveNumbers, LittleEndianFieldByField)
{
    const Bytes b = Stored([](CArchive& ar) {
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234) << static_cast<short>(-2) << static_cast<LONG>(-1)
           << static_cast<DWORD>(0x89ABCDEF) << 7 << 1.5f << 2.0 << 'c';
    });
    // The fields follow each other without padding, 30 bytes in all. The float 1.5 is 0x3FC00000
    // and so ends in C0 3F; the double 2.0 is seven zero bytes and 0x40.
    EXPECT_EQ(b, (Bytes{0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 7, 0, 0, 0,
                        0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 'c'}));
    BYTE by;
    WORD w;
    short s;
    LONG l;
    DWORD dw;
    int i;
    float f;
    double d;
    char ch;
    Loaded(b, [&](CArchive& ar) { ar >> by >> w >> s >> l >> dw >> i >> f >> d >> ch; });
    EXPECT_EQ(by, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(dw, 0x89ABCDEFu);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(ch, 'c');
}

TEST(ArchiveNumbers, ShortReadThrowsEndOfFile)
{
    ExpectArchiveError(CArchiveException::endOfFile, [] {
        DWORD dw;
        // Three bytes are there where a DWORD needs four.
        Loaded({1, 2, 3}, [&](CArchive& ar) { ar >> dw; });
    });
}

TEST(ArchiveMode, WrongDirectionThrows)
{
    // The cause names the state the archive is in: one that loads is read only, one that stores is
    // write only.
    ExpectArchiveError(CArchiveException::readOnly, [] { Loaded({1}, [](CArchive& ar) { ar << static_cast<BYTE>(1); }); });
    ExpectArchiveError(CArchiveException::writeOnly, [] {
        Stored([](CArchive& ar) {
            BYTE b;
            ar >> b;
        });
    });
}

TEST(ArchiveLines, ReadStringDropsLineEnds)
{
    Bytes text = {'a', '\r', '\n', 'b', '\n', '\n', 'c'};
    Loaded(text, [](CArchive& ar) {
        CString s;
        EXPECT_TRUE(ar.ReadString(s));
        EXPECT_EQ(s, "a");
        EXPECT_TRUE(ar.ReadString(s));
        EXPECT_EQ(s, "b");
        EXPECT_TRUE(ar.ReadString(s));
        // An empty line still returns TRUE with an empty string, so FALSE can mean the end alone.
        // The last line counts too, though no line end follows it.
        EXPECT_EQ(s, "");
        EXPECT_TRUE(ar.ReadString(s));
        EXPECT_EQ(s, "c");
        EXPECT_FALSE(ar.ReadString(s));
    });
    Loaded(text, [](CArchive& ar) {
        char buf[8];
        ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
        // Read into a character buffer, the line keeps its \n and loses only the \r.
        EXPECT_STREQ(buf, "a\n");
    });
}

TEST(ArchiveObjects, NewClassTagThenReferences)
{
    CSample a(5), b(6);
    CSampleOther o;
    o.m_b = 9;
    a.m_pOther = &o;
    b.m_pOther = &a;
    // Classes and objects are numbered together from 1, in the order they are first met: CSample
    // 1, a 2, CSampleOther 3, o 4, b 5. The object o is written in the middle of a, because a's
    // Serialize stores the pointer. A known class is its number with the top bit set, 0x8001 for
    // b; a known object is the bare number.
    const Bytes bytes = Stored([&](CArchive& ar) { ar << &a << &b << &a << static_cast<CObject*>(nullptr); });
    const Bytes expected = {
        0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e', // new class CSample (index 1), schema 3
        0x05, 0x00, 0x00, 0x00,                                                // a (index 2): value 5
        0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e', 'O', 't', 'h', 'e', 'r', // class 3
        0x09,                                                                  // o (index 4)
        0x01, 0x80,                                                            // b: known class 1 (index 5)
        0x06, 0x00, 0x00, 0x00, 0x02, 0x00,                                    // value 6, a by reference
        0x02, 0x00,                                                            // a again
        0x00, 0x00,                                                            // null
    };
    EXPECT_EQ(bytes, expected);

    CObject* p[4] = {};
    Loaded(bytes, [&](CArchive& ar) { ar >> p[0] >> p[1] >> p[2] >> p[3]; });
    ASSERT_NE(p[0], nullptr);
    ASSERT_TRUE(p[0]->IsKindOf(RUNTIME_CLASS(CSample)));
    auto* ra = static_cast<CSample*>(p[0]);
    auto* rb = static_cast<CSample*>(p[1]);
    EXPECT_EQ(ra->m_value, 5);
    EXPECT_EQ(rb->m_value, 6);
    // The reference must give back the very same object, not an equal copy.
    EXPECT_EQ(rb->m_pOther, ra);
    EXPECT_EQ(p[2], ra);
    EXPECT_EQ(p[3], nullptr);
    ASSERT_NE(ra->m_pOther, nullptr);
    EXPECT_EQ(static_cast<CSampleOther*>(ra->m_pOther)->m_b, 9);
    // The inner object goes first, while ra can still be asked for it. p[2] and rb's pointer are
    // ra again and must not be deleted a second time.
    delete ra->m_pOther;
    delete ra;
    delete rb;
}

TEST(ArchiveObjects, DamageIsReportedByCause)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // The two index cases start from an empty table, so object 5 and class 7, stored as 0x8007,
    // both point at nothing. The truncated object has one of its value's four bytes.
    const Case cases[] = {
        {"unknown class", {0xFF, 0xFF, 0x00, 0x00, 0x03, 0x00, 'C', 'Z', 'Z'}, CArchiveException::badClass},
        {"wrong schema", {0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e'}, CArchiveException::badSchema},
        {"reference to nothing", {0x05, 0x00}, CArchiveException::badIndex},
        {"class index unknown", {0x07, 0x80}, CArchiveException::badIndex},
        {"truncated object", {0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00, 'C', 'S', 'a', 'm', 'p', 'l', 'e', 0x05}, CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectArchiveError(c.cause, [&] {
            CObject* p = nullptr;
            Loaded(c.bytes, [&](CArchive& ar) { ar >> p; });
        });
    }
}

TEST(ArchiveObjects, RequestedClassIsChecked)
{
    CSampleOther o;
    const Bytes bytes = Stored([&](CArchive& ar) { ar << &o; });
    ExpectArchiveError(CArchiveException::badClass, [&] {
        CSample* p = nullptr;
        // The bytes are sound and the class is known, but it is not the one the pointer asks for;
        // the read throws instead of handing over an object of the wrong type.
        Loaded(bytes, [&](CArchive& ar) { ar >> p; });
    });
}

TEST(ArchiveCollections, FrameworkForms)
{
    CStringArray sa;
    sa.Add("ab");
    sa.Add("");
    CByteArray ba;
    ba.Add(1);
    ba.Add(2);
    CWordArray wa;
    wa.Add(0x0102);
    CDWordArray da;
    da.Add(0x01020304);
    CStringList sl;
    sl.AddTail("x");
    const Bytes b = Stored([&](CArchive& ar) {
        sa.Serialize(ar);
        ba.Serialize(ar);
        wa.Serialize(ar);
        da.Serialize(ar);
        sl.Serialize(ar);
    });
    // Each collection is a word count and then its elements: 2, 0 opens the string array, 2 'a'
    // 'b' is its first string and a lone 0 the empty one. Nothing tells one collection from the
    // next.
    EXPECT_EQ(b, (Bytes{2, 0, 2, 'a', 'b', 0, 2, 0, 1, 2, 1, 0, 0x02, 0x01, 1, 0, 0x04, 0x03, 0x02, 0x01, 1, 0, 1, 'x'}));

    CStringArray sa2;
    CByteArray ba2;
    CWordArray wa2;
    CDWordArray da2;
    CStringList sl2;
    // With no tags in the bytes, the collections have to be read in the order they were written.
    Loaded(b, [&](CArchive& ar) {
        sa2.Serialize(ar);
        ba2.Serialize(ar);
        wa2.Serialize(ar);
        da2.Serialize(ar);
        sl2.Serialize(ar);
    });
    ASSERT_EQ(sa2.GetSize(), 2);
    EXPECT_EQ(sa2[0], "ab");
    EXPECT_EQ(ba2.GetSize(), 2);
    EXPECT_EQ(ba2[1], 2);
    EXPECT_EQ(wa2[0], 0x0102);
    EXPECT_EQ(da2[0], 0x01020304u);
    EXPECT_EQ(sl2.GetHead(), "x");
}

TEST(ArchiveCollections, ObjectArrayKeepsSharedObjects)
{
    CSample a(1);
    CObArray arr;
    arr.Add(&a);
    arr.Add(&a);
    arr.Add(nullptr);
    // The second entry is stored as a reference to the first and the null as 0. The array does not
    // own its objects, so the one on the stack may stand in it twice.
    const Bytes b = Stored([&](CArchive& ar) { arr.Serialize(ar); });
    CObArray back;
    Loaded(b, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back[0], back[1]);
    EXPECT_EQ(back[2], nullptr);
    // Both entries are one object, so one delete frees it.
    delete back[0];
}

TEST(ArchiveCollections, DamagedCountDoesNotAllocateTheClaim)
{
    // 0xFFFF 0x7FFFFFFF elements claimed, two present.
    ExpectArchiveError(CArchiveException::endOfFile, [] {
        CDWordArray a;
        // The count is the escape 0xFFFF and then 0x7FFFFFFF, low byte first. The read has to end
        // with endOfFile once the two elements are used up.
        Loaded({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0}, [&](CArchive& ar) { a.Serialize(ar); });
    });
}

TEST(ArchiveBuffer, CloseGivesUnreadBytesBack)
{
    Bytes data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i);
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    {
        CArchive ar(&file, CArchive::load);
        BYTE b;
        ar >> b >> b >> b;
        // A loading archive may read ahead of what was asked for. Close moves the file back to the
        // first byte not handed out, so after three single bytes it stands at 3 and another reader
        // could go on from there.
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 3u);
}

TEST(ArchiveBuffer, LargeWritesAndReadsCrossTheBuffer)
{
    std::string big(10000, 'q');
    // The alphabet repeats every 26 bytes, so a piece lost or doubled at a buffer's edge shows: a
    // slip of 4096 bytes, for instance, moves the text by 14 letters.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    const Bytes b = Stored([&](CArchive& ar) {
        // A single byte on either side puts the block off the buffer's start and shows that the
        // stream is still in step after it.
        ar << static_cast<BYTE>(1);
        ar.Write(big.data(), static_cast<UINT>(big.size()));
        ar << static_cast<BYTE>(2);
    });
    ASSERT_EQ(b.size(), big.size() + 2);
    Loaded(b, [&](CArchive& ar) {
        BYTE x;
        ar >> x;
        std::string back(big.size(), '\0');
        EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), big.size());
        EXPECT_EQ(back, big);
        ar >> x;
        EXPECT_EQ(x, 2);
        // At the end of the data Read returns 0 bytes, where the >> operator throws endOfFile.
        EXPECT_EQ(ar.Read(&x, 1), 0u);
    });
}
