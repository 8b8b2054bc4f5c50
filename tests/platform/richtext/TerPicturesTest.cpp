// Pictures that come into a kit window from outside its document: an RTF
// file inserted or read in, HTML pasted. Each is asked of the window's
// picture check by its size before it is decoded; a refused one is left out
// and told once for the whole input. A paste takes only the pictures it
// carries, and a picture taken in never stands in for one the document
// already holds.
#include "TerTestSupport.h"

#include "platform/ui/Clipboard.h"
#include "tests/support/TempDir.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

using tertest::TerFixture;

std::string DataPath(const std::string& name)
{
    return std::string(RICHTEXT_TEST_DATA) + "/" + name;
}

// The picture data of each \pict group of an RTF document, in order.
std::vector<std::string> Pictures(const std::string& rtf)
{
    std::vector<std::string> out;
    for (size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1)) {
        const size_t end = rtf.find('}', at);
        // The hex digits after the group's last control word.
        size_t data = rtf.rfind('\\', end);
        data = rtf.find_first_of(" \r\n", data);
        std::string hex;
        for (size_t i = data; i < end; ++i)
            if (std::isxdigit(static_cast<unsigned char>(rtf[i])))
                hex += rtf[i];
        out.push_back(hex);
    }
    return out;
}

// An RTF document holding the picture file as a PNG picture.
std::string RtfWithPng(const std::string& file)
{
    static const char digits[] = "0123456789abcdef";
    std::string rtf = "{\\rtf1\\ansi Bild: {\\pict\\pngblip ";
    for (unsigned char c : tertest::ReadFile(file)) {
        rtf += digits[c >> 4];
        rtf += digits[c & 15];
    }
    return rtf + "} Ende.\\par}";
}

void PutOnClipboard(HWND hOwner, const char* format, const std::string& bytes)
{
    ASSERT_TRUE(OpenClipboard(hOwner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(RegisterClipboardFormat(format), block), nullptr);
    CloseClipboard();
}

class TerPictures : public TerFixture {
protected:
    void SetUp() override
    {
        TerFixture::SetUp();
        s_asked.clear();
        s_told.clear();
        SetTerNotify(h(), &Notify);
        SetTerPictureCheck(h(), &Check);
    }
    // Takes pictures while they take up to 100 MB together.
    static BOOL Check(HWND, int width, int height, unsigned long long heldBytes)
    {
        s_asked.emplace_back(width, height);
        return 4ull * width * height + heldBytes <= 100000000ull ? TRUE : FALSE;
    }
    static int Notify(HWND, UINT message, WPARAM count, void* data)
    {
        if (message == TER_PICTURES_LEFT_OUT)
            s_told.emplace_back(static_cast<int>(count), data ? static_cast<const char*>(data) : "");
        return 0;
    }
    void Paste() { ter.SendMessage(WM_COMMAND, 630, 0); }

    static std::vector<std::pair<int, int>> s_asked;
    static std::vector<std::pair<int, std::string>> s_told; // count, file
};

std::vector<std::pair<int, int>> TerPictures::s_asked;
std::vector<std::pair<int, std::string>> TerPictures::s_told;

// pandoc's RTF and HTML (pictures inline) of a 7500 x 7500 PNG beside a
// small one, of a 7500 x 7500 CMYK JPEG, of two 4600 x 4600 PNGs (each
// fits, both do not) and of a small JPEG, each inserted
// as a file, read in as a file and pasted: every picture is asked by its
// size, the refused ones are left out and told in one notice (with the
// file's name when there is a file), the text and the small pictures come in.
TEST_F(TerPictures, EachPictureFromOutsideIsAskedAndARefusedOneIsLeftOutAndToldOnce)
{
    enum class Way { Insert, Read, Paste };
    struct Case {
        const char* name; // without extension
        std::vector<std::pair<int, int>> asked;
        int leftOut;
        int pictures;
        const char* text;
    };
    const Case cases[] = {
        {"bilder-gross", {{7500, 7500}, {64, 48}}, 1, 1, "nach dem kleinen Bild"},
        {"bilder-cmyk", {{7500, 7500}}, 1, 0, "Nach dem CMYK-Bild"},
        {"bilder-zwei", {{4600, 4600}, {4600, 4600}}, 1, 1, "Ende"},
        {"bilder-klein", {{64, 48}}, 0, 1, "passt"},
    };
    for (Way way : {Way::Insert, Way::Read, Way::Paste})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(way)));
            ASSERT_TRUE(SetRtf("{\\rtf1\\ansi Anfang.\\par}"));
            s_asked.clear();
            s_told.clear();
            const std::string file = DataPath(std::string(c.name) + (way == Way::Paste ? ".html" : ".rtf"));
            if (way == Way::Insert) {
                EXPECT_TRUE(InsertTerRtfFile(h(), file.c_str(), -1, -1, TRUE));
            } else if (way == Way::Read) {
                EXPECT_TRUE(ReadTerFile(h(), file.c_str()));
            } else {
                PutOnClipboard(h(), "text/html", tertest::ReadFile(file));
                Paste();
            }
            EXPECT_EQ(s_asked, c.asked);
            if (c.leftOut) {
                ASSERT_EQ(s_told.size(), 1u);
                EXPECT_EQ(s_told[0].first, c.leftOut);
                EXPECT_EQ(s_told[0].second, way == Way::Paste ? std::string() : file);
            } else {
                EXPECT_TRUE(s_told.empty());
            }
            const std::string rtf = GetRtf();
            EXPECT_EQ(Pictures(rtf).size(), static_cast<size_t>(c.pictures));
            EXPECT_GE(FindLine(c.text), 0);
        }
}

