// A damage with two readings is refused, never guessed: the sample course
// and the media sample (the sample with pictures, films and a sound in it)
// damaged by one and by two primitive damages of their directory entries
// (slots, sizes and both rotated among three entries of one kind and of
// different kinds, an exchange of slots with a size cut, a name changed by
// one byte, an entry lost), mended for writing with a page added as Writer
// mode does. Every sub-file is then its own bytes, byte for byte; or the
// mend refused, naming every entry the damage touched, and the file is as
// it was (the mend works on a copy, which Writer mode then drops). Never
// does a name hold bytes it did not hold.
#include "store/PmtStoreCheck.h"

#include "platform/core/StringArray.h"
#include "store/PmtSubFile.h"
#include "tests/store/MendDamages.h"
#include "tests/store/MendRun.h"
#include "tests/store/PageRecordFile.h"
#include "tests/store/StoreCheck.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace storetest;
using Layout = menddamage::Layout;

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

const std::pair<const char*, const char*> kMedia[] = {
    {"TITLE.BMP", MEND_TEST_DATA "/mediasample/TITLE.BMP"},
    {"HOTSPOT.BMP", MEND_TEST_DATA "/mediasample/HOTSPOT.BMP"},
    {"PAL8.BMP", IMAGES_TEST_DATA "/bmp_pil_8bit.bmp"},
    {"ALPHA.PNG", MEND_TEST_DATA "/mediasample/ALPHA.PNG"},
    {"ANIM.GIF", MEND_TEST_DATA "/mediasample/ANIM.GIF"},
    {"DOTS.GIF", IMAGES_TEST_DATA "/gif_anim_im_dots.gif"},
    {"PHOTO.JPG", SAMPLE_MEDIA_DIR "/effects-sunrise.jpg"},
    {"NARRATE.WAV", SAMPLE_MEDIA_DIR "/media-chime.wav"},
    {"CLIP.AVI", MEDIA_TEST_DATA "/rgb-sound.avi"},
    {"FILM.MP4", MEND_TEST_DATA "/films/h264.mp4"},
};

bool IsMedium(const std::string& name)
{
    for (const auto& [medium, file] : kMedia)
        if (name == medium)
            return true;
    return false;
}

// One damage: the directory words it writes, the entries it touches.
struct Damage {
    std::string what;
    std::vector<std::pair<int, std::pair<int, uint32_t>>> words; // entry, offset, value
    std::vector<std::pair<int, std::string>> names;              // entry, new name
    std::vector<std::string> touched;
    bool bLost = false; // an entry is gone: its name may be gone after
    // A name the damage gave that nothing in the course tells from a name
    // of its own (a medium's, which only pages name), and the name whose
    // bytes it holds.
    std::map<std::string, std::string> aliases;
};

