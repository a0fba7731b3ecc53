#pragma once
// The renderer's insides, shared by its source files: GPU resources, the draw lists and the
// passes' state. Private to the render module.
#include "engine/render/Renderer.h"

#include "engine/render/GlHeaders.h"
#include "engine/render/GlProgram.h"
#include "engine/render/MaterialLooks.h"
#include "engine/render/OccluderFaces.h"
#include "engine/render/Particles.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cf {

enum VertexAttribute : GLuint {
    kPosition = 0, kNormal, kTangent, kColour, kUv0, kUv1, kUv2, kUv3,
    kInstanceModel = 8,    // four columns
    kInstanceNormal = 12,  // three columns
};
enum TextureUnit : GLint { kAlbedoUnit = 0, kNormalUnit = 1, kShadowUnit = 2 };
// What a material reads beyond its uniforms and albedo; each combination is its own lit shader
// variant. Every variant samples an albedo, a white one where the material has none: a variant
// without costs the driver more memory than the sample costs time.
enum MaterialFeature : int { kHasNormalMap = 1, kHasVertexColour = 2 };
constexpr int kMaterialFeatureSets = 4;
// Fog off, exponential squared, linear: the scene's fog picks the variant too.
constexpr int kFogModes = 3;
constexpr GLuint kFrameBlockBinding = 0;

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizeiptr vboBytes = 0;
    GLsizeiptr iboBytes = 0;
    std::size_t vertexCount = 0;
    GLsizei vertexStride = 0;  // bytes of the interleaved attributes the mesh has
    GLsizei indexCount = 0;
    // Up to the end of the last triangle with an area: a ring filled from its start (skid
    // marks) does not draw the empty slots after what it wrote.
    GLsizei drawnIndexCount = 0;
    Bounds bounds;
};

struct GpuTexture {
    GLuint id = 0;
};

struct MaterialSlot {
    RenderMaterial material;
    std::uint32_t look = 0;  // shared by every material with the same contents
};

inline glm::vec3 toLinear(const glm::vec3& srgb) { return glm::pow(glm::max(srgb, 0.0f), glm::vec3(2.2f)); }

template <class T>
inline GLsizeiptr bytesOf(const std::vector<T>& v) {
    return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}

// One draw per entry; the key orders opaque by shader variant, look and mesh, transparent back
// to front.
struct DrawRef {
    std::uint64_t key;
    std::uint32_t item;
};

inline bool byKey(const DrawRef& a, const DrawRef& b) { return a.key < b.key; }

// Depth-only passes need of the material only its culling, so they batch by mesh alone.
inline std::uint64_t depthKey(const RenderMaterial& m, MeshId mesh) {
    return static_cast<std::uint64_t>(m.doubleSided) << 32 | mesh.index;
}

enum class DrawPass { Shadow, Depth, Lit };

struct InstanceData {
    glm::mat4 model;
    glm::mat3 normal;
};

// Consecutive draw-list entries that share a mesh (and, outside the shadow pass, a material)
// become one instanced draw: llvmpipe pays dearly per draw call.
struct DrawRun {
    const GpuMesh* mesh;
    const MaterialSlot* material;
    std::uint32_t first;
    std::uint32_t count;
};

struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 colour;
};

// The shaders' Frame uniform block, std140.
struct FrameBlock {
    glm::mat4 shadowMatrix;
    glm::vec4 sunDir, sunColour, ambSky, ambHorizon, ambGround, fogColour, fogParams;
    glm::vec4 shadowSize, exposure;
    std::array<glm::vec4, kMaxPointLights> pointPosRange, pointColour;
};
static_assert(sizeof(FrameBlock) == sizeof(glm::mat4) + (9 + 2 * kMaxPointLights) * sizeof(glm::vec4));

// Per draw and per eye; the rest comes from the Frame block.
struct LitUniforms {
    GLint viewProj, cameraPos, uvTransform;
    GLint baseColour, emission, specular, specPower;

    void fetch(const GlProgram& p) {
        viewProj = p.uniform("uViewProj");
        cameraPos = p.uniform("uCameraPos");
        uvTransform = p.uniform("uUvTransform");
        baseColour = p.uniform("uBaseColour");
        emission = p.uniform("uEmission");
        specular = p.uniform("uSpecular");
        specPower = p.uniform("uSpecPower");
        glUniformBlockBinding(p.id(), glGetUniformBlockIndex(p.id(), "Frame"), kFrameBlockBinding);
        p.use();
        glUniform1i(p.uniform("uAlbedo"), kAlbedoUnit);
        glUniform1i(p.uniform("uNormalMap"), kNormalUnit);
        glUniform1i(p.uniform("uShadowMap"), kShadowUnit);
    }
};

struct LitVariant {
    GlProgram program;
    LitUniforms u{};
};

// Shadow filters the lit shader is built for: off, one hard tap, or soft with radius 0..2.
constexpr int kShadowKinds = 5;
constexpr int kMaxPcfRadius = 2;

struct SkyUniforms {
    GLint invViewProj, cameraPos, zenith, horizon, ground, sunColour, sunDir, sunParams;
    GLint cloudColour, fogColour, fogAmount;