// HTML that names its pictures instead of carrying them (a file by its
// address, a path relative to wherever the program runs, a network
// address, a style sheet file) brings no picture in and has nothing read
// or fetched: the check is not even asked. (The named files were read.)
TEST_F(TerPictures, APasteBringsNoPictureItOnlyNames)
{
    const std::string small = DataPath("bild-klein.png");
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"file://" + DataPath("sample.html") +
                             "\"></head><body><p>Eins <img src=\"file://" + small +
                             "\"> zwei <img src=\"bild-klein.png\"> drei <img src=\"" + small +
                             "\"> vier <img src=\"http://127.0.0.1:9/bild.png\"> Ende</p></body></html>";
    ASSERT_TRUE(SetRtf("{\\rtf1\\ansi Anfang.\\par}"));
    PutOnClipboard(h(), "text/html", html);
    Paste();
    EXPECT_GE(FindLine("Eins"), 0);
    EXPECT_GE(FindLine("Ende"), 0);
    EXPECT_TRUE(Pictures(GetRtf()).empty());
    EXPECT_TRUE(s_asked.empty());
    EXPECT_TRUE(s_told.empty());
}

// A picture inserted from a file, or pasted from another window, beside a
// picture the window's document holds: each keeps its own picture. (The
// inserted picture took the name of the one there and both showed it; a
// paste from another window showed the picture of this one that had the
// same name.)
TEST_F(TerPictures, APictureTakenInNeverStandsInForOneTheDocumentHolds)
{
    const std::string gradient = RtfWithPng(DataPath("bild-klein.png"));
    const std::string plasma = tertest::ReadFile(DataPath("bilder-klein.rtf"));

    // Inserted as a file.
    ASSERT_TRUE(SetRtf(plasma));
    const std::vector<std::string> before = Pictures(GetRtf());
    ASSERT_EQ(before.size(), 1u);
    testsupport::TempDir dir;
    const std::string file = dir.file("gradient.rtf");
    {
        std::ofstream out(file, std::ios::binary);
        out << gradient;
    }
    ASSERT_TRUE(InsertTerRtfFile(h(), file.c_str(), 0, 0, TRUE));
    std::vector<std::string> after = Pictures(GetRtf());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0] != after[1]) << "the inserted picture shows the one there";
    EXPECT_TRUE(after[1] == before[0]);

    // Copied in another window, pasted here.
    CWnd other;
    ASSERT_TRUE(MakeWindow(other, 101));
    ASSERT_TRUE(SetRtf(other.GetSafeHwnd(), gradient));
    const std::vector<std::string> copied = Pictures(GetRtf(other.GetSafeHwnd()));
    ASSERT_TRUE(SetRtf(plasma));
    SelectTerRange(other.GetSafeHwnd(), 0, 0, 0, 20, FALSE);
    other.SendMessage(WM_COMMAND, 629, 0);
    SetTerCaret(h(), 0, -1, FALSE);
    Paste();
    after = Pictures(GetRtf());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0] == copied[0]) << "the pasted picture is not the one copied";
    EXPECT_TRUE(after[1] == before[0]);
}

} // namespace