const Layout::Entry* Find(const Layout& lay, const std::string& name)
{
    for (const auto& e : lay.entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::string Ext(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::vector<Damage> Damages(const std::vector<unsigned char>& sound, bool bMedia)
{
    const Layout lay(sound);
    std::vector<Damage> out;
    // The entries the damages are made of: the media, the books, the list
    // of books and a few pages.
    std::vector<const Layout::Entry*> pool;
    int nPages = 0;
    for (const auto& e : lay.entries) {
        const std::string ext = Ext(e.name);
        if ((bMedia && IsMedium(e.name)) || ext == "NAV" || ext == "LST" || (ext == "PG" && nPages++ < (bMedia ? 2 : 4)))
            pool.push_back(&e);
    }
    // Rotations of three entries' slots, sizes, or both: each takes the
    // next one's.
    const size_t n = pool.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < n; ++k) {
                if (i == j || j == k || i == k || !(i < j && i < k))
                    continue;
                const Layout::Entry* r[3] = {pool[i], pool[j], pool[k]};
                // Of one kind, or (on the media sample) of different kinds:
                // every third one, to keep the count in hand.
                const bool bOneKind = Ext(r[0]->name) == Ext(r[1]->name) && Ext(r[1]->name) == Ext(r[2]->name);
                if (!bOneKind && (i * 31 + j * 7 + k) % 3 != 0)
                    continue;
                for (int field : {268, 272, 0}) {
                    Damage d;
                    d.what = std::string(field == 268 ? "slots" : field == 272 ? "sizes" : "slots and sizes") + " rotated: " +
                             r[0]->name + " takes " + r[1]->name + "'s, " + r[1]->name + " " + r[2]->name + "'s, " +
                             r[2]->name + " " + r[0]->name + "'s";
                    for (int m = 0; m < 3; ++m) {
                        const Layout::Entry* next = r[(m + 1) % 3];
                        if (field != 272)
                            d.words.push_back({r[m]->index, {268, static_cast<uint32_t>(next->slot)}});
                        if (field != 268)
                            d.words.push_back({r[m]->index, {272, static_cast<uint32_t>(next->size)}});
                        d.touched.push_back(r[m]->name);
                    }
                    out.push_back(d);
                }
            }
    // Two entries' slots exchanged, and one's size cut.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const Layout::Entry& x = *pool[i];
            const Layout::Entry& y = *pool[j];
            for (int cut : {x.size / 2, x.size - 1}) {
                if (cut <= 0)
                    continue;
                Damage d;
                d.what = x.name + " and " + y.name + " exchange their slots, and " + x.name + "'s size is cut to " +
                         std::to_string(cut);
                d.words = {{x.index, {268, static_cast<uint32_t>(y.slot)}},
                           {y.index, {268, static_cast<uint32_t>(x.slot)}},
                           {x.index, {272, static_cast<uint32_t>(cut)}}};
                d.touched = {x.name, y.name};
                out.push_back(d);
            }
        }
    // A name changed by one byte, and an entry lost (deleted as the store
    // deletes, its slot left as it was).
    for (const Layout::Entry* e : pool) {
        Damage renamed;
        std::string name = e->name;
        name.back() = static_cast<char>(name.back() + 1);
        renamed.what = e->name + " renamed " + name;
        renamed.names = {{e->index, name}};
        renamed.touched = {e->name};
        renamed.bLost = true;
        const std::string ext = Ext(e->name);
        if (ext != "PG" && ext != "NAV")
            renamed.aliases[name] = e->name;
        out.push_back(renamed);
        Damage lost;
        lost.what = e->name + " deleted, its slot kept";
        lost.words = {{e->index, {280, 2u}}};
        lost.names = {{e->index, std::string("\0", 1) + e->name.substr(1)}};
        lost.touched = {e->name};
        lost.bLost = true;
        out.push_back(lost);
    }
    return out;
}

// Whether a sub-file's bytes say they are not what its name says: a page
// that is not its own page (its record names its page), a book whose first
// record is not a book's, or a picture, film or sound whose own header
// states a length past their end. (A picture under a name of another kind
// may be what its author gave it: no damage by itself.)
bool Contradicts(const std::string& name, const std::string& bytes, const std::string& own)
{
    const std::string ext = Ext(name);
    auto starts = [&](const char* p, size_t n, size_t at = 0) {
        return bytes.size() >= at + n && bytes.compare(at, n, p, n) == 0;
    };
    auto le32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return static_cast<size_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    };
    if (ext == "PG")
        return bytes != own;
    // (A book on bytes of no kind the program knows is not told from one
    // the program was ended in the middle of writing.)
    if (ext == "NAV")
        return starts("CHK\0", 4) ? !starts("CHK\0NAV_CHK", 11)
                                   : starts("BM", 2) || starts("RIFF", 4) || starts("GIF8", 4) ||
                                         starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3);
    if (starts("BM", 2) && bytes.size() >= 6)
        return le32(2) > bytes.size();
    if (starts("RIFF", 4) && bytes.size() >= 8)
        return le32(4) + 8 > bytes.size();
    return false;
}

class MendReadings : public ::testing::TestWithParam<int> {
public:
    void SetUp() override
    {
        sample = ReadBytes(SAMPLE_COURSE_FILE);
        ASSERT_GT(sample.size(), 96u);
        const std::string path = dir.file("media.qxc");
        WriteBytes(path, sample);
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
            for (const auto& [name, file] : kMedia) {
                const std::string bytes = FileText(file);
                ASSERT_GT(bytes.size(), 200u) << file;
                WriteSubFile(store, name, bytes);
            }
            ASSERT_TRUE(store.Close());
        }
        media = ReadBytes(path);
        ASSERT_TRUE(StoreProblems(path).empty());
    }

    testsupport::TempDir dir;
    std::vector<unsigned char> sample, media;
};

