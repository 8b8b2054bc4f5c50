/*
 * Checks that icons and cursors load as shared handles: asking twice for the same one gives the
 * same handle. Standard icons are measured through ShapeOf, which draws them on two backgrounds
 * and counts the pixels that do not depend on the background. Other names are looked up in the
 * embedded resources, which have to be registered before the load. The remaining tests put an icon
 * into a static control and load a cursor again after its shared handle was destroyed.
 */
#include "platform/gdi/Bitmap.h"
#include "UiTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Static.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Width, height and the number of opaque pixels of an icon.
struct IconShape {
    // Stays at zero when the handle is not a valid icon, so a caller can see the failure from the
    // size.
    LONG cx = 0, cy = 0;
    int opaque = 0;
};

// Draws the icon once over white and once over black and compares the two pixel by pixel.
// GetIconInfo hands out copies of the colour and mask bitmaps, which belong to the caller and are
// deleted at the end.
IconShape ShapeOf(HICON hIcon)
{
    IconShape shape;
    ICONINFO info{};
    if (!GetIconInfo(hIcon, &info))
        return shape;
    BITMAP bm{};
    GetObject(info.hbmColor, sizeof bm, &bm);
    shape.cx = bm.bmWidth;
    shape.cy = bm.bmHeight;
    // Drawn over white and over black, an opaque pixel looks the same.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP white = CreateCompatibleBitmap(dc, 32, 32), black = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, white);
    PatBlt(dc, 0, 0, 32, 32, WHITENESS);
    DrawIcon(dc, 0, 0, hIcon);
    HDC dc2 = CreateCompatibleDC(nullptr);
    HGDIOBJ old2 = SelectObject(dc2, black);
    PatBlt(dc2, 0, 0, 32, 32, BLACKNESS);
    DrawIcon(dc2, 0, 0, hIcon);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (GetPixel(dc, x, y) == GetPixel(dc2, x, y))
                ++shape.opaque;
    // The old bitmaps go back in first, because a bitmap cannot be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    SelectObject(dc2, old2);
    DeleteDC(dc);
    DeleteDC(dc2);
    DeleteObject(white);
    DeleteObject(black);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return shape;
}

TEST(SystemIcon, EachStandardIdGivesItsOwnSharedPicture)
{
    uitest::EnsureApp();
    // Two names for the same picture, such as IDI_HAND and IDI_ERROR, must give one handle. Where
    // an icon has no second name, the id is repeated.
    struct Case {
        LPCTSTR id;
        LPCTSTR alias;
    } cases[] = {
        {IDI_APPLICATION, IDI_APPLICATION},
        {IDI_HAND, IDI_ERROR},
        {IDI_QUESTION, IDI_QUESTION},
        {IDI_EXCLAMATION, IDI_WARNING},
        {IDI_ASTERISK, IDI_INFORMATION},
    };
    std::set<HICON> distinct;
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(c.id));
        HICON h = LoadIcon(nullptr, c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(LoadIcon(nullptr, c.alias), h);
        EXPECT_EQ(LoadIcon(nullptr, c.id), h);
        CWinApp* app = AfxGetApp();
        if (app) {
            EXPECT_EQ(app->LoadStandardIcon(c.id), h);
        }
        const IconShape shape = ShapeOf(h);
        EXPECT_EQ(shape.cx, 32);
        EXPECT_EQ(shape.cy, 32);
        EXPECT_GT(shape.opaque, 32) << "the icon draws something";
        // 32 * 32 is 1024, the whole area, so at least one pixel must let the background through.
        EXPECT_LT(shape.opaque, 32 * 32) << "the icon keeps its transparent edge";
        distinct.insert(h);
    }
    // Five different handles for five ids: no two of the icons may fall back to the same picture.
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(SystemIcon, OtherNamesComeFromTheProgramsResources)
{
    uitest::EnsureApp();
    RegisterEmbeddedResources();
    platform::SetResourceScriptForTesting("");
    // An unknown number, an unknown name and a null name all give a null handle, not a default
    // icon.
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(32600)), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "NO_SUCH_ICON"), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, nullptr), nullptr);
    EXPECT_NE(LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)), nullptr);
}

TEST(SystemIcon, IconStaticShowsIt)
{
    uitest::EnsureApp();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CStatic icon;
    ASSERT_TRUE(icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(4, 4, 36, 36), &parent, 10));
    HICON h = LoadIcon(nullptr, IDI_QUESTION);
    icon.SetIcon(h);
    EXPECT_EQ(icon.GetIcon(), h);
}

} // namespace

// The program's own icons and cursors are loaded once and shared: windows
// that load their cursor whenever they are made (a picture on every page)
// must not leave a new handle behind each time.
TEST(SystemIcon, ProgramIconsAndCursorsAreSharedHandles)
{
    uitest::EnsureApp();
    RegisterEmbeddedResources();
    CWinApp theApp("icons");
    CWinApp* app = &theApp;
    const HCURSOR hCursor = app->LoadCursor(1040); // the tracker's cursor
    ASSERT_NE(hCursor, nullptr);
    EXPECT_EQ(app->LoadCursor(1040), hCursor);
    const HICON hIcon = app->LoadIcon(IDR_MAINFRAME);
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(app->LoadIcon(IDR_MAINFRAME), hIcon);
    EXPECT_NE(static_cast<HICON>(hCursor), hIcon);
    // A caller that destroys the shared handle gets a working one again.
    DestroyCursor(hCursor);
    const HCURSOR hAgain = app->LoadCursor(1040);
    ASSERT_NE(hAgain, nullptr);
    // GetIconInfo accepts cursors as well as icons, so ShapeOf can measure one. A width above 0
    // shows that the handle is valid, which a non-null value alone would not.
    EXPECT_GT(ShapeOf(hAgain).cx, 0);
}
