/*
 * Makes the picture files of the sample course and the element records that show them.
 * AddPictureBook adds the book to the course description, the import functions write the files
 * into the course store, and PictureRecords returns the records for one page of that book. Records
 * and files meet through the sub-file name alone, so the names in kPictures and those given to
 * ImageRecord have to agree. The hot spot on the first picture needs a book that already exists,
 * because it stores the GUID of that book's first page.
 */
#include "tools/samplecourse/SampleImages.h"

#include "foundation/GuidValue.h"
#include "platform/core/Rect.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace samplecourse {

namespace {

constexpr int kPictureBook = 5;

// The pictures the pages show: files made here and the readers' test
// pictures (made by outside tools, see tests/images/data/README.md).
struct Picture {
    const char* subFile;
    const char* fixture; // null: made here
};
const Picture kPictures[] = {
    {"SAMPLE.BMP", nullptr},
    {"SAMPLE.GIF", "gif_anim_local_loop3.gif"},
    {"SAMPLE.JPG", "jpeg_colour.jpg"},
    {"SAMPLE.PNG", "png_pal8bit.png"},
    {"SAMPLE.TIF", "tiff_lzw.tif"},
    {"SAMPLE.PCX", "pcx_8bit.pcx"},
    {"SAMPLE.PLT", nullptr},
    {"SAMPLE.WMF", nullptr},
};

// Low byte first, whatever the machine's own byte order, so that Put32 turns 0x9AC6CDD7 into D7 CD
// C6 9A.
void Put16(std::vector<BYTE>& v, unsigned x)
{
    v.push_back(static_cast<BYTE>(x & 0xFF));
    v.push_back(static_cast<BYTE>((x >> 8) & 0xFF));
}
void Put32(std::vector<BYTE>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A 200 x 150 colour gradient as a 24-bit BMP file.
std::vector<BYTE> GradientBmp()
{
    // BMP rows are padded to a multiple of four bytes. 200 * 3 = 600 already is one, so the
    // padding loop below adds nothing; a width of 201 would turn 603 bytes into 604.
    const int w = 200, h = 150, row = (w * 3 + 3) & ~3;
    std::vector<BYTE> v;
    v.push_back('B');
    v.push_back('M');
    Put32(v, static_cast<uint32_t>(54 + row * h));
    Put32(v, 0);
    Put32(v, 54);
    Put32(v, 40);
    Put32(v, w);
    // A positive height means that the rows run from the bottom up, so y = 0 below is the lowest
    // row and green grows towards the top.
    Put32(v, h);
    Put16(v, 1);
    Put16(v, 24);
    Put32(v, 0);
    Put32(v, static_cast<uint32_t>(row * h));
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, 0);
    Put32(v, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            v.push_back(static_cast<BYTE>(255 - x * 255 / w)); // blue
            v.push_back(static_cast<BYTE>(y * 255 / h));       // green
            v.push_back(static_cast<BYTE>(x * 255 / w));       // red
        }
        for (int p = w * 3; p < row; ++p)
            v.push_back(0);
    }
    return v;
}

// A plotter file: a frame, a diagonal cross and a triangle in three pens.
std::vector<BYTE> PlotterFile()
{
    const char* text = "IN;SP1;PU0,0;PD8000,0,8000,6000,0,6000,0,0;SP2;PU0,0;PD8000,6000;PU0,6000;PD8000,0;"
                       "SP3;PU2000,1000;PD6000,1000,4000,5000,2000,1000;";
    return std::vector<BYTE>(text, text + std::strlen(text));
}