constexpr int kShards = 16;

} // namespace

TEST_P(MendReadings, EverySubFileIsItsOwnOrRefusedNamingEveryEntryTouched)
{
    int nRun = 0, nRefused = 0;
    for (const bool bMedia : {false, true}) {
        const std::vector<unsigned char>& sound = bMedia ? media : sample;
        const std::string soundPath = dir.file("sound.qxc");
        WriteBytes(soundPath, sound);
        const std::map<std::string, std::string> before = SubFiles(soundPath);
        const Layout lay(sound);
        const std::vector<Damage> all = Damages(sound, bMedia);
        ASSERT_GT(all.size(), 50u);
        for (size_t k = static_cast<size_t>(GetParam()); k < all.size(); k += kShards) {
            const Damage& g = all[k];
            // MEND_ONLY=text runs only the damages whose words hold it.
            if (std::getenv("MEND_ONLY") && g.what.find(std::getenv("MEND_ONLY")) == std::string::npos)
                continue;
            SCOPED_TRACE(std::string(bMedia ? "media: " : "sample: ") + g.what);
            std::vector<unsigned char> bytes = sound;
            for (const auto& [index, word] : g.words)
                lay.PutWord(bytes, index, word.first, word.second);
            for (const auto& [index, name] : g.names)
                lay.PutName(bytes, index, name);
            const std::string path = dir.file("damaged.qxc");
            WriteBytes(path, bytes);
            MessageRecorder boxes;
            // A course as whole as a sound one, each name on bytes that do
            // not say they are not its own: nothing can tell it from one.
            if (StoreProblems(path).empty()) {
                const std::map<std::string, std::string> now = SubFiles(path);
                bool bTold = false;
                for (const std::string& name : g.touched) {
                    const auto it = now.find(name);
                    bTold = bTold || it == now.end() || Contradicts(name, it->second, before.at(name));
                }
                if (!bTold)
                    continue;
            }
            const MendRun run = MendAndAddAPage(path);
            ASSERT_TRUE(run.bLoaded) << "the damaged course does not load for mending";
            ++nRun;
            const bool bMended = run.bMended;
            const std::string& undecided = run.undecided;
            const std::string& text = run.told;
            if (!bMended) {
                ++nRefused;
                EXPECT_FALSE(undecided.empty()) << "refused without saying why; told:\n" << text;
                for (const std::string& name : g.touched)
                    EXPECT_NE(undecided.find(name), std::string::npos) << name << " is not named:\n" << undecided;
            } else {
                std::map<std::string, std::string> after = SubFiles(path);
                EXPECT_TRUE(after.count("ADDED.PG") && after.at("ADDED.PG") == PageFile(77, 78, 900));
                after.erase("ADDED.PG");
                for (const auto& [name, content] : after) {
                    const auto alias = g.aliases.find(name);
                    const auto it = before.find(alias != g.aliases.end() ? alias->second : name);
                    if (it != before.end()) {
                        EXPECT_TRUE(it->second == content)
                            << name << " holds bytes it did not hold (" << content.size() << " of " << it->second.size()
                            << "); told:\n" << text;
                        continue;
                    }
                    // A name the course did not have: what the mend kept
                    // of bytes it could not place, told by name.
                    EXPECT_EQ(name.rfind("RECOVERED-", 0), 0u) << name << " is new; told:\n" << text;
                    EXPECT_NE(text.find(name), std::string::npos) << name << " is not told:\n" << text;
                }
                for (const auto& [name, content] : before) {
                    bool bAliased = false;
                    for (const auto& [alias, of] : g.aliases)
                        bAliased = bAliased || (of == name && after.count(alias));
                    if (after.count(name) || bAliased)
                        continue;
                    // Only a lost entry's name may be gone, its bytes kept
                    // under a recovered name and told.
                    bool bTouched = false;
                    for (const std::string& t : g.touched)
                        bTouched = bTouched || t == name;
                    EXPECT_TRUE(g.bLost && bTouched) << name << " is gone; told:\n" << text;
                    bool bKept = false;
                    for (const auto& [other, held] : after)
                        bKept = bKept || (other.rfind("RECOVERED-", 0) == 0 && held == content);
                    EXPECT_TRUE(bKept || Ext(name) == "PG") << name << "'s bytes are kept nowhere; told:\n" << text;
                }
                const std::vector<int> kept = StoreKept(path);
                const std::vector<std::string> problems = StoreProblems(path, std::set<int>(kept.begin(), kept.end()));
                EXPECT_TRUE(problems.empty()) << problems.front();
            }
            if (HasFailure() && !std::getenv("MEND_EVERY_FAILURE"))
                return; // one damage's failures are enough to read
        }
    }
    std::printf("%d of %d damages refused\n", nRefused, nRun);
}

