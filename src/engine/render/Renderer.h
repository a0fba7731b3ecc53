#pragma once
#include "engine/render/Handles.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderScene.h"

#include <memory>
#include <string>

namespace cf {

enum class TextureUsage {
    Colour,  // sRGB albedo
    Data,    // normal maps and other linear data
};

struct RendererResult;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;  // of meshes, over every pass
    int itemsDrawn = 0;
    int itemsCulled = 0;
    int shadowCasters = 0;
    int particles = 0;
};

// Draws a RenderScene with GL ES 3.0 / GL 3.3. Needs the GL context current on the calling
// thread for its whole life; owns every GPU resource it hands out handles for.
class Renderer {
public:
    // `glslVersionLine` is the window's ("#version 300 es" or "#version 330 core").
    static RendererResult create(const std::string& glslVersionLine);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Meshes: an invalid MeshData (see isWellFormed) is refused with a logged message and an
    // invalid handle. Updating may change the vertex count (a road rebuilt, a dented prop).
    MeshId createMesh(const MeshData& mesh);
    bool updateMesh(MeshId id, const MeshData& mesh);
    // Rewrites only `range` of a mesh that keeps the sizes and attributes of its last upload
    // (refused, logged, otherwise): for one that changes a little every frame, nothing is
    // reallocated or sent again. The bounds grow to take in the rewritten vertices.
    bool updateMeshRange(MeshId id, const MeshData& mesh, const MeshRange& range);
    void destroyMesh(MeshId id);
    bool isAlive(MeshId id) const;

    // Mipmapped, repeat-wrapped, trilinear.
    TextureId createTexture(const TextureImage& image, TextureUsage usage = TextureUsage::Colour);
    void destroyTexture(TextureId id);

    MaterialId createMaterial(const RenderMaterial& material);
    bool updateMaterial(MaterialId id, const RenderMaterial& material);
    void destroyMaterial(MaterialId id);
    const RenderMaterial* material(MaterialId id) const;

    // Frees the shader variants built for the materials, lights and sky drawn so far; the next
    // frames build again those they use. For a change of scene: on a
    // software driver each variant holds a megabyte or more of compiled code.
    void releaseShaderVariants();

    // Draws into the default framebuffer's (0, 0, width, height). Items whose mesh or material
    // is gone are skipped.
    void render(const RenderScene& scene, int widthPx, int heightPx);
    const RenderStats& stats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct RendererResult {
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

} // namespace cf
