// The tree of map sprites in draw order.
#include "engine/sprites.h"

#include <gtest/gtest.h>

namespace {

TEST(SpriteTree, InsertionKeepsTheDrawOrderAndMarksItsSprites)
{
    Sprites tree;
    bool inTree[4] = {};
    uint32_t shown = 7;
    tree.AddSprite(DRAW_ORDER_CRITTER, 5, 3, 0, 0, 0, 1, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &inTree[0]);
    tree.AddSprite(DRAW_ORDER_ITEM, 9, 2, 0, 0, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &inTree[1]);
    tree.SortByOrder();
    // Same hex as the critter but a lower draw order: before it; a later row: last.
    tree.InsertSprite(DRAW_ORDER_ITEM, 5, 3, 0, 0, 0, 3, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &inTree[2]);
    Sprite& last = tree.InsertSprite(DRAW_ORDER_FLAT, 0, 4, 0, 10, 20, 0, &shown, nullptr, nullptr,
                                     nullptr, nullptr, &inTree[3]);
    ASSERT_EQ(tree.Size(), 4u);
    EXPECT_EQ(tree[0].SprId, 2u);
    EXPECT_EQ(tree[1].SprId, 3u);
    EXPECT_EQ(tree[2].SprId, 1u);
    EXPECT_EQ(&tree[3], &last);
    EXPECT_EQ(last.Id(), 7u);  // through the pointer it was given
    shown = 8;
    EXPECT_EQ(tree[3].Id(), 8u);
    for (bool flag : inTree)
        EXPECT_TRUE(flag);
    tree.RemoveByIdPtr(&shown);
    EXPECT_FALSE(inTree[3]);
    EXPECT_EQ(tree.Size(), 3u);
    tree.Clear();
    EXPECT_FALSE(inTree[0] || inTree[1] || inTree[2]);
}

}  // namespace
