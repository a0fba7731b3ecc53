#include "engine/scene/Engine.h"

#include "engine/components/PhysicsScene.h"
#include "engine/scene/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace cf {
namespace {
// A long stall (a debugger, a slow load) must not turn into a burst of physics steps.
constexpr float maxFrameSeconds = 1.0f / 3.0f;
} // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      assets_(std::make_unique<Assets>(config_.assetsDir, registry_)),
      prefs_(std::make_unique<PreferenceStore>(config_.dataDir / "preferences.json")),
      saves_(std::make_unique<SaveStore>(config_.dataDir)),
      input_(std::make_unique<Input>()),
      audio_(std::make_unique<AudioSystem>(config_.headless ? AudioSystem::Mode::Silent : AudioSystem::Mode::Device)),
      cache_(config_.cacheDir),
      scenePaths_(config_.scenes) {
    dormant_ = std::make_unique<Scene>(*this, time_, -1, "templates");
    assets_->setDormantScene(dormant_.get());
    addSystem(std::make_unique<PhysicsSystem>());
    registerEngineComponents(registry_, *this);
}

Engine::~Engine() {
    // Scenes hold sound sources, which must go before the audio system.
    asyncLoad_.reset();
    active_.reset();
    dormant_.reset();
    prefs_->flush();
}

const ClipLibrary& Engine::clips() {
    if (clips_) return *clips_;
    clips_ = clipsInTheMaking_.valid() ? clipsInTheMaking_.get() : ClipLibrary::build(ClipLibrary::kDefaultSeed, &cache_);
    // Played only through this engine's sound system, which keeps the one copy (or, silent, none).
    clips_->handOver(*audio_);
    return *clips_;
}

void Engine::playSound(std::string_view name, const vec3& at, float volume) {
    const auto& all = clips().clips();
    const auto clip = all.find(name);
    if (clip == all.end()) {
        Log::warning("audio: no sound named " + std::string(name));
        return;
    }
    audio().playClipAtPoint(clip->second, at, volume);
}

void Engine::prepareClips() {
    if (clips_ || clipsInTheMaking_.valid()) return;
    clipsInTheMaking_ = std::async(std::launch::async, [this] { return ClipLibrary::build(ClipLibrary::kDefaultSeed, &cache_); });
}

void Engine::addSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

std::unique_ptr<Scene> Engine::newScene(int buildIndex) {
    const std::string& path = scenePaths_.at(static_cast<size_t>(buildIndex));
    return std::make_unique<Scene>(*this, time_, buildIndex, path);
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::error("scene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingImmediate_ = buildIndex;
}

const SceneLoadProgress& Engine::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::error("scene: no scene with build index " + std::to_string(buildIndex));
        return progress_;
    }
    asyncLoad_ = assets_->beginSceneLoad(newScene(buildIndex), scenePaths_[buildIndex]);
    progress_ = {buildIndex, 0, false};
    return progress_;
}

void Engine::switchScene(std::unique_ptr<Scene> next) {
    // The old scene goes first, so nothing of it can reach into the new one.
    active_.reset();
    active_ = std::move(next);
    // The parsed files of the scene just left, and those the start-up check read, are megabytes.
    assets_->forgetUnusedFiles();
    for (GameObject* root : active_->roots()) active_->awaken(*root);
    for (auto& s : systems_) s->sceneActivated(*active_);
}

void Engine::stepAsyncLoad() {
    if (!asyncLoad_) return;
    asyncLoad_->step();
    progress_.progress = asyncLoad_->progress();
    if (!asyncLoad_->done()) return;
    progress_.done = true;
    std::unique_ptr<Scene> next = asyncLoad_->takeScene();
    asyncLoad_.reset();
    switchScene(std::move(next));
}

void Engine::fixedStep() {
    time_.inFixedStep = true;
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = Time::fixedDeltaTime;
    active_->fixedUpdate();
    for (auto& s : systems_) s->fixedStep(*active_);
    ++time_.fixedStepCount;
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::applyImmediateLoad() {
    if (pendingImmediate_ < 0) return;
    const int index = std::exchange(pendingImmediate_, -1);
    asyncLoad_.reset();
    auto load = assets_->beginSceneLoad(newScene(index), scenePaths_[index]);
    while (!load->done()) load->step();
    switchScene(load->takeScene());
}

void Engine::frame(float unscaledSeconds) {
    applyImmediateLoad(); // the very first scene
    if (!active_) return;

    time_.unscaledDeltaTime = unscaledSeconds;
    time_.unscaledTime += unscaledSeconds;
    // Capped after scaling too: a huge time scale would otherwise ask for endless physics
    // steps in one frame; a negative or broken one stops the clock.
    const float scale = std::isfinite(time_.timeScale) ? std::max(time_.timeScale, 0.0f) : 0.0f;
    time_.deltaTime = std::min(std::min(unscaledSeconds, maxFrameSeconds) * scale, maxFrameSeconds);
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    input_->beginFrame();
    fixedAccumulator_ += time_.deltaTime;
    while (fixedAccumulator_ >= Time::fixedDeltaTime) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        fixedStep();
    }
    Scene& scene = *active_;
    time_.fixedStepFraction = static_cast<float>(fixedAccumulator_ / Time::fixedDeltaTime);
    for (auto& s : systems_) s->beforeUpdate(scene, time_.fixedStepFraction);
    scene.update();
    scene.resumeRoutines(Routine::Wait::Seconds);
    scene.lateUpdate();
    for (auto& s : systems_) s->present(scene);
    audio_->update(time_.unscaledDeltaTime);
    scene.resumeRoutines(Routine::Wait::EndOfFrame);
    scene.flushDestroyed();
    prefs_->flush();
    stepAsyncLoad();
    applyImmediateLoad();
}

} // namespace cf
