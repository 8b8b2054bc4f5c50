// A healthy course is never touched, whatever its media's bytes hold: the
// sample course with a medium of every kind (films, sounds, pictures and a
// kind the program does not know), each ending in something that reads like
// what a mend might take for proof: the store's fill text of its last
// sector at every phase and length 1..16, "NEW-DATA-", zeros, a record with
// a true check sum, each kind's end mark, a header claiming a shorter
// length. Read as Reader mode reads it, and mended for writing with a page
// added as Writer mode does: no word of damage, and every sub-file byte for
// byte as before.
#include "store/PmtStoreCheck.h"

#include "platform/core/StringArray.h"
#include "store/DataChunk.h"
#include "store/PmtSubFile.h"
#include "tests/store/MendDamages.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace storetest;

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> SubFiles(const std::string& path)
{
    std::map<std::string, std::string> files;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return files;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i)
        files[names->GetAt(i).GetString()] = ReadSubFile(store, names->GetAt(i).GetString());
    store.Close();
    return files;
}

// One medium of each kind, by the name it is stored under; made by outside
// producers (ffmpeg, ImageMagick, sox; see each folder's notes).
const std::pair<const char*, const char*> kMedia[] = {
    {"H264.MP4", MEND_TEST_DATA "/films/h264.mp4"},
    {"PART2.MP4", MEND_TEST_DATA "/films/mpeg4.mp4"},
    {"SOUND.MP4", MEND_TEST_DATA "/films/sound.mp4"},
    {"CLIP.MPG", MEDIA_TEST_DATA "/rgb.mpg"},
    {"CLIP.AVI", MEDIA_TEST_DATA "/short-0.7s.avi"},
    {"TONE.WAV", MEDIA_TEST_DATA "/tone-11k-mono-8.wav"},
    {"TUNE.MID", SAMPLE_MEDIA_DIR "/media-tune.mid"},
    {"TITLE.BMP", MEND_TEST_DATA "/mediasample/HOTSPOT.BMP"},
    {"ANIM.GIF", MEND_TEST_DATA "/mediasample/ANIM.GIF"},
    {"ALPHA.PNG", MEND_TEST_DATA "/mediasample/ALPHA.PNG"},
    {"PHOTO.JPG", SAMPLE_MEDIA_DIR "/effects-sunrise.jpg"},
    {"SCAN.TIF", IMAGES_TEST_DATA "/tiff_lzw.tif"},
    {"PAINT.PCX", IMAGES_TEST_DATA "/pcx_8bit.pcx"},
    {"NOTES.XYZ", SAMPLE_MEDIA_DIR "/media-stream.asf"},
};

// What a medium's last bytes read like.
enum class Likeness { DsFill, NewData, Zeros, Record, RecordHeader, PngEnd, JpegEnd, GifEnd, MpegEnd };

struct Shape {
    Likeness like = Likeness::DsFill;
    int nLength = 1; // of the likeness, where it has no length of its own
    int nPad = 0;    // bytes after the medium's own end before the likeness
    std::string Said() const
    {
        static const char* names[] = {"DS fill", "NEW-DATA-", "zeros", "a whole record", "a record header",
                                      "PNG end",  "JPEG end",  "GIF end", "MPEG end"};
        char text[128];
        std::snprintf(text, sizeof text, "%s, %d bytes, after %d more", names[static_cast<int>(like)], nLength, nPad);
        return text;
    }
};

std::vector<Shape> AllShapes()
{
    std::vector<Shape> shapes;
    // Every phase of the fill texts ("DSn-" of up to 7 characters, and
    // "NEW-DATA-" of 9) and every length to 16.
    for (Likeness like : {Likeness::DsFill, Likeness::NewData})
        for (int nPad = 0; nPad < 9; ++nPad)
            for (int n = 1; n <= 16; ++n)
                shapes.push_back({like, n, nPad});
    for (int n = 1; n <= 16; ++n)
        shapes.push_back({Likeness::Zeros, n, n % 3});
    for (Likeness like : {Likeness::Record, Likeness::RecordHeader, Likeness::PngEnd, Likeness::JpegEnd,
                          Likeness::GifEnd, Likeness::MpegEnd})
        for (int nPad : {0, 5})
            shapes.push_back({like, 0, nPad});
    return shapes;
}

std::string RecordBytes()
{
    CDataChunk record;
    record.SetName("NAV_CHK");
    record.SetCharArray(1, 40, std::string(40, 'r').data());
    record.UpdateCRC(TRUE);
    const std::vector<unsigned char> bytes = StoredRecord(record);
    return std::string(bytes.begin(), bytes.end());
}

// The bytes the likeness puts at the end of a medium (those of the fill
// are written in place, once the sectors are known).
std::string LikenessBytes(const Shape& shape)
{
    switch (shape.like) {
    case Likeness::DsFill:
    case Likeness::NewData:
        return std::string(static_cast<size_t>(shape.nLength), '?');
    case Likeness::Zeros:
        return std::string(static_cast<size_t>(shape.nLength), '\0');
    case Likeness::Record:
        return RecordBytes();
    case Likeness::RecordHeader:
        return RecordBytes().substr(0, DC_HEADER_SIZE);
    case Likeness::PngEnd:
        return std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    case Likeness::JpegEnd:
        return "\xFF\xD9";
    case Likeness::GifEnd:
        return "\x3B";
    case Likeness::MpegEnd:
        return std::string("\0\0\1\xB9", 4);
    }
    return std::string();
}

