/*
 * Merges the static items' meshes into one vertex buffer, tags each vertex with its piece number
 * and keeps the pieces' model matrices in a texture. Each frame, refresh compares the items with
 * the held keys and calls rebuild only when they differ. A pass then calls clearPicks, pick for
 * each piece it wants and drawPicks, which uploads the gathered indices and draws them in at most
 * two calls. Piece numbers come from pieceOf and hold only until the next refresh. init must have
 * succeeded before any of this.
 */
#include "engine/render/StaticBatch.h"

#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace cf {
namespace {

constexpr int kPiecesPerRow = 256;  // four texels each

struct BatchVertex {
    glm::vec3 position;  // object space, as the piece's own mesh has it
    float piece;         // exact up to 2^24 pieces
};

// Reads back a buffer's leading bytes; the meshes keep no copy on the CPU.
template <class T>
std::vector<T> readBuffer(GLuint buffer, std::size_t count) {
    std::vector<T> out(count);
    if (count == 0)
        return out;
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(T));
    // The copy-read target leaves the array and element buffer bindings alone, so a bound VAO
    // keeps its index buffer.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    if (const void* data = glMapBufferRange(GL_COPY_READ_BUFFER, 0, bytes, GL_MAP_READ_BIT)) {
        std::memcpy(out.data(), data, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_COPY_READ_BUFFER);
    } else {
        // A failed mapping gives an empty vector; a piece whose indices could not be read gets a
        // count of 0 and adds nothing when picked.
        out.clear();
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return out;
}

struct MeshCopy {
    std::vector<glm::vec3> positions;
    std::vector<GLuint> indices;
};

} // namespace

// GL ignores the name 0, so this also works after init stopped at the shader and made no objects.
StaticBatch::~StaticBatch() {
    glDeleteVertexArrays(1, &vao_);
    const GLuint buffers[] = {vbo_, ibo_};
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &models_);
}

bool StaticBatch::init(const std::string& glslVersion, std::string& error) {
    const std::string header = glslVersion + "\n#define PIECES_PER_ROW " + std::to_string(kPiecesPerRow);
    if (!program_.build(header, shaders::kStaticDepthVertex, shaders::kDepthFragment, "static depth", error))
        return false;
    viewProj_ = program_.uniform("uViewProj");
    program_.use();
    glUniform1i(program_.uniform("uPieceModels"), kPieceModelsUnit);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchVertex, piece)));
    // The VAO records this binding, which is how drawPicks reaches ibo_ by binding vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);

    glGenTextures(1, &models_);
    glBindTexture(GL_TEXTURE_2D, models_);
    // Only level 0 is ever uploaded, and the default minifying filter would need mipmaps; blending
    // neighbouring texels would also mix matrix columns.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void StaticBatch::refresh(const std::vector<DrawItem>& items, const HandlePool<GpuMesh, MeshTag>& meshes) {
    frameKeys_.clear();
    pieceOfItem_.assign(items.size(), kNoPiece);
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const GpuMesh* mesh = item.isStatic ? meshes.get(item.mesh) : nullptr;
        // Items skipped here keep kNoPiece, so the caller has to draw them some other way.
        if (!mesh || mesh->uploads != 1 || mesh->indexCount == 0)
            continue;
        pieceOfItem_[i] = static_cast<std::uint32_t>(frameKeys_.size());
        frameKeys_.push_back({item.mesh, item.model});
    }
    // Order counts too: the same pieces in another order rebuild the batch, because a piece's
    // number is its place in the list. Swapping keeps both vectors' storage for later frames.
    if (frameKeys_ != keys_) {
        std::swap(keys_, frameKeys_);
        rebuild(meshes);
    }
}

