// A reader presses Page Down the moment the window of a damaged course
// shows, before the first page has come. The second page is damaged: a
// picture that is no picture, or a text record whose check sum is wrong. Its
// message box stays open while the reader reads it, and the program's timers
// and posted messages run meanwhile. The program runs in a process of its
// own, under a window manager on an X server of the test's own, several
// times over. Each time the second page is shown with its message,
// and the program ends by itself. (The first page's timer used to fire
// inside the message box and delete the page being built under itself.)
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "tests/support/ChildProcess.h"
#include "tools/samplecourse/CourseText.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using shelltest::IsolatedUser;
using testsupport::ScopedEnv;

// A connection to the test's X server, held while the test runs: the server
// resets itself whenever its last client leaves, and a program connecting
// meanwhile is turned away.
class XConnection {
public:
    XConnection() : m_conn(xcb_connect(nullptr, nullptr)) {}
    ~XConnection() { xcb_disconnect(m_conn); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool Connected() const { return xcb_connection_has_error(m_conn) == 0; }
    // Whether a window manager has taken the screen.
    bool ManagerRunning()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        const char* name = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        bool running = false;
        if (atom && atom->atom != XCB_NONE) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                m_conn, xcb_get_property(m_conn, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            running = reply && xcb_get_property_value_length(reply) > 0;
            std::free(reply);
        }
        std::free(atom);
        return running;
    }

private:
    xcb_connection_t* m_conn;
};

// Two pages; the second shows the element, its medium the file given, or
// a text.
std::string MakeCourse(IsolatedUser& user, const std::string& name, const char* element,
                       const std::vector<std::string>& media, bool bText = false)
{
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    const std::string text = folder + "/" + name + ".kxf";
    std::ofstream(text) << "OBJECT:COURSE\n{\n    COURSENAME = \"Beschädigt\";\n    OBJECT:BOOK\n    {\n"
                        << "        NAME = \"Seiten\";\n        ORG_BOOK_ID = 1;\n"
                        << "        OBJECT:PAGE\n        {\n            PAGE_NAME = \"Erste\";\n        };\n"
                        << "        OBJECT:PAGE\n        {\n            PAGE_NAME = \"Zweite\";\n"
                        << element << "        };\n    };\n};\n";
    samplecourse::CourseSpec spec;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(platform::ProgramPath(text).str(), &spec, &problem)) << problem;
    if (bText && !spec.books.empty() && spec.books[0].pages.size() == 2)
        spec.books[0].pages[1].sampleText = true;
    for (const std::string& medium : media)
        spec.mediaFiles.push_back(platform::ProgramPath(medium).str());
    const std::string course = folder + "/" + name + ".QXC";
    EXPECT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), spec, &problem)) << problem;
    return course;
}

// The second page names PAL8.BMP, whose bytes are no picture.
std::string CourseWithBadPicture(IsolatedUser& user)
{
    const std::string medium = user.file("PAL8.BMP");
    std::ofstream(medium, std::ios::binary) << "BM this is no picture at all, only some words in its place";
    return MakeCourse(user, "Bild", R"(            OBJECT:IMAGE
            {
                XPOS = 40; YPOS = 40; WIDTH = 200; HEIGHT = 150;
                MEDIA = "PAL8.BMP";
            };
)",
                      {medium});
}

// The second page's text record has one byte changed after its check sum
// was written.
std::string CourseWithBadTextRecord(IsolatedUser& user)
{
    const std::string course = MakeCourse(user, "Text", "", {}, true);
    CPmtStore store;
    EXPECT_TRUE(store.Open(platform::ProgramPath(course).str().c_str(), TRUE) && store.LoadTables());
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    bool damaged = false;
    for (INT_PTR i = 0; names && i < names->GetSize() && !damaged; ++i) {
        const CString name = names->GetAt(i);
        if (name.Right(3) != ".PG")
            continue;
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&store, name, CFile::modeReadWrite))
            continue;
        std::string bytes(file.GetLength(), '\0');
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        const size_t at = bytes.find("TERTEXT");
        if (at != std::string::npos && bytes[0] != '!') {
            // The record's last byte of data.
            const size_t start = at - 4;
            int32_t used = 0;
            std::memcpy(&used, bytes.data() + start + 28, 4);
            const size_t last = start + 64 + static_cast<size_t>(used) - 1;
            const char changed = static_cast<char>(bytes[last] ^ 0x5A);
            file.Seek(static_cast<LONG>(last), CFile::begin);
            file.Write(&changed, 1);
            damaged = true;
        }
        file.Close();
    }
    store.Close();
    EXPECT_TRUE(damaged) << "no text record to damage";
    return course;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

struct DamagedCourse {
    const char* what;
    std::string (*make)(IsolatedUser&);
    const char* message;
};

class EarlyPageKey : public ::testing::TestWithParam<DamagedCourse> {};

TEST_P(EarlyPageKey, TheDamagedPageIsShownWithItsMessageOnce)
{
    if (!testsupport::OnPath("Xvfb") || !testsupport::OnPath("openbox"))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    IsolatedUser user;
    const std::string course = GetParam().make(user);
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    XConnection x;
    ASSERT_TRUE(x.Connected());
    const pid_t manager = testsupport::StartProgram({"openbox", "--sm-disable"});
    ASSERT_GT(manager, 0);
    EXPECT_TRUE(shelltest::PumpUntil([&] { return x.ManagerRunning(); }, 10000));
    ScopedEnv early("BREVAL_PROBE_EARLY_KEY", "1");
    // Longer than the first page takes to come.
    ScopedEnv read("BREVAL_PROBE_BOX_READ", "700");
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        int ended = -1;
        const std::string out = testsupport::ProgramOutput({SHELL_PROBE_PATH, course}, -1, &ended);
        EXPECT_EQ(ended, 0) << out;
        EXPECT_NE(out.find("started=1\n"), std::string::npos) << out;
        EXPECT_NE(out.find("page=1\n"), std::string::npos) << out;
        // The message, and no other.
        const int told = Count(out, std::string("message: ") + GetParam().message + "\n");
        EXPECT_GE(told, 1) << out;
        EXPECT_EQ(Count(out, "message: "), told) << out;
    }
    ::kill(manager, SIGTERM);
    testsupport::WaitForProgram(manager);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedSecondPage, EarlyPageKey,
    ::testing::Values(DamagedCourse{"a picture that is no picture", CourseWithBadPicture,
                                    "[PAL8.BMP] is not a valid BMP, DIB or RLE file."},
                      DamagedCourse{"a text record with a wrong check sum", CourseWithBadTextRecord,
                                    "Bad CRC on page chunk: TERTEXT."}),
    [](const ::testing::TestParamInfo<DamagedCourse>& info) { return info.index == 0 ? "Picture" : "TextRecord"; });

} // namespace
