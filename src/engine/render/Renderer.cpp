#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/GlHeaders.h"
#include "engine/render/GlProgram.h"
#include "engine/render/MaterialLooks.h"
#include "engine/render/Particles.h"
#include "engine/render/Shaders.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <array>
#include <cmath>
#include <cstdint>

namespace cf {

namespace {

enum Attribute : GLuint {
    kPosition = 0, kNormal, kTangent, kColour, kUv0, kUv1, kUv2, kUv3,
    kInstanceModel = 8,    // four columns
    kInstanceNormal = 12,  // three columns
};
enum TextureUnit : GLint { kAlbedoUnit = 0, kNormalUnit = 1, kShadowUnit = 2 };
// The textures a material samples; each combination is its own lit shader variant.
enum MaterialFeature : int { kHasAlbedo = 1, kHasNormalMap = 2 };
constexpr int kMaterialFeatureSets = 4;
constexpr GLuint kFrameBlockBinding = 0;

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizeiptr vboBytes = 0;
    GLsizeiptr iboBytes = 0;
    GLsizei indexCount = 0;
    Bounds bounds;
};

struct GpuTexture {
    GLuint id = 0;
};

struct MaterialSlot {
    RenderMaterial material;
    std::uint32_t look = 0;  // shared by every material with the same contents
};

void setFaceCulling(const RenderMaterial& m) {
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

glm::vec3 toLinear(const glm::vec3& srgb) { return glm::pow(glm::max(srgb, 0.0f), glm::vec3(2.2f)); }

float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                               glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

template <class T>
GLsizeiptr bytesOf(const std::vector<T>& v) {
    return static_cast<GLsizeiptr>(v.size() * sizeof(T));
}

// One draw per entry; the key orders opaque by shader variant, look and mesh, transparent back
// to front.
struct DrawRef {
    std::uint64_t key;
    std::uint32_t item;
};

bool byKey(const DrawRef& a, const DrawRef& b) { return a.key < b.key; }

// Depth-only passes need of the material only its culling, so they batch by mesh alone.
std::uint64_t depthKey(const RenderMaterial& m, MeshId mesh) {
    return static_cast<std::uint64_t>(m.doubleSided) << 32 | mesh.index;
}

enum class Pass { Shadow, Depth, Lit };

// A depth pre-pass entry must hide at least this many pixels per triangle it sets up.
constexpr float kPrepassPixelsPerTriangle = 64.0f;

struct Instance {
    glm::mat4 model;
    glm::mat3 normal;
};

// Consecutive draw-list entries that share a mesh (and, outside the shadow pass, a material)
// become one instanced draw: llvmpipe pays dearly per draw call.
struct Run {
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
    GLint baseColour, emission, specular, specPower, useVertexColour;

    void fetch(const GlProgram& p) {
        viewProj = p.uniform("uViewProj");
        cameraPos = p.uniform("uCameraPos");
        uvTransform = p.uniform("uUvTransform");
        baseColour = p.uniform("uBaseColour");
        emission = p.uniform("uEmission");
        specular = p.uniform("uSpecular");
        specPower = p.uniform("uSpecPower");
        useVertexColour = p.uniform("uUseVertexColour");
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

int shadowKind(const ShadowSettings& s) {
    if (!s.enabled)
        return 0;
    return s.soft ? 2 + std::clamp(s.pcfRadius, 0, kMaxPcfRadius) : 1;
}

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

struct Eye {
    glm::vec3 positionM;
    glm::mat4 viewProj;
    int viewportX, viewportWidth;
    float focalPx;  // pixels per metre at one metre's distance
};

} // namespace

struct Renderer::Impl {
    HandlePool<GpuMesh, MeshTag> meshes;
    HandlePool<GpuTexture, TextureTag> textures;
    HandlePool<MaterialSlot, MaterialTag> materials;
    MaterialLooks looks;

    std::string glslVersion;
    std::array<std::unique_ptr<LitVariant>, (kMaxPointLights + 1) * kShadowKinds * kMaterialFeatureSets>
        litVariants;
    // This frame's light count and shadow filter, which pick the variants with the materials.
    std::size_t framePointLights = 0;
    int frameShadowKind = 0;
    GLuint frameUbo = 0;
    const LitVariant* boundLit = nullptr;
    const Eye* eye = nullptr;
    GlProgram depth, particle, blur;
    std::array<std::unique_ptr<SkyVariant>, kSkyVariants> skyVariants;
    GLint depthViewProj = -1, particleViewProj = -1;
    GLint blurTexel = -1, blurFocus = -1, blurNearFar = -1;

    GLuint fullscreenVao = 0, fullscreenVbo = 0;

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
    std::vector<Instance> instances;
    std::vector<Run> runs;
    std::vector<DrawRef> occluders;  // this eye's depth pre-pass, by culling and mesh
    std::vector<Run> occluderRuns;
    RenderStats stats;

    ~Impl();
    bool init(const std::string& version, std::string& error);
    LitVariant* litVariant(std::size_t pointLights, int shadow, int features, std::string& error);
    SkyVariant* skyVariant(int features, std::string& error);
    const LitVariant& litFor(const RenderMaterial& m);
    int featuresOf(const RenderMaterial& m) const;
    void uploadMesh(GpuMesh& gpu, const MeshData& mesh);
    void ensureShadowMap(const ShadowSettings& settings);
    void ensureSceneTarget(int width, int height);
    void renderShadows(const RenderScene& scene);
    void setFrameUniforms(const RenderScene& scene);
    void drawEye(const RenderScene& scene, const Eye& eye);
    void drawItems(const RenderScene& scene, const Eye& eye);
    void drawSky(const RenderScene& scene, const Eye& eye);
    void drawParticles(const RenderScene& scene, const Eye& eye);
    void bindMaterial(const RenderMaterial& m);
    void gatherRuns(const RenderScene& scene, const std::vector<DrawRef>& list, const Frustum& frustum,
                    Pass pass, std::vector<Run>& out);
    bool coversItsCost(const glm::vec3& centreM, float radiusM, GLsizei triangles) const;
    void uploadInstances();
    void drawRuns(const std::vector<Run>& list, Pass pass);
    void drawFullscreen() const;
};

Renderer::Impl::~Impl() {
    meshes.forEach([](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    });
    textures.forEach([](GpuTexture& t) { glDeleteTextures(1, &t.id); });
    const GLuint ownTextures[] = {shadowTexture, sceneColour, sceneDepth};
    glDeleteTextures(3, ownTextures);
    const GLuint fbos[] = {shadowFbo, sceneFbo};
    glDeleteFramebuffers(2, fbos);
    const GLuint vaos[] = {fullscreenVao, particleVao};
    glDeleteVertexArrays(2, vaos);
    const GLuint buffers[] = {fullscreenVbo, particleVbo, particleIbo, instanceVbo, frameUbo};
    glDeleteBuffers(5, buffers);
}

bool Renderer::Impl::init(const std::string& version, std::string& error) {
    glslVersion = version;
    // The simplest and the fullest variants up front, so a broken shader fails here.
    if (!litVariant(0, 0, 0, error) ||
        !litVariant(kMaxPointLights, kShadowKinds - 1, kMaterialFeatureSets - 1, error) ||
        !depth.build(version, shaders::kDepthVertex, shaders::kDepthFragment, "depth", error) ||
        !skyVariant(kSkyVariants - 1, error) ||
        !particle.build(version, shaders::kParticleVertex, shaders::kParticleFragment,
                        "particle", error) ||
        !blur.build(version, shaders::kFullscreenVertex, shaders::kBlurFragment, "blur", error))
        return false;
    depthViewProj = depth.uniform("uViewProj");
    particleViewProj = particle.uniform("uViewProj");
    blur.use();
    glUniform1i(blur.uniform("uColour"), 0);
    glUniform1i(blur.uniform("uDepth"), 1);
    blurTexel = blur.uniform("uTexel");
    blurFocus = blur.uniform("uFocus");
    blurNearFar = blur.uniform("uNearFar");

    // One triangle that covers the screen.
    const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glGenVertexArrays(1, &fullscreenVao);
    glGenBuffers(1, &fullscreenVbo);
    glBindVertexArray(fullscreenVao);
    glBindBuffer(GL_ARRAY_BUFFER, fullscreenVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleIbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ParticleVertex, colour)));
    glBindVertexArray(0);

    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &frameUbo);

