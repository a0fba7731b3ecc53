// The lit scene: shadow map, frame uniforms, materials, and the batched draw lists.
#include "engine/render/RendererImpl.h"

#include "engine/core/Log.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace cf {
namespace {

// Sets only the culling switch, so it needs calling before each change of material. drawItems
// turns culling back on at its end, in case a double-sided material came last.
void setFaceCulling(const RenderMaterial& m) {
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

// Takes the longest of the three axis columns, comparing squared lengths so that one square root
// is enough. A model scaled by (1, 2, 3) gives 3.
float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                               glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// The sphere round a mesh's bounds once `model` has placed it in the world.
struct WorldSphere {
    glm::vec3 centre;
    float radius;
};
// The radius grows by the largest axis scale, so the sphere still encloses an unevenly stretched
// mesh: radius 2 under scale (1, 3, 1) becomes 6. Culling may keep a little too much that way, but
// drops nothing visible.
WorldSphere worldSphere(const Bounds& bounds, const glm::mat4& model) {
    return {glm::vec3(model * glm::vec4(bounds.centre(), 1.0f)), bounds.radius() * maxScale(model)};
}

// A depth pre-pass entry must hide at least this many pixels per triangle it sets up.
constexpr float kPrepassPixelsPerTriangle = 64.0f;

// The boxes that hide draws, per eye: the biggest few on screen hide nearly all there is to
// hide, and each costs a test of every item.
constexpr std::size_t kMaxHidingBoxes = 16;

// Packs the shadow settings into one number that picks the shader variant: 0 is off, 1 is hard,
// and soft starts at 2, so soft with pcfRadius 3 gives 5 if kMaxPcfRadius allows it. The clamp
// bounds how many variants can be asked for.
int shadowKind(const ShadowSettings& s) {
    if (!s.enabled)
        return 0;
    return s.soft ? 2 + std::clamp(s.pcfRadius, 0, kMaxPcfRadius) : 1;
}

} // namespace

// Fits an orthographic box round a point ahead of the camera and draws the casters' depth into it.
// It leaves the shadow framebuffer and viewport bound, so the caller must set its own before
// drawing the scene. In a frame with shadows it must run before setFrameUniforms, which copies
// shadowMatrix.
void Renderer::Impl::renderShadows(const RenderScene& scene) {
    const ShadowSettings& settings = scene.shadows;
    ensureShadowMap(settings);
    // Half the shadow distance serves both as the box's half-width and as how far ahead its centre
    // lies: 100 m gives a centre 50 m ahead, covering from the camera to 100 m along the view.
    const float radius = std::max(settings.distanceM, 1.0f) * 0.5f;
    const glm::vec3 focus = scene.camera.positionM + scene.camera.forward() * radius;
    // Normalizing a zero vector would give NaNs in every matrix below, so a missing sun direction
    // becomes straight down.
    const glm::vec3 dir = glm::length(scene.sun.direction) > 1e-6f
                              ? glm::normalize(scene.sun.direction)
                              : glm::vec3(0.0f, -1.0f, 0.0f);
    // lookAt crosses `up` with the direction, which collapses when the two are nearly parallel, so
    // a near-vertical sun uses the z axis instead.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The eye sits at the origin, so this is a pure rotation and the texel grid stays fixed in the
    // world while the sun stands still. The snapping below depends on that.
    const glm::mat4 rotation = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    // Snapping the focus to whole texels keeps shadow edges from crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(shadowResolution);
    glm::vec3 focusLight = glm::vec3(rotation * glm::vec4(focus, 1.0f));
    // With a radius of 50 m and 2000 texels, a texel is 0.05 m and a focus at 1.23 snaps to 1.20.
    // Depth is left unsnapped, as it does not move the texel grid.
    focusLight.x = std::floor(focusLight.x / texel) * texel;
    focusLight.y = std::floor(focusLight.y / texel) * texel;
    // Extra depth at both ends of the box, so that casters between the sun and the shadowed region
    // still land in the map. The focus ends up at depth radius + 40, the middle of the range.
    constexpr float kCasterReachM = 40.0f;
    const glm::mat4 view =
        glm::translate(glm::mat4(1.0f),
                       -glm::vec3(focusLight.x, focusLight.y, focusLight.z - radius - kCasterReachM)) *
        rotation;
    const glm::mat4 projection =
        glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterReachM * 2.0f);
    lightViewProj = projection * view;
    // Maps clip space's -1..1 to the 0..1 of texture coordinates and depth. The constructor takes
    // columns, so the last four values are the translation.
    const glm::mat4 bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f,
                         0.5f, 0.5f, 0.5f, 1.0f);
    shadowMatrix = bias * lightViewProj;

    const Frustum frustum = Frustum::fromViewProjection(lightViewProj);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowResolution, shadowResolution);
    // glClear obeys the depth mask, so writes must be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so that lit surfaces do not
    // shadow themselves.
    glPolygonOffset(2.0f, 4.0f);
    // Casters cull back faces like the main pass: a closed mesh's front faces give its whole
    // silhouette, and llvmpipe pays per triangle set up.
    depth.use();
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    instances.clear();
    runs.clear();
    gatherRuns(scene, shadowList, frustum, DrawPass::Shadow, runs);
    uploadInstances();
    drawRuns(runs, DrawPass::Shadow);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Fills the uniform block shared by the lit variants. The light count, shadow kind and fog mode
