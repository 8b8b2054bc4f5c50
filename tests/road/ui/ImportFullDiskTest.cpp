// Insert > File onto a working copy whose disk fills up on the way: at the
// first page's content, at one of a page's pictures, or after the last page,
// when the book itself is written. The book lists whole pages only: a page
// that could not be written whole leaves the course with everything that
// was written of it, the pages before it stay, and the author hears once
// which pages did not come in and why. Once there is room, the course saves,
// passes the store's check and opens again with every page it lists whole.
#include "tests/road/ui/AuthorRoad.h"

#include "shell/ProgramSetup.h"
#include "store/model/NavObjBase.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/FileFaults.h"
#include "tests/support/SolidBmp.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace road;
namespace fs = std::filesystem;

// A page of one text box whose rich text is about nBytes long.
std::string TextPage(const std::string& name, const std::string& words, size_t nBytes)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    do
        rtf += words + " ";
    while (rtf.size() < nBytes);
    rtf += "}";
    return "OBJECT:PAGE{PAGE_NAME=\"" + name + "\";\nOBJECT:TERTEXT{XPOS=60;YPOS=80;WIDTH=300;HEIGHT=100;TERTEXT=\"" +
           Hex(rtf) + "\";};\n};\n";
}

std::string PicturePage(const std::string& name, const std::vector<std::string>& pictures)
{
    std::string page = "OBJECT:PAGE{PAGE_NAME=\"" + name + "\";\n";
    int x = 10;
    for (const std::string& p : pictures) {
        page += "OBJECT:IMAGE{XPOS=" + std::to_string(x) + ";YPOS=300;WIDTH=100;HEIGHT=100;MEDIA=\"" + p + "\";};\n";
        x += 110;
    }
    return page + "};\n";
}

const std::vector<std::string> kPictures = {"Bild1.bmp", "Bild2.bmp", "Bild3.bmp", "Bild4.bmp"};

// What each page of the delivered file holds, as its records show it.
const std::map<std::string, std::string> kPageText = {
    {"Lange Seite", "Zwischen Bergen und W"},
    {"Bilder", "Bild4.bmp"},
    {"Kurze Seite", "Ganz kurz"},
};

class ImportFullDisk : public AuthorRoad {
protected:
    std::string AllTold() const
    {
        std::string all;
        for (const std::string& m : answers.messages)
            all += "[" + m + "]\n";
        return all;
    }
    std::vector<std::string> PageNames() const
    {
        std::vector<std::string> names;
        CNavObjBase* book = View()->GetCurrentBook();
        for (int i = 0; book && i < book->GetPageCount(); ++i)
            names.push_back(book->GetPageName(i).GetString());
        return names;
    }
};

enum class Fills { AtFirstPage, AtPicture, AtBookWrite };

struct FillRow {
    const char* what;
    Fills when;
    uint64_t nRoomLeft;               // room the disk has when the import starts
    std::vector<std::string> kept;    // the file's pages the book lists after it
    std::vector<std::string> missing; // those the message names as not brought in
};

