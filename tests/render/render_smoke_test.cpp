// Draws real frames; runs under xvfb-run (see CMakeLists.txt) and skips without a display.
#include "engine/platform/Window.h"
#include "engine/render/Particles.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <memory>
#include <set>

namespace cf {
namespace {

// The window, the render call, the readback and the projection in brightnessAt share this size, so
// pixel positions worked out by the tests match the frame that was drawn.
constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Each red pixel is counted twice, once by column half and once by row half, so left + right and
// top + bottom both give the total.
struct Counts {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks for strong red with weak green and blue, so brightness alone is not enough: (200, 60, 60)
// passes, (200, 200, 200) does not.
bool isRed(const std::uint8_t* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }

// Where the red pixels are, with the image's top row first.
Counts redPixels(const TextureImage& image) {
    Counts c;
    // The halves split at width / 2 and height / 2: in a 320x180 image columns 0 to 159 are left
    // and rows 0 to 89 are top.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (isRed(&image.rgba[static_cast<std::size_t>(y * image.width + x) * 4])) {
                (x < image.width / 2 ? c.left : c.right)++;
                (y < image.height / 2 ? c.top : c.bottom)++;
            }
    return c;
}

// One window and one renderer serve the whole suite, while the scene, the red material and the box
// are made anew for each test. A test fills scene_, calls draw() and judges the pixels it returns.
// Meshes, materials and textures a test creates itself are its own to destroy.
class RenderSmoke : public ::testing::Test {
protected:
    // Ends in one of three states: no window, with skipReason_ set; a window but no renderer,
    // which is a failure; or both ready. SetUp tells them apart by the static pointers.
    static void SetUpTestSuite() {
        WindowResult opened = Window::create({"render smoke", kWidth, kHeight, false, false});
        if (!opened.window) {
            skipReason_ = new std::string(opened.error);
            return;
        }
        // Ownership passes to a raw static pointer here, and TearDownTestSuite deletes it.
        window_ = opened.window.release();
        RendererResult created = Renderer::create(window_->glslVersion());
        ASSERT_TRUE(created.renderer) << created.error;
        renderer_ = created.renderer.release();
    }
    static void TearDownTestSuite() {
        // The renderer goes before the window it was created for. Deleting null does nothing, so a
        // setup that stopped halfway is covered too.
        delete renderer_;
        delete window_;
        delete skipReason_;
        // Cleared so that a repeated run in the same process starts from the null state SetUp
        // tests for.
        renderer_ = nullptr;
        window_ = nullptr;
        skipReason_ = nullptr;
    }
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs.
        if (skipReason_)
            GTEST_SKIP() << *skipReason_;
        // Reached with a null renderer when its creation failed: the test then fails here instead
        // of dereferencing null.
        ASSERT_NE(renderer_, nullptr);
        RenderMaterial red;
        red.baseColour = {1, 0, 0, 1};
        // Emission keeps the box red even on faces that no light reaches, so counting red pixels
        // does not depend on the lighting.
        red.emission = {1, 0, 0};
        redMaterial_ = renderer_->createMaterial(red);
        box_ = renderer_->createMesh(makeBox(glm::vec3(1.0f)));
        scene_ = {};
        scene_.shadows.enabled = false;
        // One colour for the whole sky gives a plain dark blue background that isRed rejects.
        scene_.sky.zenithColour = scene_.sky.horizonColour = scene_.sky.groundColour = {0.1f, 0.1f, 0.3f};
        scene_.sky.sunGlow = 0.0f;
        scene_.sun.direction = {0, 1, 0};  // from below, so the sun disc is out of sight
    }
    void TearDown() override {
        // After a skip or a failed setup there is no renderer, and nothing was created to destroy.
        if (!renderer_)
            return;
        renderer_->destroyMesh(box_);
        renderer_->destroyMaterial(redMaterial_);
    }