    void fetch(const GlProgram& p) {
        invViewProj = p.uniform("uInvViewProj");
        cameraPos = p.uniform("uCameraPos");
        zenith = p.uniform("uZenith");
        horizon = p.uniform("uHorizon");
        ground = p.uniform("uGround");
        sunColour = p.uniform("uSunColour");
        sunDir = p.uniform("uSunDir");
        sunParams = p.uniform("uSunParams");
        cloudColour = p.uniform("uCloudColour");
        fogColour = p.uniform("uFogColour");
        fogAmount = p.uniform("uFogAmount");
    }
};

// Stars and clouds are compiled in only where the sky has them, like the lit variants.
enum SkyFeature : int { kSkyStars = 1, kSkyClouds = 2 };
constexpr int kSkyVariants = 4;

struct SkyVariant {
    GlProgram program;
    SkyUniforms u{};
};

// The passes that stretch or blur the scene target onto the window. Each is built on the first
// frame that needs it: a full-scale frame without blur uses neither.
struct BlurPass {
    GlProgram program;
    GLint texel = -1, focus = -1, nearFar = -1;
};

struct UpscalePass {
    GlProgram program;
    GLint sourceSize = -1;
};

struct EyeView {
    glm::vec3 positionM;
    glm::mat4 viewProj;
    int viewportX, viewportWidth;
    float focalPx;  // pixels per metre at one metre's distance
};

struct Renderer::Impl {
    HandlePool<GpuMesh, MeshTag> meshes;
    HandlePool<GpuTexture, TextureTag> textures;
    HandlePool<MaterialSlot, MaterialTag> materials;
    MaterialLooks looks;

    std::string glslVersion;
    std::array<std::unique_ptr<LitVariant>, (kMaxPointLights + 1) * kShadowKinds * kFogModes * kMaterialFeatureSets>
        litVariants;
    // This frame's light count and shadow filter, which pick the variants with the materials.
    std::size_t framePointLights = 0;
    int frameShadowKind = 0;
    int frameFogMode = 0;
    GLuint frameUbo = 0;
    const LitVariant* boundLit = nullptr;
    const EyeView* eye = nullptr;
    GlProgram depth, particle;
    std::array<std::unique_ptr<SkyVariant>, kSkyVariants> skyVariants;
    std::unique_ptr<BlurPass> blur;
    std::unique_ptr<UpscalePass> upscale;
    GLint depthViewProj = -1, particleViewProj = -1;

    GLuint fullscreenVao = 0, fullscreenVbo = 0;
    GLuint whiteAlbedo = 0;  // stands in for the albedo of materials without one

    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowResolution = 0;
    glm::mat4 shadowMatrix{1.0f};
    glm::mat4 lightViewProj{1.0f};

    GLuint sceneFbo = 0, sceneColour = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    std::size_t particleQuadCapacity = 0;
    std::vector<ParticleVertex> particleVertices;

    std::vector<DrawRef> drawList;
    std::vector<DrawRef> shadowList;  // casters by culling and mesh: the material does not matter
    GLuint instanceVbo = 0;
    std::size_t instanceCapacity = 0;
    std::vector<InstanceData> instances;
    std::vector<DrawRun> runs;
    std::vector<DrawRef> occluders;  // this eye's depth pre-pass, by culling and mesh
    std::vector<DrawRun> occluderRuns;
    std::vector<std::pair<float, std::uint32_t>> walls;  // this eye's nearest and biggest hiding boxes
    OccluderFaces hidingFaces;
    RenderStats stats;

    ~Impl();
    bool init(const std::string& version, std::string& error);
    LitVariant* litVariant(std::size_t pointLights, int shadow, int fog, int features, std::string& error);
    SkyVariant* skyVariant(int features, std::string& error);
    const BlurPass* blurPass();        // null, with a logged error, if the driver fails it
    const UpscalePass* upscalePass();  // likewise
    const LitVariant* litFor(const RenderMaterial& m);
    int featuresOf(const RenderMaterial& m) const;
    void uploadMesh(GpuMesh& gpu, const MeshData& mesh);
    GLuint uploadTexture(const TextureImage& image, TextureUsage usage);
    void ensureShadowMap(const ShadowSettings& settings);
    void ensureSceneTarget(int width, int height);
    void releaseSceneTarget();
    void renderShadows(const RenderScene& scene);
    void setFrameUniforms(const RenderScene& scene);
    void drawEye(const RenderScene& scene, const EyeView& eye);
    void drawItems(const RenderScene& scene, const EyeView& eye);
    void drawSky(const RenderScene& scene, const EyeView& eye);
    void drawParticles(const RenderScene& scene, const EyeView& eye);
    bool bindMaterial(const RenderMaterial& m);  // false: no shader for it, skip its draws
    void gatherHidingFaces(const RenderScene& scene, const Frustum& frustum);
    void gatherRuns(const RenderScene& scene, const std::vector<DrawRef>& list, const Frustum& frustum,
                    DrawPass pass, std::vector<DrawRun>& out);
    bool coversItsCost(const glm::vec3& centreM, float radiusM, GLsizei triangles) const;
    void uploadInstances();
    void drawRuns(const std::vector<DrawRun>& list, DrawPass pass);
    void drawFullscreen() const;
};

} // namespace cf
