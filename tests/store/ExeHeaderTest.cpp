// Appending a course to a copy of a program and opening it from there: the
// builder writes the copy, and the copy (the store probe) reads its own
// appended files and opens the course through the page store.
#include "store/ExeHeader.h"

#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "store/AppFile.h"
#include "store/AppendedFileReader.h"
#include "store/PmtStore.h"
#include "store/StoreServices.h"
#include "tests/store/ProbeProcess.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using storetest::Le32;
using storetest::MessageRecorder;
using storetest::PutLe32;
using storetest::ReadBytes;
using storetest::RunProbe;
using storetest::WriteBytes;

namespace {

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Makes repeatable test bytes. The term i * 131 repeats after 256 bytes; adding i >> 8 shifts each
// block of 256, so a block copied twice or to the wrong place does not go unnoticed.
std::vector<unsigned char> Pattern(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return v;
}

uint64_t Le64(const std::vector<unsigned char>& b, size_t off)
{
    // The word at the lower offset is the low half, and the other is widened before the shift so
    // that its bits are not lost.
    return Le32(b, off) | (static_cast<uint64_t>(Le32(b, off + 4)) << 32);
}

uint16_t Le16(const std::vector<unsigned char>& b, size_t off)
{
    return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}

// Where the ".afile" section's name and data lie in an ELF64 file, read
// here independently of the builder.
struct AfileLocation {
    size_t nameOffset = 0;
    size_t dataOffset = 0;
    size_t dataSize = 0;
};

// Finds the section by walking the table of section headers and comparing names. The offsets stay
// 0 when no section has that name, so a caller must check them before indexing. It does not check
// bounds and needs an intact program.
AfileLocation LocateAfile(const std::vector<unsigned char>& elf)
{
    AfileLocation loc;
    // In an ELF64 header, 0x28 holds the file offset of the section table, 0x3C the number of
    // sections and 0x3E the index of the section that holds their names.
    const uint64_t shoff = Le64(elf, 0x28);
    const uint16_t shnum = Le16(elf, 0x3C);
    const uint16_t shstrndx = Le16(elf, 0x3E);
    // A section header has 64 bytes, with the name's position at 0, the data's file offset at 24
    // and the data's size at 32.
    const uint64_t strtab = Le64(elf, shoff + 64ull * shstrndx + 24);
    for (uint16_t i = 0; i < shnum; ++i) {
        const size_t h = shoff + 64ull * i;
        const size_t name = strtab + Le32(elf, h);
        if (std::strcmp(reinterpret_cast<const char*>(elf.data()) + name, ".afile") == 0) {
            loc.nameOffset = name;
            loc.dataOffset = Le64(elf, h + 24);
            loc.dataSize = Le64(elf, h + 32);
        }
    }
    return loc;
}

// Gives each test its own copy of the probe program in a temporary folder. A test changes the copy
// through CExeHeader, then starts it with Run and compares what it prints, so what the builder
// wrote is checked by the program that has to read it.
class AppendedCourse : public ::testing::Test {
protected:
    void SetUp() override
    {
        exe = dir.file("course.exe");
        std::filesystem::copy_file(storetest::ProbePath(), exe);
        ::chmod(exe.c_str(), 0755);
        // Taken before anything is appended: the first appended file must start at this offset,
        // and removing the last one must bring the program back to this length.
        baseLength = std::filesystem::file_size(exe);
    }

    // A small course file made by the page store itself.
    std::string MakeCourse(const std::string& name)
    {
        const std::string path = dir.file(name);
        CPmtStore store;
        EXPECT_TRUE(store.CreateFile(path.c_str(), 32, 64, 512));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
        // The second text ends in "end" after 1500 letters, so output containing "pend" shows that
        // the last bytes of the course were read.
        for (const auto& [sub, text] : {std::pair<const char*, std::string>{"NAV.LST", "Book One"},
                                        {"0000000100000002000000003.PG", std::string(1500, 'p') + "end"}}) {
            CAppFile f;
            f.SetMode(APPFILE_SUBFILE);
            EXPECT_TRUE(f.OpenFile(&store, sub, CFile::modeCreate | CFile::modeWrite));
            f.Write(text.data(), static_cast<UINT>(text.size()));
            f.Close();
        }
        // The store is closed before the path is returned, because callers read the file and
        // append it straight away.
        EXPECT_TRUE(store.Close());
        return path;
    }

