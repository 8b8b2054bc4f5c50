/*
 * Checks a media cache that keeps copies of source files in one folder and lists them in a binary
 * index shared by running instances. The tests write index bytes by hand or let the cache create
 * them, then compare return values with what is on disk, so the index layout is part of what is
 * checked. A cache is given its folder first, then creates or opens the index, hands out files and
 * closes. The open count in the index header ties instances together: the last to close may clear
 * the folder. A second process plays the other instance, and a lowered file size limit plays the
 * full disk.
 */
#include "store/MultimediaCache.h"

#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "tests/store/ProbeProcess.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

using storetest::Le32;
using storetest::MessageRecorder;
using storetest::ProbeProcess;
using storetest::PutLe32;
using storetest::ReadBytes;
using storetest::WriteBytes;

namespace {

// Cache paths are the program's paths ('\\' separators): seen on disk
// through the platform's translation.
std::string Native(const std::string& path)
{
    return platform::NativePath(path);
}

// Takes paths in either form: those the cache hands out with '\\' and the tests' own with '/'.
bool Exists(const std::string& path)
{
    return std::filesystem::exists(Native(path));
}

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// An index file as another instance would have written it.
std::vector<unsigned char> Index(DWORD dwOpenCount, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The header is 12 bytes: three letters and a zero, the entry count at 4, the open count at 8.
    // Each entry takes 520: use count at 0, date at 4, key at 8, path at 264. Two entries thus
    // start at 12 and 532 and make a file of 1052 bytes. The zero fill ends the strings.
    std::vector<unsigned char> b(12 + 520 * entries.size(), 0);
    b[0] = 'm';
    b[1] = 'm';
    b[2] = 'C';
    PutLe32(b, 4, static_cast<uint32_t>(entries.size()));
    PutLe32(b, 8, dwOpenCount);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 12 + 520 * i;
        PutLe32(b, at, 1);
        PutLe32(b, at + 4, CMultimediaCache::Today());
        // Key and path have 256 bytes each and are copied without a length check, so callers must
        // keep them to 255 to leave the ending zero; a longer key would run into the path.
        std::copy(entries[i].first.begin(), entries[i].first.end(), b.begin() + static_cast<long>(at + 8));
        std::copy(entries[i].second.begin(), entries[i].second.end(), b.begin() + static_cast<long>(at + 264));
    }
    return b;
}

// Gives each test its own profile and an empty cache folder. The index is only named here; a test
// that needs one creates it or writes its bytes.
class MultimediaCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.file("cache");
        std::filesystem::create_directory(folder);
        index = folder + "/mmcache.idx";
    }
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    std::string folder;
    std::string index;
};

TEST_F(MultimediaCacheTest, KeysStayInsideTheCacheFolder)
{
    CMultimediaCache cache;
    // MakeKey needs only the folder's name: no index is open. For "C:\\MEDIA\\INTRO.AVI" the first
    // ':' is dropped and each '\\' becomes '_', giving C_MEDIA_INTRO.AVI. With the separators
    // gone, "..\\..\\etc\\passwd" is one plain file name; a bare ".." or an empty name gets a '_'
    // in front instead.
    cache.SetCacheFolder("C:\\cache");
    const struct {
        const char* source;
        const char* path;
    } cases[] = {
        {"INTRO.AVI", "C:\\cache\\INTRO.AVI"},
        {"C:\\MEDIA\\INTRO.AVI", "C:\\cache\\C_MEDIA_INTRO.AVI"},
        {"a:b:c.wav", "C:\\cache\\ab:c.wav"},   // only the first ':'
        {":a.wav", "C:\\cache\\:a.wav"},        // not when it comes first
        {"..\\..\\etc\\passwd", "C:\\cache\\.._.._etc_passwd"},
        {"../../etc/passwd", "C:\\cache\\.._.._etc_passwd"},
        {"..", "C:\\cache\\_.."},
        {"mmcache.idx", "C:\\cache\\_mmcache.idx"},   // the cache's own names
        {"MMCache.IDX", "C:\\cache\\_MMCache.IDX"},
        {"mmcache.idx.1234.new", "C:\\cache\\_mmcache.idx.1234.new"},
        {"", "C:\\cache\\_"},
    };
    for (const auto& c : cases) {
        CString path;
        cache.MakeKey(c.source, path);
        EXPECT_STREQ(c.path, path.GetString()) << c.source;
    }
    // A name too long for the index gets a short name that keeps its
    // extension.
    CString path;
    // The source name has 304 characters, and the whole path, folder included, has to fit the
    // index's 256-byte field with its ending zero.
    cache.MakeKey((std::string(300, 'n') + ".mp3").c_str(), path);
    EXPECT_LE(path.GetLength(), 255);
    EXPECT_EQ(".mp3", std::string(path.Right(4).GetString()));
}