    // Defaults for attributes a mesh leaves out; this is context state, not VAO state.
    glVertexAttrib3f(kNormal, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(kTangent, 1.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(kColour, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kUv0, 0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

LitVariant* Renderer::Impl::litVariant(std::size_t pointLights, int shadow, int features,
                                       std::string& error) {
    std::unique_ptr<LitVariant>& slot =
        litVariants[(pointLights * kShadowKinds + static_cast<std::size_t>(shadow)) * kMaterialFeatureSets +
                    static_cast<std::size_t>(features)];
    if (slot)
        return slot.get();
    const int radius = std::max(shadow - 2, 0);
    const std::string header = glslVersion + "\n#define MAX_POINT_LIGHTS " + std::to_string(kMaxPointLights) +
                               "\n#define POINT_LIGHTS " + std::to_string(pointLights) +
                               "\n#define SHADOW_MODE " + std::to_string(std::min(shadow, 2)) +
                               "\n#define SHADOW_RADIUS " + std::to_string(radius) +
                               "\n#define HAS_ALBEDO " + std::to_string(features & kHasAlbedo ? 1 : 0) +
                               "\n#define HAS_NORMAL_MAP " + std::to_string(features & kHasNormalMap ? 1 : 0);
    auto variant = std::make_unique<LitVariant>();
    const std::string vertex = std::string(shaders::kLitFrameBlock) + shaders::kLitVertex;
    const std::string fragment = std::string(shaders::kLitFrameBlock) + shaders::kLitFragment;
    if (!variant->program.build(header, vertex.c_str(), fragment.c_str(), "lit", error))
        return nullptr;
    variant->u.fetch(variant->program);
    slot = std::move(variant);
    return slot.get();
}

SkyVariant* Renderer::Impl::skyVariant(int features, std::string& error) {
    std::unique_ptr<SkyVariant>& slot = skyVariants[static_cast<std::size_t>(features)];
    if (slot)
        return slot.get();
    const std::string header = glslVersion + "\n#define STARS " + std::to_string(features & kSkyStars ? 1 : 0) +
                               "\n#define CLOUDS " + std::to_string(features & kSkyClouds ? 1 : 0);
    auto variant = std::make_unique<SkyVariant>();
    if (!variant->program.build(header, shaders::kSkyVertex, shaders::kSkyFragment, "sky", error))
        return nullptr;
    variant->u.fetch(variant->program);
    slot = std::move(variant);
    return slot.get();
}

void Renderer::Impl::uploadMesh(GpuMesh& gpu, const MeshData& mesh) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    struct Block {
        GLuint attribute;
        GLint components;
        const void* data;
        GLsizeiptr bytes;
    };
    std::array<Block, 8> blocks{{
        {kPosition, 3, mesh.positions.data(), bytesOf(mesh.positions)},
        {kNormal, 3, mesh.normals.data(), bytesOf(mesh.normals)},
        {kTangent, 4, mesh.tangents.data(), bytesOf(mesh.tangents)},
        {kColour, 4, mesh.colours.data(), bytesOf(mesh.colours)},
        {kUv0, 2, mesh.uvs[0].data(), bytesOf(mesh.uvs[0])},
        {kUv1, 2, mesh.uvs[1].data(), bytesOf(mesh.uvs[1])},
        {kUv2, 2, mesh.uvs[2].data(), bytesOf(mesh.uvs[2])},
        {kUv3, 2, mesh.uvs[3].data(), bytesOf(mesh.uvs[3])},
    }};
    GLsizeiptr total = 0;
    for (const Block& b : blocks)
        total += b.bytes;
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // A first upload is static; one that is updated again is likely to change often.
    const GLenum usage = gpu.vboBytes ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if (total > gpu.vboBytes || total < gpu.vboBytes / 2) {
        glBufferData(GL_ARRAY_BUFFER, total, nullptr, usage);
        gpu.vboBytes = total;
    }
    GLsizeiptr offset = 0;
    for (const Block& b : blocks) {
        if (b.bytes == 0) {
            glDisableVertexAttribArray(b.attribute);
            continue;
        }
        glBufferSubData(GL_ARRAY_BUFFER, offset, b.bytes, b.data);
        glEnableVertexAttribArray(b.attribute);
        glVertexAttribPointer(b.attribute, b.components, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void*>(offset));
        offset += b.bytes;
    }
    for (GLuint a = 0; a < 7; ++a) {
        glEnableVertexAttribArray(kInstanceModel + a);
        glVertexAttribDivisor(kInstanceModel + a, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    const GLsizeiptr indexBytes = bytesOf(mesh.indices);
    if (indexBytes > gpu.iboBytes || indexBytes < gpu.iboBytes / 2) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, mesh.indices.data(), usage);
        gpu.iboBytes = indexBytes;
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, mesh.indices.data());
    }
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.bounds = computeBounds(mesh);
}

void Renderer::Impl::ensureShadowMap(const ShadowSettings& settings) {
    const int resolution = std::clamp(settings.resolution, 256, 4096);
    if (resolution != shadowResolution) {
        if (!shadowTexture) {
            glGenTextures(1, &shadowTexture);
            glGenFramebuffers(1, &shadowFbo);
        }
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // 16 bits resolve centimetres over the light's depth range at half the fill cost.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, resolution, resolution, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Linear filtering on a depth-compare texture gives a free 2x2 PCF per tap, so even
        // hard shadows have no staircase edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowResolution = resolution;
    }
}

void Renderer::Impl::ensureSceneTarget(int width, int height) {
    if (width == sceneWidth && height == sceneHeight)
        return;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColour);
        glGenTextures(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, sceneDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth, 0);
    sceneWidth = width;
    sceneHeight = height;
}

void Renderer::Impl::renderShadows(const RenderScene& scene) {
    const ShadowSettings& settings = scene.shadows;
    ensureShadowMap(settings);
    const float radius = std::max(settings.distanceM, 1.0f) * 0.5f;
    const glm::vec3 focus = scene.camera.positionM + scene.camera.forward() * radius;
    const glm::vec3 dir = glm::length(scene.sun.direction) > 1e-6f
                              ? glm::normalize(scene.sun.direction)
                              : glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 rotation = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    // Snapping the focus to whole texels keeps shadow edges from crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(shadowResolution);
    glm::vec3 focusLight = glm::vec3(rotation * glm::vec4(focus, 1.0f));
    focusLight.x = std::floor(focusLight.x / texel) * texel;
    focusLight.y = std::floor(focusLight.y / texel) * texel;
    constexpr float kCasterReachM = 40.0f;
    const glm::mat4 view =
        glm::translate(glm::mat4(1.0f),
                       -glm::vec3(focusLight.x, focusLight.y, focusLight.z - radius - kCasterReachM)) *
        rotation;
    const glm::mat4 projection =
        glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterReachM * 2.0f);
    lightViewProj = projection * view;
    const glm::mat4 bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f,
                         0.5f, 0.5f, 0.5f, 1.0f);
    shadowMatrix = bias * lightViewProj;

    const Frustum frustum = Frustum::fromViewProjection(lightViewProj);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowResolution, shadowResolution);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    // Casters cull back faces like the main pass: a closed mesh's front faces give its whole
    // silhouette, and llvmpipe pays per triangle set up.
    depth.use();
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    instances.clear();
    runs.clear();
    gatherRuns(scene, shadowList, frustum, Pass::Shadow, runs);
    uploadInstances();
    drawRuns(runs, Pass::Shadow);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::setFrameUniforms(const RenderScene& scene) {
    framePointLights = std::min(scene.pointLights.size(), kMaxPointLights);
    frameShadowKind = shadowKind(scene.shadows);
    FrameBlock block{};
    block.shadowMatrix = shadowMatrix;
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
        block.pointPosRange[i] = glm::vec4(light.positionM, 1.0f / std::max(light.rangeM, 0.01f));
        block.pointColour[i] = glm::vec4(toLinear(light.colour) * light.intensity, 0.0f);
    }
    const Fog& fog = scene.fog;
    const float mode = !fog.enabled ? 0.0f : fog.mode == FogMode::ExponentialSquared ? 1.0f : 2.0f;
    block.fogColour = glm::vec4(toLinear(fog.colour), 0.0f);
    block.fogParams = glm::vec4(mode, fog.densityPerM, fog.startM, fog.endM);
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