    std::string MakeFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        WriteBytes(dir.file(name), bytes);
        return dir.file(name);
    }

    // The changed copy itself is started, not the probe it was made from.
    std::string Run(const std::vector<std::string>& args) { return RunProbe(exe, args); }

    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    std::string exe;
    uintmax_t baseLength = 0;
};

TEST_F(AppendedCourse, CopyOpensTheAppendedCourseThroughItsOwnPath)
{
    const std::string course = MakeCourse("intro.qxc");
    const auto courseBytes = ReadBytes(course);
    const std::string notes = MakeFile("notes.txt", Bytes("appended notes here"));

    CExeHeader builder;
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    // State 2 is reported while the directory has never held a file; the first addition turns it
    // into 1.
    EXPECT_EQ(2, builder.GetState());
    EXPECT_EQ(0u, builder.GetFileCount());
    // With no file recorded there is no entry list at all, so callers get null and not an empty
    // list.
    EXPECT_EQ(nullptr, builder.GetEntries());
    EXPECT_EQ(baseLength, builder.GetBaseLength());
    const ExeSection* section = builder.FindSection(".afile");
    ASSERT_NE(nullptr, section);
    // The section must have room for the full directory, since entries are written into it in
    // place and the section does not grow.
    EXPECT_GE(section->size, static_cast<ULONGLONG>(AFILE_DIR_SIZE));

    ASSERT_EQ(0, builder.AddAFile(course.c_str()));
    ASSERT_EQ(0, builder.AddAFile(notes.c_str()));
    EXPECT_EQ(1, builder.GetState());
    EXPECT_EQ(2u, builder.GetFileCount());
    const BYTE* first = builder.FindEntry("intro.qxc");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(baseLength, CExeHeader::EntryOffset(first)) << "the first file starts at the former end";
    EXPECT_EQ(courseBytes.size(), CExeHeader::EntrySize(first));
    const BYTE* second = builder.FindEntry("notes.txt");
    ASSERT_NE(nullptr, second);
    // Files follow each other without any filling, so an offset is the sum of the lengths before
    // it.
    EXPECT_EQ(baseLength + courseBytes.size(), CExeHeader::EntryOffset(second));
    // The base length is that of the program alone and does not grow with what is appended.
    EXPECT_EQ(baseLength, builder.GetBaseLength());
    builder.Close();
    EXPECT_EQ(0u, builder.GetBaseLength());
    EXPECT_EQ(nullptr, builder.GetSectionHeaders());

    // The copy holds the course byte for byte after its own bytes, and its
    // directory as the reader's layout says.
    const auto exeBytes = ReadBytes(exe);
    // The notes have 19 bytes, and apart from the two files nothing is added to the program's
    // length.
    ASSERT_EQ(baseLength + courseBytes.size() + 19, exeBytes.size());
    EXPECT_TRUE(std::equal(courseBytes.begin(), courseBytes.end(), exeBytes.begin() + static_cast<long>(baseLength)));
    const AfileLocation loc = LocateAfile(exeBytes);
    EXPECT_EQ(0, std::memcmp(exeBytes.data() + loc.dataOffset, "FILLED\0\0", 8));
    // The directory starts with eight bytes of state text and the count at 8. Entries follow from
    // 12, 264 bytes each: 256 for the name, then the offset and the size. The second name
    // therefore lies at 12 + 264.
    EXPECT_EQ(2u, Le32(exeBytes, loc.dataOffset + 8));
    EXPECT_STREQ("notes.txt", reinterpret_cast<const char*>(exeBytes.data()) + loc.dataOffset + 12 + 264);

    // The first appended file is taken as the course; the notes are merely counted.
    EXPECT_EQ("count=2\ncourse=intro.qxc\n", Run({"info"}));
    EXPECT_EQ("store=open fromexe=1\n"
              "sub NAV.LST=Book One\n"
              "sub 0000000100000002000000003.PG=" + std::string(1500, 'p') + "end\n",
              Run({"store"}));
    std::string read = Run({"read", "notes.txt"});
    EXPECT_NE(std::string::npos, read.find("open=1 offset=" + std::to_string(baseLength + courseBytes.size()) +
                                           " length=19\n")) << read;
    EXPECT_NE(std::string::npos, read.find("status size=19 name=notes.txt\n")) << read;
    EXPECT_NE(std::string::npos, read.find("content=appended notes here\n")) << read;
    // Positions are relative to the appended file: three bytes before the end of 19 is 16, and
    // three bytes remain to be read from there.
    EXPECT_NE(std::string::npos, read.find("read-before=-1 seek-tail=16 read-tail=3\n")) << read;
    EXPECT_NE(std::string::npos, read.find("reopen=0\nclosed-length=-1\n")) << read;
    // Names compare byte for byte.
    EXPECT_EQ("open=0\n", Run({"read", "Notes.txt"}));
    EXPECT_EQ("open=0\n", Run({"read", "missing"}));
}