TEST_F(MultimediaCacheTest, IndexFilesThatDoNotFitAreRefusedAndLeftAlone)
{
    auto entry = Index(0, {{"A.WAV", folder + "\\A.WAV"}});
    auto longer = entry;
    // One entry makes 12 + 520 = 532 bytes; this index has 533, so its count no longer accounts
    // for its size exactly.
    longer.push_back(0);
    auto badMagic = Index(0, {});
    badMagic[2] = 'X';
    auto countTooHigh = Index(0, {});
    // The count promises 532 bytes where the file has only the 12 of its header.
    PutLe32(countTooHigh, 4, 1);
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        bool opens;
        int entries;
    } cases[] = {
        {"empty index", Index(0, {}), true, 0},
        {"one entry", entry, true, 1},
        {"one byte too long", longer, false, 0},
        {"wrong magic", badMagic, false, 0},
        {"count above the entries", countTooHigh, false, 0},
        {"shorter than its header", Bytes("mmC"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(index, c.bytes);
        CMultimediaCache cache;
        cache.SetCacheFolder(folder.c_str());
        EXPECT_EQ(c.opens, cache.Open(index.c_str()) != FALSE);
        EXPECT_EQ(c.opens, cache.IsOpen() != FALSE);
        EXPECT_EQ(c.entries, cache.GetEntryCount());
        if (c.opens) {
            // Open raises the stored open count from 0 to 1 and Close lowers it again. Without
            // clearing, the entry stays too, although its A.WAV was never written, so the file
            // must match byte for byte.
            EXPECT_EQ(1u, Le32(ReadBytes(index), 8)) << "counted in";
            EXPECT_TRUE(cache.Close(FALSE));
            EXPECT_EQ(c.bytes, ReadBytes(index)) << "counted out again";
        } else {
            EXPECT_EQ(c.bytes, ReadBytes(index)) << "a refused index is not changed";
        }
        // Holds for refused files as well: a lock kept after a failed Open would shut the other
        // instances out.
        EXPECT_EQ(0, cache.GetLockDepth());
    }
}

TEST_F(MultimediaCacheTest, EntriesAreFoundAgainAndClearedWithTheLastClose)
{
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    CString none;
    EXPECT_FALSE(cache.GetCacheFile("X", none, FALSE)) << "nothing open";
    ASSERT_TRUE(cache.Create(index.c_str()));
    EXPECT_FALSE(cache.Create(index.c_str())) << "an existing index is not replaced";
    // Create leaves the open count at 0; only the Open below counts this instance in.
    EXPECT_EQ(Index(0, {}), ReadBytes(index));
    {
        // The header was written beside and moved into place: nothing else is left.
        const std::string parent = index.substr(0, index.rfind('/'));
        int others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(parent))
            others += entry.path().string() != index;
        EXPECT_EQ(others, 0);
    }
    ASSERT_TRUE(cache.Open(index.c_str()));

    WriteBytes(dir.file("clip.wav"), Bytes("RIFF clip"));
    CString first, second;
    // TRUE has the source copied into the cache. FALSE, as in the next call, only looks the entry
    // up or adds it, and copies nothing.
    ASSERT_TRUE(cache.GetCacheFile(dir.file("clip.wav").c_str(), first, TRUE));
    EXPECT_EQ(Bytes("RIFF clip"), ReadBytes(Native(first.GetString())));
    ASSERT_TRUE(cache.GetCacheFile(dir.file("clip.wav").c_str(), second, FALSE));
    EXPECT_STREQ(first.GetString(), second.GetString());
    ASSERT_EQ(1, cache.GetEntryCount());
    // One use from adding the entry and one from finding it again. The IsCached calls below add
    // none: the file still says 2 after them.
    EXPECT_EQ(2u, cache.GetEntry(0)->dwUseCount);
    EXPECT_EQ(CMultimediaCache::Today(), cache.GetEntry(0)->dwDate);
    EXPECT_TRUE(cache.IsCached(dir.file("clip.wav").c_str()));
    EXPECT_FALSE(cache.IsCached("other.wav"));
    // The use count is in the file at once, for the other instances.
    EXPECT_EQ(2u, Le32(ReadBytes(index), 12));

    // A missing source leaves no cache file behind.
    CString missing;
    EXPECT_FALSE(cache.GetCacheFile(dir.file("missing.wav").c_str(), missing, TRUE));
    EXPECT_FALSE(Exists(missing.GetString()));
    // ... and no entry: it would be found later as cached, without its file.
    EXPECT_FALSE(cache.IsCached(dir.file("missing.wav").c_str()));
    EXPECT_EQ(1, cache.GetEntryCount());
    // The count on disk is checked beside the one in memory, since other instances read the file.
    EXPECT_EQ(1u, Le32(ReadBytes(index), 4));

    EXPECT_TRUE(cache.Close(TRUE));
    EXPECT_FALSE(cache.IsOpen());
    EXPECT_FALSE(Exists(first.GetString()));
    EXPECT_FALSE(Exists(index));
    // With the index closed and deleted the counter reads -1, not 0, which would be a valid open
    // count.
    EXPECT_EQ(-1, cache.GetFileCounter());
}

