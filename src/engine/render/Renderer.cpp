/*
 * Keeps meshes, textures and materials on the GPU behind handles and draws a RenderScene with
 * them. Handles are looked up on every use, so one that was destroyed is skipped or reported
 * instead of followed. A frame sorts its items into a draw list and a shadow list, prepares the
 * shadow map, draws each eye into the window or a smaller scene target, and in the latter case
 * finishes with a blur or upscale pass. Lit, sky and full-screen programs are built when first
 * asked for and kept until released. A current GL context is needed throughout, including for
 * destruction.
 */
#include "engine/render/RendererImpl.h"

#include "engine/core/Log.h"
#include "engine/render/Mipmaps.h"
#include "engine/render/Shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace cf {
namespace {

// A vertex holds the attributes the mesh has, one after another. Whole arrays in turn would
// serve the GPU as well, but the driver merges the arrays of a small mesh into one binding and
// compiles its vertex fetch anew for every mesh size it meets, a few hundred kilobytes each.
struct AttributeArray {
    GLuint attribute;
    GLint components;   // floats per vertex
    const float* data;  // null when the mesh leaves it out
};

// Null marks an attribute the mesh lacks. The pointer leads into the vector's own storage, so it
// holds only while the mesh is alive and unchanged.
template <class T>
const float* floatsOf(const std::vector<T>& v) {
    return v.empty() ? nullptr : glm::value_ptr(v.front());
}

// The order here is the order inside a vertex. writeVertices and the offsets in uploadMesh both
// walk this array and skip the null entries, so they agree without a separate layout table.
std::array<AttributeArray, 8> attributeArrays(const MeshData& mesh) {
    return {{
        {kPosition, 3, floatsOf(mesh.positions)},
        {kNormal, 3, floatsOf(mesh.normals)},
        {kTangent, 4, floatsOf(mesh.tangents)},
        {kColour, 4, floatsOf(mesh.colours)},
        {kUv0, 2, floatsOf(mesh.uvs[0])},
        {kUv1, 2, floatsOf(mesh.uvs[1])},
        {kUv2, 2, floatsOf(mesh.uvs[2])},
        {kUv3, 2, floatsOf(mesh.uvs[3])},
    }};
}

// Bytes per vertex, counting present attributes: positions, normals and uv set 0 make 12 + 12 + 8
// = 32.
GLsizei vertexStride(const std::array<AttributeArray, 8>& arrays) {
    GLsizei stride = 0;
    for (const AttributeArray& a : arrays)
        if (a.data)
            stride += a.components * static_cast<GLsizei>(sizeof(float));
    return stride;
}

// Writes vertices [first, first + count) into the bound vertex buffer, straight into its store.
void writeVertices(const std::array<AttributeArray, 8>& arrays, GLsizei stride, std::size_t first,
                   std::size_t count) {
    // Mapping a range of zero length is a GL error.
    if (count == 0)
        return;
    const auto bytes = static_cast<GLsizeiptr>(stride);
    // Invalidating the range tells the driver that its old bytes are not needed, so it need not
    // preserve them. This is sound because the loop below fills every byte of it; vertices outside
    // the range keep their values.
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, bytes * static_cast<GLsizeiptr>(first),
                                    bytes * static_cast<GLsizeiptr>(count),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped) {
        Log::error("mesh upload: the driver could not map the vertex buffer");
        return;
    }
    auto* out = static_cast<float*>(mapped);
    // The mapped pointer starts at vertex `first`, while the source arrays are indexed from vertex
    // 0. copy_n returns the place after what it wrote, which packs the attributes with no gaps.
    for (std::size_t v = first; v < first + count; ++v)
        for (const AttributeArray& a : arrays)
            if (a.data)
                out = std::copy_n(a.data + v * static_cast<std::size_t>(a.components),
                                  a.components, out);
    if (glUnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE)
        Log::error("mesh upload: the driver lost the vertex buffer's contents");
}

// Where the last triangle of indices [from, to) that has an area ends; `from` if none has.
GLsizei endOfLastTriangle(const std::vector<std::uint32_t>& indices, std::size_t from, std::size_t to) {
    // Starts from a whole number of triangles (14 indices start at 12) and steps back. Comparing
    // with from + 3 rather than subtracting keeps the unsigned arithmetic from passing below zero.
    // Indices 0 1 2 5 5 5 give 3.
    for (std::size_t end = to - to % 3; end >= from + 3; end -= 3) {
        const std::uint32_t a = indices[end - 3], b = indices[end - 2], c = indices[end - 1];
        if (a != b && b != c && a != c)
            return static_cast<GLsizei>(end);
    }
    return static_cast<GLsizei>(from);
}