    // Can be called repeatedly in a test: scene_ is left as it is, so a second call draws the same
    // scene plus whatever the test changed in between.
    TextureImage draw() {
        renderer_->render(scene_, kWidth, kHeight);
        // The pixels are read before the swap because a back buffer's contents are undefined after
        // it.
        TextureImage image = readFramebuffer(kWidth, kHeight);
        window_->swap();
        return image;
    }
    // Adds to the items already in the scene. Without a mesh argument the default handle is not
    // valid, and the shared box_ is used.
    void addRedBox(const glm::vec3& at, MeshId mesh = {}) {
        scene_.items.push_back({mesh.isValid() ? mesh : box_, redMaterial_,
                                glm::translate(glm::mat4(1.0f), at)});
    }

    // Only the static members outlive a test; GoogleTest builds a new fixture object, and with it
    // a new scene_, for each one.
    static inline Window* window_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    static inline std::string* skipReason_ = nullptr;
    RenderScene scene_;
    MaterialId redMaterial_;
    MeshId box_;
};

TEST_F(RenderSmoke, WorldAxesLandWhereALeftHandedViewPutsThem) {
    const struct {
        glm::vec3 at;
        bool right, top;
    } cases[] = {{{3, 0, 10}, true, false}, {{-3, 0, 10}, false, false},
                 {{-3, 2, 10}, false, true}, {{3, 2, 10}, true, true}};
    for (const auto& c : cases) {
        // Items pile up otherwise, and the box of an earlier case would put red in the wrong half.
        scene_.items.clear();
        addRedBox(c.at);
        const Counts n = redPixels(draw());
        // An empty frame would pass the zero checks below, so the box has to be seen first.
        ASSERT_GT(n.left + n.right, 50) << "box not drawn at " << c.at.x << "," << c.at.y;
        // Looks at the half where the box must not be: for x = 3 the left count has to be 0.
        EXPECT_EQ(c.right ? n.left : n.right, 0) << "x = " << c.at.x;
        // A box at y = 0 may straddle the middle row, so the rows are checked only for the raised
        // boxes.
        if (c.at.y > 0.0f) {
            EXPECT_EQ(n.bottom, 0) << "y = " << c.at.y;
        }
    }
}

TEST_F(RenderSmoke, LitSceneWithShadowsFogAndParticlesIsNotBlankAndSavesAsPng) {
    const TextureId dirt = renderer_->createTexture(makeDirtTexture(128));
    // A normal map stores vectors, not colours, hence the Data usage.
    const TextureId normal = renderer_->createTexture(makeDirtNormalMap(128), TextureUsage::Data);
    RenderMaterial ground;
    ground.albedo = dirt;
    ground.normalMap = normal;
    const MaterialId groundMaterial = renderer_->createMaterial(ground);
    const MeshId floor = renderer_->createMesh(makePlane({60, 60}));
    // Drops the plain sky and the disabled shadows that SetUp chose, so this frame starts from the
    // scene's defaults.
    scene_ = {};
    scene_.items.push_back({floor, groundMaterial, glm::mat4(1.0f), false});
    addRedBox({0, 0.5f, 8});
    scene_.camera.positionM = {0, 4, -4};
    // positionM must be set first, since the rotation is computed from it towards the target
    // point.
    scene_.camera.rotation = lookRotation(scene_.camera.positionM, {0, 0, 8});
    scene_.shadows = shadowSettingsForQuality(2);
    scene_.fog.enabled = true;
    scene_.pointLights.push_back({{2, 2, 6}, {1, 0.8f, 0.5f}, 10, 2});
    ParticleSystem smoke(smokePreset());
    smoke.positionM = {1, 1, 8};
    smoke.burst(40);
    // The scene keeps a pointer, so smoke has to stay alive for both draws below. Nothing advances
    // it between them, which lets the two frames be compared.
    scene_.particles.push_back(&smoke);

    const TextureImage image = draw();
    std::set<std::uint32_t> colours;
    // Packs red, green and blue into one key and leaves alpha out: (1, 2, 3) becomes 1 + 512 +
    // 196608 = 197121.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 200u) << "the frame looks blank";
    EXPECT_GT(redPixels(image).left + redPixels(image).right, 20);
    EXPECT_GT(renderer_->stats().particles, 0);
    // As after a change of scene: the variants are built again, to the same picture.
    renderer_->releaseShaderVariants();
    // Compared byte for byte, so even one pixel that changes after the rebuild fails.
    EXPECT_EQ(draw().rgba, image.rgba);

    const auto path = std::filesystem::temp_directory_path() / "cf_render_smoke.png";
    EXPECT_EQ(writePng(image, path.string()), "");
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
    EXPECT_NE(writePng(image, "/nonexistent-folder/x.png"), "");

    // TearDown frees only the fixture's own box and red material.
    renderer_->destroyMesh(floor);
    renderer_->destroyMaterial(groundMaterial);
    renderer_->destroyTexture(dirt);
    renderer_->destroyTexture(normal);
}

// Mean brightness (0..255) of the 5x5 pixels around where `world` lands on screen.
float brightnessAt(const TextureImage& image, const Camera& camera, const glm::vec3& world) {
    // The casts matter: 320 / 180 in integers would be 1 and would shift the point sideways.
    // Expects a world point in front of the camera that lands at least two pixels inside the
    // frame.
    const glm::vec4 clip = camera.projection(float(kWidth) / float(kHeight)) * camera.view() * glm::vec4(world, 1.0f);
    // Dividing by w gives -1..1 across the screen, which is then mapped to pixels. A point at
    // (0.5, 0.5) lands at column 0.75 * 320 = 240 and row 0.25 * 180 = 45.
    const int cx = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
    const int cy = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);  // the image's top row first
    float sum = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y * image.width + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0f;
        }
    return sum / 25.0f;
}