TEST_F(AppendedCourse, ProgramWithoutAppendedFilesHasNoCourse)
{
    EXPECT_EQ("count=0\ncourse=(none)\n", Run({"info"}));
    EXPECT_EQ("message: Can't open internal file .\nstore=failed\n", Run({"store"}));
    EXPECT_EQ("open=0\n", Run({"read", "anything"}));
}

TEST_F(AppendedCourse, ReaderCopiesOutWholeBlocksAndTheRest)
{
    // As 70000 is 16 * 4375, a block size of any greater power of two leaves a part block at the
    // end.
    const auto big = Pattern(70000, 3);
    CExeHeader builder;
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    ASSERT_EQ(0, builder.AddAFile(MakeFile("big.bin", big).c_str()));
    ASSERT_EQ(0, builder.AddAFile(MakeFile("empty.bin", {}).c_str()));
    builder.Close();

    EXPECT_EQ("copyout=1\n", Run({"copyout", "big.bin", dir.file("big.out")}));
    EXPECT_EQ(big, ReadBytes(dir.file("big.out")));
    // An empty recorded file is not copied, and nothing is left behind.
    WriteBytes(dir.file("keep.out"), Bytes("kept"));
    EXPECT_EQ("copyout=0\n", Run({"copyout", "empty.bin", dir.file("keep.out")}));
    // The existing target keeps its content although the copy was asked to write there.
    EXPECT_EQ(Bytes("kept"), ReadBytes(dir.file("keep.out")));
    // The dot at the end of the prefix leaves out keep.out itself and catches files named after
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("keep.out.", 0), 0u) << "left behind: " << entry.path();
}

