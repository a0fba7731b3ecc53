/*
 * Turns the active scene into one RenderScene per call and hands it to the renderer. The camera is
 * settled before lamps and rain are gathered, since the choice of lamps and the rain's place
 * depend on it. Meshes and textures are cached by text and outlive a scene, while materials and
 * renderers' own meshes are cached by renderer address and must be dropped through forgetScene
 * when the scene is replaced.
 */
#include "engine/scene/RenderSystem.h"

#include "engine/cache/GeneratedCache.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/Environment.h"
#include "engine/components/LensBlur.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/components/PointLightComponent.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cf {
namespace {

// Lengths are rounded to three decimals, so shapes 1.0001 and 1.0004 wide share one mesh, the one
// built from whichever came first. A field that changes the built mesh has to appear here, or
// different shapes would collide.
std::string shapeKey(const MeshShape& s) {
    char key[224];
    std::snprintf(key, sizeof key, "%s:%.3f:%.3f:%.3f:%d:%c:%.3f:%.3f:%.3f:%d:%.3f:%.3f", s.primitive.c_str(), s.size.x, s.size.y,
                  s.size.z, s.segments, s.axis, s.topScale.x, s.topScale.y, s.topShift, s.lugCount, s.lugDepth, s.rimSize);
    std::string text = key;
    if (s.primitive == "profile") {
        char part[64];
        std::snprintf(part, sizeof part, ":%d:%.3f", static_cast<int>(s.faces), s.sideDepth);
        text += part;
        for (const vec2& p : s.outline) {
            std::snprintf(part, sizeof part, ":%.3f,%.3f", p.x, p.y);
            text += part;
        }
    }
    return text;
}

} // namespace

MeshId RenderSystem::meshFor(const MeshShape& shape) {
    const std::string key = shapeKey(shape);
    auto it = meshes_.find(key);
    if (it == meshes_.end()) it = meshes_.emplace(key, renderer_.createMesh(buildMesh(shape))).first;
    return it->second;
}

MeshId RenderSystem::shapeMeshFor(const MeshRenderer& r, Drawn& drawn) {
    if (!drawn.mesh.isValid() || !(drawn.shape == r.shape)) {
        drawn.mesh = meshFor(r.shape);
        drawn.shape = r.shape;
    }
    return drawn.mesh;
}

MeshId RenderSystem::ownMeshFor(MeshRenderer& r) {
    OwnMesh& own = ownMeshes_[&r];
    // Fetched on both paths, though a full upload covers the range anyway; the partial one is sent
    // only while the stamp still matches.
    const MeshRange rewritten = r.takeRewritten();
    if (own.stamp != r.ownMeshStamp()) {
        // A mesh that updateMesh turns down gets a new id, so callers must use the returned id and
        // not keep an old one.
        if (!own.id.isValid() || !renderer_.updateMesh(own.id, *r.ownMesh())) own.id = renderer_.createMesh(*r.ownMesh());
        own.stamp = r.ownMeshStamp();
    } else if (!rewritten.isEmpty()) {
        renderer_.updateMeshRange(own.id, *r.ownMesh(), rewritten);
    }
    return own.id;
}

TextureId RenderSystem::textureFor(const std::string& name) {
    if (name.empty()) return {};
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    // Waits if the set is still being made. get() leaves the future invalid, so this happens once,
    // at the first name not yet in textures_.
    if (texturesInTheMaking_.valid()) images_ = texturesInTheMaking_.get();
    std::optional<NamedTexture> texture;
    if (auto image = images_.find(name); image != images_.end()) {
        texture = std::move(image->second);
        images_.erase(image); // the GPU has it now
    } else {
        texture = makeTexture(name, cache_);
    }
    const TextureId id = texture ? renderer_.createTexture(texture->image, texture->usage) : TextureId{};
    // A texture that could not be made is stored as an empty id too, so its name is not tried
    // again on each draw.
    textures_.emplace(name, id);
    return id;
}

std::vector<MaterialId>& RenderSystem::materialsFor(const MeshRenderer& r, Drawn& drawn) {
    auto& ids = drawn.ids;
    if (!ids.empty() && drawn.materials == r.materials) return ids;
    while (ids.size() < r.materials.size()) ids.push_back(renderer_.createMaterial(RenderMaterial{}));
    // Within a scene, ids grow with the slots but do not shrink, and existing ones are updated in
    // place, so a changed colour keeps its material id.
    for (size_t i = 0; i < r.materials.size(); ++i) {
        const Material& m = r.materials[i];
        RenderMaterial rm;
        rm.baseColour = m.color;
        rm.albedo = textureFor(m.texture);
        rm.normalMap = textureFor(m.normalMap);
        rm.uvScale = m.tiling;
        rm.smoothness = m.smoothness;
        rm.emission = vec3(m.emission);
        // Alpha acts as a switch: 0.2 and 1 both give full intensity, 0 turns the glow off.
        rm.emissionIntensity = m.emission.a > 0 ? 1.0f : 0.0f;
        rm.useVertexColour = m.vertexColours;
        rm.transparent = m.transparent;
        rm.receivesShadows = m.receivesShadows;
        renderer_.updateMaterial(ids[i], rm);
    }
    drawn.materials = r.materials;
    return ids;
}