// A floor that opts out of receiving shadows stays lit under the caster at every quality.
TEST_F(RenderSmoke, EveryShadowQualityDarkensTheGroundUnderACasterUnlessItOptsOut) {
    RenderMaterial grey;
    grey.baseColour = {0.7f, 0.7f, 0.7f, 1};
    grey.smoothness = 0;
    const MaterialId greyMaterial = renderer_->createMaterial(grey);
    // A copy of grey that differs in one flag, so a change in the picture can come only from
    // receivesShadows.
    RenderMaterial unshadowed = grey;
    unshadowed.receivesShadows = false;
    const MaterialId floorMaterial = renderer_->createMaterial(grey);
    const MeshId floor = renderer_->createMesh(makePlane({80, 80}));
    scene_.items.push_back({floor, floorMaterial, glm::mat4(1.0f), false});
    scene_.items.push_back({box_, greyMaterial, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 12))});
    scene_.sun.direction = {1, -1, 0};  // the box's shadow falls 2 m towards +x
    scene_.camera.positionM = {0, 10, 0};
    scene_.camera.rotation = lookRotation(scene_.camera.positionM, {0, 0, 12});
    // From the box at (0, 2, 12) the light drops 2 m while moving 2 m along x, which reaches the
    // ground at (2, 0, 12). The other point lies on the side facing the light.
    const glm::vec3 shadowed(2, 0, 12), lit(-3, 0, 12);
    for (const bool receives : {true, false}) {
        // The material is changed in place, so the floor item keeps its handle. The box has its
        // own material and is not affected.
        renderer_->updateMaterial(floorMaterial, receives ? grey : unshadowed);
        for (int quality = 0; quality <= 4; ++quality) {
            scene_.shadows = shadowSettingsForQuality(quality);
            const TextureImage image = draw();
            // Dividing by lit ground in the same frame takes out the overall light level, so one
            // limit suits all qualities.
            const float ratio = brightnessAt(image, scene_.camera, shadowed) / brightnessAt(image, scene_.camera, lit);
            // Quality 0 is expected to cast no shadow, so it shares the ratio near 1 with the
            // floor that opted out.
            if (quality == 0 || !receives)
                EXPECT_NEAR(ratio, 1.0f, 0.05f) << "quality " << quality << (receives ? "" : ", opted out");
            else
                EXPECT_LT(ratio, 0.8f) << "quality " << quality;
        }
    }
    renderer_->destroyMesh(floor);
    renderer_->destroyMaterial(greyMaterial);
    renderer_->destroyMaterial(floorMaterial);
}

