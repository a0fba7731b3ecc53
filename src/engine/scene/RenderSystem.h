#pragma once
#include "engine/components/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderScene.h"
#include "engine/render/TextureLibrary.h"
#include "engine/scene/DynamicResolution.h"
#include "engine/scene/EngineSystem.h"

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cf {

// Draws the active scene: walks its mesh renderers, lights and camera, and hands the frame
// to the renderer. Meshes are made once per shape; materials once per renderer slot.
class RenderSystem {
public:
    // `textures` are the procedural textures in the making (see makeTextureSet); each is
    // uploaded when first drawn. Those the first textured frame leaves unused are dropped when
    // `cache` can give them back, rather than kept for a scene that may never come. Without a
    // set, each texture is made (or read from `cache`) when first drawn.
    explicit RenderSystem(Renderer& renderer, std::future<TextureSet> textures = {},
                          const GeneratedCache* cache = nullptr)
        : renderer_(renderer), texturesInTheMaking_(std::move(textures)), cache_(cache) {}

    int graphicsQuality = 2; // 0..4, picks the shadow settings
    int pointLightBudget = 4; // lamps lighting a frame, the nearest to the camera
    BlurSettings blur;
    bool stereo = false;

    void render(Scene& scene, int widthPx, int heightPx, float dt);
    // How long the last frame worked (without waiting for the frame-rate cap) and the rate
    // the window aims at (0: none): the resolution scale follows them.
    void frameWorked(float busySeconds, int targetFps);
    float resolutionScale() const { return resolution_.scale(); }
    // A scene was replaced: its renderers' materials and the shader variants it drew with go.
    void forgetScene();

private:
    // What a renderer was drawn with last frame: an unchanged one skips the lookups by shape
    // text and texture name, which cost more than its draw with a city's thousands of them.
    struct Drawn {
        MeshShape shape;
        MeshId mesh;
        std::vector<Material> materials;
        std::vector<MaterialId> ids;
    };

    MeshId meshFor(const MeshShape& shape);
    MeshId shapeMeshFor(const MeshRenderer& renderer, Drawn& drawn);
    // A renderer's own mesh, uploaded again whenever it was replaced, or in part where it
    // was rewritten.
    MeshId ownMeshFor(MeshRenderer& renderer);
    TextureId textureFor(const std::string& name);
    std::vector<MaterialId>& materialsFor(const MeshRenderer& renderer, Drawn& drawn);

    Renderer& renderer_;
    RenderScene frame_;
    std::map<std::string, MeshId> meshes_;
    std::map<std::string, TextureId> textures_;
    std::future<TextureSet> texturesInTheMaking_;
    TextureSet images_; // each dropped once uploaded
    const GeneratedCache* cache_;
    std::unordered_map<const MeshRenderer*, Drawn> drawn_;
    struct OwnMesh {
        MeshId id;
        std::uint64_t stamp = 0;
    };
    std::unordered_map<const MeshRenderer*, OwnMesh> ownMeshes_;
    ParticleSystem rain_{rainPreset()};
    DynamicResolution resolution_;
};

} // namespace cf
