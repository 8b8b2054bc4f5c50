/*
 * Checks CAppFile, which reads and writes a disk file, a named sub-file inside a course store or a
 * resource built into the program through one interface. The mode, together with whether the store
 * knows the name, decides which of them an open reaches, and opening can itself change the mode,
 * so a reused object is often given its mode again. Tests that need a store build their own, write
 * through a CAppFile, close it and then compare the bytes, either by opening the name again or
 * through the Sub helper. MessageRecorder collects message box texts, so a test can check both
 * that a failure is reported and that it stays silent.
 */
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

using storetest::MessageRecorder;
using storetest::ReadBytes;
using storetest::WriteBytes;

namespace {

struct Course : storetest::ScratchCourse {
    Course() : ScratchCourse(1024, 512) {}
};

// The generator has a fixed seed, so the same n gives the same bytes in every run, and a shorter
// pattern equals the beginning of a longer one.
std::vector<unsigned char> Pattern(size_t n)
{
    std::vector<unsigned char> v(n);
    std::mt19937 rng(5);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

} // namespace

TEST(AppFile, RoutingModes)
{
    Course c;
    WriteBytes(c.dir.file("disk.txt"), {'d', 'i', 's', 'k'});
    std::string disk = c.dir.file("disk.txt");

    // 3: the store lacks the name, so the disk file opens and the mode reads 0.
    CAppFile f;
    // No SetMode call comes before this, so the test also pins the mode that a new CAppFile starts
    // in.
    ASSERT_TRUE(f.OpenFile(&c.store, disk.c_str(), CFile::modeRead));
    EXPECT_EQ(APPFILE_DISK, f.GetMode());
    EXPECT_FALSE(f.IsSubFile());
    EXPECT_EQ(4u, f.GetLength());
    f.Close();

    // 1: sub-file only; missing gives 0, the create flag makes it.
    f.SetMode(APPFILE_SUBFILE);
    EXPECT_FALSE(f.OpenFile(&c.store, "S", CFile::modeRead));
    ASSERT_TRUE(f.OpenFile(&c.store, "S", CFile::modeCreate | CFile::modeWrite));
    f.Write("sub-data", 8);
    f.Close();
    EXPECT_EQ("sub-data", c.Sub("S"));
    f.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(f.OpenFile(&c.store, "S", CFile::modeCreate | CFile::modeWrite)); // empties it
    f.Close();
    EXPECT_EQ("", c.Sub("S"));

    // 3 with the name in the store: the sub-file wins.
    f.SetMode(APPFILE_SUBFILE_OR_DISK);
    c.Sub("S");
    {
        // The sub-file takes the disk path as its name, so one string now leads to "inside" in the
        // store and to "disk" on the disk. The block ends g before f opens the same name.
        CAppFile g;
        g.SetMode(APPFILE_SUBFILE);
        g.OpenFile(&c.store, disk.c_str(), CFile::modeCreate | CFile::modeWrite);
        g.Write("inside", 6);
    }
    ASSERT_TRUE(f.OpenFile(&c.store, disk.c_str(), CFile::modeRead));
    EXPECT_TRUE(f.IsSubFile());
    char buf[8] = {};
    // Eight bytes are asked for and six exist, so Read returns the short count. The zeroed rest of
    // buf ends the string for the comparison.
    EXPECT_EQ(6u, f.Read(buf, 8));
    EXPECT_STREQ("inside", buf);
    f.Close();

    // No store: disk. Other modes: nothing.
    EXPECT_TRUE(f.OpenFile(nullptr, disk.c_str(), CFile::modeRead));
    f.Close();
    // 7 is none of the modes. S was created above, so the refusal comes from the mode and not from
    // a missing name.
    f.SetMode(7);
    EXPECT_FALSE(f.OpenFile(&c.store, "S", CFile::modeRead));
    EXPECT_FALSE(f.OpenFile(&c.store, "", CFile::modeRead));
    f.SetMode(APPFILE_SUBFILE);
    // The create flag would make a missing name, as it did for S, so this failure comes from the
    // 260 characters.
    std::string tooLong(260, 'x');
    EXPECT_FALSE(f.OpenFile(&c.store, tooLong.c_str(), CFile::modeCreate | CFile::modeWrite));
}

TEST(AppFile, ImportCopiesDiskFileIntoTheCourse)
{
    Course c;
    // 70000 is more than 16 bits can hold: a length or count cut to 16 bits would show up as 4464.
    auto data = Pattern(70000);
    std::string disk = c.dir.file("media.bin");
    WriteBytes(disk, data);
    CAppFile f;
    f.SetMode(APPFILE_IMPORT);
    ASSERT_TRUE(f.OpenFile(&c.store, disk.c_str(), CFile::modeRead));
    // Once the bytes are copied the object is an ordinary sub-file, rewound to its start, so the
    // read below returns the course's copy.
    EXPECT_EQ(APPFILE_SUBFILE, f.GetMode());
    EXPECT_TRUE(f.IsSubFile());
    EXPECT_EQ(0u, f.GetPosition());
    EXPECT_EQ(70000u, f.GetLength());
    std::vector<unsigned char> back(70000);
    EXPECT_EQ(70000u, f.Read(back.data(), 70000));
    EXPECT_EQ(data, back);
    f.Close();

    // The named form keeps the new sub-file open at its start.
    CAppFile g;
    ASSERT_TRUE(g.ImportFile(&c.store, disk.c_str(), "copy.bin"));
    EXPECT_TRUE(g.IsSubFile());
    EXPECT_EQ(0u, g.GetPosition());
    g.Close();
    EXPECT_EQ(std::string(data.begin(), data.end()), c.Sub("copy.bin"));

    // A missing disk file is reported and leaves no empty sub-file behind.
    MessageRecorder boxes;
    CAppFile h;
    h.SetMode(APPFILE_IMPORT);
    EXPECT_FALSE(h.OpenFile(&c.store, c.dir.file("absent.bin").c_str(), CFile::modeRead));
    EXPECT_FALSE(boxes.texts.empty());
    // OpenFile was given no second name, so the sub-file to look for would carry the full disk
    // path.
    EXPECT_FALSE(CAppFile::SubFileExists(&c.store, c.dir.file("absent.bin").c_str()));
}

TEST(AppFile, ImportIntoAFullCourseFailsWithoutTraces)
{
    testsupport::TempDir dir;
    std::string path = dir.file("small.qxc");
    CPmtStore store;
    // A store made with these sizes has room for 2000 bytes but not for 10000. It must be created,
    // opened and have its tables loaded before the first import.
    ASSERT_TRUE(store.CreateFile(path.c_str(), 16, 8, 512));
    ASSERT_TRUE(store.Open(path.c_str(), TRUE));
    ASSERT_TRUE(store.LoadTables());
    std::string disk = dir.file("huge.bin");
    WriteBytes(disk, Pattern(10000));
    MessageRecorder boxes;
    CAppFile f;
    EXPECT_FALSE(f.ImportFile(&store, disk.c_str(), "huge.bin"));
    EXPECT_TRUE(boxes.Saw("File is Full"));
    EXPECT_FALSE(CAppFile::SubFileExists(&store, "huge.bin"));
    // The space is free again for a file that fits.
    WriteBytes(disk, Pattern(2000));
    EXPECT_TRUE(f.ImportFile(&store, disk.c_str(), "fits.bin"));
}

TEST(AppFile, LinesTextAndStatus)
{
    Course c;
    CAppFile f;
    f.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(f.OpenFile(&c.store, "t.txt", CFile::modeCreate | CFile::modeWrite));
    // WriteText puts a carriage return before each newline without looking at what precedes it, so
    // "\r\n" becomes "\r\r\n".
    f.WriteText("x\ny\r\n");
    f.Close();
    EXPECT_EQ("x\r\ny\r\r\n", c.Sub("t.txt"));

    // The mode set above survives Close, so this open also makes a sub-file. Write, unlike
    // WriteText, stores its bytes unchanged.
    ASSERT_TRUE(f.OpenFile(&c.store, "l.txt", CFile::modeCreate | CFile::modeWrite));
    f.Write("a\r\nb", 4);
    f.SetSubFileTime(1000000);
    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(0x20, st.m_attribute);
    // Only the modification time is kept for a sub-file; the other two times read as -1.
    EXPECT_EQ(-1, st.m_ctime.GetTime());
    EXPECT_EQ(-1, st.m_atime.GetTime());
    EXPECT_EQ(1000000, st.m_mtime.GetTime());
    EXPECT_STREQ("l.txt", st.m_szFullName);
    f.Close();
    ASSERT_TRUE(f.OpenFile(&c.store, "l.txt", CFile::modeRead));
    EXPECT_EQ(1000000, f.GetModificationTime().GetTime()); // the time reached the directory
    CString line;
    EXPECT_TRUE(f.ReadLine(line));
    EXPECT_EQ(CString("a"), line);
    // "b" runs to the end of the file without a line end, so ReadLine returns FALSE and hands back
    // an empty string.
    EXPECT_FALSE(f.ReadLine(line));
    EXPECT_EQ(CString(""), line);
    f.Close();
}

TEST(AppFile, ProgramResources)
{
    // The embedded resources must be registered before either lookup below can find the bitmap.
    RegisterEmbeddedResources();
    const unsigned char* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform::FindResourceBytes(platform::ResourceId(std::string("BKG_TOP")), platform::ResourceId(2u), data, size));

