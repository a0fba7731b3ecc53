#pragma once
#include "engine/render/Particles.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"

#include <optional>
#include <string_view>
#include <vector>

namespace cf::sample {

enum class Daytime { Day, Sunset, Evening, Night };
std::optional<Daytime> parseDaytime(std::string_view name);

// A stadium (dirt floor, a ring of stands with a crowd, ramps, crates, tyre stacks, lamps) and
// two trucks built from primitives, for the demo and the benchmark.
class SampleStadium {
public:
    explicit SampleStadium(Renderer& renderer);

    // Rebuilds `scene` for this moment: items, lights, sky, camera.
    void fill(RenderScene& scene, Daytime daytime, bool fog, bool rain, float timeS);
    // Steps the rain, which falls around the camera.
    void update(float dtSeconds, const Camera& camera);
    std::size_t itemCount() const { return items_.size(); }

private:
    struct Meshes {
        MeshId box, cylinder, sphere, wedge, tyre, floor, standRamp;
    };
    struct Materials {
        MaterialId dirt, crowd, concrete, wall, crate, ramp, rubber, rim, paintRed, paintBlue,
            chrome, glass, headlight, taillight, lampGlow, steel, barrel;
    };

    void buildArena();
    void addTruck(const glm::mat4& base, MaterialId paint);
    void add(MeshId mesh, MaterialId material, const glm::mat4& model, bool castsShadow = true);

    Renderer& renderer_;
    Meshes mesh_{};
    Materials mat_{};
    std::vector<DrawItem> items_;
    std::vector<glm::vec3> lampPositionsM_;
    ParticleSystem rain_;
};

} // namespace cf::sample