void RenderSystem::frameWorked(float busySeconds, int targetFps) {
    resolution_.update(DynamicResolution::forQuality(graphicsQuality, targetFps), busySeconds);
}

void RenderSystem::forgetScene() {
    // Addresses are the keys, and a later scene's renderer may land on a freed one; entries left
    // behind would hand it the old renderer's ids.
    for (auto& [r, drawn] : drawn_)
        for (MaterialId id : drawn.ids) renderer_.destroyMaterial(id);
    drawn_.clear();
    for (auto& [r, own] : ownMeshes_) renderer_.destroyMesh(own.id);
    ownMeshes_.clear();
    renderer_.releaseShaderVariants();
}

void RenderSystem::render(Scene& scene, int widthPx, int heightPx, float dt) {
    frame_.clearItems();
    const auto* env = scene.findExtension<SceneEnvironment>();
    if (env) {
        frame_.sun = env->sun;
        frame_.ambient = env->ambient;
        frame_.fog = env->fog;
        frame_.sky = env->sky;
        rain_.settings.emissionRatePerS = env->rainDropsPerSecond;
        if (env->rainDropsPerSecond > 0) rain_.play();
        else rain_.stop();
    }
    frame_.blur = blur;
    if (const CameraComponent* c = CameraComponent::main(scene)) {
        frame_.camera = c->camera();
        if (env) frame_.fog = fogThroughLens(env->fog, frame_.camera.fovYDegrees);
        if (const auto* lens = c->gameObject().getComponent<LensBlur>(); lens && lens->enabled()) {
            // Sharp up to Offset metres, then blurred with a radius growing to 0.4 × Area pixels.
            frame_.blur.enabled = true;
            frame_.blur.offset = 0;
            // With Offset 10 and a far clip of 1000, the root of 0.01 is 0.1 and the area becomes
            // 0.2; a negative Offset counts as 0.
            frame_.blur.area = 2 * std::sqrt(std::max(lens->Offset, 0.0f) / c->farClip);
            frame_.blur.maxRadiusPx = 0.4f * lens->Area;
        }
    }
    scene.forEach<MeshRenderer>([&](MeshRenderer& r) {
        Drawn& drawn = drawn_[&r];
        const MeshId mesh = r.ownMesh() ? ownMeshFor(r) : shapeMeshFor(r, drawn);
        const auto& ids = materialsFor(r, drawn);
        const glm::mat4 model = r.transform().localToWorld();
        frame_.items.push_back({mesh, ids.front(), model, r.castShadows, r.occludes});
        // A tyre's extra slots paint its rim (1) and hub (2).
        if (r.shape.primitive == "tyre" && ids.size() >= 3) {
            const float radius = r.shape.size.x * 0.5f, width = r.shape.size.y;
            // A tyre with size.x 0.7, size.y 0.2 and rimSize 0.6 gets a rim with size.x 0.42 and
            // size.y 0.164, and a hub with 0.175 and 0.18, so the hub is the wider of the two.
            MeshShape rim{"rimX", vec3(radius * 2 * r.shape.rimSize, width * 0.82f, 0), r.shape.segments};
            MeshShape hub{"rimX", vec3(radius * 0.5f, width * 0.9f, 0), 12};
            frame_.items.push_back({meshFor(rim), ids[1], model, false});
            frame_.items.push_back({meshFor(hub), ids[2], model, false});
        }
    });
    scene.forEach<PointLightComponent>([&](PointLightComponent& l) {
        const vec3 source = vec3(l.transform().localToWorld() * vec4(l.throwOffset, 1));
        frame_.pointLights.push_back({source, l.color, l.range, l.intensity});
    });
    // Every lamp costs every pixel: keep those whose reach comes nearest the camera.
    auto& lights = frame_.pointLights;
    const size_t budget = std::min(lights.size(), static_cast<size_t>(std::max(0, pointLightBudget)));
    const vec3 eye = frame_.camera.positionM;
    std::partial_sort(lights.begin(), lights.begin() + static_cast<std::ptrdiff_t>(budget), lights.end(),
                      [&](const PointLight& a, const PointLight& b) {
                          // Distance less range: a lamp 30 m off reaching 25 m scores 5 and beats
                          // one 10 m off reaching 2 m, which scores 8.
                          return glm::distance(a.positionM, eye) - a.rangeM < glm::distance(b.positionM, eye) - b.rangeM;
                      });
    lights.resize(budget);
    rain_.positionM = frame_.camera.positionM + vec3(0, 12, 0);
    rain_.update(dt);
    frame_.particles.push_back(&rain_);
    scene.forEach<ParticleSystemComponent>(
        [&](ParticleSystemComponent& p) { frame_.particles.push_back(&p.system()); });
    frame_.resolutionScale = resolution_.scale();
    frame_.shadows = shadowSettingsForQuality(graphicsQuality);
    // Filling the map costs the same at any scale; a smaller scene needs fewer of its texels.
    frame_.shadows.resolution = shadowResolutionForScale(frame_.shadows.resolution, frame_.resolutionScale);
    frame_.stereo.enabled = stereo;
    renderer_.render(frame_, widthPx, heightPx);
    // Leftover images can be had again through the cache, so they are freed; without one they stay
    // for later scenes.
    if (cache_ && cache_->enabled()) images_.clear();
}

} // namespace cf