// Sends `range` of a mesh laid out as in its last upload again.
void uploadMeshRange(GpuMesh& gpu, const MeshData& mesh, const MeshRange& range) {
    // The index buffer binding belongs to the vertex array, so binding that is enough for the
    // index upload below. The vertex buffer binding does not, and is made separately.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    writeVertices(attributeArrays(mesh), gpu.vertexStride, range.firstVertex, range.vertexCount);
    if (range.indexCount > 0)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(range.firstIndex * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(range.indexCount * sizeof(std::uint32_t)),
                        mesh.indices.data() + range.firstIndex);
    glBindVertexArray(0);
    const std::size_t end = range.firstIndex + range.indexCount;
    // The drawn count only grows here: with 300 drawn and a range ending at 360 whose last 30
    // indices are degenerate, it becomes 330. Triangles collapsed below the old count are still
    // submitted but cover no pixels.
    if (end > static_cast<std::size_t>(gpu.drawnIndexCount))
        gpu.drawnIndexCount = endOfLastTriangle(mesh.indices, static_cast<std::size_t>(gpu.drawnIndexCount), end);
    // The bounds only grow as well, since shrinking them would mean visiting every vertex. They
    // still enclose the mesh when vertices move inwards; a full uploadMesh makes them tight again.
    for (std::size_t i = range.firstVertex; i < range.firstVertex + range.vertexCount; ++i) {
        gpu.bounds.min = glm::min(gpu.bounds.min, mesh.positions[i]);
        gpu.bounds.max = glm::max(gpu.bounds.max, mesh.positions[i]);
    }
}

} // namespace

// GL ignores the name 0 in its delete calls, so targets that were never made, or were already
// released, need no test here.
Renderer::Impl::~Impl() {
    meshes.forEach([](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    });
    textures.forEach([](GpuTexture& t) { glDeleteTextures(1, &t.id); });
    const GLuint ownTextures[] = {shadowTexture, sceneColour, sceneDepth, whiteAlbedo};
    glDeleteTextures(4, ownTextures);
    const GLuint fbos[] = {shadowFbo, sceneFbo};
    glDeleteFramebuffers(2, fbos);
    const GLuint vaos[] = {fullscreenVao, particleVao};
    glDeleteVertexArrays(2, vaos);
    const GLuint buffers[] = {fullscreenVbo, particleVbo, particleIbo, instanceVbo, frameUbo};
    glDeleteBuffers(5, buffers);
}

