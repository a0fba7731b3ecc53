/*
 * Follows shared material looks through their user counts: acquiring equal contents returns the
 * same id, and a look goes away once each acquire has been matched by a release.
 */
#include "engine/render/MaterialLooks.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

RenderMaterial paint(float red) {
    RenderMaterial m;
    m.baseColour = {red, 0.1f, 0.1f, 1.0f};
    return m;
}

TEST(MaterialLooks, EqualContentsShareALookUntilTheLastUserLetsGo) {
    MaterialLooks looks;
    const std::uint32_t a = looks.acquire(paint(0.8f));
    const std::uint32_t b = looks.acquire(paint(0.8f));
    EXPECT_EQ(a, b);
    RenderMaterial textured = paint(0.8f);
    textured.albedo = TextureId{0, 1};
    RenderMaterial twoSided = paint(0.8f);
    twoSided.doubleSided = true;
    const std::uint32_t c = looks.acquire(textured);
    const std::uint32_t d = looks.acquire(twoSided);
    EXPECT_NE(c, a) << "a texture makes another look";
    EXPECT_NE(d, a) << "so does culling";
    EXPECT_NE(c, d);

    // The count goes from two to one here, back to two with the next acquire, and to zero after
    // the two releases below. Only the textured and two-sided looks then remain.
    looks.release(a);
    EXPECT_EQ(looks.acquire(paint(0.8f)), a) << "one user was left";
    looks.release(a);
    looks.release(a);
    EXPECT_EQ(looks.size(), 2u);
    const std::uint32_t e = looks.acquire(paint(0.3f));
    EXPECT_EQ(e, a) << "a freed id is reused, so ids stay small";
    EXPECT_NE(looks.acquire(paint(0.8f)), e) << "the freed contents no longer map to it";
}

} // namespace
} // namespace cf
