/*
 * Table-driven checks for a set of free helper functions: media rectangles, control ids, number
 * and duration texts, text and byte conversion, random numbers, directory creation and string
 * lists. Most cases are a plain input and its expected output. The control ids depend on a counter
 * shared between calls, and the directory test needs a temporary folder and a hook that answers
 * its question.
 */
#include "foundation/GlobalHelpers.h"

#include "platform/core/Modal.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

RECT R(LONG l, LONG t, LONG r, LONG b)
{
    return RECT{l, t, r, b};
}

// One mapping from frame coordinates into an area. The mode numbers in the case names add up the
// flags: stretch is 1, center is 4 and keep is 8, so mode 13 has all three set.
struct MediaCase {
    const char* name;
    RECT frame;
    int w, h;
    RECT area;
    RECT in;
    BOOL stretch, center, keep;
    RECT expected;
};

TEST(MediaRect, ModesMapAsPlaced)
{
    // In mode 1 each axis has its own scale: a 100 by 100 frame in a 200 by 50 area doubles x and
    // halves y, so (10, 10, 50, 50) becomes (20, 5, 100, 25). In mode 9 the smaller scale wins:
    // 300 by 200 allows 3 and 2, so both axes use 2 and the result is 200 by 200, moved by the
    // area's origin (10, 20). Centring drops the half pixel: (201 - 100) / 2 is 50.
    const MediaCase cases[] = {
        {"no medium size: stretched 320x240", R(0, 0, 640, 480), 65535, 65535, R(0, 0, 320, 240), R(100, 50, 200, 150),
         FALSE, TRUE, TRUE, R(50, 25, 100, 75)},
        {"mode 13 wide area centres across", R(0, 0, 100, 100), 100, 100, R(0, 0, 200, 100), R(0, 0, 100, 100), TRUE,
         TRUE, TRUE, R(50, 0, 150, 100)},
        {"mode 13 tall area centres down", R(0, 0, 100, 100), 100, 100, R(0, 0, 100, 200), R(0, 0, 100, 100), TRUE,
         TRUE, TRUE, R(0, 50, 100, 150)},
        {"mode 0 rests on the bottom", R(0, 0, 100, 100), 100, 100, R(0, 0, 200, 200), R(0, 0, 100, 100), FALSE, FALSE,
         FALSE, R(0, 100, 100, 200)},
        {"mode 8 is mode 0", R(0, 0, 100, 100), 100, 100, R(0, 0, 200, 200), R(0, 0, 100, 100), FALSE, FALSE, TRUE,
         R(0, 100, 100, 200)},
        {"mode 1 stretches each axis", R(0, 0, 100, 100), 100, 100, R(0, 0, 200, 50), R(10, 10, 50, 50), TRUE, FALSE,
         FALSE, R(20, 5, 100, 25)},
        {"mode 4 centres in a larger area", R(0, 0, 100, 100), 100, 100, R(0, 0, 201, 301), R(0, 0, 100, 100), FALSE,
         TRUE, FALSE, R(50, 100, 150, 200)},
        {"mode 4 smaller area: whole dy, no dx", R(0, 0, 100, 100), 100, 100, R(0, 0, 50, 60), R(0, 0, 100, 100),
         FALSE, TRUE, FALSE, R(0, -40, 100, 60)},
        {"mode 9 keeps the aspect", R(0, 0, 100, 100), 100, 100, R(10, 20, 310, 220), R(0, 0, 100, 100), TRUE, FALSE,
         TRUE, R(10, 20, 210, 220)},
        {"medium without size gives the input", R(0, 0, 100, 100), 0, 100, R(0, 0, 200, 200), R(1, 2, 3, 4), TRUE,
         FALSE, FALSE, R(1, 2, 3, 4)},
        {"frame without area gives the input", R(0, 0, 0, 0), 100, 100, R(0, 0, 200, 200), R(1, 2, 3, 4), TRUE, FALSE,
         FALSE, R(1, 2, 3, 4)},
    };
    for (const MediaCase& c : cases) {
        // The result starts as zeros, so a case that returns the input unchanged passes only if
        // the function really copies it.
        RECT out{};
        ComputeMediaWindowRect(&out, &c.frame, c.w, c.h, &c.area, &c.in, c.stretch, c.center, c.keep);
        EXPECT_EQ(out.left, c.expected.left) << c.name;
        EXPECT_EQ(out.top, c.expected.top) << c.name;
        EXPECT_EQ(out.right, c.expected.right) << c.name;
        EXPECT_EQ(out.bottom, c.expected.bottom) << c.name;
    }
}