bool Renderer::Impl::init(const std::string& version, std::string& error) {
    glslVersion = version;
    // The simplest and the fullest variants up front, so a broken shader fails here. Neither is
    // kept: a linked program holds the driver's compiled code, a megabyte or more on a software
    // driver, and the draws build the variants they use.
    if (!litVariant(0, 0, 0, 0, error) ||
        !litVariant(kMaxPointLights, kShadowKinds - 1, kFogModes - 1, kMaterialFeatureSets - 1, error) ||
        !depth.build(version, shaders::kDepthVertex, shaders::kDepthFragment, "depth", error) ||
        !skyVariant(kSkyVariants - 1, error) ||
        !particle.build(version, shaders::kParticleVertex, shaders::kParticleFragment,
                        "particle", error))
        return false;
    // The first slot belongs to the all-zero variant and the last to the fullest one, as
    // litVariant's index runs. The depth and particle programs stay, because their uniform
    // locations are read next.
    litVariants.front().reset();
    litVariants.back().reset();
    skyVariants.back().reset();
    depthViewProj = depth.uniform("uViewProj");
    particleViewProj = particle.uniform("uViewProj");

    // One triangle that covers the screen.
    const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    // The long side, x + y = 2, passes through the corner (1, 1), so the whole -1..1 square is
    // inside. One triangle leaves no diagonal across the picture where two would meet.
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
    // Recorded in the vertex array, so it must happen while particleVao is bound and stay bound
    // until that is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    // Each pointer call ties the attribute to the buffer bound at that moment, so the buffer can
    // be filled later without repeating this setup. The null offset relies on the position being
    // first in ParticleVertex.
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
    // 2x2 with its mip level, sampled like every albedo: the driver's code for the albedo
    // variants then serves it too.
    whiteAlbedo = uploadTexture({2, 2, std::vector<std::uint8_t>(16, 255)}, TextureUsage::Colour);

    // Defaults for attributes a mesh leaves out; this is context state, not VAO state.
    glVertexAttrib3f(kNormal, 0.0f, 1.0f, 0.0f);
    // Code sharing the context that changes one of these values changes how every mesh without
    // that attribute is drawn.
    glVertexAttrib4f(kTangent, 1.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(kColour, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kUv0, 0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

// Returns the stored program or builds it. On failure it fills `error`, returns null and leaves
// the slot empty, so the next request tries again. The variant stays owned by litVariants, so the
// pointer dies when the slot is reset.
LitVariant* Renderer::Impl::litVariant(std::size_t pointLights, int shadow, int fog, int features,
                                       std::string& error) {
    // A mixed-radix index: each parameter is a digit whose base is its number of values, so
    // different combinations get different slots as long as every argument is below its limit.
    // features is the fastest digit, pointLights the slowest.
    std::unique_ptr<LitVariant>& slot =
        litVariants[((pointLights * kShadowKinds + static_cast<std::size_t>(shadow)) * kFogModes +
                     static_cast<std::size_t>(fog)) * kMaterialFeatureSets +
                    static_cast<std::size_t>(features)];
    if (slot)
        return slot.get();
    // Kinds 0 and 1 are modes of their own; from 2 upwards the mode stays 2 and the radius grows.
    // Kind 2 gives radius 0, kind 4 gives radius 2.
    const int radius = std::max(shadow - 2, 0);
    // The version line has to come first, as GLSL allows no other directive before it.
    const std::string header = glslVersion + "\n#define MAX_POINT_LIGHTS " + std::to_string(kMaxPointLights) +
                               "\n#define POINT_LIGHTS " + std::to_string(pointLights) +
                               "\n#define SHADOW_MODE " + std::to_string(std::min(shadow, 2)) +
                               "\n#define SHADOW_RADIUS " + std::to_string(radius) +
                               "\n#define FOG_MODE " + std::to_string(fog) +
                               "\n#define HAS_NORMAL_MAP " + std::to_string(features & kHasNormalMap ? 1 : 0) +
                               "\n#define HAS_VERTEX_COLOUR " + std::to_string(features & kHasVertexColour ? 1 : 0);
    auto variant = std::make_unique<LitVariant>();
    const std::string vertex = std::string(shaders::kLitFrameBlock) + shaders::kLitVertex;
    const std::string fragment = std::string(shaders::kLitFrameBlock) + shaders::kLitFragment;
    if (!variant->program.build(header, vertex.c_str(), fragment.c_str(), "lit", error))
        return nullptr;
    // Uniform locations exist only once a program is linked, and can differ between variants, so
    // each one fetches its own.
    variant->u.fetch(variant->program);
    slot = std::move(variant);
    return slot.get();
}

// Follows the same build-once pattern as litVariant; the feature bits themselves are the index.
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

namespace {

// A full-screen pass's program, built on the first frame that needs it; false, logged, if the
// driver fails it.
bool buildFullscreenProgram(GlProgram& program, const std::string& glslVersion, const char* fragment,
                            const char* name) {
    std::string error;
    if (program.build(glslVersion, shaders::kFullscreenVertex, fragment, name, error))
        return true;
    // Stops a debug build at once; with asserts off, the error is logged and the caller gets
    // false.
    assert(false && "the full-screen shaders compile");
    Log::error(error);
    return false;
}

} // namespace

// Returns null if the program cannot be built and stores nothing, so the next frame that asks
// tries again. The caller then has no pass to draw with.
const BlurPass* Renderer::Impl::blurPass() {
    if (blur)
        return blur.get();
    auto pass = std::make_unique<BlurPass>();
    if (!buildFullscreenProgram(pass->program, glslVersion, shaders::kBlurFragment, "blur"))
        return nullptr;
    pass->program.use();
    // Sampler units are kept by the program, so setting them once is enough. They must match the
    // units render binds: colour on 0, depth on 1.
    glUniform1i(pass->program.uniform("uColour"), 0);
    glUniform1i(pass->program.uniform("uDepth"), 1);
    pass->texel = pass->program.uniform("uTexel");
    pass->focus = pass->program.uniform("uFocus");
    pass->nearFar = pass->program.uniform("uNearFar");
    blur = std::move(pass);
    return blur.get();
}

// Built on demand like the blur; the source size is the one uniform that render sets for each
// draw.
const UpscalePass* Renderer::Impl::upscalePass() {
    if (upscale)
        return upscale.get();
    auto pass = std::make_unique<UpscalePass>();
    if (!buildFullscreenProgram(pass->program, glslVersion, shaders::kUpscaleFragment, "upscale"))
        return nullptr;
    pass->program.use();
    glUniform1i(pass->program.uniform("uColour"), 0);
    pass->sourceSize = pass->program.uniform("uSourceSize");
    upscale = std::move(pass);
    return upscale.get();
}

// Serves both first uploads and full updates. The GL names are made once and reused, so an update
// may change the vertex count, index count and set of attributes under the same handle.
void Renderer::Impl::uploadMesh(GpuMesh& gpu, const MeshData& mesh) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    const auto arrays = attributeArrays(mesh);
    const GLsizei stride = vertexStride(arrays);
    const GLsizeiptr total = static_cast<GLsizeiptr>(stride) * static_cast<GLsizeiptr>(mesh.vertexCount());
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // A first upload is static; one that is updated again is likely to change often.
    const GLenum usage = gpu.vboBytes ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // vboBytes is the buffer's capacity, not its use. With 1000 bytes held, an upload of 600
    // reuses them, while 1200 or 400 allocates anew, so small changes cost no reallocation and a
    // large shrink gives memory back. The new store is empty until writeVertices fills it.
    if (total > gpu.vboBytes || total < gpu.vboBytes / 2) {
        glBufferData(GL_ARRAY_BUFFER, total, nullptr, usage);
        gpu.vboBytes = total;
    }
    writeVertices(arrays, stride, 0, mesh.vertexCount());
    std::size_t offset = 0;
    for (const AttributeArray& a : arrays) {
        // An earlier upload may have enabled this attribute. Left on, it would read with an
        // outdated offset; switched off, it takes the constant default set in init.
        if (!a.data) {
            glDisableVertexAttribArray(a.attribute);
            continue;
        }
        glEnableVertexAttribArray(a.attribute);
        glVertexAttribPointer(a.attribute, a.components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(a.components) * sizeof(float);
    }
    // A divisor of 1 advances these seven attributes once per instance instead of once per vertex.
    // They get no pointers in this method.
    for (GLuint a = 0; a < 7; ++a) {
        glEnableVertexAttribArray(kInstanceModel + a);
        glVertexAttribDivisor(kInstanceModel + a, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    const GLsizeiptr indexBytes = bytesOf(mesh.indices);
    // The same capacity rule as for the vertices, but the indices go in directly because they need
    // no interleaving.
    if (indexBytes > gpu.iboBytes || indexBytes < gpu.iboBytes / 2) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, mesh.indices.data(), usage);
        gpu.iboBytes = indexBytes;
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, mesh.indices.data());
    }
    // Unbound so that a later index buffer binding elsewhere cannot replace the one recorded for
    // this mesh.
    glBindVertexArray(0);
    // These sizes are what updateMeshRange compares with before it accepts a partial upload.
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.vertexCount = mesh.vertexCount();
    gpu.vertexStride = stride;
    // Degenerate triangles at the end are left out of the draw, so a mesh can reserve index space
    // for later: 900 indices whose last 300 are all zero give 600 if the triangle before them has
    // an area.
    gpu.drawnIndexCount = endOfLastTriangle(mesh.indices, 0, mesh.indices.size());
    gpu.bounds = computeBounds(mesh);
}

// Does nothing while the clamped resolution is unchanged. A new one gives the existing texture new
// storage. In that case the shadow framebuffer is left bound, so whoever draws next must bind
// their own.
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
        // Sampling now returns the result of a comparison instead of a depth: 1 where the
        // reference is no farther than the stored value.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Linear filtering on a depth-compare texture gives a free 2x2 PCF per tap, so even
        // hard shadows have no staircase edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // There is no colour attachment, so colour output and reads are turned off; desktop GL may
        // otherwise treat the framebuffer as incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowResolution = resolution;
    }
}