// The lit pass draws where the depth pre-pass left its depth, so any difference between the
// two would leave holes of clear colour (the sky is depth-tested too).
TEST_F(RenderSmoke, GroundSeenFromAboveHasNoHoles) {
    const MeshId floor = renderer_->createMesh(makePlane({200, 200}, 16));
    RenderMaterial green;
    green.baseColour = {0.1f, 0.8f, 0.1f, 1};
    const MaterialId greenMaterial = renderer_->createMaterial(green);
    scene_.items.push_back({floor, greenMaterial, glm::mat4(1.0f), false});
    // Lays out five columns and four rows, using integer division for the row: i = 7 gives x = 2 *
    // 3 - 6 = 0 and z = 1 * 3 + 6 = 9.
    for (int i = 0; i < 20; ++i)
        addRedBox({float(i % 5) * 3 - 6, 0.5f, float(i / 5) * 3 + 6});
    scene_.camera.positionM = {0, 6, -2};
    scene_.camera.rotation = lookRotation(scene_.camera.positionM, {0, 0, 12});
    const TextureImage image = draw();
    int holes = 0;
    // The camera looks down at the floor, so the lower half of the image can show only ground and
    // boxes. The upper half may hold sky.
    for (int y = kHeight / 2; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = &image.rgba[static_cast<std::size_t>(y * image.width + x) * 4];
            // Judged by the strongest channel, not by brightness, so shading does not matter. The
            // sky's blue is neither, so a hole showing it is counted.
            const bool ground = p[1] > p[0] && p[1] > p[2], box = p[0] > p[1] && p[0] > p[2];
            if (!ground && !box) ++holes;
        }
    EXPECT_EQ(holes, 0);
    renderer_->destroyMesh(floor);
    renderer_->destroyMaterial(greenMaterial);
}

TEST_F(RenderSmoke, DestroyedMeshesAreSkippedAndUpdatedMeshesRedraw) {
    MeshId moving = renderer_->createMesh(makeBox(glm::vec3(1.0f)));
    addRedBox({0, 0, 10}, moving);
    glm::mat4 shiftLeft = glm::translate(glm::mat4(1.0f), glm::vec3(-3, 0, 0));
    MeshData shifted;
    // The shift is baked into the vertices while the item's transform stays at x = 0. Red on the
    // left therefore proves that the new vertices were drawn.
    appendMesh(shifted, makeBox(glm::vec3(1.0f)), shiftLeft);
    ASSERT_TRUE(renderer_->updateMesh(moving, shifted));
    Counts n = redPixels(draw());
    EXPECT_GT(n.left, 50);
    EXPECT_EQ(n.right, 0);

    renderer_->destroyMesh(moving);
    EXPECT_FALSE(renderer_->isAlive(moving));
    // The scene still holds this handle. Destroying it twice must do no harm, and the update after
    // it must be refused.
    renderer_->destroyMesh(moving);
    EXPECT_FALSE(renderer_->updateMesh(moving, shifted));
    const MeshId reuse = renderer_->createMesh(makeSphere(0.5f));
    n = redPixels(draw());
    EXPECT_EQ(n.left + n.right, 0) << "a stale handle must not draw the slot's new mesh";
    EXPECT_EQ(renderer_->stats().itemsDrawn, 0);
    renderer_->destroyMesh(reuse);

    MeshData broken = makeBox(glm::vec3(1.0f));
    // The index points far beyond the box's vertices, so creation has to give back an invalid
    // handle.
    broken.indices.push_back(12345);
    EXPECT_FALSE(renderer_->createMesh(broken).isValid());
}