INSTANTIATE_TEST_SUITE_P(Shards, MendReadings, ::testing::Range(0, kShards));

namespace {

// The media sample as a course of its own, and what the damage of a row
// makes of it.
struct IssueCase {
    std::string what;
    std::function<void(std::vector<unsigned char>&, const Layout&)> damage;
    // Refused naming these; empty: mended, every sub-file its own.
    std::vector<std::string> refusedNaming;
};

} // namespace

// The damages an audit found mended by a guess, each with two readings or
// with one the bytes tell: three pictures' slots rotated, two exchanged
// with a size cut, a picture, another and a PNG rotated, a sound or a
// picture and a film exchanged with the first's size set, a book's entry
// renamed.
TEST_F(MendReadings, TheAuditsDamagesAreRefusedOrMendedByTheirOwnBytes)
{
    const Layout lay(media);
    auto at = [&](const std::string& name) {
        const Layout::Entry* e = Find(lay, name);
        EXPECT_NE(e, nullptr) << name;
        static const Layout::Entry none;
        return e ? *e : none;
    };
    std::string book;
    for (const auto& e : lay.entries)
        if (book.empty() && Ext(e.name) == "NAV")
            book = e.name;
    ASSERT_FALSE(book.empty());
    const std::vector<IssueCase> cases = {
        {"TITLE takes HOTSPOT's slot, HOTSPOT PAL8's, PAL8 TITLE's",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("TITLE.BMP").index, 268, static_cast<uint32_t>(at("HOTSPOT.BMP").slot));
             l.PutWord(b, at("HOTSPOT.BMP").index, 268, static_cast<uint32_t>(at("PAL8.BMP").slot));
             l.PutWord(b, at("PAL8.BMP").index, 268, static_cast<uint32_t>(at("TITLE.BMP").slot));
         },
         {"TITLE.BMP", "HOTSPOT.BMP", "PAL8.BMP"}},
        {"TITLE and HOTSPOT exchange their slots, HOTSPOT's size set to 60000",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("TITLE.BMP").index, 268, static_cast<uint32_t>(at("HOTSPOT.BMP").slot));
             l.PutWord(b, at("HOTSPOT.BMP").index, 268, static_cast<uint32_t>(at("TITLE.BMP").slot));
             l.PutWord(b, at("HOTSPOT.BMP").index, 272, 60000u);
         },
         {"TITLE.BMP", "HOTSPOT.BMP"}},
        {"ANIM and DOTS exchange their slots, ANIM's size cut by one",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("ANIM.GIF").index, 268, static_cast<uint32_t>(at("DOTS.GIF").slot));
             l.PutWord(b, at("DOTS.GIF").index, 268, static_cast<uint32_t>(at("ANIM.GIF").slot));
             l.PutWord(b, at("ANIM.GIF").index, 272, static_cast<uint32_t>(at("ANIM.GIF").size - 1));
         },
         {"ANIM.GIF", "DOTS.GIF"}},
        {"TITLE takes HOTSPOT's slot, HOTSPOT ALPHA's, ALPHA TITLE's",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("TITLE.BMP").index, 268, static_cast<uint32_t>(at("HOTSPOT.BMP").slot));
             l.PutWord(b, at("HOTSPOT.BMP").index, 268, static_cast<uint32_t>(at("ALPHA.PNG").slot));
             l.PutWord(b, at("ALPHA.PNG").index, 268, static_cast<uint32_t>(at("TITLE.BMP").slot));
         },
         {"TITLE.BMP", "HOTSPOT.BMP", "ALPHA.PNG"}},
        // The sample holds the same sound under another name: the kind
        // alone ties NARRATE to sectors when it takes both another slot
        // and another size.
        {"NARRATE and CLIP exchange their slots, NARRATE's size set to 100000",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("NARRATE.WAV").index, 268, static_cast<uint32_t>(at("CLIP.AVI").slot));
             l.PutWord(b, at("CLIP.AVI").index, 268, static_cast<uint32_t>(at("NARRATE.WAV").slot));
             l.PutWord(b, at("NARRATE.WAV").index, 272, 100000u);
         },
         {"NARRATE.WAV", "CLIP.AVI"}},
        // Only the kind ties ALPHA to its sectors when it takes both
        // another slot and another size, and the sample has pictures of
        // that kind under other names.
        {"ALPHA and CLIP exchange their slots, ALPHA's size set to 100000",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("ALPHA.PNG").index, 268, static_cast<uint32_t>(at("CLIP.AVI").slot));
             l.PutWord(b, at("CLIP.AVI").index, 268, static_cast<uint32_t>(at("ALPHA.PNG").slot));
             l.PutWord(b, at("ALPHA.PNG").index, 272, 100000u);
         },
         {"ALPHA.PNG", "CLIP.AVI"}},
        // TITLE's picture is in the sample under another name too: its
        // kind and length tie it to either.
        {"TITLE and CLIP exchange their slots",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("TITLE.BMP").index, 268, static_cast<uint32_t>(at("CLIP.AVI").slot));
             l.PutWord(b, at("CLIP.AVI").index, 268, static_cast<uint32_t>(at("TITLE.BMP").slot));
         },
         {"TITLE.BMP", "CLIP.AVI"}},
        // Kinds and lengths tell: each takes its own slot back.
        {"ANIM and CLIP exchange their slots",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             l.PutWord(b, at("ANIM.GIF").index, 268, static_cast<uint32_t>(at("CLIP.AVI").slot));
             l.PutWord(b, at("CLIP.AVI").index, 268, static_cast<uint32_t>(at("ANIM.GIF").slot));
         },
         {}},
        {"a listed book renamed by one byte",
         [&](std::vector<unsigned char>& b, const Layout& l) {
             std::string name = book;
             name.back() = 'W';
             l.PutName(b, at(book).index, name);
         },
         {}},
    };
    const std::string soundPath = dir.file("sound.qxc");
    WriteBytes(soundPath, media);
    const std::map<std::string, std::string> before = SubFiles(soundPath);
    for (const IssueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = media;
        c.damage(bytes, lay);
        const std::string path = dir.file("issue.qxc");
        WriteBytes(path, bytes);
        MessageRecorder boxes;
        const MendRun run = MendAndAddAPage(path);
        ASSERT_TRUE(run.bLoaded) << "the damaged course does not load for mending";
        const bool bMended = run.bMended;
        const std::string& undecided = run.undecided;
        const std::string& text = run.told;
        if (!c.refusedNaming.empty()) {
            EXPECT_FALSE(bMended) << text;
            for (const std::string& name : c.refusedNaming)
                EXPECT_NE(undecided.find("\"" + name + "\""), std::string::npos) << name << " is not named:\n" << undecided;
            continue;
        }
        ASSERT_TRUE(bMended) << undecided;
        EXPECT_FALSE(text.empty());
        std::map<std::string, std::string> after = SubFiles(path);
        after.erase("ADDED.PG");
        EXPECT_EQ(after.size(), before.size()) << text;
        for (const auto& [name, content] : before) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone; told:\n" << text;
            EXPECT_TRUE(after.at(name) == content) << name << " is not its own bytes; told:\n" << text;
        }
    }
}
