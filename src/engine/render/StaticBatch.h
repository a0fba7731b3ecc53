#pragma once
// The static pieces' triangles in one buffer for the depth-only passes. Private to the render
// module.
#include "engine/render/GlProgram.h"
#include "engine/render/Handles.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {

struct GpuMesh;
struct DrawItem;

// Each vertex names its piece and the piece's model matrix sits in a float texture, so the
// depth shader computes exactly the positions an instanced draw of the piece alone would: the
// lit pass tests against the pre-pass with LEQUAL, and the shadow map must not move by a bit.
// Each pass still picks the pieces it draws frame by frame (culling, occluder choice); it only
// draws them with one call per culling mode instead of one per mesh.
class StaticBatch {
public:
    static constexpr std::uint32_t kNoPiece = ~0u;

    StaticBatch() = default;
    StaticBatch(const StaticBatch&) = delete;
    StaticBatch& operator=(const StaticBatch&) = delete;
    ~StaticBatch();

    bool init(const std::string& glslVersion, std::string& error);
    // Matches the batch to this frame's static items, rebuilding it when they or their poses
    // changed. Meshes that were ever updated stay out: they change too often to merge.
    void refresh(const std::vector<DrawItem>& items, const HandlePool<GpuMesh, MeshTag>& meshes);
    std::uint32_t pieceOf(std::uint32_t item) const {
        return item < pieceOfItem_.size() ? pieceOfItem_[item] : kNoPiece;
    }

    // One pass's picks: clear, add the pieces it draws, then draw them all.
    void clearPicks();
    void pick(std::uint32_t piece, bool doubleSided);
    struct Drawn {
        int drawCalls = 0;
        int triangles = 0;
    };
    Drawn drawPicks(const glm::mat4& viewProj);

private:
    struct Key {
        MeshId mesh;
        glm::mat4 model;
        bool operator==(const Key& o) const { return mesh == o.mesh && model == o.model; }
    };
    struct Piece {
        std::uint32_t firstIndex;
        std::uint32_t indexCount;
    };
    void rebuild(const HandlePool<GpuMesh, MeshTag>& meshes);

    GlProgram program_;
    GLint viewProj_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, models_ = 0;
    std::vector<Key> keys_;  // the pieces the buffer holds, in scene order
    std::vector<Key> frameKeys_;
    std::vector<Piece> pieces_;
    std::vector<std::uint32_t> pieceOfItem_;
    std::vector<GLuint> indices_;  // every piece's, pointing into the shared vertices
    std::array<std::vector<GLuint>, 2> picks_;  // back-face culled, double-sided
};

} // namespace cf
