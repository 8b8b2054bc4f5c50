#include "exchange/TemplateFileParser.h"
#include "exchange/TemplateMedia.h"
#include "images/HotspotArray.h"
#include "platform/core/Path.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/exchange/FileText.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

using exchangetest::Records;
using exchangetest::TestStore;
using exchangetest::WriteAll;

namespace fs = std::filesystem;

namespace {

// A picture the program shows whose bytes tell it apart from others: a
// 24-bit BMP of rows of 256 pixels holding the text's bytes, the rest of
// its last row black.
std::string Picture(const std::string& text)
{
    constexpr size_t kRowBytes = 256 * 3;
    const size_t height = std::max<size_t>(1, (text.size() + kRowBytes - 1) / kRowBytes);
    std::string bmp(54 + kRowBytes * height, '\0');
    auto put = [&bmp](size_t at, uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            bmp[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<uint32_t>(bmp.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 256, 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    bmp.replace(54, text.size(), text);
    return bmp;
}

// A template "PICT.KXF" in the group folder "Vorlagen Ä", read into the
// course's scratch page as Page > Template reads it, then its media brought
// in.
struct TemplateInCourse {
    TestStore course;
    std::string group = course.dir.file("Vorlagen Ä");
    std::string path = group + "/PICT.KXF";

    TemplateInCourse() { fs::create_directories(group + "/PICT"); }
    void Disk(const std::string& relative, const std::string& bytes)
    {
        fs::create_directories(fs::path(course.dir.file(relative)).parent_path());
        WriteAll(course.dir.file(relative), bytes);
    }
    TemplateMediaResult Apply(const std::string& objects)
    {
        WriteAll(path, "OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Pict\";\n" + objects + "};};\n");
        CTemplateFileParser parser;
        int line = 0;
        const CString program = platform::ProgramPath(path);
        EXPECT_EQ(TPE_OK, parser.ParseFile(program, &line, "TEMPLATE.PG", &course.store));
        return CTemplateMedia::BringIn(&course.store, "TEMPLATE.PG", program);
    }
    int Count(const char* record)
    {
        int n = 0;
        for (auto& r : Records(course.Sub("TEMPLATE.PG")))
            n += r->GetName() == record;
        return n;
    }
    // The value of a variable of the page's first record of that name (in
    // its nested record nSub when given); nullopt when it is not there.
    std::optional<std::string> Named(const char* record, int nId, int nSub = 0)
    {
        for (auto& r : Records(course.Sub("TEMPLATE.PG"))) {
            if (r->GetName() != record)
                continue;
            std::unique_ptr<CDataChunk> nested(nSub ? r->GetSubChunk(nSub) : nullptr);
            CDataChunk& holder = nSub ? *nested : *r;
            CString value;
            if (!holder.LookupString(nId, value))
                return std::nullopt;
            return std::string(value.GetString());
        }
        return std::nullopt;
    }
};

struct MediaCase {
    const char* name;
    std::map<std::string, std::string> disk;   // below the course's folder
    std::map<std::string, std::string> stored; // already in the course
    const char* media;                         // as the template names it
    std::optional<std::string> named;          // as the page names it after
    std::string bytes;                         // what that member holds
    bool missing;
};

// The pictures are BMPs whose bytes tell them apart (Picture).
const MediaCase kMediaCases[] = {
    {"beside the template in its group folder", {{"Vorlagen Ä/PIC24.BMP", Picture("group")}}, {}, "PIC24.BMP",
     "PIC24.BMP", Picture("group"), false},
    {"the template's own folder comes first",
     {{"Vorlagen Ä/PICT/PIC24.BMP", Picture("own")}, {"Vorlagen Ä/PIC24.BMP", Picture("group")}},
     {},
     "PIC24.BMP",
     "PIC24.BMP",
     Picture("own"),
     false},
    {"a sub-folder named with a backslash", {{"Vorlagen Ä/bilder/LOCALS.BMP", Picture("sub")}}, {},
     "bilder\\LOCALS.BMP", "LOCALS.BMP", Picture("sub"), false},
    {"another file of that name in the course gets a name of its own",
     {{"Vorlagen Ä/PIC24.BMP", Picture("group")}},
     {{"PIC24.BMP", Picture("course's own")}},
     "PIC24.BMP",
     "PIC24(2).BMP",
     Picture("group"),
     false},
    {"the same file in the course is shared",
     {{"Vorlagen Ä/PIC24.BMP", Picture("same")}},
     {{"PIC24.BMP", Picture("same")}},
     "PIC24.BMP",
     "PIC24.BMP",
     Picture("same"),
     false},
    {"found nowhere", {{"elsewhere/PIC24.BMP", "x"}}, {}, "PIC24.BMP", std::nullopt, "", true},
    {"outside the group folder", {{"PIC24.BMP", "outside"}}, {}, "../PIC24.BMP", std::nullopt, "", true},
    {"an absolute path", {{"PIC24.BMP", "outside"}}, {}, "/etc/passwd", std::nullopt, "", true},
};

TEST(TemplateMedia, EachMediumIsBroughtInAsInsertBringsIt)
{
    for (const MediaCase& c : kMediaCases) {
        SCOPED_TRACE(c.name);
        TemplateInCourse t;
        for (const auto& [relative, bytes] : c.disk)
            t.Disk(relative, bytes);
        for (const auto& [name, bytes] : c.stored)
            t.course.Put(name.c_str(), bytes);
        const TemplateMediaResult result =
            t.Apply(std::string("OBJECT:IMAGE{XPOS=5;MEDIA=\"") + c.media + "\";};OBJECT:VIDEO{MEDIA=\"" + c.media +
                    "\";};\n");
        EXPECT_TRUE(result.bDone);
        EXPECT_EQ(c.named, t.Named("IMAGE", 25));
        EXPECT_EQ(c.named, t.Named("VIDEO", 25));
        if (c.named) {
            EXPECT_EQ(c.bytes, t.course.Sub(c.named->c_str()));
        }
        // A picture or film without its file is left off the page, not
        // kept as an empty element.
        EXPECT_EQ(c.missing ? 0 : 1, t.Count("IMAGE"));
        EXPECT_EQ(c.missing ? 0 : 1, t.Count("VIDEO"));
        // Named twice, left out once in the message.
        ASSERT_EQ(c.missing ? 1u : 0u, result.missing.size());
        if (c.missing) {
            EXPECT_EQ(CString(c.media), result.missing[0]);
        }
        // What the course held keeps its bytes.
        for (const auto& [name, bytes] : c.stored)
            EXPECT_EQ(bytes, t.course.Sub(name.c_str()));
    }
}

// A picture found but damaged (bytes of no picture under a picture's name)
// is left off the page and out of the course, and told as Insert > Image
// tells it, naming the file; a sound beside it comes in. (It came into the
// course and onto the page as a grey element.)
TEST(TemplateMedia, ADamagedPictureIsLeftOutAndToldAsInsertTellsIt)
{
    TemplateInCourse t;
    t.Disk("Vorlagen \xC3\x84/PIC24.BMP", "no picture at all");
    t.Disk("Vorlagen \xC3\x84/CHIME.WAV", "chime");
    const TemplateMediaResult result =
        t.Apply("OBJECT:IMAGE{XPOS=5;MEDIA=\"PIC24.BMP\";};OBJECT:FCNBT{MEDIA=\"CHIME.WAV\";TEXT=\"Go\";};\n");
    EXPECT_TRUE(result.bDone);
    EXPECT_TRUE(result.missing.empty());
    ASSERT_EQ(1u, result.tooLarge.size());
    const std::string told = result.tooLarge[0].GetString();
    EXPECT_NE(std::string::npos, told.find("PIC24.BMP")) << told;
    EXPECT_NE(std::string::npos, told.find("is not a valid BMP")) << told;
    EXPECT_NE(std::string::npos, told.find("It is not put on the page.")) << told;
    EXPECT_EQ(0, t.Count("IMAGE"));
    EXPECT_EQ("<missing>", t.course.Sub("PIC24.BMP"));
    EXPECT_EQ("chime", t.course.Sub("CHIME.WAV"));
}

// A button's face, its clip and the clip of its action: every name in the
// page is settled.
TEST(TemplateMedia, ButtonsAndTheirActionsAreSettledToo)
{
    TemplateInCourse t;
    t.Disk("Vorlagen Ä/FACE.BMP", Picture("face"));
    t.Disk("Vorlagen Ä/CLIP.WAV", "clip");
    t.course.Put("FACE.BMP", "another face");
    const TemplateMediaResult result =
        t.Apply("OBJECT:FCNBT{IMAGE=\"FACE.BMP\";MEDIA=\"CLIP.WAV\";"
                "OBJECT:ACTFEED{SUBCHUNK_ID=14100;MEDIA=\"GONE.WAV\";};};\n");
    EXPECT_TRUE(result.bDone);
    EXPECT_EQ("FACE(2).BMP", t.Named("FCNBT", 26).value_or("<none>"));
    EXPECT_EQ(Picture("face"), t.course.Sub("FACE(2).BMP"));
    EXPECT_EQ("CLIP.WAV", t.Named("FCNBT", 25).value_or("<none>"));
    EXPECT_EQ("clip", t.course.Sub("CLIP.WAV"));
    EXPECT_EQ(std::nullopt, t.Named("FCNBT", 25, 14100));
    ASSERT_EQ(1u, result.missing.size());
    EXPECT_EQ(CString("GONE.WAV"), result.missing[0]);
    EXPECT_EQ("<missing>", t.course.Sub("GONE.WAV"));
}

// The hexadecimal text form of a block of bytes.
std::string Hex(const BYTE* p, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int i = 0; i < n; ++i) {
        hex += digits[p[i] >> 4];
        hex += digits[p[i] & 15];
    }
    return hex;
}

// A picture's hot spots play sounds: each region's sound is settled, the
// one found nowhere taken off its region.
TEST(TemplateMedia, TheSoundsOfAPicturesHotSpotsAreSettled)
{
    TemplateInCourse t;
    t.Disk("Vorlagen Ä/CHIME.WAV", "chime");
    t.course.Put("CHIME.WAV", "another chime");
    CHotspotArray regions;
    for (const char* sound : {"CHIME.WAV", "LOST.WAV"}) {
        CPointArray region;
        region.Add(1, 1);
        region.Add(9, 1);
        region.Add(9, 9);
        region.m_action.m_strMediaFile = sound;
        regions.Add(region);
    }
    std::unique_ptr<BYTE[]> packed(regions.Pack());
    ASSERT_NE(nullptr, packed);
    const TemplateMediaResult result = t.Apply("OBJECT:IMAGE{HOTSPOTS=\"" +
                                               Hex(packed.get(), regions.GetPackedSize()) + "\";};\n");
    EXPECT_TRUE(result.bDone);
    ASSERT_EQ(1u, result.missing.size());
    EXPECT_EQ(CString("LOST.WAV"), result.missing[0]);
    EXPECT_EQ("chime", t.course.Sub("CHIME(2).WAV"));
    auto records = Records(t.course.Sub("TEMPLATE.PG"));
    CDataChunk* image = nullptr;
    for (auto& r : records)
        if (r->GetName() == "IMAGE")
            image = r.get();
    ASSERT_NE(nullptr, image);
    int nLength = 0;
    const void* pBlock = nullptr;
    ASSERT_TRUE(image->GetCharArray(10100, &nLength, &pBlock));
    CHotspotArray read;
    ASSERT_TRUE(read.Unpack(static_cast<const BYTE*>(pBlock), nLength));
    ASSERT_EQ(2, read.GetSize());
    EXPECT_EQ(CString("CHIME(2).WAV"), read.GetAt(0)->m_action.m_strMediaFile);
    EXPECT_TRUE(read.GetAt(1)->m_action.m_strMediaFile.IsEmpty());
}

TEST(TemplateMedia, OneMessageNamesEveryMediumLeftOut)
{
    EXPECT_TRUE(CTemplateMedia::MissingMessage(TemplateMediaResult()).IsEmpty());
    TemplateMediaResult result;
    result.missing = {"PIC24.BMP", "LOCALS.GIF"};
    const CString text = CTemplateMedia::MissingMessage(result);
    EXPECT_NE(-1, text.Find("\nPIC24.BMP\nLOCALS.GIF"));
}

// A medium reached through a symbolic link may be anything of the user's (a
// private key, say): the link is not followed, wherever it points, and the
// author is told its name in the one message.
struct LinkCase {
    const char* name;
    const char* media;                                 // as the template names it
    std::vector<std::pair<std::string, std::string>> links; // below the course's folder: link, target
};

const LinkCase kLinkCases[] = {
    {"a file link to a private file", "PHOTO.BMP", {{"Vorlagen Ä/PHOTO.BMP", "<private>/id_rsa"}}},
    {"a relative link that climbs out", "PHOTO.BMP", {{"Vorlagen Ä/PHOTO.BMP", "../private/id_rsa"}}},
    {"a linked folder in the group", "bilder/id_rsa", {{"Vorlagen Ä/bilder", "<private>"}}},
    {"the template's own folder as a link", "id_rsa", {{"Vorlagen Ä/PICT", "../private"}}},
    {"a link to a file of the group itself", "PHOTO.BMP", {{"Vorlagen Ä/PHOTO.BMP", "PIC24.BMP"}}},
};

TEST(TemplateMedia, AMediumReachedThroughALinkIsRefusedByName)
{
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        TemplateInCourse t;
        t.Disk("private/id_rsa", "PRIVATE KEY");
        t.Disk("Vorlagen Ä/PIC24.BMP", "group");
        fs::remove(t.group + "/PICT");
        for (const auto& [link, target] : c.links) {
            std::string to = target;
            if (to.rfind("<private>", 0) == 0)
                to = t.course.dir.file("private") + to.substr(9);
            fs::create_symlink(to, t.course.dir.file(link));
        }
        const TemplateMediaResult result = t.Apply(std::string("OBJECT:IMAGE{XPOS=5;MEDIA=\"") + c.media +
                                                   "\";};OBJECT:FCNBT{IMAGE=\"" + c.media + "\";TEXT=\"Go\";};\n");
        EXPECT_TRUE(result.bDone);
        ASSERT_EQ(1u, result.missing.size());
        EXPECT_EQ(CString(c.media), result.missing[0]);
        ASSERT_EQ(1u, result.links.size());
        EXPECT_EQ(CString(c.media), result.links[0]);
        // The picture is left out, the button keeps no face; nothing of the
        // key reached the course.
        EXPECT_EQ(0, t.Count("IMAGE"));
        EXPECT_EQ(1, t.Count("FCNBT"));
        EXPECT_EQ(std::nullopt, t.Named("FCNBT", 26));
        for (const char* member : {"PHOTO.BMP", "id_rsa"})
            EXPECT_EQ("<missing>", t.course.Sub(member)) << member;
        const std::vector<unsigned char> file = storetest::ReadBytes(t.course.path);
        EXPECT_EQ(std::string::npos, std::string(file.begin(), file.end()).find("PRIVATE KEY"));
        const CString text = CTemplateMedia::MissingMessage(result);
        EXPECT_NE(-1, text.Find("\n" + CString(c.media) + " (a link, which is not followed)")) << text.GetString();
    }
}

// A medium that is found but that the course cannot take (here a limit on
// file sizes refuses the write, as a full disk would) is told as such, not
// as a medium that was not found.
TEST(TemplateMedia, AMediumTheCourseCannotTakeIsToldSoAndNotAsNotFound)
{
    TemplateInCourse t;
    t.Disk("Vorlagen \xC3\x84/PICT/PHOTO.BMP", Picture(std::string(200000, 'p')));
    WriteAll(t.path, "OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Pict\";\nOBJECT:IMAGE{XPOS=5;MEDIA=\"PHOTO.BMP\";};};};\n");
    CTemplateFileParser parser;
    int line = 0;
    const CString program = platform::ProgramPath(t.path);
    ASSERT_EQ(TPE_OK, parser.ParseFile(program, &line, "TEMPLATE.PG", &t.course.store));
    ASSERT_TRUE(t.course.store.Flush());
    TemplateMediaResult result;
    {
        storetest::MessageRecorder boxes;
        testsupport::FileSizeLimit limit(static_cast<uint64_t>(fs::file_size(t.course.path)) + 4096);
        ASSERT_TRUE(limit.Set());
        result = CTemplateMedia::BringIn(&t.course.store, "TEMPLATE.PG", program);
    }
    ASSERT_EQ(1u, result.missing.size());
    ASSERT_EQ(1u, result.notCopied.size());
    EXPECT_EQ(CString("PHOTO.BMP"), result.notCopied[0]);
    const std::string text = CTemplateMedia::MissingMessage(result).GetString();
    EXPECT_EQ(0u, text.rfind("These media files of the template could not be written into the course", 0)) << text;
    EXPECT_NE(std::string::npos, text.find("\nPHOTO.BMP (found, but it could not be written into the course)")) << text;
    EXPECT_EQ(std::string::npos, text.find("not found")) << text;
}

} // namespace
