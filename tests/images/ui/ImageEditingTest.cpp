// An author's hands on pictures: a press selects a picture of the page (and
// only one), the Transition command edits the picture's effect through the
// installed editor, and what changes the course tells the view so.
#include "images/Image.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SimulatedInput.h"
#include "store/model/PageHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page host whose mode a test can switch at will and which counts the change reports, so that a
// test can also show that none was made.
class ModeHost : public CPageHost {
public:
    BOOL IsReaderMode() const override { return reader; }
    void ElementChanged() override { ++changed; }
    BOOL reader = FALSE;
    int changed = 0;
};

class ImageEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::EnsureGuiApplication();
        view.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        for (int i = 0; i < 2; ++i) {
            images[i] = std::make_unique<CImage>();
            images[i]->m_pHost = &host;
            // The pictures are 100 x 100 with a gap of 20: the first spans x 10 to 110 with id
            // 301, the second 130 to 230 with id 302.
            ASSERT_TRUE(images[i]->Create(WS_CHILD | WS_VISIBLE, CRect(10 + 120 * i, 10, 110 + 120 * i, 110), &view,
                                          static_cast<UINT>(301 + i)));
        }
    }
    // The pictures go before the view that is their parent window. The host is declared ahead of
    // them and outlives them, as they keep a plain pointer to it.
    void TearDown() override
    {
        for (auto& image : images)
            image.reset();
        view.DestroyWindow();
    }
    // Presses and releases at (50, 50), the middle of a picture, then pumps the messages so that
    // the selection is settled before a test looks at it.
    void Press(CImage& image)
    {
        platform::SimulateMouseButton(image.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{50, 50});
        platform::SimulateMouseButton(image.GetSafeHwnd(), WM_LBUTTONUP, POINT{50, 50});
        AfxPumpPendingMessages();
    }

    ModeHost host;
    CWnd view;
    std::unique_ptr<CImage> images[2];
};

TEST_F(ImageEditing, APressSelectsOnePictureOfThePage)
{
    Press(*images[0]);
    EXPECT_TRUE(images[0]->m_bSelected);
    EXPECT_FALSE(images[1]->m_bSelected);
    Press(*images[1]);
    // Pressing the second picture also has to clear the first, though the first got no mouse
    // message of its own.
    EXPECT_FALSE(images[0]->m_bSelected);
    EXPECT_TRUE(images[1]->m_bSelected);
    // Selecting changes nothing of the course.
    EXPECT_EQ(0, host.changed);
}

TEST_F(ImageEditing, ReadersSelectNothing)
{
    // The mode is switched after the pictures were created, so it must be read from the host when
    // the press comes.
    host.reader = TRUE;
    Press(*images[0]);
    EXPECT_FALSE(images[0]->m_bSelected);
}

TEST_F(ImageEditing, TransitionIsEditedThroughTheInstalledEditor)
{
    int calls = 0;
    int answer = IDCANCEL;
    // The editor writes its values even when it answers IDCANCEL, so the cancelled call shows that
    // they reach the element only on IDOK. It captures calls and answer by reference and must be
    // uninstalled before they go out of scope.
    const CImage::TransitionEditor previous =
        CImage::SetTransitionEditor([&](CImage&, ImageTransition& transition) {
            ++calls;
            transition.nEffect = 6;
            transition.nDirection = 2;
            return answer;
        });
    CImage& image = *images[0];
    image.m_effects.transition.nEffect = 1;
    // Cancelled: nothing changes.
    EXPECT_EQ(IDCANCEL, image.EditTransition());
    EXPECT_EQ(1, image.m_effects.transition.nEffect);
    EXPECT_EQ(0, host.changed);
    answer = IDOK;
    EXPECT_EQ(IDOK, image.EditTransition());
    EXPECT_EQ(2, calls);
    EXPECT_EQ(6, image.m_effects.transition.nEffect);
    EXPECT_EQ(2, image.m_effects.transition.nDirection);
    // The cancelled edit reported nothing and the accepted one reported once.
    EXPECT_EQ(1, host.changed);
    // The record carries it.
    image.UpdateDataChunk(1);
    // Starts at a value that is neither the old effect 1 nor the new 6, so only a real read from
    // the record can satisfy the check.
    int stored = -1;
    EXPECT_TRUE(image.m_Record.GetInt(200001, stored));
    EXPECT_EQ(6, stored);
    CImage::SetTransitionEditor(previous);
}

TEST_F(ImageEditing, WithoutAnEditorTransitionDoesNothing)
{
    const CImage::TransitionEditor previous = CImage::SetTransitionEditor(nullptr);
    // With no editor the result is the same as for a cancelled edit, so a caller needs no separate
    // case.
    EXPECT_EQ(IDCANCEL, images[0]->EditTransition());
    EXPECT_EQ(0, host.changed);
    CImage::SetTransitionEditor(previous);
}

} // namespace
