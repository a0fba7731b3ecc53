/*
 * Checks the view side of rendering: camera axes and projection, the rig that drives a main camera
 * from a list of virtual ones, frustum culling, shadow settings and fog. The rig tests depend on
 * call order, because a rig remembers its last pick and its blend progress from one update to the
 * next. Each test therefore builds its own rig and feeds it chosen time steps. The remaining tests
 * call functions whose results depend on their arguments alone, several of them through tables of
 * cases.
 */
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cf {
namespace {

glm::vec3 toNdc(const Camera& camera, const glm::vec3& world) {
    // The projection makes w grow with depth, so dividing by it gives normalised coordinates. The
    // point must lie off the camera's own plane, where w is zero.
    const glm::vec4 clip = camera.projection(16.0f / 9.0f) * camera.view() * glm::vec4(world, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(Camera, IsLeftHandedWithPlusXOnTheRight) {
    Camera camera;
    EXPECT_GT(toNdc(camera, {1, 0, 10}).x, 0.0f);
    EXPECT_GT(toNdc(camera, {0, 1, 10}).y, 0.0f);
    const glm::vec3 near = toNdc(camera, {0, 0, 1}), far = toNdc(camera, {0, 0, 100});
    EXPECT_LT(near.z, far.z);
    EXPECT_LT(std::abs(far.z), 1.0f);
    // Turned to look along +x, +z is on the left.
    camera.rotation = lookRotation({0, 0, 0}, {1, 0, 0});
    // The point is 10 ahead and 1 to the side, so the sign of x alone tells left from right.
    EXPECT_LT(toNdc(camera, {10, 0, 1}).x, 0.0f);
}

TEST(Camera, LookRotationPointsForwardAtTheTarget) {
    const glm::vec3 from(3, 4, -2), target(-1, 0, 5);
    Camera camera;
    camera.rotation = lookRotation(from, target);
    // The offset (-4, -4, 7) has length 9. Comparing unit vectors by their dot product makes 1
    // mean the same direction.
    EXPECT_NEAR(glm::dot(camera.forward(), glm::normalize(target - from)), 1.0f, 1e-5f);
    EXPECT_NEAR(camera.right().y, 0.0f, 1e-5f) << "no roll";
    // Looking straight down puts the forward direction parallel to world up, where their cross
    // product vanishes and cannot supply a right axis.
    camera.rotation = lookRotation({0, 10, 0}, {0, 0, 0});
    EXPECT_NEAR(camera.forward().y, -1.0f, 1e-5f);
}

TEST(CameraRig, DrivesTheMainCameraFromTheBestEnabledCamera) {
    std::vector<VirtualCamera> cams(3);
    cams[0].priority = 5;
    cams[0].positionM = {1, 0, 0};
    cams[1].priority = 9;
    cams[1].enabled = false;
    cams[1].positionM = {2, 0, 0};
    cams[2].priority = 7;
    cams[2].positionM = {3, 0, 0};
    cams[2].fovYDegrees = 40.0f;
    cams[2].lookAtM = glm::vec3(3, 0, 10);
    CameraRig rig;
    Camera main;
    // Camera 1 has the highest priority, 9, but is disabled, so camera 2 with 7 beats camera 0
    // with 5. The result is an index into the list.
    EXPECT_EQ(rig.update(cams, 0.02f, main), std::optional<std::size_t>(2));
    EXPECT_EQ(main.positionM, glm::vec3(3, 0, 0));
    EXPECT_EQ(main.fovYDegrees, 40.0f);
    EXPECT_NEAR(main.forward().z, 1.0f, 1e-5f);
    cams[1].enabled = true;
    EXPECT_EQ(rig.update(cams, 0.02f, main), std::optional<std::size_t>(1));
    for (auto& c : cams)
        c.enabled = false;
    // With nothing enabled there is no index to return, and the main camera keeps the pose of the
    // last pick.
    EXPECT_FALSE(rig.update(cams, 0.02f, main).has_value());
    EXPECT_EQ(main.positionM, glm::vec3(2, 0, 0)) << "left where it was";
}

TEST(CameraRig, BlendsOnASwitchWhenAskedTo) {
    std::vector<VirtualCamera> cams(2);
    cams[0].positionM = {0, 0, 0};
    cams[1].positionM = {10, 0, 0};
    cams[1].enabled = false;
    CameraRig rig;
    rig.blendSeconds = 1.0f;
    Camera main;
    rig.update(cams, 0.1f, main);
    EXPECT_EQ(main.positionM, glm::vec3(0, 0, 0)) << "the first pick cuts";
    cams[1].enabled = true;
    cams[1].priority = 1;
    // The update that notices the switch already counts towards the blend: 0.5 s of 1 s puts the
    // camera halfway from 0 to 10.
    rig.update(cams, 0.5f, main);
    EXPECT_NEAR(main.positionM.x, 5.0f, 0.01f);
    // The blend time reaches 1.1 s, past its length, so the position must stop at the target
    // instead of overshooting.
    rig.update(cams, 0.6f, main);
    EXPECT_NEAR(main.positionM.x, 10.0f, 1e-5f);
}

// The scene hands over only the cameras that are switched on, so a switch keeps the list one
// long: the cameras' ids tell the rig that the view changed.
TEST(CameraRig, BlendsWhenOneCameraTakesOverFromAnother) {
    VirtualCamera a, b;
    a.id = 1;
    b.id = 2;
    b.positionM = {10, 0, 0};
    CameraRig rig;
    rig.blendSeconds = 1.0f;
    Camera main;
    // Both updates pass a one-element list, so the picked index is 0 each time. Without comparing
    // ids the rig would see no switch and jump straight to 10.
    rig.update(std::span(&a, 1), 0.1f, main);
    rig.update(std::span(&b, 1), 0.5f, main);
    EXPECT_NEAR(main.positionM.x, 5.0f, 0.01f);
}

TEST(CameraRig, ShakeScalesWithNoiseGainAndStaysSmall) {
    std::vector<VirtualCamera> cams(1);
    CameraRig still, shaky;
    float maxOffset = 0.0f, maxTurn = 0.0f;
    cams[0].noiseGain = 0.0f;
    Camera a, b;
    for (int i = 0; i < 200; ++i) {
        cams[0].noiseGain = 0.0f;
        still.update(cams, 0.016f, a);
        ASSERT_EQ(a.positionM, glm::vec3(0.0f));
        cams[0].noiseGain = 2.0f;
        shaky.update(cams, 0.016f, b);
        maxOffset = std::max(maxOffset, glm::length(b.positionM));
        // The z of the unit forward vector is the cosine of the turn away from +z. Rounding can
        // lift it just over 1, where acos gives NaN, hence the min.
        maxTurn = std::max(maxTurn, glm::degrees(std::acos(std::min(1.0f, b.forward().z))));
    }
    EXPECT_GT(maxOffset, 0.005f);
    EXPECT_LT(maxOffset, 0.2f);
    EXPECT_GT(maxTurn, 0.1f);
    EXPECT_LT(maxTurn, 5.0f);
}

TEST(GradientNoise, IsSmoothAndBounded) {
    float previous = gradientNoise1D(0.0f, 3);
    for (float x = 0.01f; x < 20.0f; x += 0.01f) {
        const float v = gradientNoise1D(x, 3);
        EXPECT_LE(std::abs(v), 1.01f);
        EXPECT_LT(std::abs(v - previous), 0.1f);
        previous = v;
    }
    EXPECT_EQ(gradientNoise1D(4.0f, 3), 0.0f) << "zero on lattice points";
}

TEST(Frustum, KeepsWhatTheCameraSeesAndDropsTheRest) {
    Camera camera;
    const Frustum f = Frustum::fromViewProjection(camera.projection(1.0f) * camera.view());
    EXPECT_TRUE(f.intersectsSphere({0, 0, 10}, 1.0f));
    EXPECT_FALSE(f.intersectsSphere({0, 0, -10}, 1.0f));
    EXPECT_FALSE(f.intersectsSphere({100, 0, 10}, 1.0f));
    // The centre lies behind the camera, but the radius of 1 reaches z = 0.5, so part of the
    // sphere may be visible.
    EXPECT_TRUE(f.intersectsSphere({0, 0, -0.5f}, 1.0f)) << "straddles the near plane";
    EXPECT_FALSE(f.intersectsSphere({0, 0, 2000}, 1.0f));
}

TEST(ShadowSettings, QualityLevelsSwitchResolutionAndSoftness) {
    const struct {
        int quality;
        bool enabled, soft;
        int resolution;
    } table[] = {{-3, false, false, 256}, {0, false, false, 256}, {1, true, false, 1024},
                 {2, true, false, 1024},   {3, true, false, 2048},   {4, true, true, 2048},
                 {9, true, true, 2048}};
    // Levels outside 0 to 4 act like the nearest end: -3 like 0 and 9 like 4. Resolution matters
    // only with shadows on, so the disabled rows compare just the flags.
    for (const auto& row : table) {
        const ShadowSettings s = shadowSettingsForQuality(row.quality);
        EXPECT_EQ(s.enabled, row.enabled) << row.quality;
        EXPECT_EQ(s.soft, row.soft) << row.quality;
        if (s.enabled) {
            EXPECT_EQ(s.resolution, row.resolution) << row.quality;
        }
    }
    EXPECT_GT(shadowSettingsForQuality(4).distanceM, shadowSettingsForQuality(3).distanceM);
}

TEST(ShadowSettings, TheMapShrinksWithTheSceneInStepsOf128Texels) {
    // The scaled side is rounded to the nearest multiple of 128, with scales above 1 treated as 1
    // and 256 as the floor. 1024 * 0.9 is 921.6, or 7.2 steps, giving 896; 1024 * 0.7 is 716.8, or
    // 5.6 steps, giving 768.
    const struct {
        int resolution;
        float scale;
        int side;
    } table[] = {{1024, 1.0f, 1024}, {2048, 1.0f, 2048}, {1024, 1.5f, 1024}, {1024, 0.9f, 896},
                 {1024, 0.8f, 768},  {1024, 0.7f, 768},  {1024, 0.5f, 512},  {1024, 0.25f, 256},
                 {256, 0.5f, 256},   {1024, 0.0f, 256},  {1024, -1.0f, 256}};
    for (const auto& row : table)
        EXPECT_EQ(shadowResolutionForScale(row.resolution, row.scale), row.side)
            << row.resolution << " at scale " << row.scale;
}

// A zoomed lens shows its subject through as much fog as a plain view at the distance the
// zoom brings it to; plain and wide views keep the fog as it is.
TEST(Fog, ThinsThroughAZoomedLensOnly) {
    Fog fog;
    fog.densityPerM = 0.02f;
    fog.startM = 10;
    fog.endM = 100;
    for (const float plainOrWide : {50.0f, 60.0f, 90.0f}) {
        const Fog seen = fogThroughLens(fog, plainOrWide);
        EXPECT_FLOAT_EQ(seen.densityPerM, fog.densityPerM) << plainOrWide;
        EXPECT_FLOAT_EQ(seen.endM, fog.endM) << plainOrWide;
    }
    // tan(25°) / tan(5°): the 10° lens frames like a plain one from 5.33 times nearer.
    const float zoom = std::tan(glm::radians(25.0f)) / std::tan(glm::radians(5.0f));
    // Density and distances move in opposite directions: 0.02 falls to about 0.00375, while the
    // start grows from 10 to about 53.3 and the end from 100 to about 533.
    const Fog zoomed = fogThroughLens(fog, 10.0f);
    EXPECT_NEAR(zoomed.densityPerM, fog.densityPerM / zoom, 1e-6f);
    EXPECT_NEAR(zoomed.startM, fog.startM * zoom, 1e-3f);
    EXPECT_NEAR(zoomed.endM, fog.endM * zoom, 1e-3f);
    // A zero angle makes the tangent in the zoom ratio's divisor zero, yet the density must stay
    // finite.
    EXPECT_TRUE(std::isfinite(fogThroughLens(fog, 0.0f).densityPerM));
}

} // namespace
} // namespace cf