// Files of this process may not grow past a size for a scope: writes beyond
// it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error the
        // cache can handle, so this must come before the limit is lowered.
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        struct rlimit limit = m_previous;
        // Only the soft limit is lowered; the hard one stays, so the destructor may raise the soft
        // one again without privileges. The limit counts for every file the process writes, so
        // keep the scope short.
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        // Comes after the limit is lifted, so that no write meets the old limit with the signal's
        // default action back.
        std::signal(SIGXFSZ, m_previousSignal);
    }

private:
    struct rlimit m_previous {};
    void (*m_previousSignal)(int) = nullptr;
};

TEST_F(MultimediaCacheTest, IndexThatCannotGrowKeepsItsEntries)
{
    MessageRecorder boxes;
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Create(index.c_str()));
    ASSERT_TRUE(cache.Open(index.c_str()));
    WriteBytes(dir.file("a.wav"), Bytes("RIFF a"));
    WriteBytes(dir.file("b.wav"), Bytes("RIFF b"));
    CString a, b;
    ASSERT_TRUE(cache.GetCacheFile(dir.file("a.wav").c_str(), a, FALSE));
    const std::vector<unsigned char> before = ReadBytes(index);
    ASSERT_EQ(12u + 520u, before.size());
    {
        // The index may reach 532 + 100 = 632 bytes, while a second entry needs 1052.
        FileSizeLimit limit(before.size() + 100); // room for less than a second entry
        EXPECT_FALSE(cache.GetCacheFile(dir.file("b.wav").c_str(), b, FALSE));
    }
    EXPECT_TRUE(boxes.Saw("CMultimediaCache: Error: Unexpected fatal error"));
    EXPECT_EQ(before, ReadBytes(index)); // the other instances' index as it was
}