// A placeable metafile: a blue rectangle with a red ellipse in it.
std::vector<BYTE> Metafile()
{
    std::vector<BYTE> records;
    // A metafile record starts with its length in 16-bit words: two for the length itself, one for
    // the function and one per parameter, so a rectangle has 7. The parameters stand in the
    // reverse order of the drawing call's.
    auto record = [&](uint16_t function, std::initializer_list<unsigned> params) {
        Put32(records, static_cast<uint32_t>(3 + params.size()));
        Put16(records, function);
        for (unsigned p : params)
            Put16(records, p);
    };
    record(0x020B, {0, 0});       // SetWindowOrg
    record(0x020C, {600, 1000});  // SetWindowExt (y, x)
    // CreateBrushIndirect: style 0 (solid), colour blue (0x00FF0000), hatch 0.
    Put32(records, 7);
    Put16(records, 0x02FC);
    Put16(records, 0);
    Put32(records, 0x00FF0000u);
    Put16(records, 0);
    // Objects are numbered in the order they are created: the blue brush is 0, and the red one,
    // created after the rectangle is drawn, is 1.
    record(0x012D, {0});                 // SelectObject 0
    record(0x041B, {600, 1000, 0, 0});   // Rectangle (bottom, right, top, left)
    Put32(records, 7);                   // a red brush
    Put16(records, 0x02FC);
    Put16(records, 0);
    Put32(records, 0x000000FFu);
    Put16(records, 0);
    record(0x012D, {1});
    record(0x0418, {500, 850, 100, 150}); // Ellipse (bottom, right, top, left)
    Put32(records, 3);
    Put16(records, 0);
    std::vector<BYTE> out;
    Put32(out, 0x9AC6CDD7u);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 1000);
    Put16(out, 600);
    Put16(out, 1440);
    Put32(out, 0);
    uint16_t check = 0;
    // The checksum is the XOR of the ten words before it, so it has to be computed while out holds
    // exactly the first 20 bytes of the placeable header.
    for (size_t i = 0; i + 1 < out.size(); i += 2)
        check ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    Put16(out, check);
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    // The size is in words and leaves out the 22 bytes of the placeable header. The records above
    // come to 98 bytes, so it is (18 + 98) / 2 = 58.
    Put32(out, static_cast<uint32_t>((18 + records.size()) / 2));
    // Two brushes are created and the longest record has 7 words; another object or a longer
    // record changes these values.
    Put16(out, 2);
    Put32(out, 7);
    Put16(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

// Appends to bytes in pieces of up to 4096. An empty file gives false just as one that can't be
// opened does, so it stops the import.
bool ReadWhole(const std::string& path, std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    BYTE buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return !bytes.empty();
}

bool WriteSubFile(CPmtStore& store, const char* name, const std::vector<BYTE>& bytes)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite))
        return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return true;
}

struct ImageSpec {
    const char* file;
    int x, y, w, h;
};

// Variables 0 to 3 hold left, top, width and height here, while in a marker the same ids hold
// left, top, right and bottom. The hot spot and the marker are not set here; PictureRecords adds
// them to the finished record.
CDataChunk ImageRecord(const ImageSpec& spec)
{
    CDataChunk r;
    r.SetName("IMAGE");
    r.SetTypeId(10000);
    r.SetInt(200001, 0);
    r.SetInt(200002, 0);
    r.SetDouble(200003, 0.7);
    r.SetInt(200004, 0);
    const int animation[7] = {-1, -1, -1, 0, 0, 5, 50};
    for (int i = 0; i < 7; ++i)
        r.SetInt(205001 + i, animation[i]);
    const int ints[][2] = {{0, spec.x},  {1, spec.y},  {2, spec.w},  {3, spec.h},  {4, 5},  {10002, 0},
                           {10003, 0},   {10004, 1},   {10005, 1},   {10006, 1},   {10007, 0}, {10008, 1},
                           {10009, 0},   {10010, 0}};
    for (const auto& v : ints)
        r.SetInt(v[0], v[1]);
    r.SetString(25, spec.file);
    return r;
}


// The marker is a record nested in the image record, so call this before the image is copied into
// a list.
void AddMarker(CDataChunk& image, const char* text, const CRect& rc)
{
    CDataChunk m;
    m.SetName("MARKER");
    m.SetInt(19002, 0);           // opaque
    m.SetInt(19003, 1);           // blinking
    m.SetInt(19004, 0);
    m.SetInt(19005, 0x00FFFF);    // yellow
    m.SetInt(19006, 0x000080);    // dark red text
    m.SetInt(19007, 0);
    m.SetInt(19008, 3);           // ellipse
    m.SetInt(19009, 120);
    m.SetString(19010, text);
    m.SetInt(19012, 0);
    m.SetDouble(19013, 0.0);
    m.SetString(19011, "-16;0;0;0;700;0;0;0;1;0;0;0;0;Arial");
    m.SetInt(0, rc.left);
    m.SetInt(1, rc.top);
    m.SetInt(2, rc.right);
    m.SetInt(3, rc.bottom);
    image.SetInt(19001, 0);
    image.SetDataChunk(19200, &m);
}

} // namespace

