/*
 * Tests the path functions for tree items on a tree held in memory instead of a window control.
 * MemoryTree implements the access interface, and InsertItemPath, GetItemPath, CopyBranch and the
 * others reach the tree only through it. Handles are the addresses of its nodes, so a test can
 * turn a returned handle back into a node and look at its image, data or expanded state.
 */
#include "foundation/TreeItemPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace foundation;

// A tree of plain nodes behind the access interface.
class MemoryTree : public CTreeItemAccess {
public:
    // A null parent marks a top-level item. The child pointers own nothing; the nodes belong to
    // m_nodes.
    struct Node {
        TreeItemInfo info;
        Node* parent = nullptr;
        std::vector<Node*> children;
        bool expanded = false;
    };

    HTREEITEM H(Node* n) const { return reinterpret_cast<HTREEITEM>(n); }
    // Valid only for handles made from a node. kTreeRoot, kTreeFirst and kTreeLast are markers and
    // must be sorted out before this call.
    Node* N(HTREEITEM h) const { return reinterpret_cast<Node*>(h); }

    const std::vector<Node*>& ChildrenOf(HTREEITEM h) const
    {
        // Null and kTreeRoot both stand for the level above the top items.
        return (h == nullptr || h == kTreeRoot) ? m_top : N(h)->children;
    }
    HTREEITEM GetChild(HTREEITEM h) const override
    {
        const auto& c = ChildrenOf(h);
        return c.empty() ? nullptr : H(c.front());
    }
    // Finds the item in its parent's list and moves by step. For the first child with step -1 the
    // target is -1, which gives null, as does stepping past the last child.
    HTREEITEM Sibling(HTREEITEM h, int step) const
    {
        const auto& c = ChildrenOf(N(h)->parent ? H(N(h)->parent) : nullptr);
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i] == N(h)) {
                // Signed on purpose: with size_t, stepping back from 0 would wrap to a huge index.
                const long j = static_cast<long>(i) + step;
                return (j < 0 || j >= static_cast<long>(c.size())) ? nullptr : H(c[static_cast<size_t>(j)]);
            }
        return nullptr;
    }
    HTREEITEM GetNextSibling(HTREEITEM h) const override { return Sibling(h, 1); }
    HTREEITEM GetPrevSibling(HTREEITEM h) const override { return Sibling(h, -1); }
    HTREEITEM GetParent(HTREEITEM h) const override { return N(h)->parent ? H(N(h)->parent) : nullptr; }
    CString GetText(HTREEITEM h) const override { return N(h)->info.text; }
    BOOL GetInfo(HTREEITEM h, TreeItemInfo& info) const override
    {
        info = N(h)->info;
        return TRUE;
    }
    // The new item goes to the front, to the end, or directly behind the given sibling. A sibling
    // that is not in this list puts it at the end.
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const TreeItemInfo& info) override
    {
        m_nodes.push_back(std::make_unique<Node>());
        Node* n = m_nodes.back().get();
        n->info = info;
        n->parent = (parent == nullptr || parent == kTreeRoot) ? nullptr : N(parent);
        // Must be a reference, or the item would be added to a copy of the list.
        auto& list = n->parent ? n->parent->children : m_top;
        if (after == kTreeFirst) {
            list.insert(list.begin(), n);
        } else if (after == kTreeLast) {
            list.push_back(n);
        } else {
            auto it = std::find(list.begin(), list.end(), N(after));
            // The end iterator must not be advanced, hence the separate case for a sibling that
            // was not found.
            list.insert(it == list.end() ? it : it + 1, n);
        }
        return H(n);
    }
    BOOL Expand(HTREEITEM h, BOOL expand) override
    {
        N(h)->expanded = expand != FALSE;
        return TRUE;
    }
    BOOL EnsureSelectedVisible() override { return TRUE; }

    // Owns all nodes. When this vector grows, only the pointers move, so handles given out earlier
    // stay valid.
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<Node*> m_top;
};

TEST(TreeItemPaths, PathsOfItems)
{
    MemoryTree tree;
    // The data value 7 belongs to the last level, as the check on the page at the end shows.
    const HTREEITEM page = InsertItemPath(tree, "Book\\Chapter\\Page", 7, '\\', -1, 0, nullptr);
    ASSERT_NE(page, nullptr);
    const HTREEITEM book = tree.GetChild(kTreeRoot);
    EXPECT_STREQ(GetItemPath(tree, book).GetString(), "Book");
    EXPECT_STREQ(GetItemPath(tree, tree.GetChild(book)).GetString(), "Book\\Chapter");
    EXPECT_STREQ(GetItemPath(tree, page).GetString(), "Book\\Chapter\\Page");
    EXPECT_STREQ(GetItemPath(tree, kTreeRoot).GetString(), "");
    EXPECT_STREQ(GetItemPathWithSeparator(tree, page, '/').GetString(), "Book/Chapter/Page");
    // A separator of 0 joins the names with nothing between them.
    EXPECT_STREQ(GetItemPathWithSeparator(tree, page, 0).GetString(), "BookChapterPage");
    EXPECT_STREQ(GetItemPathWithSeparator(tree, nullptr, '/').GetString(), "");
    EXPECT_EQ(GetItemLevel(tree, page), 2);
    EXPECT_EQ(GetItemLevel(tree, book), 0);
    EXPECT_EQ(tree.N(page)->info.data, 7u);
}

