#include "flow/StadiumPreview.h"

#include "common/ModeSettings.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/Engine.h"
#include "engine/ui/PlanMap.h"
#include "world/StadiumGenerator.h"

namespace cf {

std::shared_ptr<const PlanMap> generatedStadiumPlan(Engine& engine, const std::string& templatePath,
                                                    const ModeSettings& mode) {
    const Random::State before = engine.random().state();
    auto plan = std::make_shared<PlanMap>();
    vec2 ring{0}; // the far corner of the ring, m
    try {
        // No build index: a scene that never runs, with no references into a real one.
        Scene scratch(engine, engine.time(), -1, "stadium preview");
        GameObject& stadium = scratch.instantiate(engine.assets().prefab(templatePath));
        stadium.setActive(true);
        if (auto* generator = stadium.getComponent<StadiumGenerator>()) {
            // What the run's set-up hands the generator before it lays the stadium out.
            generator->elementsWithoutRun = mode.stadiumElements;
            generator->tarmacStadium = mode.world == RunWorld::TarmacStadium;
            generator->raceTrack = mode.raceTrack;
            generator->initiate();
            // The ring's pieces stand at the top of the scene, the elements under the stadium.
            for (GameObject* root : scratch.roots()) plan->add(*root);
            ring = vec2(generator->stadiumXBounds.y, generator->stadiumZBounds.y);
        } else {
            Log::error("stadium preview: " + templatePath + " has no StadiumGenerator");
        }
    } catch (const AssetError& e) {
        Log::error(std::string("stadium preview: ") + e.what());
    }
    engine.random().setState(before);
    plan->finish();
    // The floor runs on well past the far stands; the map frames the ring and its stands.
    if (ring != vec2(0)) plan->max = glm::min(plan->max, ring - plan->min);
    return plan;
}

} // namespace cf