    CAppFile f;
    ASSERT_TRUE(f.OpenResource("BKG_TOP", RT_BITMAP, CFile::modeRead));
    EXPECT_EQ(APPFILE_RESOURCE, f.GetMode());
    EXPECT_EQ(CString("[Resource type: 2, resource ID: 'BKG_TOP']"), f.GetResourceName());
    EXPECT_EQ(size, f.GetLength());
    std::vector<unsigned char> back(size);
    // The buffer holds exactly size bytes, so Read must stop at the end of the resource even when
    // asked for ten more.
    EXPECT_EQ(size, f.Read(back.data(), static_cast<UINT>(size + 10)));
    EXPECT_EQ(0, std::memcmp(data, back.data(), size));
    EXPECT_EQ(10, f.Seek(10, CFile::begin));
    EXPECT_EQ(static_cast<LONG>(size) - 1, f.Seek(-1, CFile::end));
    bool thrown = false;
    try {
        // Seeking past the end throws instead of clamping. The exception arrives as a pointer that
        // the catch block has to release with Delete.
        f.Seek(static_cast<LONG>(size) + 1, CFile::begin);
    } catch (CFileException* e) {
        thrown = e->m_lOsError == 25;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(-1, f.GetModificationTime().GetTime());
    f.Close();

    MessageRecorder boxes;
    // With an exception object passed in, a failed open reports through it and shows no box, which
    // the empty recorder confirms at the end.
    CFileException ex;
    EXPECT_FALSE(f.OpenResource("BKG_TOP", RT_BITMAP, CFile::modeWrite, &ex));
    EXPECT_EQ(29, ex.m_lOsError);
    EXPECT_FALSE(f.OpenResource(MAKEINTRESOURCE(31999), RT_BITMAP, CFile::modeRead, &ex));
    EXPECT_NE(0, ex.m_lOsError);
    // The name is set even though the open failed, and a numeric ID appears without the quotes
    // used for a text name.
    EXPECT_EQ(CString("[Resource type: 2, resource ID: 31999]"), f.GetResourceName());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(AppFile, RiffChunks)
{
    // Appends v with the lowest byte first, as RIFF sizes are stored: 16 becomes 10 00 00 00 in
    // hex.
    auto le = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [](std::vector<unsigned char>& b, const char* t) { b.insert(b.end(), t, t + 4); };
    std::vector<unsigned char> wav;
    tag(wav, "RIFF");
    le(wav, 0); // patched below
    tag(wav, "WAVE");
    tag(wav, "fmt ");
    le(wav, 16);
    wav.resize(wav.size() + 16, 1);
    // This chunk stands between the format and the data, so the search for "data" has to skip a
    // chunk it does not want.
    tag(wav, "LIST");
    le(wav, 8);
    tag(wav, "INFO");
    tag(wav, "abcd");
    tag(wav, "data");
    le(wav, 12); // a chunk header is read as 20 bytes: at least 12 must follow it
    wav.insert(wav.end(), {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2});
    // The RIFF size leaves out its own tag and size field: 12 + 24 + 16 + 20 makes 72 bytes, so 64
    // is written at offset 4.
    storetest::PutLe32(wav, 4, static_cast<uint32_t>(wav.size() - 8));

    Course c;
    {
        CAppFile w;
        w.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(w.OpenFile(&c.store, "s.wav", CFile::modeCreate | CFile::modeWrite));
        w.Write(wav.data(), static_cast<UINT>(wav.size()));
    }
    CAppFile f;
    ASSERT_TRUE(f.OpenFile(&c.store, "s.wav", CFile::modeRead));
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(0u, f.RiffDescend(&riff, nullptr, MMIO_FINDRIFF));
    EXPECT_EQ(12u, riff.dwDataOffset);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(0u, f.RiffDescend(&data, &riff, MMIO_FINDCHUNK));
    EXPECT_EQ(12u, data.cksize);
    // The data header starts at 52 and its contents at 60, which is 72 - 12. The descend leaves
    // the position there, so the read below begins with 9.
    EXPECT_EQ(wav.size() - 12, data.dwDataOffset);
    unsigned char pcm[6];
    EXPECT_EQ(6, f.RiffRead(pcm, 6));
    EXPECT_EQ(9, pcm[0]);

    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
    EXPECT_EQ(265u, f.RiffDescend(&missing, &riff, MMIO_FINDCHUNK));
    f.Close();

    // Fewer than 12 bytes after the last header: not found, position restored.
    wav.resize(wav.size() - 4);
    {
        CAppFile w;
        w.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(w.OpenFile(&c.store, "short.wav", CFile::modeCreate | CFile::modeWrite));
        w.Write(wav.data(), static_cast<UINT>(wav.size()));
    }
    ASSERT_TRUE(f.OpenFile(&c.store, "short.wav", CFile::modeRead));
    ASSERT_EQ(0u, f.RiffDescend(&riff, nullptr, MMIO_FINDRIFF));
    EXPECT_EQ(265u, f.RiffDescend(&data, &riff, MMIO_FINDCHUNK));
    // 68 bytes remain after the cut. The data header at 52 has only 16 bytes from its start to the
    // end, short of the 20 read at once, so the position goes back to 52.
    EXPECT_EQ(wav.size() - 8 - 8, f.GetPosition());
    f.Close();
}

TEST(AppFile, ConcurrentWritersThroughTheMutex)
{
    Course c;
    // Each thread has its own CAppFile, and only the store is shared. The lambda holds c by
    // reference, so both threads must be joined before c goes away.
    auto writer = [&](const char* name, char fill) {
        CAppFile f;
        f.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(f.OpenFile(&c.store, name, CFile::modeCreate | CFile::modeWrite));
        // 100 blocks of 300 bytes make the 30000 compared below. Each file has a single letter, so
        // a block landing in the wrong sub-file or getting lost breaks the comparison.
        std::string block(300, fill);
        for (int i = 0; i < 100; ++i)
            f.Write(block.data(), static_cast<UINT>(block.size()));
        f.Close();
    };
    std::thread a(writer, "A", 'a');
    std::thread b(writer, "B", 'b');
    a.join();
    b.join();
    EXPECT_EQ(std::string(30000, 'a'), c.Sub("A"));
    EXPECT_EQ(std::string(30000, 'b'), c.Sub("B"));
}