TEST_F(AppendedCourse, BuilderCopiesOutExtractsAndRemoves)
{
    const auto a = Pattern(3000, 1);
    const auto b = Pattern(10, 2);
    const auto c = Pattern(140000, 3);
    CExeHeader builder;
    MakeFile("a.bin", a);
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    // A name recorded from a path keeps only its last component.
    ASSERT_EQ(0, builder.AddAFile((dir.path() + "\\" + "a.bin").c_str())) << "backslash path";
    ASSERT_EQ(0, builder.AddAFile(MakeFile("b.bin", b).c_str()));
    ASSERT_EQ(0, builder.AddAFile(MakeFile("c.bin", c).c_str()));
    ASSERT_NE(nullptr, builder.FindEntry("a.bin"));

    ASSERT_TRUE(builder.CopyOut("c.bin", dir.file("c.out").c_str()));
    EXPECT_EQ(c, ReadBytes(dir.file("c.out")));
    // The builder, too, tells upper from lower case in names.
    EXPECT_FALSE(builder.CopyOut("C.BIN", dir.file("x.out").c_str()));

    // ExtractFile asks where to write, proposing the recorded name.
    std::string proposed;
    {
        // The block limits the life of the installer, so this callback, which writes to local
        // variables, is replaced by another one in the next block.
        StoreServices services = GetStoreServices();
        services.askSavePath = [&](const CString& strProposed, CString& strPath) -> BOOL {
            proposed = strProposed.GetString();
            strPath = dir.file("b.extracted").c_str();
            return TRUE;
        };
        const StoreServicesInstaller installed(services);
        EXPECT_EQ(0, builder.ExtractFile("b.bin"));
    }
    // The name is searched for in the proposal, which leaves room for a folder in front of it.
    EXPECT_NE(std::string::npos, proposed.find("b.bin"));
    EXPECT_EQ(b, ReadBytes(dir.file("b.extracted")));
    {
        StoreServices services = GetStoreServices();
        services.askSavePath = [](const CString&, CString&) -> BOOL { return FALSE; };
        const StoreServicesInstaller installed(services);
        EXPECT_EQ(0, builder.ExtractFile("a.bin")) << "a cancelled dialog is no failure";
    }
    // An unknown name is an error when extracting, whereas RemoveAFile returns 0 for one.
    EXPECT_EQ(EXEHDR_CANT_OPEN, builder.ExtractFile("nothing.bin"));

    // Removing the 10-byte file in the middle moves the next one down by 10.
    const DWORD cOffset = CExeHeader::EntryOffset(builder.FindEntry("c.bin"));
    EXPECT_EQ(0, builder.RemoveAFile("b.bin"));
    EXPECT_EQ(2u, builder.GetFileCount());
    EXPECT_EQ(nullptr, builder.FindEntry("b.bin"));
    ASSERT_NE(nullptr, builder.FindEntry("c.bin"));
    EXPECT_EQ(cOffset - 10, CExeHeader::EntryOffset(builder.FindEntry("c.bin")));
    builder.Close();
    auto bytes = ReadBytes(exe);
    ASSERT_EQ(baseLength + a.size() + c.size(), bytes.size());
    // The moved bytes are compared as well as the entry: an offset corrected without moving the
    // 140000 bytes would fail here.
    EXPECT_TRUE(std::equal(c.begin(), c.end(), bytes.begin() + static_cast<long>(cOffset - 10)));
    EXPECT_TRUE(std::equal(a.begin(), a.end(), bytes.begin() + static_cast<long>(baseLength)));
    EXPECT_EQ("count=2\ncourse=a.bin\n", Run({"info"}));
    EXPECT_EQ("copyout=1\n", Run({"copyout", "c.bin", dir.file("c2.out")}));
    EXPECT_EQ(c, ReadBytes(dir.file("c2.out")));

    // Removing the first, then the last: the program is cut back to its
    // own length, and its state stays "FILLED" with no file.
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    EXPECT_EQ(0, builder.RemoveAFile("a.bin"));
    // The length is read while the builder is still open, so the cut must reach the disk during
    // the removal and not wait for Close.
    EXPECT_EQ(baseLength + c.size(), std::filesystem::file_size(exe));
    EXPECT_EQ(0, builder.RemoveAFile("c.bin"));
    EXPECT_EQ(0u, builder.GetFileCount());
    EXPECT_EQ(0, builder.RemoveAFile("c.bin")) << "an unknown name changes nothing";
    builder.Close();
    EXPECT_EQ(baseLength, std::filesystem::file_size(exe));
    EXPECT_EQ("count=0\ncourse=(none)\n", Run({"info"}));
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    // An empty directory that is marked as filled must still give the full program length as its
    // base.
    EXPECT_EQ(baseLength, builder.GetBaseLength());
    EXPECT_EQ(EXEHDR_CANT_OPEN, builder.ExtractFile("c.bin")) << "no file recorded";
}

