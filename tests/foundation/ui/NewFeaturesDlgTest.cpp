/*
 * Runs the dialog modally and inspects it from inside a modal hook, while its tree and image list
 * exist. The hook answers any step that is not a dialog with IDOK, then walks from the root
 * heading to its child text and checks states, images and styles. Its return value is what DoModal
 * is expected to hand back.
 */
#include "foundation/ui/NewFeaturesDlg.h"

#include "platform/core/Modal.h"
#include "resources/ids/NewFeaturesDlg.h"
#include "tests/foundation/ui/AppTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NewFeaturesDlgTest : public apptest::AppTest {
protected:
};

TEST_F(NewFeaturesDlgTest, OpensWithTheHeadingExpandedAndItsTextBeneath)
{
    CNewFeaturesDlg dlg;
    // Set on the hook's last step, so the test also fails when the hook never ran or left early at
    // a null item.
    bool checked = false;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return IDOK;
        EXPECT_EQ(step.templateId, static_cast<UINT>(IDD_NEW_FEATURES));
        EXPECT_STREQ(step.caption.GetString(), "New Features");
        CAppTreeCtrl& tree = dlg.m_tree;
        HTREEITEM hHeading = tree.GetRootItem();
        // EXPECT and not ASSERT: the lambda returns a value, and the bare return inside ASSERT
        // would not compile here. The null check that follows does the leaving.
        EXPECT_NE(hHeading, nullptr);
        if (!hHeading)
            return IDOK;
        EXPECT_STREQ(tree.GetItemText(hHeading).GetString(), "New Features");
        EXPECT_EQ(tree.GetNextSiblingItem(hHeading), nullptr);
        EXPECT_NE(tree.GetItemState(hHeading, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
        HTREEITEM hText = tree.GetChildItem(hHeading);
        EXPECT_NE(hText, nullptr);
        if (!hText)
            return IDOK;
        EXPECT_STREQ(tree.GetItemText(hText).GetString(), "TOC Dialog, Drag and Drop now supported");
        EXPECT_STREQ(tree.GetItemPath(hText).GetString(), "New Features\\TOC Dialog, Drag and Drop now supported");

        // The image follows the depth: the heading's icon, then the text's.
        int nImage = -1, nSelected = -1;
        EXPECT_TRUE(tree.GetItemImage(hHeading, nImage, nSelected));
        EXPECT_EQ(nImage, 0);
        EXPECT_TRUE(tree.GetItemImage(hText, nImage, nSelected));
        EXPECT_EQ(nImage, 1);
        // Compares addresses: the tree must use the dialog's own list.
        EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &dlg.m_imageList);
        EXPECT_EQ(dlg.m_imageList.GetImageCount(), 2);

        const DWORD style = tree.GetStyle();
        // Masking and comparing with the same four flags demands all of them at once.
        EXPECT_EQ(style & (TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS),
                  TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
        EXPECT_EQ(style & (TVS_EDITLABELS | TVS_DISABLEDRAGDROP), 0u);
        checked = true;
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
}

} // namespace