// The scene target is freed while the scene draws straight into the window, and made again
// when the scale drops once more.
TEST_F(RenderSmoke, ALowerScaleDrawsAlikeAfterAStretchAtFullScale) {
    addRedBox({0, 0, 5});
    scene_.resolutionScale = 0.5f;
    const TextureImage first = draw();
    scene_.resolutionScale = 1;
    const Counts full = redPixels(draw());
    // The full-scale frame in between is what makes this a test of the remade target, which must
    // give the first frame's exact bytes.
    scene_.resolutionScale = 0.5f;
    const TextureImage again = draw();
    EXPECT_GT(full.left + full.right, 100);
    EXPECT_GT(redPixels(again).left + redPixels(again).right, 100);
    EXPECT_TRUE(first.rgba == again.rgba);
}

// Vertex colours and each fog mode are compiled into the lit shader only where a draw needs
// them: a material that asks for vertex colours shows them, one that does not stays untinted,
// and linear fog hides what lies past its end.
TEST_F(RenderSmoke, VertexColoursAndLinearFogReachOnlyTheDrawsThatAskForThem) {
    MeshData greenBox = makeBox(glm::vec3(1.0f));
    // One colour per vertex, so the array must be as long as positions.
    greenBox.colours.assign(greenBox.positions.size(), glm::vec4(0, 1, 0, 1));
    const MeshId mesh = renderer_->createMesh(greenBox);
    auto greenPixels = [](const TextureImage& image) {
        int n = 0;
        // Green must lead both other channels by more than 40: (100, 141, 100) counts, (100, 140,
        // 100) does not. The bytes are promoted to int, so adding 40 cannot wrap.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            n += image.rgba[i + 1] > image.rgba[i] + 40 && image.rgba[i + 1] > image.rgba[i + 2] + 40;
        return n;
    };
    for (const bool tinted : {true, false}) {
        RenderMaterial white;
        white.useVertexColour = tinted;
        const MaterialId material = renderer_->createMaterial(white);
        // Replaces the whole list, so the previous round's item, whose material is already
        // destroyed, is not drawn again.
        scene_.items = {{mesh, material, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 6))}};
        const int green = greenPixels(draw());
        if (tinted)
            EXPECT_GT(green, 200) << "the vertex colours tint the box";
        else
            EXPECT_EQ(green, 0) << "a material without vertex colours ignores them";
        renderer_->destroyMaterial(material);
    }
    renderer_->destroyMesh(mesh);

    // The last white box is still listed, but its mesh is destroyed and such items are skipped, so
    // only the red box draws.
    addRedBox({0, 0, 10});
    // The fog has the sky's colour, so a box wholly in fog melts into the background. Its emission
    // has to be hidden as well for the red count to reach 0.
    scene_.fog = {true, FogMode::Linear, {0.1f, 0.1f, 0.3f}, 1.0f, 0.01f, 2.0f, 4.0f};
    const Counts fogged = redPixels(draw());
    EXPECT_EQ(fogged.left + fogged.right, 0) << "past the linear fog's end only its colour shows";
    scene_.fog.endM = 40.0f;
    const Counts clear = redPixels(draw());
    EXPECT_GT(clear.left + clear.right, 50) << "well inside the fog's end the box shows";
}

TEST_F(RenderSmoke, StereoDrawsTheSceneInEachHalf) {
    addRedBox({0, 0, 10});
    scene_.stereo.enabled = true;
    const Counts n = redPixels(draw());
    EXPECT_GT(n.left, 20);
    EXPECT_GT(n.right, 20);
}

TEST_F(RenderSmoke, BlurSoftensOutOfFocusEdges) {
    addRedBox({0, 0, 10});
    const Counts sharp = redPixels(draw());
    scene_.blur = {true, 0.05f, 0.9f, 8.0f};  // focus far behind the box
    const Counts blurred = redPixels(draw());
    // Makes sure the changed count below does not come from the box vanishing.
    ASSERT_GT(blurred.left + blurred.right, 0);
    // Blur mixes edge pixels with the dark sky and moves some across the limits in isRed. That can
    // raise or lower the count, so only a difference is asked for.
    EXPECT_NE(blurred.left + blurred.right, sharp.left + sharp.right);
}