TEST_F(AppendedCourse, TwentyFilesFitAndTheTwentyFirstIsRefused)
{
    CExeHeader builder;
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    // The content of each file is its own number, so the last one, f19, has two bytes.
    for (int i = 0; i < AFILE_MAX_ENTRIES; ++i)
        ASSERT_EQ(0, builder.AddAFile(MakeFile("f" + std::to_string(i), Bytes(std::to_string(i))).c_str())) << i;
    builder.Close();
    const auto before = ReadBytes(exe);
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    EXPECT_EQ(EXEHDR_AFILE_FULL, builder.AddAFile(MakeFile("extra", Bytes("x")).c_str()));
    builder.Close();
    // A refused addition must not leave its bytes at the end of the program.
    EXPECT_EQ(before, ReadBytes(exe));

    // A source that cannot be read is reported, and nothing of it stays.
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    // Frees one place, so that the failures below come from the source and not from a full
    // directory.
    ASSERT_EQ(0, builder.RemoveAFile("f19"));
    const auto nineteen = ReadBytes(exe);
    EXPECT_EQ(EXEHDR_CANT_COPY, builder.AddAFile(dir.file("missing").c_str()));
    EXPECT_EQ(EXEHDR_CANT_COPY, builder.AddAFile(dir.path().c_str())) << "a folder";
    EXPECT_EQ(19u, builder.GetFileCount());
    builder.Close();
    // Both failed additions leave the program exactly as it was with nineteen files.
    EXPECT_EQ(nineteen, ReadBytes(exe));
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    ASSERT_EQ(0, builder.AddAFile(MakeFile("f19", Bytes("19")).c_str()));
    builder.Close();
    EXPECT_EQ("count=20\ncourse=f0\n", Run({"info"}));
    const std::string last = Run({"read", "f19"});
    // Putting the two bytes of f19 back restores the former length, so the file must start two
    // bytes before that end.
    EXPECT_NE(std::string::npos, last.find("open=1 offset=" + std::to_string(before.size() - 2) + " length=2\n")) << last;
    EXPECT_NE(std::string::npos, last.find("content=19\n")) << last;
}

