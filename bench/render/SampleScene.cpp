/*
 * Builds a stadium and two trucks once as a flat list of draw items, then copies that list into a
 * render scene together with the camera, light, sky and fog for a chosen time of day. The
 * constructor creates meshes and materials first, since the arena and truck builders store their
 * handles in the items. Building the arena also records the lamp positions, which later become
 * point lights when the time of day calls for them. Rain is stepped separately from filling the
 * scene, which receives just a pointer to it, so the stadium object must stay alive and in place
 * while that scene is in use.
 */
#include "SampleScene.h"

#include "engine/render/Primitives.h"
#include "engine/render/ProceduralTextures.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace cf::sample {

namespace {

constexpr float kPi = 3.14159265f;
// Stands, wall and lamp poles are placed from this radius, but the widths of the ring pieces are
// fixed numbers in buildArena and do not follow it.
constexpr float kArenaRadiusM = 48.0f;

// Scale applies first, then yaw, then translation, so the scale is along the mesh's own axes: a
// box scaled {4.2, 1.4, 1.9} with a yaw of 90 has its 4.2 m side along z.
glm::mat4 at(const glm::vec3& position, float yawDegrees = 0.0f,
             const glm::vec3& scale = glm::vec3(1.0f)) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

// Returns the direction the light travels, the negated vector towards the sun. Azimuth runs from
// +z towards +x. An elevation of 50 and azimuth of 55 give about (-0.53, -0.77, -0.37); a negative
// elevation makes the light point slightly upwards.
glm::vec3 sunFrom(float elevationDegrees, float azimuthDegrees) {
    const float e = glm::radians(elevationDegrees), a = glm::radians(azimuthDegrees);
    return -glm::vec3(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
}

} // namespace

// Matches exact lower-case names; anything else, the empty string included, gives nullopt for the
// caller to handle.
std::optional<Daytime> parseDaytime(std::string_view name) {
    if (name == "day") return Daytime::Day;
    if (name == "sunset") return Daytime::Sunset;
    if (name == "evening") return Daytime::Evening;
    if (name == "night") return Daytime::Night;
    return std::nullopt;
}

SampleStadium::SampleStadium(Renderer& renderer) : renderer_(renderer), rain_(rainPreset(), 7) {
    // Box, cylinder and sphere are one unit across, so the scale given when placing them reads as
    // their size in metres. The wedges and the floor carry their real sizes and are placed
    // unscaled.
    mesh_.box = renderer.createMesh(makeBox(glm::vec3(1.0f)));
    mesh_.cylinder = renderer.createMesh(makeCylinder(0.5f, 1.0f, 20, Axis::Y));
    mesh_.sphere = renderer.createMesh(makeSphere(0.5f, 12, 16));
    mesh_.wedge = renderer.createMesh(makeWedge(glm::vec3(6.0f, 1.6f, 8.0f)));
    mesh_.tyre = renderer.createMesh(makeTyre({}));
    mesh_.floor = renderer.createMesh(makePlane(glm::vec2(240.0f), 8));
    mesh_.standRamp = renderer.createMesh(makeWedge(glm::vec3(13.0f, 10.0f, 14.0f)));

    const TextureId dirt = renderer.createTexture(makeDirtTexture());
    // Normal maps hold directions, not colours, so they are marked as data.
    const TextureId dirtNormal = renderer.createTexture(makeDirtNormalMap(), TextureUsage::Data);
    const TextureId tarmac = renderer.createTexture(makeTarmacTexture());
    const TextureId tarmacNormal = renderer.createTexture(makeTarmacNormalMap(), TextureUsage::Data);
    const TextureId crowd = renderer.createTexture(makeCrowdTexture());
    const TextureId stands = renderer.createTexture(makeStandsTexture());

    // Starts from a default material each time, so reusing m below does not carry the previous
    // one's maps or uvScale over.
    const auto make = [&](glm::vec4 colour, float smoothness = 0.2f) {
        RenderMaterial m;
        m.baseColour = colour;
        m.smoothness = smoothness;
        return m;
    };
    RenderMaterial m = make({1, 1, 1, 1}, 0.1f);
    m.albedo = dirt;
    m.normalMap = dirtNormal;
    m.uvScale = glm::vec2(1.0f / 8.0f);
    mat_.dirt = renderer.createMaterial(m);
    m = make({1, 1, 1, 1}, 0.1f);
    m.albedo = crowd;
    // The numbers follow the stand ramp: 13 is its width, and 8.6 is half its slope length,
    // sqrt(10 * 10 + 14 * 14) = 17.2. Change them along with that mesh.
    m.uvScale = {1.0f / 13.0f, 1.0f / 8.6f};
    mat_.crowd = renderer.createMaterial(m);
    m = make({0.9f, 0.9f, 0.9f, 1}, 0.1f);
    m.albedo = stands;
    m.uvScale = glm::vec2(1.0f / 6.0f);
    mat_.concrete = renderer.createMaterial(m);
    m = make({0.85f, 0.85f, 0.9f, 1}, 0.3f);
    m.albedo = tarmac;
    m.normalMap = tarmacNormal;
    m.uvScale = glm::vec2(0.5f);
    mat_.wall = renderer.createMaterial(m);
    m = make({0.75f, 0.55f, 0.3f, 1}, 0.15f);
    m.albedo = tarmac;
    mat_.crate = renderer.createMaterial(m);
    m = make({0.55f, 0.55f, 0.55f, 1}, 0.3f);
    m.albedo = tarmac;
    m.normalMap = tarmacNormal;
    m.uvScale = glm::vec2(0.25f);
    mat_.ramp = renderer.createMaterial(m);
    mat_.rubber = renderer.createMaterial(make({0.08f, 0.08f, 0.08f, 1}, 0.15f));
    RenderMaterial rim = make({0.8f, 0.8f, 0.82f, 1}, 0.8f);
    rim.metallic = 0.8f;
    mat_.rim = renderer.createMaterial(rim);
    mat_.paintRed = renderer.createMaterial(make({0.85f, 0.1f, 0.08f, 1}, 0.7f));
    mat_.paintBlue = renderer.createMaterial(make({0.1f, 0.3f, 0.85f, 1}, 0.7f));
    RenderMaterial chrome = make({0.85f, 0.85f, 0.9f, 1}, 0.9f);
    chrome.metallic = 1.0f;
    mat_.chrome = renderer.createMaterial(chrome);
    mat_.glass = renderer.createMaterial(make({0.1f, 0.12f, 0.15f, 1}, 0.95f));
    RenderMaterial head = make({1, 1, 0.9f, 1}, 0.5f);
    // Emission is fixed here and does not follow the time of day. Headlights and taillights merely
    // glow; the point lights in fill come from the floodlights alone.
    head.emission = {1.0f, 0.95f, 0.8f};
    mat_.headlight = renderer.createMaterial(head);
    RenderMaterial tail = make({0.6f, 0.0f, 0.0f, 1}, 0.5f);
    tail.emission = {0.9f, 0.05f, 0.02f};
    mat_.taillight = renderer.createMaterial(tail);
    RenderMaterial glow = make({1, 1, 1, 1}, 0.0f);
    glow.emission = {1.0f, 0.92f, 0.75f};
    mat_.lampGlow = renderer.createMaterial(glow);
    mat_.steel = renderer.createMaterial(make({0.35f, 0.36f, 0.38f, 1}, 0.5f));
    mat_.barrel = renderer.createMaterial(make({0.9f, 0.45f, 0.05f, 1}, 0.4f));

    // From here on items copy the handles by value, so every mesh and material must have been
    // created above.
    buildArena();
    addTruck(at({-4.0f, 0.0f, 6.0f}, 20.0f), mat_.paintRed);
    addTruck(at({7.0f, 0.0f, 14.0f}, -35.0f), mat_.paintBlue);
    rain_.play();
}

void SampleStadium::add(MeshId mesh, MaterialId material, const glm::mat4& model, bool castsShadow) {
    items_.push_back({mesh, material, model, castsShadow});
}

void SampleStadium::buildArena() {
    add(mesh_.floor, mat_.dirt, glm::mat4(1.0f), false);
    // The stands: sloped terraces facing the middle, with a low wall in front.
    constexpr int kSegments = 24;
    // Segments are 15 degrees apart, and the same yaw turns each piece's local z outwards: i = 6
    // gives yaw 90 and outward (1, 0, 0).
    for (int i = 0; i < kSegments; ++i) {
        const float yaw = 360.0f * static_cast<float>(i) / kSegments;
        const float a = glm::radians(yaw);
        const glm::vec3 outward(std::sin(a), 0.0f, std::cos(a));
        // The ramp is 10 m high and centred at 6.5 m, so it stands on top of the 1.5 m concrete
        // base.
        add(mesh_.standRamp, mat_.crowd, at(outward * (kArenaRadiusM + 8.5f) + glm::vec3(0, 6.5f, 0), yaw));
        // At a radius of 49 m, 24 straight pieces need about 12.9 m each to close the ring, so 13
        // m just overlaps. A larger arena radius would open gaps.
        add(mesh_.box, mat_.wall, at(outward * (kArenaRadiusM + 1.0f) + glm::vec3(0, 0.75f, 0), yaw,
                                     {13.0f, 1.5f, 0.6f}));
        add(mesh_.box, mat_.concrete, at(outward * (kArenaRadiusM + 8.5f) + glm::vec3(0, 0.75f, 0), yaw,
                                         {13.0f, 1.5f, 14.0f}), false);
    }
    // Ramps with cars to jump over, crates, tyre stacks and barrels: about fifty props.
    add(mesh_.wedge, mat_.ramp, at({-14.0f, 0.8f, 18.0f}, 90.0f));
    // The ramps are 1.6 m high, so y = 0.8 rests them on the floor. Turned by 90 degrees, the 8 m
    // length of this one spans x = 10 to 18, mirroring its partner across the row of cars.
    add(mesh_.wedge, mat_.ramp, at({14.0f, 0.8f, 18.0f}, -90.0f));
    add(mesh_.wedge, mat_.ramp, at({0.0f, 0.8f, 32.0f}, 180.0f));
    for (int i = 0; i < 4; ++i) {
        // Centres at -4.5, -1.5, 1.5 and 4.5 leave 1.1 m between cars 1.9 m wide. The glass box
        // starts at 1.35 m, slightly inside the 1.4 m body, so no gap shows.
        const float x = -4.5f + 3.0f * static_cast<float>(i);
        add(mesh_.box, i % 2 ? mat_.paintBlue : mat_.barrel, at({x, 0.7f, 19.0f}, 90.0f, {4.2f, 1.4f, 1.9f}));
        add(mesh_.box, mat_.glass, at({x, 1.7f, 19.0f}, 90.0f, {2.2f, 0.7f, 1.7f}));
    }
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 0.52 rad make 6.24, just short of a full turn, which spreads the crates
        // round an ellipse of 30 by 26 m.
        const float a = static_cast<float>(i) * 0.52f + 0.3f;
        const glm::vec3 p(std::sin(a) * 30.0f, 0.6f, std::cos(a) * 26.0f);
        add(mesh_.box, mat_.crate, at(p, static_cast<float>(i) * 17.0f, glm::vec3(1.2f)));
        // Crates 0, 3, 6 and 9 get a second one 1.2 m higher, exactly one crate height, shifted a
        // little and with its own yaw factor.
        if (i % 3 == 0)
            add(mesh_.box, mat_.crate, at(p + glm::vec3(0.1f, 1.2f, 0.0f), static_cast<float>(i) * 31.0f, glm::vec3(1.2f)));
    }
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.05f + 1.0f;
        const glm::vec3 base(std::sin(a) * 38.0f, 0.0f, std::cos(a) * 36.0f);
        for (int level = 0; level < 3; ++level) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), base + glm::vec3(0, 0.3f + 0.6f * static_cast<float>(level), 0));
            // The tyre's axle runs along x, so a quarter turn about z lays it flat. The matrix is
            // built by hand because at() can only yaw.
            m = glm::rotate(m, kPi * 0.5f, glm::vec3(0, 0, 1));
            add(mesh_.tyre, mat_.rubber, m);
        }
    }
    for (int i = 0; i < 8; ++i) {
        // The integer remainder and quotient make two rows of four; 1.3 m spacing leaves 0.3 m
        // between barrels 1 m across.
        const glm::vec3 p(-20.0f + 1.3f * static_cast<float>(i % 4), 0.6f, -8.0f - 1.3f * static_cast<float>(i / 4));
        add(mesh_.cylinder, mat_.barrel, at(p, 0.0f, {1.0f, 1.2f, 1.0f}));
    }
    // Floodlight poles around the ring.
    for (int i = 0; i < 8; ++i) {
        const float a = glm::radians(22.5f + 45.0f * static_cast<float>(i));
        const glm::vec3 base(std::sin(a) * (kArenaRadiusM - 2.0f), 0.0f, std::cos(a) * (kArenaRadiusM - 2.0f));
        add(mesh_.cylinder, mat_.steel, at(base + glm::vec3(0, 5.0f, 0), 0.0f, {0.35f, 10.0f, 0.35f}));
        add(mesh_.sphere, mat_.lampGlow, at(base + glm::vec3(0, 10.3f, 0), 0.0f, glm::vec3(1.1f)), false);
        // The light sits just below the glowing globe, whose underside is at 10.3 - 0.55 = 9.75 m.
        // The globe itself is added without a shadow.
        lampPositionsM_.push_back(base + glm::vec3(0, 9.5f, 0));
    }
}

