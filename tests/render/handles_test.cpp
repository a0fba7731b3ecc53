/*
 * Follows one pool slot through add, remove and reuse to show that a handle resolves only while
 * the item it was issued for is alive.
 */
#include "engine/render/Handles.h"

#include <gtest/gtest.h>

#include <string>

namespace cf {
namespace {

TEST(HandlePool, StaleHandlesResolveToNothingEvenWhenTheSlotIsReused) {
    HandlePool<std::string, MeshTag> pool;
    EXPECT_EQ(pool.get(MeshId{}), nullptr);
    const MeshId first = pool.add("first");
    ASSERT_NE(pool.get(first), nullptr);
    EXPECT_EQ(*pool.get(first), "first");
    EXPECT_TRUE(pool.remove(first));
    EXPECT_FALSE(pool.remove(first)) << "destroying twice is harmless";
    EXPECT_EQ(pool.get(first), nullptr);
    const MeshId second = pool.add("second");
    // The index repeats, so the handle's other number must differ; that difference keeps the old
    // handle from reaching the new item.
    EXPECT_EQ(second.index, first.index) << "slot reused";
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.get(first), nullptr);
    EXPECT_EQ(*pool.get(second), "second");
    EXPECT_EQ(pool.get(MeshId{57, 1}), nullptr) << "out of range";
    EXPECT_EQ(pool.size(), 1u);
}

} // namespace
} // namespace cf