// are also kept in members, because litFor picks variants by them: this must run before drawItems.
void Renderer::Impl::setFrameUniforms(const RenderScene& scene) {
    // Lights past the limit are dropped in list order, so the scene should put the most important
    // first.
    framePointLights = std::min(scene.pointLights.size(), kMaxPointLights);
    frameShadowKind = shadowKind(scene.shadows);
    FrameBlock block{};
    block.shadowMatrix = shadowMatrix;
    // Points towards the sun, against the direction its light travels. The fallback is the reverse
    // of the one in renderShadows, so lighting and shadows agree.
    const glm::vec3 toSun = glm::length(scene.sun.direction) > 1e-6f
                                ? -glm::normalize(scene.sun.direction)
                                : glm::vec3(0.0f, 1.0f, 0.0f);
    block.sunDir = glm::vec4(toSun, 0.0f);
    block.sunColour = glm::vec4(toLinear(scene.sun.colour) * scene.sun.intensity, 0.0f);
    const float ambient = scene.ambient.intensity;
    block.ambSky = glm::vec4(toLinear(scene.ambient.skyColour) * ambient, 0.0f);
    block.ambHorizon = glm::vec4(toLinear(scene.ambient.horizonColour) * ambient, 0.0f);
    block.ambGround = glm::vec4(toLinear(scene.ambient.groundColour) * ambient, 0.0f);
    for (std::size_t i = 0; i < framePointLights; ++i) {
        const PointLight& light = scene.pointLights[i];
        // Stores the reciprocal of the range, 10 m as 0.1. The floor keeps a zero range from
        // dividing by zero.
        block.pointPosRange[i] = glm::vec4(light.positionM, 1.0f / std::max(light.rangeM, 0.01f));
        block.pointColour[i] = glm::vec4(toLinear(light.colour) * light.intensity, 0.0f);
    }
    const Fog& fog = scene.fog;
    frameFogMode = !fog.enabled ? 0 : fog.mode == FogMode::ExponentialSquared ? 1 : 2;
    const auto mode = static_cast<float>(frameFogMode);
    block.fogColour = glm::vec4(toLinear(fog.colour), std::clamp(fog.opacity, 0.0f, 1.0f));
    block.fogParams = glm::vec4(mode, fog.densityPerM, fog.startM, fog.endM);
    // Keeps the reciprocal finite while the shadow resolution is still zero.
    const float size = static_cast<float>(std::max(shadowResolution, 1));
    block.shadowSize = glm::vec4(size, 1.0f / size, 0.0f, 0.0f);
    block.exposure = glm::vec4(scene.exposure);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBlockBinding, frameUbo);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