class MendHealthy : public ::testing::TestWithParam<int> {
public:
    // The sample course with every medium of kMedia shaped so, written at
    // path; the sub-files it holds.
    std::map<std::string, std::string> MakeCourse(const std::string& path, const Shape& shape)
    {
        WriteBytes(path, ReadBytes(SAMPLE_COURSE_FILE));
        const std::string tail = LikenessBytes(shape);
        {
            CPmtStore store;
            EXPECT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
            for (const auto& [name, file] : kMedia) {
                std::string bytes = FileText(file);
                EXPECT_GT(bytes.size(), 40u) << file;
                // The pad: bytes of the medium's own kind of content.
                for (int k = 0; k < shape.nPad; ++k)
                    bytes += static_cast<char>(bytes[bytes.size() / 2 + static_cast<size_t>(k)]);
                bytes += tail;
                WriteSubFile(store, name, bytes);
            }
            EXPECT_TRUE(store.Close());
        }
        if (shape.like == Likeness::DsFill || shape.like == Likeness::NewData) {
            // The medium's last bytes become what the fill text of their
            // sector holds at their places.
            std::vector<unsigned char> b = ReadBytes(path);
            const menddamage::Layout lay(b);
            const size_t S = static_cast<size_t>(lay.sectorSize);
            for (const auto& e : lay.entries) {
                bool bMedium = false;
                for (const auto& [name, file] : kMedia)
                    bMedium = bMedium || e.name == name;
                if (!bMedium)
                    continue;
                const std::vector<int> chain = lay.Chain(b, e.slot);
                for (size_t i = static_cast<size_t>(e.size) - static_cast<size_t>(shape.nLength);
                     i < static_cast<size_t>(e.size); ++i) {
                    const int nSector = chain[i / S];
                    const std::string text =
                        shape.like == Likeness::NewData ? std::string("NEW-DATA-") : "DS" + std::to_string(nSector) + "-";
                    b[lay.SectorAt(nSector) + i % S] = static_cast<unsigned char>(text[(i % S) % text.size()]);
                }
            }
            WriteBytes(path, b);
        }
        return SubFiles(path);
    }

    testsupport::TempDir dir;
};

constexpr int kShards = 8;

} // namespace

TEST_P(MendHealthy, EveryMediumEndingInALikenessIsKeptByteForByte)
{
    const std::vector<Shape> shapes = AllShapes();
    int nRun = 0;
    for (size_t k = static_cast<size_t>(GetParam()); k < shapes.size(); k += kShards) {
        const Shape& shape = shapes[k];
        SCOPED_TRACE(shape.Said());
        const std::string path = dir.file("healthy.qxc");
        const std::map<std::string, std::string> before = MakeCourse(path, shape);
        ASSERT_EQ(before.size(), SubFiles(SAMPLE_COURSE_FILE).size() + std::size(kMedia));
        ASSERT_TRUE(StoreProblems(path).empty());
        const std::vector<unsigned char> bytesBefore = ReadBytes(path);
        MessageRecorder boxes;
        // Read as Reader mode reads it: every sub-file as it is, no word.
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), FALSE) && store.LoadTables());
            const std::vector<CString> problems = CPmtStoreCheck(store).Check();
            EXPECT_TRUE(problems.empty()) << problems.front().GetString();
            std::vector<CString> told;
            EXPECT_TRUE(CPmtStoreCheck(store).Mend(told));
            EXPECT_TRUE(told.empty()) << told.front().GetString();
            for (const auto& [name, content] : before)
                EXPECT_TRUE(ReadSubFile(store, name.c_str()) == content) << name << " reads otherwise";
            store.Close();
        }
        EXPECT_TRUE(ReadBytes(path) == bytesBefore) << "reading changed the file";
        // Mended for writing, as Writer mode does, and a page added.
        std::vector<CString> told;
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && CPmtStoreCheck::LoadTablesToMend(store));
            CPmtStoreCheck check(store);
            EXPECT_TRUE(check.Mend(told));
            EXPECT_TRUE(check.Undecided().empty()) << check.Undecided().front().GetString();
            WriteSubFile(store, "ADDED.PG", PageFile(77, 78, 900));
            ASSERT_TRUE(store.Close());
        }
        std::string text;
        for (const CString& line : told)
            text += std::string(line.GetString()) + "\n";
        EXPECT_TRUE(told.empty()) << "a healthy course was mended:\n" << text;
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        std::map<std::string, std::string> after = SubFiles(path);
        EXPECT_TRUE(after.count("ADDED.PG") && after.at("ADDED.PG") == PageFile(77, 78, 900));
        after.erase("ADDED.PG");
        for (const auto& [name, content] : before) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == content)
                << name << (it == after.end() ? " is gone" : " is not its own bytes (" + std::to_string(it->second.size()) +
                                                                  " of " + std::to_string(content.size()) + ")");
        }
        EXPECT_EQ(after.size(), before.size());
        ++nRun;
        if (HasFailure())
            break; // one shape's failures are enough to read
    }
    EXPECT_GT(nRun, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, MendHealthy, ::testing::Range(0, kShards));