// Gives both textures new storage whenever the size changes, so a resolution scale that varies
// from frame to frame allocates each time.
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
    // The target has a single level, and the default minifying filter expects mipmaps; without
    // this the texture would be incomplete and read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, sceneDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Depth is read unfiltered, because a blend of near and far across an edge would be a distance
    // at which nothing stands.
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

// Drawing straight into the window needs no scene target: its megabytes go back until the
// scale drops or a blur asks for it again.
void Renderer::Impl::releaseSceneTarget() {
    if (!sceneFbo)
        return;
    const GLuint ownTextures[] = {sceneColour, sceneDepth};
    glDeleteTextures(2, ownTextures);
    glDeleteFramebuffers(1, &sceneFbo);
    // Clearing the names keeps the destructor from deleting them again, since GL may have reused
    // them by then. Clearing the size keeps ensureSceneTarget from returning early when the same
    // size is asked for next.
    sceneFbo = sceneColour = sceneDepth = 0;
    sceneWidth = sceneHeight = 0;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as deleting it through a unique_ptr requires.
Renderer::~Renderer() = default;

// Either `renderer` is set or it stays null and `error` tells why. On failure the half-built Impl
// is destroyed on return, which deletes the GL objects it had made.
RendererResult Renderer::create(const std::string& glslVersionLine) {
    RendererResult result;
    auto impl = std::make_unique<Impl>();
    if (!impl->init(glslVersionLine, result.error))
        return result;
    result.renderer.reset(new Renderer(std::move(impl)));
    return result;
}

// Checks the mesh before taking a slot, so a rejected one uses up nothing and the caller gets a
// default id.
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

// Replaces the whole mesh under the same id. When it returns false, the GPU copy is as it was.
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

// Takes the complete mesh but sends just the range. The attributes must be the same as in the last
// full upload, because their offsets are not set again here.
bool Renderer::updateMeshRange(MeshId id, const MeshData& mesh, const MeshRange& range) {
    GpuMesh* gpu = impl_->meshes.get(id);
    if (!gpu) {
        Log::warning("updateMeshRange: the mesh was destroyed; create a new one");
        return false;
    }
    // Ends are exclusive: with 100 vertices, first 90 and count 10 fits, count 11 does not.
    const bool inside = range.firstVertex + range.vertexCount <= mesh.vertexCount() &&
                        range.firstIndex + range.indexCount <= mesh.indices.size();
    if (!isWellFormed(mesh) || !inside || static_cast<GLsizei>(mesh.indices.size()) != gpu->indexCount ||
        mesh.vertexCount() != gpu->vertexCount || vertexStride(attributeArrays(mesh)) != gpu->vertexStride) {
        Log::error("updateMeshRange: the range lies outside the mesh or its sizes changed since it was "
                   "uploaded; use updateMesh");
        return false;
    }
    uploadMeshRange(*gpu, mesh, range);
    return true;
}

// A stale id is ignored, so destroying twice does no harm. The GL names go first, as the slot's
// contents are not to be used after remove.
void Renderer::destroyMesh(MeshId id) {
    if (GpuMesh* gpu = impl_->meshes.get(id)) {
        glDeleteVertexArrays(1, &gpu->vao);
        glDeleteBuffers(1, &gpu->vbo);
        glDeleteBuffers(1, &gpu->ibo);
        impl_->meshes.remove(id);
    }
}

bool Renderer::isAlive(MeshId id) const { return impl_->meshes.get(id) != nullptr; }

// Expects an image that createTexture would accept. Colour images are stored as sRGB, so sampling
// converts them to linear light; other data, such as normals, is read back as written.
GLuint Renderer::Impl::uploadTexture(const TextureImage& image, TextureUsage usage) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint format = usage == TextureUsage::Colour ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, format, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // Each level from the one above it.
    const TextureImage* above = &image;
    TextureImage level;
    // Runs down to 1 x 1, because the mipmapped filter below needs the full chain: 512 x 256 gets
    // nine more levels. From the second round `above` points at `level` itself, which works since
    // the next level is finished before it is assigned.
    for (GLint i = 1; above->width > 1 || above->height > 1; ++i) {
        level = nextMipLevel(*above, usage == TextureUsage::Colour);
        glTexImage2D(GL_TEXTURE_2D, i, format, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.rgba.data());
        above = &level;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id;
}

// The size check matters because GL reads width * height * 4 bytes from the pointer and cannot
// know how long the vector is.
TextureId Renderer::createTexture(const TextureImage& image, TextureUsage usage) {
    if (image.isEmpty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width * image.height) * 4) {
        Log::error("createTexture: the image is empty or its pixel count does not match its size");
        return {};
    }
    return impl_->textures.add({impl_->uploadTexture(image, usage)});
}