int Renderer::Impl::featuresOf(const RenderMaterial& m) const {
    return (textures.get(m.albedo) ? kHasAlbedo : 0) | (textures.get(m.normalMap) ? kHasNormalMap : 0);
}

const LitVariant& Renderer::Impl::litFor(const RenderMaterial& m) {
    std::string error;
    if (const LitVariant* lit = litVariant(framePointLights, frameShadowKind, featuresOf(m), error))
        return *lit;
    assert(false && "the lit shader variants compile");
    Log::error("lit shader: " + error);
    return *litVariant(0, 0, 0, error);  // built and checked at start
}

void Renderer::Impl::bindMaterial(const RenderMaterial& m) {
    const LitVariant& lit = litFor(m);
    const LitUniforms& litU = lit.u;
    if (&lit != boundLit) {
        lit.program.use();
        glUniformMatrix4fv(litU.viewProj, 1, GL_FALSE, glm::value_ptr(eye->viewProj));
        glUniform3fv(litU.cameraPos, 1, glm::value_ptr(eye->positionM));
        boundLit = &lit;
    }
    if (const GpuTexture* albedo = textures.get(m.albedo)) {
        glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
        glBindTexture(GL_TEXTURE_2D, albedo->id);
    }
    if (const GpuTexture* normal = textures.get(m.normalMap)) {
        glActiveTexture(GL_TEXTURE0 + kNormalUnit);
        glBindTexture(GL_TEXTURE_2D, normal->id);
    }
    glUniform1i(litU.useVertexColour, m.useVertexColour ? 1 : 0);
    const glm::vec3 base = toLinear(glm::vec3(m.baseColour));
    glUniform4f(litU.baseColour, base.r, base.g, base.b, m.baseColour.a);
    const glm::vec3 emission = toLinear(m.emission) * m.emissionIntensity;
    glUniform3fv(litU.emission, 1, glm::value_ptr(emission));
    const float smooth = std::clamp(m.smoothness, 0.0f, 1.0f);
    const float metal = std::clamp(m.metallic, 0.0f, 1.0f);
    const glm::vec3 specular = glm::mix(glm::vec3(0.04f + 0.5f * smooth * smooth), base, metal);
    glUniform3fv(litU.specular, 1, glm::value_ptr(specular));
    glUniform1f(litU.specPower, std::exp2(1.0f + 10.0f * smooth));
    glUniform4f(litU.uvTransform, m.uvScale.x, m.uvScale.y, m.uvOffset.x, m.uvOffset.y);
    setFaceCulling(m);
    if (m.transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void Renderer::Impl::drawItems(const RenderScene& scene, const Eye& current) {
    const Frustum frustum = Frustum::fromViewProjection(current.viewProj);
    eye = &current;
    boundLit = nullptr;  // the sky and particle programs ran since
    instances.clear();
    runs.clear();
    occluders.clear();
    occluderRuns.clear();
    gatherRuns(scene, drawList, frustum, Pass::Lit, runs);
    std::sort(occluders.begin(), occluders.end(), byKey);
    gatherRuns(scene, occluders, frustum, Pass::Depth, occluderRuns);
    uploadInstances();
    // Depth first from the pieces that hide much for few triangles, so that the costly lit
    // shader runs about once per pixel: llvmpipe cannot reorder, and it skips a hidden block.
    depth.use();
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(current.viewProj));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawRuns(occluderRuns, Pass::Depth);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    drawRuns(runs, Pass::Lit);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Appends the items of `list` that `frustum` sees to `out`, as runs that each make one
// instanced draw. The lit pass also picks the occluders of the depth pre-pass on the way.
void Renderer::Impl::gatherRuns(const RenderScene& scene, const std::vector<DrawRef>& list,
                                const Frustum& frustum, Pass pass, std::vector<Run>& out) {
    for (const DrawRef& ref : list) {
        const DrawItem& item = scene.items[ref.item];
        const MaterialSlot* material = materials.get(item.material);
        const GpuMesh* mesh = meshes.get(item.mesh);
        if (!material || !mesh || mesh->indexCount == 0)
            continue;
        const glm::vec3 centre = glm::vec3(item.model * glm::vec4(mesh->bounds.centre(), 1.0f));
        const float radius = mesh->bounds.radius() * maxScale(item.model);
        if (!frustum.intersectsSphere(centre, radius)) {
            if (pass == Pass::Lit)
                ++stats.itemsCulled;
            continue;
        }
        if (pass == Pass::Lit && !material->material.transparent &&
            coversItsCost(centre, radius, mesh->indexCount / 3))
            occluders.push_back({depthKey(material->material, item.mesh), ref.item});
        const auto index = static_cast<std::uint32_t>(instances.size());
        instances.push_back({item.model, glm::transpose(glm::inverse(glm::mat3(item.model)))});
        Run* last = out.empty() ? nullptr : &out.back();
        const bool merges = last && last->mesh == mesh && !material->material.transparent &&
                            (pass == Pass::Lit ? last->material->look == material->look
                                               : last->material->material.doubleSided ==
                                                     material->material.doubleSided);
        if (merges)
            ++last->count;
        else
            out.push_back({mesh, material, index, 1});
        if (pass == Pass::Shadow)
            ++stats.shadowCasters;
        else if (pass == Pass::Lit)
            ++stats.itemsDrawn;
    }
}

bool Renderer::Impl::coversItsCost(const glm::vec3& centreM, float radiusM, GLsizei triangles) const {
    const float distanceM = std::max(glm::length(centreM - eye->positionM) - radiusM, 0.01f);
    const float radiusPx = radiusM * eye->focalPx / distanceM;
    return glm::pi<float>() * radiusPx * radiusPx >= kPrepassPixelsPerTriangle * static_cast<float>(triangles);
}

void Renderer::Impl::uploadInstances() {
    if (instances.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    instanceCapacity = std::max(instanceCapacity, instances.size());
    // Orphaning the store lets the driver keep the previous pass's instances for its draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(instances), instances.data());
}

void Renderer::Impl::drawRuns(const std::vector<Run>& list, Pass pass) {
    const MaterialSlot* bound = nullptr;
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (const Run& run : list) {
        if (!bound || run.material->look != bound->look) {
            if (pass == Pass::Lit)
                bindMaterial(run.material->material);
            else
                setFaceCulling(run.material->material);
            bound = run.material;
        }
        glBindVertexArray(run.mesh->vao);
        const std::size_t base = run.first * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(Instance, normal) +
                                                                c * sizeof(glm::vec3)));
        glDrawElementsInstanced(GL_TRIANGLES, run.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(run.count));
        ++stats.drawCalls;
        stats.triangles += run.mesh->indexCount / 3 * static_cast<int>(run.count);
    }
}

void Renderer::Impl::drawSky(const RenderScene& scene, const Eye& eye) {
    const SkySettings& s = scene.sky;
    const int features = (s.starDensity > 0.0f ? kSkyStars : 0) | (s.cloudCover > 0.0f ? kSkyClouds : 0);
    std::string error;
    const SkyVariant* variant = skyVariant(features, error);
    if (!variant) {
        assert(false && "the sky shader variants compile");
        Log::error("sky shader: " + error);
        variant = skyVariant(kSkyVariants - 1, error);  // built and checked at start
    }
    const SkyUniforms& skyU = variant->u;
    variant->program.use();
    const glm::mat4 inverse = glm::inverse(eye.viewProj);
    glUniformMatrix4fv(skyU.invViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(skyU.cameraPos, 1, glm::value_ptr(eye.positionM));
    glUniform3fv(skyU.zenith, 1, glm::value_ptr(toLinear(s.zenithColour)));
    glUniform3fv(skyU.horizon, 1, glm::value_ptr(toLinear(s.horizonColour)));
    glUniform3fv(skyU.ground, 1, glm::value_ptr(toLinear(s.groundColour)));
    glUniform3fv(skyU.sunColour, 1, glm::value_ptr(toLinear(s.sunColour)));
    const glm::vec3 toSun = glm::length(scene.sun.direction) > 1e-6f
                                ? -glm::normalize(scene.sun.direction)
                                : glm::vec3(0.0f, 1.0f, 0.0f);
    glUniform3fv(skyU.sunDir, 1, glm::value_ptr(toSun));
    glUniform4f(skyU.sunParams, std::cos(glm::radians(std::max(s.sunSizeDegrees, 0.01f))),
                std::clamp(s.sunGlow, 0.0f, 1.0f), std::clamp(s.starDensity, 0.0f, 1.0f),
                std::clamp(s.cloudCover, 0.0f, 1.0f));
    glUniform3fv(skyU.cloudColour, 1, glm::value_ptr(toLinear(s.cloudColour)));
    const Fog& fog = scene.fog;
    float fogAmount = 0.0f;
    if (fog.enabled) {
        // As fogged as the ground halfway to the far plane, so the horizon matches the floor.
        const float d = scene.camera.farM * 0.5f;
        fogAmount = fog.mode == FogMode::ExponentialSquared
                        ? 1.0f - std::exp(-(fog.densityPerM * d) * (fog.densityPerM * d))
                        : std::clamp((d - fog.startM) / std::max(fog.endM - fog.startM, 0.001f), 0.0f, 1.0f);
    }
    glUniform3fv(skyU.fogColour, 1, glm::value_ptr(toLinear(fog.colour)));
    glUniform1f(skyU.fogAmount, fogAmount);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    drawFullscreen();
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::drawParticles(const RenderScene& scene, const Eye& eye) {
    if (scene.particles.empty())
        return;
    const glm::vec3 right = scene.camera.right();
    const glm::vec3 up = scene.camera.up();
    // Unlit particles still dim at night: scale them by the brightness of the scene's light.
    const glm::vec3 light = scene.ambient.skyColour * scene.ambient.intensity +
                            scene.sun.colour * scene.sun.intensity * 0.6f;
    const float dim = std::clamp(glm::dot(light, glm::vec3(0.3f, 0.5f, 0.2f)), 0.15f, 1.0f);

    particle.use();
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, glm::value_ptr(eye.viewProj));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (int pass = 0; pass < 2; ++pass) {
        const bool additive = pass == 1;
        particleVertices.clear();
        for (const ParticleSystem* system : scene.particles) {
            if (!system || system->settings.additive != additive)
                continue;
            const float stretch = system->settings.stretchWithVelocity;
            for (const Particle& p : system->particles()) {
                const float size = system->sizeAt(p);
                glm::vec4 colour = system->colourAt(p);
                if (!additive)
                    colour = glm::vec4(glm::vec3(colour) * dim, colour.a);
                glm::vec3 axisA = right * (size * 0.5f);
                glm::vec3 axisB = up * (size * 0.5f);
                if (stretch > 0.0f && glm::dot(p.velocityMps, p.velocityMps) > 1e-6f) {
                    const glm::vec3 along = p.velocityMps * (stretch * 0.5f);
                    const glm::vec3 toEye = eye.positionM - p.positionM;
                    glm::vec3 side = glm::cross(along, toEye);
                    const float sideLength = glm::length(side);
                    side = sideLength > 1e-6f ? side / sideLength : right;
                    axisA = side * (size * 0.5f);
                    axisB = along + glm::normalize(along) * (size * 0.5f);
                }
                particleVertices.push_back({p.positionM - axisA - axisB, {0.0f, 0.0f}, colour});
                particleVertices.push_back({p.positionM + axisA - axisB, {1.0f, 0.0f}, colour});
                particleVertices.push_back({p.positionM + axisA + axisB, {1.0f, 1.0f}, colour});
                particleVertices.push_back({p.positionM - axisA + axisB, {0.0f, 1.0f}, colour});
            }
        }
        if (particleVertices.empty())
            continue;
        const std::size_t quads = particleVertices.size() / 4;
        stats.particles += static_cast<int>(quads);
        glBindVertexArray(particleVao);
        if (quads > particleQuadCapacity) {
            particleQuadCapacity = std::max(quads, particleQuadCapacity * 2);
            std::vector<std::uint32_t> indices;
            indices.reserve(particleQuadCapacity * 6);
            for (std::uint32_t q = 0; q < particleQuadCapacity; ++q) {
                const std::uint32_t k = q * 4;
                indices.insert(indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(indices), indices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(particleQuadCapacity * 4 * sizeof(ParticleVertex)),
                         nullptr, GL_STREAM_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytesOf(particleVertices), particleVertices.data());
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::drawFullscreen() const {
    glBindVertexArray(fullscreenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Renderer::Impl::drawEye(const RenderScene& scene, const Eye& eye) {
    drawItems(scene, eye);
    drawSky(scene, eye);
    drawParticles(scene, eye);
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

RendererResult Renderer::create(const std::string& glslVersionLine) {
    RendererResult result;
    auto impl = std::make_unique<Impl>();
    if (!impl->init(glslVersionLine, result.error))
        return result;
    result.renderer.reset(new Renderer(std::move(impl)));
    return result;
}

MeshId Renderer::createMesh(const MeshData& mesh) {
    if (!isWellFormed(mesh)) {
        Log::error("createMesh: attribute lengths or indices do not match the positions; "
                   "fill every attribute per vertex or leave it empty");
        return {};
    }
    const MeshId id = impl_->meshes.add({});
    impl_->uploadMesh(*impl_->meshes.get(id), mesh);
    return id;
}

bool Renderer::updateMesh(MeshId id, const MeshData& mesh) {
    GpuMesh* gpu = impl_->meshes.get(id);
    if (!gpu) {
        Log::warning("updateMesh: the mesh was destroyed; create a new one");
        return false;
    }
    if (!isWellFormed(mesh)) {
        Log::error("updateMesh: attribute lengths or indices do not match the positions");
        return false;
    }
    impl_->uploadMesh(*gpu, mesh);
    return true;
}

void Renderer::destroyMesh(MeshId id) {
    if (GpuMesh* gpu = impl_->meshes.get(id)) {
        glDeleteVertexArrays(1, &gpu->vao);
        glDeleteBuffers(1, &gpu->vbo);
        glDeleteBuffers(1, &gpu->ibo);
        impl_->meshes.remove(id);
    }
}

bool Renderer::isAlive(MeshId id) const { return impl_->meshes.get(id) != nullptr; }

TextureId Renderer::createTexture(const TextureImage& image, TextureUsage usage) {
    if (image.isEmpty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width * image.height) * 4) {
        Log::error("createTexture: the image is empty or its pixel count does not match its size");
        return {};
    }
    GpuTexture texture;
    glGenTextures(1, &texture.id);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint format = usage == TextureUsage::Colour ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, format, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return impl_->textures.add(texture);
}

void Renderer::destroyTexture(TextureId id) {
    if (GpuTexture* texture = impl_->textures.get(id)) {
        glDeleteTextures(1, &texture->id);
        impl_->textures.remove(id);
    }
}

MaterialId Renderer::createMaterial(const RenderMaterial& material) {
    return impl_->materials.add({material, impl_->looks.acquire(material)});
}

bool Renderer::updateMaterial(MaterialId id, const RenderMaterial& material) {
    MaterialSlot* slot = impl_->materials.get(id);
    if (!slot) {
        Log::warning("updateMaterial: the material was destroyed; create a new one");
        return false;
    }
    if (slot->material == material)
        return true;
    const std::uint32_t look = impl_->looks.acquire(material);
    impl_->looks.release(slot->look);
    *slot = {material, look};
    return true;
}

void Renderer::destroyMaterial(MaterialId id) {
    if (const MaterialSlot* slot = impl_->materials.get(id)) {
        impl_->looks.release(slot->look);
        impl_->materials.remove(id);
    }
}

const RenderMaterial* Renderer::material(MaterialId id) const {
    const MaterialSlot* slot = impl_->materials.get(id);
    return slot ? &slot->material : nullptr;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::render(const RenderScene& scene, int widthPx, int heightPx) {
    Impl& r = *impl_;
    r.stats = {};
    if (widthPx <= 0 || heightPx <= 0)
        return;

    r.drawList.clear();
    r.shadowList.clear();
    const glm::vec3 eyeCentre = scene.camera.positionM;
    for (std::uint32_t i = 0; i < scene.items.size(); ++i) {
        const DrawItem& item = scene.items[i];
        const MaterialSlot* slot = r.materials.get(item.material);
        if (!slot)
            continue;
        const RenderMaterial& material = slot->material;
        if (item.castsShadow && !material.transparent)
            r.shadowList.push_back({depthKey(material, item.mesh), i});
        std::uint64_t key;
        if (material.transparent) {
            const float distance = glm::length(glm::vec3(item.model[3]) - eyeCentre);
            const auto farFirst = static_cast<std::uint64_t>(
                0xffffffu - std::min(static_cast<std::uint32_t>(distance * 256.0f), 0xffffffu));
            key = (1ull << 63) | farFirst;
        } else {
            key = static_cast<std::uint64_t>(r.featuresOf(material)) << 61 |
                  static_cast<std::uint64_t>(slot->look) << 32 | item.mesh.index;
        }
        r.drawList.push_back({key, i});
    }
    std::sort(r.drawList.begin(), r.drawList.end(), byKey);
    std::sort(r.shadowList.begin(), r.shadowList.end(), byKey);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (scene.shadows.enabled)
        r.renderShadows(scene);
    else
        r.ensureShadowMap(scene.shadows);  // the shadow sampler always needs a depth texture
    r.setFrameUniforms(scene);

    const bool blur = scene.blur.enabled;
    if (blur)
        r.ensureSceneTarget(widthPx, heightPx);
    glBindFramebuffer(GL_FRAMEBUFFER, blur ? r.sceneFbo : 0);
    glViewport(0, 0, widthPx, heightPx);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);

    const Camera& camera = scene.camera;
    const int eyes = scene.stereo.enabled ? 2 : 1;
    const int eyeWidth = widthPx / eyes;
    const float aspect = static_cast<float>(eyeWidth) / static_cast<float>(heightPx);
    for (int e = 0; e < eyes; ++e) {
        const float shift = eyes == 1 ? 0.0f : (e == 0 ? -0.5f : 0.5f) * scene.stereo.eyeSeparationM;
        Camera eyeCamera = camera;
        eyeCamera.positionM += camera.right() * shift;
        const float focalPx = static_cast<float>(heightPx) * 0.5f /
                              std::tan(glm::radians(std::max(eyeCamera.fovYDegrees, 1.0f)) * 0.5f);
        const Eye eye{eyeCamera.positionM, eyeCamera.projection(aspect) * eyeCamera.view(),
                      e * eyeWidth, eyeWidth, focalPx};
        glViewport(eye.viewportX, 0, eye.viewportWidth, heightPx);
        r.drawEye(scene, eye);
    }

    if (blur) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, widthPx, heightPx);
        glDisable(GL_DEPTH_TEST);
        r.blur.use();
        glUniform2f(r.blurTexel, 1.0f / static_cast<float>(widthPx), 1.0f / static_cast<float>(heightPx));
        glUniform4f(r.blurFocus, std::max(scene.blur.area, 0.0f), scene.blur.offset,
                    std::max(scene.blur.maxRadiusPx, 0.0f), 0.0f);
        glUniform2f(r.blurNearFar, camera.nearM, camera.farM);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, r.sceneColour);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, r.sceneDepth);
        r.drawFullscreen();
        ++r.stats.drawCalls;
        glEnable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(0);
}

} // namespace cf