TEST_F(MultimediaCacheTest, ClearingDeletesOnlyFilesInsideTheCacheFolder)
{
    WriteBytes(dir.file("precious.txt"), Bytes("keep me"));
    WriteBytes(folder + "/own.wav", Bytes("own"));
    // Entry a names a file outside the folder outright. Entry b begins with the folder but climbs
    // out by "..", so comparing the beginning of the path alone would let it through; both lead to
    // precious.txt. Only c lies inside and may be deleted.
    WriteBytes(index, Index(0, {{"a", dir.file("precious.txt")},
                                {"b", folder + "\\..\\precious.txt"},
                                {"c", folder + "\\own.wav"}}));
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Open(index.c_str()));
    CString path;
    // The key is found, yet the path returned is made from the folder and the key, not taken from
    // the entry.
    ASSERT_TRUE(cache.GetCacheFile("a", path, FALSE));
    EXPECT_EQ(folder + "\\a", std::string(path.GetString())) << "a foreign path is not handed out";
    EXPECT_TRUE(cache.Close(TRUE));
    EXPECT_EQ(Bytes("keep me"), ReadBytes(dir.file("precious.txt")));
    EXPECT_FALSE(Exists(folder + "/own.wav"));
    EXPECT_FALSE(Exists(index));
}

TEST_F(MultimediaCacheTest, RemoveAndTrimFreeTheLeastUsedFirst)
{
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Create(index.c_str()));
    ASSERT_TRUE(cache.Open(index.c_str()));
    CString a, b, c;
    // The repeated calls set the use counts: a once, b twice, c three times. No sources exist, so
    // nothing is copied and the files are written by hand below.
    ASSERT_TRUE(cache.GetCacheFile("a.wav", a, FALSE));
    ASSERT_TRUE(cache.GetCacheFile("b.wav", b, FALSE));
    ASSERT_TRUE(cache.GetCacheFile("b.wav", b, FALSE));
    ASSERT_TRUE(cache.GetCacheFile("c.wav", c, FALSE));
    ASSERT_TRUE(cache.GetCacheFile("c.wav", c, FALSE));
    ASSERT_TRUE(cache.GetCacheFile("c.wav", c, FALSE));
    for (const CString& p : {a, b, c})
        WriteBytes(Native(p.GetString()), std::vector<unsigned char>(1000, 'x'));
    CString gone;
    ASSERT_TRUE(cache.GetCacheFile("gone.wav", gone, FALSE)); // its file was never written

    // Three files of 1000 bytes make 3000, over the 2500 allowed. Dropping a, the least used,
    // leaves 2000, which fits, so b and c stay.
    cache.Trim(2500, 0, 365);
    EXPECT_FALSE(Exists(a.GetString())) << "used once";
    EXPECT_TRUE(Exists(b.GetString()));
    EXPECT_TRUE(Exists(c.GetString()));
    EXPECT_EQ(2, cache.GetEntryCount()) << "the entry without a file went too";

    EXPECT_TRUE(cache.Remove(b.GetString()));
    EXPECT_FALSE(Exists(b.GetString()));
    EXPECT_FALSE(cache.Remove(b.GetString()));
    EXPECT_EQ(1, cache.GetEntryCount());
    // Removing an entry shortens the file to one entry's length; leftover bytes would make the
    // next Open refuse it.
    EXPECT_EQ(12u + 520u, ReadBytes(index).size());
    EXPECT_TRUE(cache.Close(TRUE));
}