// Parts are laid out in truck space, with y = 0 on the ground and the nose towards +z. Each is
// stored with its final world matrix, so a truck cannot be moved later without rebuilding its
// items.
void SampleStadium::addTruck(const glm::mat4& base, MaterialId paint) {
    const auto part = [&](MeshId mesh, MaterialId material, const glm::vec3& position,
                          const glm::vec3& scale, float rollDegrees = 0.0f) {
        glm::mat4 m = glm::translate(base, position);
        // The roll comes after the scale, so a cylinder's y scale is its length even when 90
        // degrees lay it across the truck.
        m = glm::rotate(m, glm::radians(rollDegrees), glm::vec3(0, 0, 1));
        add(mesh, material, glm::scale(m, scale));
    };
    const glm::vec3 one(1.0f);
    // Frame and body.
    for (float x : {-0.55f, 0.55f})
        part(mesh_.box, mat_.steel, {x, 1.2f, 0.0f}, {0.15f, 0.2f, 4.2f});
    for (float z : {-1.5f, 0.0f, 1.5f})
        part(mesh_.box, mat_.steel, {0.0f, 1.2f, z}, {1.2f, 0.15f, 0.15f});
    part(mesh_.box, paint, {0.0f, 1.75f, 0.2f}, {2.0f, 0.7f, 4.0f});
    part(mesh_.box, paint, {0.0f, 2.45f, -0.3f}, {1.8f, 0.8f, 1.7f});
    // The cab's front face is at z = 0.55, and this pane fills 0.55 to 0.57. Keep such panes
    // outside the paint, or the body hides them; the side windows follow the same rule.
    part(mesh_.box, mat_.glass, {0.0f, 2.5f, 0.56f}, {1.6f, 0.55f, 0.02f});
    for (float x : {-0.91f, 0.91f})
        part(mesh_.box, mat_.glass, {x, 2.5f, -0.3f}, {0.02f, 0.5f, 1.3f});
    part(mesh_.box, paint, {0.0f, 2.1f, -1.4f}, {2.0f, 0.1f, 1.2f});
    for (float x : {-0.95f, 0.95f})
        part(mesh_.box, paint, {x, 2.3f, -1.4f}, {0.1f, 0.3f, 1.2f});
    for (float z : {-2.25f, 2.25f})
        part(mesh_.box, mat_.chrome, {0.0f, 1.45f, z}, {2.1f, 0.25f, 0.2f});
    for (float x : {-0.7f, 0.7f}) {
        part(mesh_.box, mat_.headlight, {x, 1.9f, 2.21f}, {0.35f, 0.18f, 0.05f});
        part(mesh_.box, mat_.taillight, {x, 1.9f, -1.81f}, {0.3f, 0.15f, 0.05f});
        part(mesh_.cylinder, mat_.chrome, {x * 1.3f, 2.9f, -1.0f}, {0.12f, 1.1f, 0.12f});
    }
    // Roll bar.
    for (float x : {-0.85f, 0.85f})
        part(mesh_.cylinder, mat_.steel, {x, 2.6f, -1.1f}, {0.08f, 0.9f, 0.08f});
    // A length of 1.78 m reaches x = ±0.89, the outer faces of the uprights at 0.85 with their
    // 0.04 radius.
    part(mesh_.cylinder, mat_.steel, {0.0f, 3.05f, -1.1f}, {0.08f, 1.78f, 0.08f}, 90.0f);
    // Running gear.
    for (float z : {-1.6f, 1.6f}) {
        part(mesh_.cylinder, mat_.steel, {0.0f, 0.85f, z}, {0.16f, 2.6f, 0.16f}, 90.0f);
        part(mesh_.sphere, mat_.steel, {0.0f, 0.85f, z}, {0.5f, 0.45f, 0.45f});
        for (float x : {-1.45f, 1.45f}) {
            part(mesh_.tyre, mat_.rubber, {x, 0.8f, z}, one);
            part(mesh_.cylinder, mat_.rim, {x * 0.86f, 0.8f, z}, {0.5f, 0.1f, 0.5f}, 90.0f);
            // Multiplying by x mirrors the part for the other side. The roll is ±29 degrees, which
            // leans the top inwards on both sides.
            part(mesh_.cylinder, mat_.chrome, {x * 0.45f, 1.35f, z + 0.25f}, {0.1f, 0.9f, 0.1f}, x * 20.0f);
            part(mesh_.box, mat_.steel, {x * 0.4f, 1.0f, z - 0.2f}, {1.1f, 0.08f, 0.12f});
        }
    }
}