void StaticBatch::rebuild(const HandlePool<GpuMesh, MeshTag>& meshes) {
    pieces_.clear();
    indices_.clear();
    std::vector<BatchVertex> vertices;
    std::unordered_map<std::uint32_t, MeshCopy> copies;  // by mesh slot: pieces repeat meshes
    // Rounded up to whole rows, so 300 pieces take 2. With no pieces one row of identity matrices
    // remains, which keeps models.front() valid below.
    const int rows = std::max(1, (static_cast<int>(keys_.size()) + kPiecesPerRow - 1) / kPiecesPerRow);
    std::vector<glm::mat4> models(static_cast<std::size_t>(rows * kPiecesPerRow), glm::mat4(1.0f));
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        const Key& key = keys_[k];
        auto [copy, fresh] = copies.try_emplace(key.mesh.index);
        if (fresh) {
            // Dereferenced unchecked: refresh has just resolved every key against this same pool.
            const GpuMesh& mesh = *meshes.get(key.mesh);
            // Reads tightly packed positions, so the mesh's vertex buffer must start with them,
            // ahead of any other attribute.
            copy->second.positions = readBuffer<glm::vec3>(mesh.vbo, static_cast<std::size_t>(mesh.vertexCount));
            copy->second.indices = readBuffer<GLuint>(mesh.ibo, static_cast<std::size_t>(mesh.indexCount));
        }
        const auto base = static_cast<GLuint>(vertices.size());
        const auto piece = static_cast<float>(k);
        pieces_.push_back({static_cast<std::uint32_t>(indices_.size()),
                           static_cast<std::uint32_t>(copy->second.indices.size())});
        for (const glm::vec3& p : copy->second.positions)
            vertices.push_back({p, piece});
        // Mesh indices count from 0, so they are shifted past the vertices already merged: after a
        // first piece of 24 vertices, the second's index 0 becomes 24.
        for (GLuint index : copy->second.indices)
            indices_.push_back(base + index);
        models[k] = key.model;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, bytesOf(vertices), vertices.data(), GL_STATIC_DRAW);
    glActiveTexture(GL_TEXTURE0 + kPieceModelsUnit);
    glBindTexture(GL_TEXTURE_2D, models_);
    // One matrix fills four RGBA texels, a column in each. Piece 300 therefore lies in row 1 at
    // texels 176 to 179.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPiecesPerRow * 4, rows, 0, GL_RGBA, GL_FLOAT,
                 glm::value_ptr(models.front()));
    glActiveTexture(GL_TEXTURE0);
}

void StaticBatch::clearPicks() {
    for (auto& list : picks_)
        list.clear();
}

// The piece must be a real number from pieceOf, not kNoPiece, as it is not checked. Picking a
// piece twice in a pass draws it twice.
void StaticBatch::pick(std::uint32_t piece, bool doubleSided) {
    const Piece& p = pieces_[piece];
    auto& list = picks_[doubleSided ? 1 : 0];
    const auto first = indices_.begin() + p.firstIndex;
    list.insert(list.end(), first, first + p.indexCount);
}

StaticBatch::Drawn StaticBatch::drawPicks(const glm::mat4& viewProj) {
    Drawn drawn;
    auto& culled = picks_[0];
    const auto& doubleSided = picks_[1];
    if (culled.empty() && doubleSided.empty())
        return drawn;
    // Taken before the double-sided indices are appended to the same list. That append changes
    // picks_[0], so clearPicks has to run before the next pass gathers its own.
    const auto culledCount = static_cast<GLsizei>(culled.size());
    culled.insert(culled.end(), doubleSided.begin(), doubleSided.end());
    program_.use();
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glActiveTexture(GL_TEXTURE0 + kPieceModelsUnit);
    glBindTexture(GL_TEXTURE_2D, models_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // A fresh store each pass, so the driver need not wait for the last pass's draws.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytesOf(culled), culled.data(), GL_STREAM_DRAW);
    // With 6 culled and 3 double-sided indices, the first call draws 6 from byte 0 and the second
    // 3 from byte 24, giving 2 calls and 3 triangles. GL_CULL_FACE stays as the last call set it.
    const GLsizei counts[] = {culledCount, static_cast<GLsizei>(doubleSided.size())};
    std::size_t offset = 0;
    for (int side = 0; side < 2; ++side) {
        if (counts[side] == 0)
            continue;
        if (side == 1)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glDrawElements(GL_TRIANGLES, counts[side], GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
        offset += static_cast<std::size_t>(counts[side]) * sizeof(GLuint);
        ++drawn.drawCalls;
        drawn.triangles += counts[side] / 3;
    }
    return drawn;
}

} // namespace cf