// Two running instances share one cache: each one's entries survive the
// other's changes, the whole-file lock keeps them apart, and the last one
// out deletes everything.
TEST_F(MultimediaCacheTest, TwoProcessesShareTheCacheUntilTheLastCloses)
{
    WriteBytes(dir.file("a.wav"), Bytes("first medium"));
    WriteBytes(dir.file("b.wav"), Bytes("second medium"));
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Create(index.c_str()));
    ASSERT_TRUE(cache.Open(index.c_str()));

    ProbeProcess other(storetest::ProbePath(), {"cache"});
    EXPECT_EQ("ok", other.Ask("folder " + folder));
    ASSERT_EQ("1", other.Ask("open " + index));
    EXPECT_EQ(2u, Le32(ReadBytes(index), 8)) << "both instances counted in";

    const std::string answer = other.Ask("copy " + dir.file("b.wav"));
    ASSERT_EQ('1', answer[0]) << answer;
    // The answer is "1", a space and the path, so the path begins at the third character.
    const std::string bPath = answer.substr(2);
    EXPECT_EQ(Bytes("second medium"), ReadBytes(Native(bPath)));

    CString aPath;
    ASSERT_TRUE(cache.GetCacheFile(dir.file("a.wav").c_str(), aPath, TRUE));
    EXPECT_EQ(2, cache.GetEntryCount()) << "the other instance's entry is kept";
    EXPECT_TRUE(cache.IsCached(dir.file("b.wav").c_str()));
    EXPECT_EQ("1", other.Ask("cached " + dir.file("a.wav")));

    // While the other instance holds the lock, nobody else gets it.
    ASSERT_EQ("1", other.Ask("lock"));
    {
        CFile probe;
        // Sharing is left open so that this Open succeeds beside the other instance, and only the
        // lock decides what follows.
        ASSERT_TRUE(probe.Open(index.c_str(), CFile::modeReadWrite | CFile::shareDenyNone));
        bool bLocked = false;
        try {
            probe.LockRange(0, 0xFFFFFFFFu);
            probe.UnlockRange(0, 0xFFFFFFFFu);
        } catch (CFileException* e) {
            // Just a lock violation counts; a failure of another kind leaves bLocked false and
            // fails the test.
            bLocked = e->m_lOsError == ERROR_LOCK_VIOLATION;
            e->Delete();
        }
        EXPECT_TRUE(bLocked);
        ASSERT_EQ("1", other.Ask("unlock"));
        // The same range can be locked once the other instance lets go, which shows that its lock
        // was the cause of the refusal. It is released at once so that the closes below find the
        // index free.
        EXPECT_NO_THROW(probe.LockRange(0, 0xFFFFFFFFu));
        probe.UnlockRange(0, 0xFFFFFFFFu);
    }

    // The first to close, with clearing, deletes nothing.
    EXPECT_EQ("1", other.Ask("close 1"));
    // Nothing more may come from the other process after its last answer, and it must end with
    // exit code 0.
    EXPECT_EQ("", other.ReadAll());
    EXPECT_EQ(0, other.Wait());
    EXPECT_TRUE(other.messages.empty());
    EXPECT_EQ(1u, Le32(ReadBytes(index), 8));
    EXPECT_TRUE(Exists(bPath));
    EXPECT_TRUE(Exists(aPath.GetString()));

    // The last one deletes both instances' files and the index.
    EXPECT_TRUE(cache.Close(TRUE));
    EXPECT_FALSE(Exists(aPath.GetString()));
    EXPECT_FALSE(Exists(bPath));
    EXPECT_FALSE(Exists(index));
}

TEST_F(MultimediaCacheTest, AnInstanceThatFindsTheCacheGoneDoesNotOpenIt)
{
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Create(index.c_str()));
    ASSERT_TRUE(cache.Open(index.c_str()));
    ProbeProcess other(storetest::ProbePath(), {"cache"});
    EXPECT_EQ("ok", other.Ask("folder " + folder));
    EXPECT_TRUE(cache.Close(TRUE));
    // The probe was started while the index existed but opens it after the last close deleted it.
    // Open must fail and not make a new index, which is Create's part.
    EXPECT_EQ("0", other.Ask("open " + index));
    EXPECT_FALSE(Exists(index));
}

} // namespace

namespace {

TEST_F(MultimediaCacheTest, ANewIndexIsWrittenThroughNoLinkPlantedBesideIt)
{
    const std::string victim = dir.file("victim.txt");
    { std::ofstream(victim, std::ios::binary) << "someone else's"; }
    // This is the name under which Create writes the header before moving it into place: the
    // index's name, the process id and ".new". The cache runs in this process, so getpid gives the
    // same id.
    const std::string link = index + "." + std::to_string(::getpid()) + ".new";
    ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str()));
    CMultimediaCache cache;
    cache.SetCacheFolder(folder.c_str());
    ASSERT_TRUE(cache.Create(index.c_str()));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ("someone else's", std::string(std::istreambuf_iterator<char>(in), {}));
    // Moving the link itself into place would leave the index pointing at the victim, so its
    // contents alone do not settle the matter.
    EXPECT_FALSE(std::filesystem::is_symlink(index));
    EXPECT_TRUE(cache.Open(index.c_str()));
    cache.Close(1);
}

} // namespace