void SampleStadium::update(float dtSeconds, const Camera& camera) {
    // The emitter is moved before stepping, so this step already uses the new camera position: 8 m
    // ahead along the view and 10 m up.
    rain_.positionM = camera.positionM + camera.forward() * 8.0f + glm::vec3(0.0f, 10.0f, 0.0f);
    rain_.update(dtSeconds);
}

void SampleStadium::fill(RenderScene& scene, Daytime daytime, bool fog, bool rain, float timeS) {
    // Lights and particles are appended further down, so filling the same scene repeatedly relies
    // on this call to empty those lists too.
    scene.clearItems();
    scene.items.insert(scene.items.end(), items_.begin(), items_.end());

    // The camera depends on timeS alone, so equal times give equal views. At 4 degrees per second
    // a lap takes 90 s, starting near (-8.9, 9, -24.4).
    const float orbit = glm::radians(200.0f + timeS * 4.0f);
    scene.camera.positionM = {std::sin(orbit) * 26.0f, 9.0f, std::cos(orbit) * 26.0f};
    scene.camera.rotation = lookRotation(scene.camera.positionM, {1.0f, 1.5f, 10.0f});
    scene.camera.fovYDegrees = 55.0f;
    scene.camera.farM = 600.0f;

    SkySettings& sky = scene.sky;
    AmbientLight& ambient = scene.ambient;
    SunLight& sun = scene.sun;
    float lampIntensity = 0.0f;
    switch (daytime) {
    case Daytime::Day:
        sun = {sunFrom(50.0f, 55.0f), {1.0f, 0.96f, 0.88f}, 1.6f};
        ambient = {{0.55f, 0.68f, 0.9f}, {0.7f, 0.72f, 0.75f}, {0.4f, 0.33f, 0.26f}, 0.55f};
        // Each case resets the sky before setting its own fields; otherwise the stars of a night
        // fill would remain in a later day fill of the same scene.
        sky = {};
        sky.zenithColour = {0.22f, 0.45f, 0.85f};
        sky.horizonColour = {0.72f, 0.82f, 0.95f};
        sky.cloudCover = 0.35f;
        scene.fog.colour = {0.75f, 0.8f, 0.88f};
        break;
    case Daytime::Sunset:
        sun = {sunFrom(6.0f, 15.0f), {1.0f, 0.6f, 0.3f}, 1.5f};
        ambient = {{0.45f, 0.45f, 0.6f}, {0.75f, 0.5f, 0.35f}, {0.3f, 0.22f, 0.18f}, 0.5f};
        sky = {};
        sky.zenithColour = {0.25f, 0.3f, 0.55f};
        sky.horizonColour = {1.0f, 0.55f, 0.25f};
        sky.sunColour = {1.0f, 0.7f, 0.35f};
        sky.sunSizeDegrees = 2.0f;
        sky.sunGlow = 0.7f;
        sky.cloudCover = 0.3f;
        sky.cloudColour = {1.0f, 0.65f, 0.45f};
        scene.fog.colour = {0.85f, 0.55f, 0.38f};
        lampIntensity = 0.6f;
        break;
    case Daytime::Evening:
        // The sun is 4 degrees below the horizon, so its weak light travels slightly upwards, and
        // ambient light and lamps matter more.
        sun = {sunFrom(-4.0f, 20.0f), {0.45f, 0.5f, 0.8f}, 0.25f};
        ambient = {{0.2f, 0.28f, 0.5f}, {0.22f, 0.25f, 0.4f}, {0.1f, 0.1f, 0.14f}, 0.7f};
        sky = {};
        sky.zenithColour = {0.06f, 0.1f, 0.3f};
        sky.horizonColour = {0.3f, 0.35f, 0.6f};
        sky.sunColour = {0.5f, 0.5f, 0.7f};
        sky.sunGlow = 0.2f;
        sky.starDensity = 0.3f;
        sky.cloudCover = 0.2f;
        sky.cloudColour = {0.25f, 0.28f, 0.45f};
        scene.fog.colour = {0.2f, 0.25f, 0.42f};
        lampIntensity = 1.2f;
        break;
    case Daytime::Night:
        // At night this light still comes from 40 degrees above the horizon, but at 0.08, a
        // twentieth of the day's 1.6, and in a cold blue.
        sun = {sunFrom(40.0f, 60.0f), {0.5f, 0.6f, 0.9f}, 0.08f};
        ambient = {{0.05f, 0.07f, 0.14f}, {0.05f, 0.06f, 0.1f}, {0.03f, 0.03f, 0.04f}, 0.8f};
        sky = {};
        sky.zenithColour = {0.01f, 0.015f, 0.05f};
        sky.horizonColour = {0.05f, 0.07f, 0.14f};
        sky.groundColour = {0.03f, 0.03f, 0.04f};
        sky.sunColour = {0.8f, 0.85f, 1.0f};
        sky.sunSizeDegrees = 1.2f;
        sky.sunGlow = 0.05f;
        sky.starDensity = 1.0f;
        sky.cloudColour = {0.05f, 0.06f, 0.1f};
        scene.fog.colour = {0.05f, 0.06f, 0.1f};
        lampIntensity = 2.2f;
        break;
    }
    scene.fog.enabled = fog;
    scene.fog.mode = FogMode::ExponentialSquared;
    // With squared exponential fog, exp(-(density * distance)^2), about 61 % of an object's colour
    // is left at 50 m and 14 % at 100 m.
    scene.fog.densityPerM = 0.014f;
    // Day leaves the intensity at zero and so adds no lamps; the other times add one light per
    // recorded pole, eight in all.
    if (lampIntensity > 0.0f)
        for (const glm::vec3& p : lampPositionsM_)
            scene.pointLights.push_back({p, {1.0f, 0.88f, 0.65f}, 34.0f, lampIntensity});
    // The flag decides whether the rain is drawn, while its motion comes from update() and goes on
    // either way.
    if (rain)
        scene.particles.push_back(&rain_);
}

} // namespace cf::sample