// Materials may still name the texture. render looks the id up again and then sorts them with
// those that have no albedo.
void Renderer::destroyTexture(TextureId id) {
    if (GpuTexture* texture = impl_->textures.get(id)) {
        glDeleteTextures(1, &texture->id);
        impl_->textures.remove(id);
    }
}

// The look number goes into the sort key in render. The one acquired here is given back by
// updateMaterial or destroyMaterial.
MaterialId Renderer::createMaterial(const RenderMaterial& material) {
    return impl_->materials.add({material, impl_->looks.acquire(material)});
}

bool Renderer::updateMaterial(MaterialId id, const RenderMaterial& material) {
    MaterialSlot* slot = impl_->materials.get(id);
    if (!slot) {
        Log::warning("updateMaterial: the material was destroyed; create a new one");
        return false;
    }
    // An unchanged material costs one comparison and leaves its look alone, so this may be called
    // every frame.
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

// Null for a destroyed material. The pointer leads into the slot table, so it should be used at
// once and not kept.
const RenderMaterial* Renderer::material(MaterialId id) const {
    const MaterialSlot* slot = impl_->materials.get(id);
    return slot ? &slot->material : nullptr;
}

// Drops the programs that are rebuilt on demand; the next frames pay for compiling what they use.
// The depth and particle programs are not among them, since init alone builds those.
void Renderer::releaseShaderVariants() {
    Impl& r = *impl_;
    for (auto& variant : r.litVariants) variant.reset();
    for (auto& variant : r.skyVariants) variant.reset();
    r.blur.reset();
    r.upscale.reset();
    // It may point at a variant freed above, and a new one could land at the same address and be
    // mistaken for already bound.
    r.boundLit = nullptr;
}

// Figures for the latest render call. The reference stays the same object, so copy it to compare
// frames.
const RenderStats& Renderer::stats() const { return impl_->stats; }

// Sets the GL state it depends on, as other code may have drawn in the same context. On return the
// window's framebuffer is bound, with depth testing on. A window without area clears the figures
// and draws nothing.
void Renderer::render(const RenderScene& scene, int widthPx, int heightPx) {
    Impl& r = *impl_;
    r.stats = {};
    if (widthPx <= 0 || heightPx <= 0)
        return;

    // The lists live in Impl so that their memory is reused from frame to frame.
    r.drawList.clear();
    r.shadowList.clear();
    const glm::vec3 eyeCentre = scene.camera.positionM;
    for (std::uint32_t i = 0; i < scene.items.size(); ++i) {
        const DrawItem& item = scene.items[i];
        const MaterialSlot* slot = r.materials.get(item.material);
        if (!slot)
            continue;
        const RenderMaterial& material = slot->material;
        // Transparent items cast no shadow, whatever their flag says. This list has its own key,
        // as a depth pass has fewer states to group by.
        if (item.castsShadow && !material.transparent)
            r.shadowList.push_back({depthKey(material, item.mesh), i});
        std::uint64_t key;
        if (material.transparent) {
            // Measured to the object's origin, not its nearest surface, so large transparent
            // objects that overlap can sort unexpectedly.
            const float distance = glm::length(glm::vec3(item.model[3]) - eyeCentre);
            // Steps of 1/256 metre in 24 bits, reversed so that an ascending sort draws far things
            // first: 10 m gives 16774655, 20 m the smaller 16772095. Beyond about 65 km all share
            // the value 0.
            const auto farFirst = static_cast<std::uint64_t>(
                0xffffffu - std::min(static_cast<std::uint32_t>(distance * 256.0f), 0xffffffu));
            // The top bit puts every transparent item after the opaque ones, which blending needs.
            key = (1ull << 63) | farFirst;
        } else {
            // By variant, and within one those with an albedo of their own after those without.
            const std::uint64_t ownAlbedo = r.textures.get(material.albedo) ? 1 : 0;
            // From the top: features in bits 61 and 62, own albedo in bit 60, look in 32 to 59,
            // mesh below. Features 3 with an albedo give 7 in the top nibble, still under the
            // transparent bit. A third feature bit would collide with it, and a look number must
            // stay below 2^28. Equal materials and meshes end up side by side.
            key = (static_cast<std::uint64_t>(r.featuresOf(material)) << 1 | ownAlbedo) << 60 |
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
    const float scale = std::clamp(scene.resolutionScale, 0.25f, 1.0f);
    const int windowWidthPx = widthPx, windowHeightPx = heightPx;
    // From here on, the size the scene is drawn at.
    if (scale < 1) {
        // Rounded to nearest and kept at 1 or more: 1281 at half scale gives 641, and a one-pixel
        // side at 0.25 stays 1 instead of becoming 0.
        widthPx = std::max(1, static_cast<int>(std::lround(static_cast<float>(widthPx) * scale)));
        heightPx = std::max(1, static_cast<int>(std::lround(static_cast<float>(heightPx) * scale)));
    }
    // The blur reads colour and depth as textures, so it needs the scene target even at full
    // scale.
    const bool offscreen = blur || scale < 1;
    if (offscreen)
        r.ensureSceneTarget(widthPx, heightPx);
    else
        r.releaseSceneTarget();
    // Bound explicitly for the window too, since preparing the shadow map can leave its
    // framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? r.sceneFbo : 0);
    glViewport(0, 0, widthPx, heightPx);
    // glClear obeys the depth mask; with writes off, last frame's depth would remain and hide new
    // geometry.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);

    const Camera& camera = scene.camera;
    const int eyes = scene.stereo.enabled ? 2 : 1;
    // With an odd width the halves are rounded down and the last column keeps the clear colour.
    // The aspect comes from one eye's width, so each half shows an undistorted picture.
    const int eyeWidth = widthPx / eyes;
    const float aspect = static_cast<float>(eyeWidth) / static_cast<float>(heightPx);
    for (int e = 0; e < eyes; ++e) {
        const float shift = eyes == 1 ? 0.0f : (e == 0 ? -0.5f : 0.5f) * scene.stereo.eyeSeparationM;
        Camera eyeCamera = camera;
        // Each eye moves half the separation sideways, 0.032 m at the default. Both keep the same
        // viewing direction.
        eyeCamera.positionM += camera.right() * shift;
        // Pixels covered by one metre seen from one metre away: 1080 pixels at 60 degrees give
        // about 935. The floor of 1 degree keeps the tangent away from zero.
        const float focalPx = static_cast<float>(heightPx) * 0.5f /
                              std::tan(glm::radians(std::max(eyeCamera.fovYDegrees, 1.0f)) * 0.5f);
        const EyeView eye{eyeCamera.positionM, eyeCamera.projection(aspect) * eyeCamera.view(),
                      e * eyeWidth, eyeWidth, focalPx};
        glViewport(eye.viewportX, 0, eye.viewportWidth, heightPx);
        r.drawEye(scene, eye);
    }

    if (offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidthPx, windowHeightPx);
        // The full-screen triangle must not be tested against whatever depth the window holds.
        glDisable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, r.sceneColour);
        // The passes are alternatives: when the scene is both blurred and scaled down, the blur
        // also stretches it over the window, with texel sizes taken from the smaller target.
        if (blur) {
            if (const BlurPass* pass = r.blurPass()) {
                pass->program.use();
                glUniform2f(pass->texel, 1.0f / static_cast<float>(widthPx), 1.0f / static_cast<float>(heightPx));
                glUniform4f(pass->focus, std::max(scene.blur.area, 0.0f), scene.blur.offset,
                            std::max(scene.blur.maxRadiusPx, 0.0f), 0.0f);
                glUniform2f(pass->nearFar, camera.nearM, camera.farM);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, r.sceneDepth);
                r.drawFullscreen();
                ++r.stats.drawCalls;
                // Back to unit 0, the one the code above starts from, so later texture calls do
                // not land on unit 1 by accident.
                glActiveTexture(GL_TEXTURE0);
            }
        } else if (const UpscalePass* pass = r.upscalePass()) {
            // Drawn rather than blitted, so that the stretch keeps edges crisp (kUpscaleFragment).
            pass->program.use();
            glUniform2f(pass->sourceSize, static_cast<float>(widthPx), static_cast<float>(heightPx));
            r.drawFullscreen();
            ++r.stats.drawCalls;
        }
        glEnable(GL_DEPTH_TEST);
    }
    glViewport(0, 0, windowWidthPx, windowHeightPx); // for what is drawn over the scene
    glBindVertexArray(0);
}

} // namespace cf