// A mesh of many empty quads, one rewritten in place to a dark translucent patch on the ground:
// the range update reaches the screen, and blends over what is below.
TEST_F(RenderSmoke, AQuadRewrittenInPlaceDrawsBlendedOverTheGround) {
    RenderMaterial grey;
    grey.baseColour = {0.7f, 0.7f, 0.7f, 1};
    grey.smoothness = 0;
    const MaterialId greyMaterial = renderer_->createMaterial(grey);
    RenderMaterial mark;
    mark.useVertexColour = true;
    mark.transparent = true;
    mark.smoothness = 0;
    const MaterialId markMaterial = renderer_->createMaterial(mark);
    const MeshId floor = renderer_->createMesh(makePlane({80, 80}));
    MeshData quads;
    quads.positions.assign(64, glm::vec3(0, 0, 12)); // in sight: culling must not be what hides them
    quads.normals.assign(64, glm::vec3(0, 1, 0));
    quads.colours.assign(64, glm::vec4(0));
    // 64 vertices and 96 indices make 16 quads of 4 and 6. With each index 0, every triangle
    // collapses to a point and covers no pixels.
    quads.indices.assign(96, 0);
    const MeshId marks = renderer_->createMesh(quads);
    scene_.items.push_back({floor, greyMaterial, glm::mat4(1.0f), false});
    scene_.items.push_back({marks, markMaterial, glm::mat4(1.0f), false});
    scene_.camera.positionM = {0, 10, 0};
    scene_.camera.rotation = lookRotation(scene_.camera.positionM, {0, 0, 12});
    const glm::vec3 marked(0, 0, 12), bare(-4, 0, 12);
    const float before = brightnessAt(draw(), scene_.camera, marked);
    EXPECT_EQ(renderer_->stats().itemsDrawn, 1) << "a mesh of empty quads draws nothing";

    // Quad 10 starts at vertex 10 * 4 = 40 and at index 10 * 6 = 60.
    const std::size_t v = 40, t = 60; // the quad in the middle of the mesh
    // Raised 2 cm so that the patch does not fight the floor for the same depth.
    const glm::vec3 corners[] = {{-1, 0.02f, 11}, {1, 0.02f, 11}, {-1, 0.02f, 13}, {1, 0.02f, 13}};
    for (std::size_t k = 0; k < 4; ++k) {
        quads.positions[v + k] = corners[k];
        quads.colours[v + k] = {0, 0, 0, 0.5f};
    }
    // Indices count from the start of the mesh, not of the range. The two triangles share the edge
    // 41-42 and wind the same way.
    const std::uint32_t quad[] = {40, 41, 42, 42, 41, 43};
    std::copy(std::begin(quad), std::end(quad), quads.indices.begin() + t);
    // Takes the full mesh data plus the range that changed: 4 vertices from 40 and 6 indices from
    // 60.
    ASSERT_TRUE(renderer_->updateMeshRange(marks, quads, {v, 4, t, 6}));
    const TextureImage image = draw();
    // Black at alpha 0.5 should leave about half of the ground's brightness, measured against bare
    // floor in the same frame.
    const float ratio = brightnessAt(image, scene_.camera, marked) / brightnessAt(image, scene_.camera, bare);
    EXPECT_NEAR(ratio, 0.5f, 0.1f) << "before " << before;

    quads.colours.clear();
    EXPECT_FALSE(renderer_->updateMeshRange(marks, quads, {v, 4, t, 6})) << "a mesh that lost an attribute";
    // All three attributes now hold 65 entries and agree with each other, so the refusal can come
    // only from the mesh no longer having its 64 vertices.
    quads.colours.assign(65, glm::vec4(0));
    quads.normals.push_back(glm::vec3(0, 1, 0));
    quads.positions.push_back(glm::vec3(0));
    EXPECT_FALSE(renderer_->updateMeshRange(marks, quads, {v, 4, t, 6})) << "a mesh that grew";
    renderer_->destroyMesh(floor);
    renderer_->destroyMesh(marks);
    renderer_->destroyMaterial(greyMaterial);
    renderer_->destroyMaterial(markMaterial);
}

} // namespace
} // namespace cf