// The hot-spot block of one rectangular region whose action jumps to the
// target page.
std::vector<BYTE> JumpHotspot(const CGuidValue& target, int bookId, const CRect& rc)
{
    CDataChunk action;
    action.SetName("ACTION");
    action.SetInt(14000, 0); // jump to a page
    action.SetInt(14001, -1);
    action.SetInt(14002, -1);
    action.SetInt(14003, -1);
    action.SetString(25, "");
    action.SetString(14012, "");
    action.SetInt(14004, bookId);
    action.SetInt(14009, 0);
    action.SetString(14008, "Introduction");
    action.SetString(14010, "");
    action.SetString(14011, "");
    DWORD d[4];
    target.GetDWords(d[0], d[1], d[2], d[3]);
    const int guidIds[4] = {14005, 14006, 14013, 14014};
    for (int i = 0; i < 4; ++i)
        action.SetInt(guidIds[i], static_cast<int>(d[i]));
    CGuidValue own(1);
    own.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i)
        action.SetInt(14015 + i, static_cast<int>(d[i]));
    int nLength = 0;
    // The action record is flattened into one buffer, which unique_ptr frees with delete[];
    // nLength receives its size.
    std::unique_ptr<BYTE[]> handle(action.GetHandle(&nLength));
    std::vector<BYTE> region;
    const int points[4][2] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
    // The length counts itself: five 32-bit values make 20 bytes, the four corners take 8 each,
    // then comes the action. An action of 100 bytes gives 152, and the block below adds its own 12
    // for 164. Another field or corner changes this sum.
    Put32(region, static_cast<uint32_t>(20 + 8 * 4 + nLength));
    Put32(region, 4);
    Put32(region, 0); // region id
    Put32(region, 1); // a plain left click
    for (const auto& p : points) {
        Put32(region, static_cast<uint32_t>(p[0]));
        Put32(region, static_cast<uint32_t>(p[1]));
    }
    Put32(region, static_cast<uint32_t>(nLength));
    region.insert(region.end(), handle.get(), handle.get() + nLength);
    std::vector<BYTE> block;
    Put32(block, static_cast<uint32_t>(12 + region.size()));
    Put32(block, 1);
    Put32(block, 1); // next region id
    block.insert(block.end(), region.begin(), region.end());
    return block;
}

// The order of the pages matters: PictureRecords chooses the pictures by page index, 0 for the
// first page here and 1 for the second. A second call would add another book with the same id.
void AddPictureBook(CourseSpec& spec)
{
    BookSpec pictures;
    pictures.name = "Pictures";
    pictures.bookId = kPictureBook;
    pictures.pages = {
        {"Pictures", "Pictures", false},
        {"More Pictures", "", false},
    };
    spec.books.push_back(pictures);
    spec.pictures = true;
}

bool ImportLinkedPicture(CPmtStore& store, std::string* problem)
{
    if (WriteSubFile(store, "SAMPLE.BMP", GradientBmp()))
        return true;
    if (problem)
        *problem = "can't write the picture SAMPLE.BMP";
    return false;
}

bool ImportSamplePictures(CPmtStore& store, std::string* problem)
{
    for (const Picture& picture : kPictures) {
        std::vector<BYTE> bytes;
        if (!picture.fixture) {
            const std::string name = picture.subFile;
            // A name without a fixture that is neither of these two becomes the metafile, so a
            // further picture made here needs its own branch.
            bytes = name == "SAMPLE.BMP" ? GradientBmp() : name == "SAMPLE.PLT" ? PlotterFile() : Metafile();
        } else if (!ReadWhole(std::string(SAMPLE_PICTURES_DIR) + "/" + picture.fixture, bytes)) {
            if (problem)
                *problem = std::string("can't read the picture ") + picture.fixture;
            return false;
        }
        if (!WriteSubFile(store, picture.subFile, bytes)) {
            if (problem)
                *problem = std::string("can't write the picture ") + picture.subFile;
            return false;
        }
    }
    return true;
}

std::vector<CDataChunk> PictureRecords(int bookId, int pageIndex, const CNavObjArray& books)
{
    std::vector<CDataChunk> records;
    if (bookId != kPictureBook)
        return records;
    // Two rows of pictures clear of the page's Prev and Next (at 490) and
    // its caption line.
    if (pageIndex == 0) {
        // The columns start at 20 and 410 and the rows at 15 and 250. At 370 x 220 a picture, the
        // right edge is 780 and the lowest 470.
        CDataChunk bmp = ImageRecord({"SAMPLE.BMP", 20, 15, 370, 220});
        // With no book written yet there is nothing to jump to, and the picture goes without a hot
        // spot.
        if (books.GetSize() > 0) {
            CNavObjBase* first = books.GetAt(0);
            std::vector<BYTE> block = JumpHotspot(first->GetPageGuid(0), first->GetBookId(), CRect(40, 30, 160, 120));
            bmp.SetCharArray(10100, static_cast<int>(block.size()), block.data());
        }
        records.push_back(bmp);
        records.push_back(ImageRecord({"SAMPLE.GIF", 410, 15, 370, 220}));
        CDataChunk jpeg = ImageRecord({"SAMPLE.JPG", 20, 250, 370, 220});
        AddMarker(jpeg, "Look here", CRect(2, 1, 14, 7));
        records.push_back(jpeg);
        records.push_back(ImageRecord({"SAMPLE.PNG", 410, 250, 370, 220}));
    } else if (pageIndex == 1) {
        records.push_back(ImageRecord({"SAMPLE.TIF", 20, 15, 370, 220}));
        records.push_back(ImageRecord({"SAMPLE.PCX", 410, 15, 370, 220}));
        records.push_back(ImageRecord({"SAMPLE.PLT", 20, 250, 370, 220}));
        records.push_back(ImageRecord({"SAMPLE.WMF", 410, 250, 370, 220}));
    }
    return records;
}

} // namespace samplecourse