TEST_F(ImportFullDisk, APageThatCannotBeWrittenWholeLeavesTheBookAndIsToldOnce)
{
    const FillRow rows[] = {
        {"the disk fills at the first page's content", Fills::AtFirstPage, 512u << 10, {},
         {"Lange Seite", "Bilder", "Kurze Seite"}},
        {"the disk fills at the second of a page's pictures", Fills::AtPicture, 6u << 20, {"Lange Seite"},
         {"Bilder", "Kurze Seite"}},
        {"the disk fills when the book is written after the last page", Fills::AtBookWrite, 0,
         {"Lange Seite", "Bilder", "Kurze Seite"}, {}},
    };
    CProgramSetup program;
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/K\xC3\xBCrs.QXC";
    // The delivery: a long page, a page of four large pictures beside the
    // file (12 MB in all), a short page.
    const std::string delivery = folder + "/Lieferung f\xC3\xBCr Kurs";
    ASSERT_EQ(::mkdir(delivery.c_str(), 0700), 0);
    for (size_t i = 0; i < kPictures.size(); ++i)
        testsupport::WriteSolidBmp(delivery + "/" + kPictures[i], 1000, 1000, static_cast<unsigned char>(50 * i),
                                   120, 60);
    const std::string kxf = delivery + "/Seiten.kxf";
    std::ofstream(kxf, std::ios::binary) << "OBJECT:COURSE{OBJECT:BOOK{\n" +
                                                TextPage("Lange Seite", "Zwischen Bergen und Waeldern", 1u << 20) +
                                                PicturePage("Bilder", kPictures) +
                                                TextPage("Kurze Seite", "Ganz kurz", 10) + "};};\n";

    int nRow = 0;
    for (const FillRow& row : rows) {
        SCOPED_TRACE(row.what);
        SmallCache cache(user.file("kleiner Cache " + std::to_string(++nRow)), 24u << 20);
        ASSERT_TRUE(cache.made);
        if (!cache.disk.Available())
            GTEST_SKIP() << "no small file system can be mounted here";
        ::unlink(path.c_str());
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
        Start(TRUE, path);
        ASSERT_TRUE(Doc()->IsEditing());
        std::vector<std::string> expected = PageNames();
        expected.insert(expected.end(), row.kept.begin(), row.kept.end());

        if (row.when != Fills::AtBookWrite)
            ASSERT_TRUE(cache.disk.FillLeaving(row.nRoomLeft));
        answers.messages.clear();
        InsertFile(kxf, [&] {
            if (row.when == Fills::AtBookWrite)
                ASSERT_TRUE(cache.disk.FillLeaving(0));
        });
        ASSERT_TRUE(WaitForThePause());

        // One message: the disk is full, and which pages are not in.
        ASSERT_EQ(1u, answers.messages.size()) << AllTold();
        const std::string& told = answers.messages.front();
        EXPECT_TRUE(Contains(told, "\nThe disk is full.")) << told;
        for (const std::string& page : row.missing)
            EXPECT_TRUE(Contains(told, "\n" + page + "\n")) << told;
        if (!row.missing.empty())
            EXPECT_EQ(0u, told.rfind("Can't save these pages of the imported file into the course, so they are left out:", 0))
                << told;
        for (const std::string& page : row.kept)
            EXPECT_FALSE(Contains(told, "\n" + page + "\n")) << told;
        EXPECT_EQ(expected, PageNames());
        EXPECT_TRUE(View()->IsPageShown());
        // Nothing came in: the course is as it was.
        if (row.kept.empty())
            EXPECT_FALSE(Doc()->IsModified());

        // Room again: the course saves whole.
        ASSERT_TRUE(cache.Emptied());
        answers.messages.clear();
        ASSERT_TRUE(Save());
        EXPECT_TRUE(answers.messages.empty()) << AllTold();
        EXPECT_EQ(std::vector<std::string>(), storetest::StoreProblems(path));
        Quit();

        // What the course holds: the pages it lists, each whole, and no
        // picture of a page that did not come in.
        const auto records = Records(platform::ProgramPath(path).GetString());
        const bool picturesKept = std::find(row.kept.begin(), row.kept.end(), "Bilder") != row.kept.end();
        for (const std::string& picture : kPictures)
            EXPECT_EQ(picturesKept ? 1u : 0u, records.count(picture)) << picture;
        Reopen(path);
        EXPECT_EQ(expected, PageNames());
        CNavObjBase* book = View()->GetCurrentBook();
        for (int i = static_cast<int>(expected.size() - row.kept.size()); i < book->GetPageCount(); ++i) {
            const std::string name = book->GetPageName(i).GetString();
            const std::string file = book->GetPageFileName(i).GetString();
            ASSERT_EQ(1u, records.count(file)) << name;
            EXPECT_TRUE(HoldsText(records.at(file), kPageText.at(name))) << name;
            for (const std::string& medium : NamedMedia(records.at(file)))
                EXPECT_EQ(1u, records.count(medium)) << name << " names " << medium;
        }
        // (The sample course asks for a larger screen than the test's.)
        for (const std::string& m : answers.messages)
            EXPECT_EQ(0u, m.rfind("This course is best authored with a", 0)) << m;
        Quit();
    }
}

} // namespace