// Tests whether the normal map is alive, not just set, so a destroyed texture selects the variant
// without one. bindMaterial makes the same test, and the two must agree or the shader would sample
// whatever was bound before.
int Renderer::Impl::featuresOf(const RenderMaterial& m) const {
    return (textures.get(m.normalMap) ? kHasNormalMap : 0) | (m.useVertexColour ? kHasVertexColour : 0);
}

// Debug builds stop on a variant that fails to build; release builds log it and fall back to the
// plainest one, without lights, shadows, fog or features.
const LitVariant* Renderer::Impl::litFor(const RenderMaterial& m) {
    std::string error;
    const int shadow = m.receivesShadows ? frameShadowKind : 0;
    if (const LitVariant* lit = litVariant(framePointLights, shadow, frameFogMode, featuresOf(m), error))
        return lit;
    assert(false && "the lit shader variants compile");
    Log::error("lit shader: " + error);
    return litVariant(0, 0, 0, 0, error);  // compiled once at start, so null only if the driver fails now
}

// Relies on drawItems having set `eye` and reset `boundLit`. False means no program could be had,
// and drawRuns then skips the run.
bool Renderer::Impl::bindMaterial(const RenderMaterial& m) {
    const LitVariant* lit = litFor(m);
    if (!lit)
        return false;
    const LitUniforms& litU = lit->u;
    // Uniform values belong to a program, so the camera is sent again at each switch of variant,
    // and skipped while neighbouring materials share one.
    if (lit != boundLit) {
        lit->program.use();
        glUniformMatrix4fv(litU.viewProj, 1, GL_FALSE, glm::value_ptr(eye->viewProj));
        glUniform3fv(litU.cameraPos, 1, glm::value_ptr(eye->positionM));
        boundLit = lit;
    }
    const GpuTexture* albedo = textures.get(m.albedo);
    glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
    glBindTexture(GL_TEXTURE_2D, albedo ? albedo->id : whiteAlbedo);
    if (const GpuTexture* normal = textures.get(m.normalMap)) {
        glActiveTexture(GL_TEXTURE0 + kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, normal->id);
    }
    const glm::vec3 base = toLinear(glm::vec3(m.baseColour));
    // Alpha is coverage, not colour, so it skips the conversion to linear.
    glUniform4f(litU.baseColour, base.r, base.g, base.b, m.baseColour.a);
    const glm::vec3 emission = toLinear(m.emission) * m.emissionIntensity;
    glUniform3fv(litU.emission, 1, glm::value_ptr(emission));
    const float smooth = std::clamp(m.smoothness, 0.0f, 1.0f);
    const float metal = std::clamp(m.metallic, 0.0f, 1.0f);
    // Non-metals get a grey reflection that rises with smoothness, 0.165 at 0.5, while full metals
    // reflect their base colour. The exponent below runs from 2 to 2048, with 64 at 0.5.
    const glm::vec3 specular = glm::mix(glm::vec3(0.04f + 0.5f * smooth * smooth), base, metal);
    glUniform3fv(litU.specular, 1, glm::value_ptr(specular));
    glUniform1f(litU.specPower, std::exp2(1.0f + 10.0f * smooth));
    glUniform4f(litU.uvTransform, m.uvScale.x, m.uvScale.y, m.uvOffset.x, m.uvOffset.y);
    setFaceCulling(m);
    if (m.transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces still test depth but do not write it, so they cannot hide what is drawn
        // after them.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    return true;
}

void Renderer::Impl::drawItems(const RenderScene& scene, const EyeView& current) {
    const Frustum frustum = Frustum::fromViewProjection(current.viewProj);
    // Must come before the gathering below, which measures distances from this eye. Only the
    // address is kept, so `current` has to outlive the drawing.
    eye = &current;
    boundLit = nullptr;  // the sky and particle programs ran since
    instances.clear();
    runs.clear();
    occluders.clear();
    occluderRuns.clear();
    gatherHidingFaces(scene, frustum);
    // Needs the hiding faces already gathered, and fills `occluders` as it goes.
    gatherRuns(scene, drawList, frustum, DrawPass::Lit, runs);
    // Sorting puts equal keys side by side, since gatherRuns merges only neighbours.
    std::sort(occluders.begin(), occluders.end(), byKey);
    // Appends to the same instance array as the lit runs, so the one upload below serves both
    // lists.
    gatherRuns(scene, occluders, frustum, DrawPass::Depth, occluderRuns);
    uploadInstances();
    // Depth first from the pieces that hide much for few triangles, so that the costly lit
    // shader runs about once per pixel: llvmpipe cannot reorder, and it skips a hidden block.
    depth.use();
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(current.viewProj));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawRuns(occluderRuns, DrawPass::Depth);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Surfaces from the pre-pass come round again at the same depth, and GL_LESS would reject
    // them.
    glDepthFunc(GL_LEQUAL);
    drawRuns(runs, DrawPass::Lit);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Ranks the occluding items by apparent size and turns the largest into boxes. A box comes from
// the mesh's bounds, so `occludes` suits only meshes that nearly fill theirs.
void Renderer::Impl::gatherHidingFaces(const RenderScene& scene, const Frustum& frustum) {
    hidingFaces.clear();
    walls.clear();
    for (std::uint32_t i = 0; i < scene.items.size(); ++i) {
        const DrawItem& item = scene.items[i];
        const MaterialSlot* material = materials.get(item.material);
        const GpuMesh* mesh = meshes.get(item.mesh);
        if (!item.occludes || !material || material->material.transparent || !mesh || mesh->drawnIndexCount == 0)
            continue;
        const auto [centre, radius] = worldSphere(mesh->bounds, item.model);
        // Radius over distance: 5 m at 20 m scores 0.25 and beats 10 m at 100 m, which scores 0.1.
        // The floor of 1 m avoids dividing by zero at the camera.
        if (frustum.intersectsSphere(centre, radius))
            walls.emplace_back(radius / std::max(glm::length(centre - eye->positionM), 1.0f), i);
    }
    const auto kept = static_cast<std::ptrdiff_t>(std::min(walls.size(), kMaxHidingBoxes));
    std::partial_sort(walls.begin(), walls.begin() + kept, walls.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto wall = walls.begin(); wall != walls.begin() + kept; ++wall) {
        const DrawItem& item = scene.items[wall->second];
        // The mesh lookup needs no null check, as only items with a live mesh entered `walls`.
        hidingFaces.addBox(meshes.get(item.mesh)->bounds, item.model, eye->positionM, scene.camera.forward(),
                           scene.camera.nearM);
    }
}

// Appends the items of `list` that `frustum` sees to `out`, as runs that each make one
// instanced draw. The lit pass also picks the occluders of the depth pre-pass on the way.
void Renderer::Impl::gatherRuns(const RenderScene& scene, const std::vector<DrawRef>& list,
                                const Frustum& frustum, DrawPass pass, std::vector<DrawRun>& out) {
    for (const DrawRef& ref : list) {
        const DrawItem& item = scene.items[ref.item];
        const MaterialSlot* material = materials.get(item.material);
        const GpuMesh* mesh = meshes.get(item.mesh);
        if (!material || !mesh || mesh->drawnIndexCount == 0)
            continue;
        const auto [centre, radius] = worldSphere(mesh->bounds, item.model);
        // The hiding faces are built from the camera, so they say nothing about what the sun sees.
        // Depth entries have already passed this test in the lit pass.
        const bool hidden = pass == DrawPass::Lit && hidingFaces.hides(centre, radius);
        if (hidden || !frustum.intersectsSphere(centre, radius)) {
            if (pass == DrawPass::Lit)
                ++stats.itemsCulled;
            continue;
        }
        if (pass == DrawPass::Lit && !material->material.transparent &&
            coversItsCost(centre, radius, mesh->drawnIndexCount / 3))
            occluders.push_back({depthKey(material->material, item.mesh), ref.item});
        const auto index = static_cast<std::uint32_t>(instances.size());
        // The inverse transpose keeps normals perpendicular under uneven scale. It needs a model
        // matrix that can be inverted, so no axis may be scaled to zero.
        instances.push_back({item.model, glm::transpose(glm::inverse(glm::mat3(item.model)))});
        DrawRun* last = out.empty() ? nullptr : &out.back();
        // Instances are appended in order, so a run can grow only while it is the last: meshes A A
        // B A give runs of 2, 1 and 1, starting at 0, 2 and 3. Lit runs must share a look, while
        // depth-only passes care just about sidedness.
        const bool merges = last && last->mesh == mesh && !material->material.transparent &&
                            (pass == DrawPass::Lit ? last->material->look == material->look
                                               : last->material->material.doubleSided ==
                                                     material->material.doubleSided);
        if (merges)
            ++last->count;
        else
            out.push_back({mesh, material, index, 1});
        if (pass == DrawPass::Shadow)
            ++stats.shadowCasters;
        else if (pass == DrawPass::Lit)
            ++stats.itemsDrawn;
    }
}

bool Renderer::Impl::coversItsCost(const glm::vec3& centreM, float radiusM, GLsizei triangles) const {
    // Measures to the sphere's near side. With the eye inside, the floor makes the covered area
    // huge, so the item passes unless its triangle count is enormous.
    const float distanceM = std::max(glm::length(centreM - eye->positionM) - radiusM, 0.01f);
    const float radiusPx = radiusM * eye->focalPx / distanceM;
    // A 2 m sphere centred 22 m away with a focal length of 1000 px has a 100 px radius and covers
    // about 31,400 pixels, which pays for up to 490 triangles.
    return glm::pi<float>() * radiusPx * radiusPx >= kPrepassPixelsPerTriangle * static_cast<float>(triangles);
}

void Renderer::Impl::uploadInstances() {
    if (instances.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The capacity only grows, so the store keeps one size once the busiest pass has been seen.
    instanceCapacity = std::max(instanceCapacity, instances.size());
    // Orphaning the store lets the driver keep the previous pass's instances for its draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(InstanceData)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(instances), instances.data());
}

void Renderer::Impl::drawRuns(const std::vector<DrawRun>& list, DrawPass pass) {
    const MaterialSlot* bound = nullptr;
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // glVertexAttribPointer records whichever array buffer is bound, so this must precede the
    // loop.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (const DrawRun& run : list) {
        if (!bound || run.material->look != bound->look) {
            if (pass != DrawPass::Lit) {
                setFaceCulling(run.material->material);
            } else if (!bindMaterial(run.material->material)) {
                // Forgetting the bound material makes the next run try again, even if it has the
                // same look.
                bound = nullptr;
                continue;
            }
            bound = run.material;
        }
        glBindVertexArray(run.mesh->vao);
        // The draw call takes no first instance, so the attributes are pointed at the run's first
        // one instead. Each matrix column is an attribute of its own.
        const std::size_t base = run.first * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(InstanceData, normal) +
                                                                c * sizeof(glm::vec3)));
        glDrawElementsInstanced(GL_TRIANGLES, run.mesh->drawnIndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(run.count));
        ++stats.drawCalls;
        // Counts every instance in every pass: 36 indices drawn 5 times add 60.
        stats.triangles += run.mesh->drawnIndexCount / 3 * static_cast<int>(run.count);
    }
}


// Draws with whatever program and state the caller has set.
void Renderer::Impl::drawFullscreen() const {
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Items go first, and drawItems puts depth, blending and culling state back before the sky and
// particles draw.
void Renderer::Impl::drawEye(const RenderScene& scene, const EyeView& eye) {
    drawItems(scene, eye);
    if (scene.sky.enabled)
        drawSky(scene, eye);
    drawParticles(scene, eye);
}

} // namespace cf