TEST_F(AppendedCourse, BuilderRefusesWhatItCannotUse)
{
    MessageRecorder messages;
    CExeHeader closed;
    // A builder that was never opened has no directory to write to; it returns 1 and reports this
    // instead of an EXEHDR code.
    EXPECT_EQ(1, closed.AddAFile(exe.c_str()));
    EXPECT_TRUE(messages.Saw("CExeHeader::AddAFile() m_ADirHeader is NULL."));

    const auto program = ReadBytes(exe);
    const AfileLocation loc = LocateAfile(program);
    // An offset of 0 would mean that the section was not found, and the edits below would then hit
    // the start of the file.
    ASSERT_NE(0u, loc.dataOffset);

    struct Case {
        const char* what;
        std::function<std::vector<unsigned char>()> make; // empty: no file at all
        int code;
    };
    // Turns an edit into a function that applies it to a fresh copy of the sound program, so no
    // case sees the change of another.
    auto changed = [&](auto edit) {
        return [=]() {
            auto b = program;
            edit(b);
            return b;
        };
    };
    // Each case breaks one thing and expects the code of the step that must notice it. Byte 4 of
    // an ELF file is its class, 1 for 32-bit. Pattern(200, 9) begins with 9 * 7 = 0x3F, which is
    // no program signature. Changing one letter of ".afile" in the name table hides the section
    // while its data stays.
    const Case cases[] = {
        {"missing file", nullptr, EXEHDR_CANT_OPEN},
        {"shorter than its header", [] { return Bytes("\x7F" "ELF short"); }, EXEHDR_DAMAGED},
        {"not a program of ours", [] { return Pattern(200, 9); }, EXEHDR_BAD_SIGNATURE},
        {"a Windows program", [] { auto b = Pattern(200, 9); b[0] = 'M'; b[1] = 'Z'; return b; }, EXEHDR_BAD_SIGNATURE},
        {"no section headers", changed([](auto& b) { b[0x3C] = 0; b[0x3D] = 0; }), EXEHDR_NO_SECTIONS},
        {"section headers past the end", changed([](auto& b) { PutLe32(b, 0x28, 0x7FFFFFF0u); }), EXEHDR_NO_SECTIONS},
        {"32-bit class", changed([](auto& b) { b[4] = 1; }), EXEHDR_NO_SECTIONS},
        {"no .afile section", changed([&](auto& b) { b[loc.nameOffset + 1] = 'b'; }), EXEHDR_NO_AFILE},
        {"unknown state text", changed([&](auto& b) { std::memcpy(&b[loc.dataOffset], "FULL\0\0\0\0", 8); }),
         EXEHDR_NO_AFILE},
        {"more entries than room", changed([&](auto& b) {
             std::memcpy(&b[loc.dataOffset], "FILLED\0\0", 8);
             // One more than the twenty entries that the directory can hold.
             PutLe32(b, loc.dataOffset + 8, 21);
         }),
         EXEHDR_NO_AFILE},
        {"entry past the end", changed([&](auto& b) {
             std::memcpy(&b[loc.dataOffset], "FILLED\0\0", 8);
             PutLe32(b, loc.dataOffset + 8, 1);
             std::memcpy(&b[loc.dataOffset + 12], "x", 2);
             // The entry starts exactly at the end of the file and claims one byte, the smallest
             // window that lies outside.
             PutLe32(b, loc.dataOffset + 12 + 256, static_cast<uint32_t>(program.size()));
             PutLe32(b, loc.dataOffset + 12 + 260, 1);
         }),
         EXEHDR_NO_AFILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("case.exe");
        // All cases use the same path, so the file of the case before is removed first; the
        // missing-file case relies on there being none.
        std::filesystem::remove(path);
        std::vector<unsigned char> bytes;
        if (c.make) {
            bytes = c.make();
            WriteBytes(path, bytes);
        }
        CExeHeader builder;
        EXPECT_EQ(c.code, builder.Open(path.c_str()));
        EXPECT_FALSE(builder.IsOpen());
        EXPECT_EQ(0, builder.GetState());
        EXPECT_EQ(1, builder.AddAFile(exe.c_str())) << "nothing loaded after a failed open";
        if (c.make) {
            // Opening must not write to a program that it then refuses.
            EXPECT_EQ(bytes, ReadBytes(path)) << "a refused file is left as it was";
        }
    }
}

TEST(ExeHeaderMessages, EachCodeIsTheIdOfItsText)
{
    // The texts come from the embedded resources, so these have to be registered before LoadString
    // can find them.
    RegisterEmbeddedResources();
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EXEHDR_CANT_OPEN, "Can't open the file"},
        {EXEHDR_DAMAGED, "Can't read a file, file probably damaged"},
        {EXEHDR_BAD_SIGNATURE, "Can't read a file, wrong DOS signature"},
        {EXEHDR_NO_SECTIONS, "Can't parse a file, wrong NT signature or found no section in."},
        {EXEHDR_NO_MEMORY, "Memory allocation error."},
        {EXEHDR_NO_AFILE, "Error: \".afile\" section not found."},
        {EXEHDR_AFILE_FULL, "Error: \".afile\" section free space is over"},
        {EXEHDR_CANT_COPY, "Error: Can't copy file"},
    };
    // Each code doubles as the id of its string. Renumbering a code without its resource would
    // show a wrong text or none.
    for (const auto& c : cases) {
        CString text;
        EXPECT_TRUE(text.LoadString(static_cast<UINT>(c.code))) << c.code;
        EXPECT_STREQ(c.text, text.GetString());
    }
}