TEST(TreeItemPaths, InsertingImagesAndRepeats)
{
    MemoryTree tree;
    // With image -1 each new level takes its own number as image: A gets 0 and B gets 1.
    const HTREEITEM second = InsertItemPath(tree, "A\\B", 0, '\\', -1, 0, nullptr);
    const HTREEITEM first = tree.GetChild(kTreeRoot);
    EXPECT_TRUE(tree.N(first)->info.hasImage);
    EXPECT_EQ(tree.N(first)->info.image, 0);
    EXPECT_EQ(tree.N(second)->info.image, 1);
    EXPECT_EQ(tree.N(second)->info.selectedImage, 1);

    // The same three-level path twice: one first and second level, two last.
    MemoryTree three;
    InsertItemPath(three, "x\\y\\z", 0, '\\', 4, 1, nullptr);
    // The second call reuses x and y but adds another z, because by default the last level is
    // inserted even if its name exists.
    InsertItemPath(three, "x\\y\\z", 0, '\\', 4, 1, nullptr);
    ASSERT_EQ(three.m_top.size(), 1u);
    ASSERT_EQ(three.m_top[0]->children.size(), 1u);
    EXPECT_EQ(three.m_top[0]->children[0]->children.size(), 2u);
    EXPECT_EQ(three.m_top[0]->info.image, 4);
    EXPECT_TRUE(three.m_top[0]->info.childrenValid);

    // With the last-level switch at -1 the last level is reused.
    const HTREEITEM a = InsertItemPath(three, "x\\y\\z", 0, '\\', 4, 1, nullptr, -1);
    // The existing first z is returned, and the count of two stays.
    EXPECT_EQ(a, three.H(three.m_top[0]->children[0]->children[0]));
    EXPECT_EQ(three.m_top[0]->children[0]->children.size(), 2u);

    // Deep levels take the last image chosen in the call.
    MemoryTree deep;
    const HTREEITEM leaf = InsertItemPath(deep, "1\\2\\3\\4\\5\\6", 0, '\\', -1, 0, nullptr);
    // Levels 0 to 3 choose images 0 to 3. The two deeper levels choose none and keep 3.
    EXPECT_EQ(deep.N(leaf)->info.image, 3);
    MemoryTree deepOnly;
    InsertItemPath(deepOnly, "1\\2\\3\\4", 0, '\\', -1, 0, nullptr);
    const HTREEITEM noImage = InsertItemPath(deepOnly, "1\\2\\3\\4\\5", 0, '\\', -1, 0, nullptr);
    // The first four levels exist already, so this call chose no image that the fifth could take
    // over.
    EXPECT_FALSE(deepOnly.N(noImage)->info.hasImage);
}

TEST(TreeItemPaths, SeparatorsAndLongPaths)
{
    MemoryTree tree;
    // A path without any name in it inserts nothing and returns null.
    EXPECT_EQ(InsertItemPath(tree, "\\\\\\", 0, '\\', -1, 0, nullptr), nullptr);
    EXPECT_EQ(InsertItemPath(tree, "", 0, '\\', -1, 0, nullptr), nullptr);
    EXPECT_TRUE(tree.m_top.empty());
    // Empty parts are skipped wherever they stand, so only a and b become items.
    const HTREEITEM item = InsertItemPath(tree, "\\a\\\\b\\", 0, '\\', -1, 0, nullptr);
    EXPECT_STREQ(GetItemPath(tree, item).GetString(), "a\\b");

    CString longPath;
    for (int i = 0; i < 20; ++i)
        longPath += CString('n', 30) + "\\";
    const HTREEITEM deep = InsertItemPath(tree, longPath, 0, '\\', -1, 0, nullptr);
    EXPECT_EQ(GetItemLevel(tree, deep), 19);
    // The tree holds all 20 levels, but the path text covers 12 names of 30 characters with 11
    // separators between them, 371 in all.
    EXPECT_EQ(GetItemPathWithSeparator(tree, deep, '\\').GetLength(), 12 * 30 + 11);
}

TEST(TreeItemPaths, PrevItemExpandAndCopy)
{
    MemoryTree tree;
    InsertItemPath(tree, "A\\A1\\A1a", 0, '\\', -1, 0, nullptr);
    InsertItemPath(tree, "A\\A2", 0, '\\', -1, 0, nullptr);
    const HTREEITEM b = InsertItemPath(tree, "B", 0, '\\', -1, 0, nullptr);
    const HTREEITEM a = tree.GetChild(kTreeRoot);
    const HTREEITEM a1 = tree.GetChild(a);
    // The item before B is not its sibling A but A's last child. A first child leads to its
    // parent, and the first top item has nothing before it.
    EXPECT_STREQ(tree.GetText(GetPrevItem(tree, b)).GetString(), "A2");
    EXPECT_EQ(GetPrevItem(tree, a1), a);
    EXPECT_EQ(GetPrevItem(tree, a), nullptr);

    EXPECT_TRUE(ExpandAll(tree, kTreeRoot));
    EXPECT_TRUE(tree.N(a)->expanded);
    EXPECT_TRUE(tree.N(a1)->expanded);
    EXPECT_FALSE(tree.N(b)->expanded); // no children
    CollapseAllBranches(tree);
    EXPECT_FALSE(tree.N(a)->expanded);
    MemoryTree empty;
    // FALSE tells that there was nothing to expand.
    EXPECT_FALSE(ExpandAll(empty, kTreeRoot));

    const HTREEITEM copy = CopyBranch(tree, a, b, kTreeLast);
    ASSERT_NE(copy, nullptr);
    // CopyBranch returns the top of the copy, so two steps down from it is the copied A1a.
    EXPECT_STREQ(GetItemPath(tree, tree.GetChild(tree.GetChild(copy))).GetString(), "B\\A\\A1\\A1a");
    // Into itself: the copy holds the branch as it was.
    const HTREEITEM self = CopyBranch(tree, a, a, kTreeLast);
    // A1 and A2 only. If the copy were read from the branch while growing inside it, the new item
    // could turn up among its own children.
    EXPECT_EQ(tree.N(self)->children.size(), 2u);
}

} // namespace