TEST(MediaRect, OriginAndWidthHeight)
{
    RECT a = R(10, 20, 110, 70);
    // The size is kept: the right edge becomes 110 - 10 = 100 and the bottom 70 - 20 = 50.
    MoveRectToOrigin(&a);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.right, 100);
    EXPECT_EQ(a.bottom, 50);
    RECT b = R(10, 20, 110, 70);
    // Afterwards right and bottom hold the width and height, not edges, while left and top stay.
    // Code that expects a normal rectangle would misread it.
    RectToWidthHeight(&b);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 100);
    EXPECT_EQ(b.bottom, 50);
}

TEST(ElementIds, ResetStartsAt6000)
{
    // The counter outlives a single test, so it is reset first and the expected ids do not depend
    // on what ran before.
    ResetElementControlIds();
    EXPECT_EQ(NextElementControlId(), 6000);
    EXPECT_EQ(NextElementControlId(), 6001);
    EXPECT_EQ(NextElementControlId(), 6002);
    ResetElementControlIds();
    EXPECT_EQ(NextElementControlId(), 6000);
}

TEST(NumberWords, Table)
{
    // The text is compared exactly, including the space that follows tens, hundreds and thousands
    // when nothing comes after them. 10000 is the largest number with words, and anything above
    // gives an empty string.
    const struct {
        UINT n;
        const char* words;
    } cases[] = {
        {0, "Zero"},
        {7, "Seven"},
        {13, "Thirteen"},
        {19, "Nineteen"},
        {20, "Twenty "},
        {21, "Twenty One"},
        {40, "Fourty "},
        {100, "One Hundred "},
        {105, "One Hundred Five"},
        {999, "Nine Hundred Ninety Nine"},
        {1234, "One Thousand Two Hundred Thirty Four"},
        {2000, "Two Thousand "},
        {10000, "Ten Thousand "},
        {10001, ""},
        {4000000000u, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NumberToWords(c.n).GetString(), c.words) << c.n;
}

TEST(NumberWords, TextIntoSmallBufferIsCutAndTerminated)
{
    char buf[8];
    // Filling the buffer first makes a missing terminator show up. Seven letters and the NUL use
    // all 8 bytes.
    std::memset(buf, 'x', sizeof buf);
    NumberToWordsText(1234, buf, sizeof buf);
    EXPECT_STREQ(buf, "One Tho");
    char big[64];
    EXPECT_STREQ(NumberToWordsText(21, big, sizeof big), "Twenty One");
}

TEST(Durations, Table)
{
    // Negative values stand for an unknown time. The day part appears only from 86400 seconds on,
    // and the hours then start again at 00.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {-1, "?"},
        {-20, "?"},
        {0, "00:00:00"},
        {3661, "01:01:01"},
        {86399, "23:59:59"},
        {86400, "1 Days, 00:00:00"},
        {2 * 86400 + 3 * 3600 + 4 * 60 + 5, "2 Days, 03:04:05"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatDuration(c.seconds).GetString(), c.text) << c.seconds;
}

TEST(Durations, TimeRemaining)
{
    // The arguments are the total, the amount done and the time elapsed. With no total, nothing
    // done or too little time elapsed there is no estimate, and -1 says so.
    EXPECT_EQ(EstimateTimeRemaining(0, 5, 10), -1);
    EXPECT_EQ(EstimateTimeRemaining(100, 0, 10), -1);
    EXPECT_EQ(EstimateTimeRemaining(100, 50, 2), -1);
    // The whole job would take 100 * 10 / 50 = 20, of which 10 have passed. With only 25 done it
    // is 40 - 10 = 30.
    EXPECT_EQ(EstimateTimeRemaining(100, 50, 10), 10);
    EXPECT_EQ(EstimateTimeRemaining(100, 25, 10), 30);
    EXPECT_EQ(EstimateTimeRemaining(3, 2, 10), 5); // 15 - 10
}

TEST(TextHelpers, Thousands)
{
    EXPECT_STREQ(FormatWithThousands("123456").GetString(), "123,456");
    EXPECT_STREQ(FormatWithThousands("1234567").GetString(), "1,234,567");
    EXPECT_STREQ(FormatWithThousands("1234").GetString(), "1,234");
    EXPECT_STREQ(FormatWithThousands("12").GetString(), "12");
    EXPECT_STREQ(FormatWithThousands("").GetString(), "");
}

TEST(TextHelpers, Base32)
{
    // Eight digits and the terminator are the most that is written.
    char out[9];
    // 1000 is 31 * 32 + 8, which gives the digits Z and 8, padded on the left to three places.
    EXPECT_STREQ(EncodeBase32(1000, 3, out), "0Z8");
    // A digit count of 0 gives all eight digits, and so does the 9 used below.
    EXPECT_STREQ(EncodeBase32(0, 0, out), "00000000");
    EXPECT_STREQ(EncodeBase32(31, 1, out), "Z");
    EXPECT_STREQ(EncodeBase32(-1, 9, out), "0ZZZZZZZ"); // group 6 carries the sign extension
    EXPECT_STREQ(EncodeBase32(32, 2, out), "10");
}

TEST(TextHelpers, SmallOnes)
{
    EXPECT_TRUE(IsVideoFileName("clip.mpg"));
    EXPECT_TRUE(IsVideoFileName("CLIP.Avi"));
    EXPECT_FALSE(IsVideoFileName("clip.mpeg"));
    // A name shorter than an extension and a null pointer are both answered with FALSE.
    EXPECT_FALSE(IsVideoFileName("fl"));
    EXPECT_FALSE(IsVideoFileName(nullptr));

    char buf[8];
    std::memset(buf, '#', sizeof buf);
    FillWithPattern(buf, "ab", 5);
    // The pattern is repeated and cut at exactly 5 bytes. No terminator is added, so the sixth
    // byte keeps its filler.
    EXPECT_EQ(std::string(buf, 6), "ababa#");

    EXPECT_EQ(CountCharacter("a,b,,c", ','), 3);
    CString s("line\r\n\n");
    StripTrailingNewlines(s);
    EXPECT_STREQ(s.GetString(), "line");

    // The text grows in place, so the array has the full MAX_PATH size and not just that of its
    // content.
    char path[MAX_PATH] = "a b-c";
    ReplaceCharWithString(path, ' ', "_");
    EXPECT_STREQ(path, "a_b-c");
    char longer[MAX_PATH];
    std::memset(longer, 'x', 200);
    longer[200] = '\0';
    // Doubling 200 characters would need 400, so the result is cut at MAX_PATH - 1 = 259 and still
    // terminated.
    ReplaceCharWithString(longer, 'x', "yy");
    EXPECT_EQ(std::strlen(longer), 259u);

    const BYTE bytes[] = {0x01, 0xAB};
    EXPECT_STREQ(BytesToHexText(bytes, 2, FALSE, FALSE).GetString(), "01AB");
    // The first flag adds the quotes and the second the \x prefix.
    EXPECT_STREQ(BytesToHexText(bytes, 2, TRUE, TRUE).GetString(), "\"\\x01\\xAB\"");
    // A quoted line holds 41 bytes, or 82 digits. The 42nd byte goes into a second quoted string
    // on a new line.
    std::vector<BYTE> many(42, 0);
    const CString quoted = BytesToHexText(many.data(), 42, TRUE, FALSE);
    EXPECT_EQ(quoted, CString("\"") + CString('0', 82) + "\"\r\n\"00\"");
}

TEST(RandomHelpers, PermutationHoldsEveryNumberOnce)
{
    // The array holds the numbers 0 to n, so it has n + 1 entries and even n = 0 gives one.
    for (int n : {0, 1, 5, 50}) {
        int* p = CreateRandomPermutation(n);
        ASSERT_NE(p, nullptr);
        std::vector<int> v(p, p + n + 1);
        // The caller owns the array. Its values have been copied into the vector before it is
        // released.
        delete[] p;
        std::sort(v.begin(), v.end());
        // After sorting, each number must sit at its own index, which rules out gaps and
        // duplicates alike.
        for (int i = 0; i <= n; ++i)
            EXPECT_EQ(v[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(CreateRandomPermutation(-1), nullptr);
    for (int i = 0; i < 100; ++i) {
        const int r = RandomNumber(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
    // An empty range gives 0.
    EXPECT_EQ(RandomNumber(0), 0);
}

TEST(RandomHelpers, RemoveIntFromArray)
{
    int a[] = {3, 5, 7};
    // The entries after the removed value move down and -1 fills the freed last slot, so the array
    // keeps its length.
    RemoveIntFromArray(a, 5, 3);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[1], 7);
    EXPECT_EQ(a[2], -1);
    int b[] = {3, 5, 7};
    // 9 is not in the array, and the last slot is set to -1 all the same, so 7 is gone.
    RemoveIntFromArray(b, 9, 3);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], -1);
    EXPECT_EQ(RemoveIntFromArray(nullptr, 1, 3), nullptr);
}

TEST(Directories, CreatesEveryLevelAndAsksWhenTold)
{
    testsupport::TempDir dir;
    const CString target((dir.path() + "/a/b/c").c_str());
    EXPECT_EQ(CreateDirectoryPath(target, FALSE), 1);
    struct stat st{};
    EXPECT_EQ(::stat((dir.path() + "/a/b/c").c_str(), &st), 0);
    EXPECT_EQ(CreateDirectoryPath(target, TRUE), 1); // exists: no question

    int asked = 0;
    // The hook refuses. Two levels are missing but only one question is asked, and since it comes
    // before any work, not even the first level exists afterwards.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        ++asked;
        EXPECT_NE(step.text.Find("Confirm make directory:"), -1);
        return IDNO;
    });
    EXPECT_EQ(CreateDirectoryPath(CString((dir.path() + "/x/y").c_str()), TRUE), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(::stat((dir.path() + "/x").c_str(), &st), 0);

    // A level blocked by a file fails.
    FILE* f = std::fopen((dir.path() + "/file").c_str(), "w");
    std::fclose(f);
    // The parent here is an ordinary file, so no folder can be made below it and the call returns
    // 0.
    EXPECT_EQ(CreateDirectoryPath(CString((dir.path() + "/file/sub").c_str()), FALSE), 0);
}

} // namespace

namespace {

// The comparison is case-sensitive, so "A" is added next to "a". The second "b" is dropped
// although the list had none at the start, so strings added during the call count as well.
TEST(StringLists, AppendUniqueStrings)
{
    CStringArray dest;
    dest.Add("a");
    CStringArray src;
    src.Add("A");
    src.Add("a");
    src.Add("b");
    src.Add("b");
    AppendUniqueStrings(&dest, &src);
    ASSERT_EQ(dest.GetSize(), 3);
    EXPECT_STREQ(dest[1].GetString(), "A");
    EXPECT_STREQ(dest[2].GetString(), "b");
    // A null list on either side makes the call do nothing, and the size stays at 3.
    AppendUniqueStrings(nullptr, &src);
    AppendUniqueStrings(&dest, nullptr);
    EXPECT_EQ(dest.GetSize(), 3);
}

} // namespace