// A copy whose directory was damaged after building: the program reads it
// as no course at all, or refuses the one entry that lies outside it.
TEST_F(AppendedCourse, DamagedDirectoryInTheCopyOpensNoCourse)
{
    const std::string course = MakeCourse("intro.qxc");
    CExeHeader builder;
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    ASSERT_EQ(0, builder.AddAFile(course.c_str()));
    builder.Close();
    const auto built = ReadBytes(exe);
    const AfileLocation loc = LocateAfile(built);

    auto count = built;
    // A count beyond the twenty possible entries makes the reader discard the whole directory, so
    // even the sound first entry is not used.
    PutLe32(count, loc.dataOffset + 8, 0x7FFFFFFF);
    WriteBytes(exe, count);
    EXPECT_EQ("count=0\ncourse=(none)\n", Run({"info"}));
    EXPECT_EQ("message: Can't open internal file .\nstore=failed\n", Run({"store"}));

    auto window = built;
    // One byte more than the course has reaches past the end of the program. The directory as such
    // still holds, so the file is counted and named, but opening it is refused.
    PutLe32(window, loc.dataOffset + 12 + 260, static_cast<uint32_t>(ReadBytes(course).size() + 1));
    WriteBytes(exe, window);
    EXPECT_EQ("count=1\ncourse=intro.qxc\n", Run({"info"}));
    EXPECT_EQ("open=0\n", Run({"read", "intro.qxc"}));
    EXPECT_EQ("message: Can't open internal file intro.qxc.\nstore=failed\n", Run({"store"}));

    // A course cut short inside the program reads short, never past the
    // end of the program file.
    auto cut = built;
    cut.resize(cut.size() - 600);
    // The entry is shortened by the same 600 bytes, so that it fits the cut program again and can
    // be opened; the loss then shows up inside the course.
    PutLe32(cut, loc.dataOffset + 12 + 260, static_cast<uint32_t>(ReadBytes(course).size() - 600));
    WriteBytes(exe, cut);
    int nExit = -1;
    const std::string out = RunProbe(exe, {"store"}, &nExit);
    EXPECT_EQ(0, nExit);
    EXPECT_NE(std::string::npos, out.find("sub NAV.LST=Book One\n")) << out;
    // The sub-file's last letters were among the bytes cut off, so they must not appear in the
    // output.
    EXPECT_EQ(std::string::npos, out.find("pend\n")) << out;
}

// A course whose entry claims less than its sectors need, followed by another
// appended file: the store reads only its own bytes, never the next file's.
TEST_F(AppendedCourse, CourseNeverReadsTheNextAppendedFile)
{
    const std::string course = MakeCourse("intro.qxc");
    const std::string notes = MakeFile("notes.txt", Bytes(std::string(2000, 'N')));
    CExeHeader builder;
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    ASSERT_EQ(0, builder.AddAFile(course.c_str()));
    ASSERT_EQ(0, builder.AddAFile(notes.c_str()));
    builder.Close();
    auto built = ReadBytes(exe);
    const AfileLocation loc = LocateAfile(built);
    // Here the program stays whole: the last 600 bytes of the course still exist but lie outside
    // the entry, with the notes directly behind them.
    PutLe32(built, loc.dataOffset + 12 + 260, static_cast<uint32_t>(ReadBytes(course).size() - 600));
    WriteBytes(exe, built);

    int nExit = -1;
    const std::string out = RunProbe(exe, {"store"}, &nExit);
    EXPECT_EQ(0, nExit);
    EXPECT_NE(std::string::npos, out.find("sub NAV.LST=Book One\n")) << out;
    // The end of the course is present in the file, but it must not be read because the entry does
    // not include it.
    EXPECT_EQ(std::string::npos, out.find("pend\n")) << out;
    // Reading on past the entry by too much would reach the 2000 letters of the notes, which occur
    // nowhere else in the expected output.
    EXPECT_EQ(std::string::npos, out.find("NNNN")) << out;
}

} // namespace
