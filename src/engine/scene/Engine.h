#pragma once
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/cache/GeneratedCache.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/random/Random.h"
#include "engine/scene/EngineSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cf {

class Input;

struct EngineConfig {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    bool headless = true;
    std::vector<std::string> scenes; // asset paths by build index
    std::filesystem::path cacheDir = {}; // generated textures and clips; empty: made on every launch
    // Nobody will see the run (the headless game): particles keep their play state, which
    // game code reads, but simulate no particles.
    bool unseen = false;
};

// A scene load in progress, as the loading screen polls it.
struct SceneLoadProgress {
    int buildIndex = -1;
    float progress = 0; // 0..1
    bool done = false;
};

// Owns everything a running game needs and runs the frame. The one place with the frame's
// order: input, fixed steps (components, then physics and contacts), update, routines,
// lateUpdate, present, end-of-frame routines, destruction, scene switch.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    ComponentRegistry& registry() { return registry_; }
    Assets& assets() { return *assets_; }
    // The one global random generator that every draw of the game uses.
    Random& random() { return random_; }
    PreferenceStore& prefs() { return *prefs_; }
    SaveStore& saves() { return *saves_; }
    Input& input() { return *input_; }
    // Silent when headless or when no sound device opens.
    AudioSystem& audio() { return *audio_; }
    const GeneratedCache& cache() const { return cache_; }
    // The synthesised clips, made on first use or by prepareClips.
    const ClipLibrary& clips();
    // Plays the synthesised clip `name` once at a world point (volume 0..1); an unknown name is
    // logged and nothing plays.
    void playSound(std::string_view name, const vec3& at, float volume = 1);
    // Starts making (or reading) the clips on worker threads, so that the first sound finds
    // them ready.
    void prepareClips();
    // Frames per second a windowed game aims at, as the settings choose it; 0: no cap.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = std::max(fps, 0); }
    // The settings' choices for the window's renderer, which follows them every frame: the
    // graphics level (0..4: shadows and resolution) and the phone-VR split screen.
    int graphicsQuality() const { return graphicsQuality_; }
    void setGraphicsQuality(int level) { graphicsQuality_ = std::clamp(level, 0, 4); }
    bool stereo() const { return stereo_; }
    void setStereo(bool on) { stereo_ = on; }
    // The player asked to leave the game; the program's loop ends after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void addSystem(std::unique_ptr<EngineSystem> system);
    template <class T> T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Build indices map to the scene files of EngineConfig::scenes, in order.
    int sceneCount() const { return static_cast<int>(scenePaths_.size()); }
    Scene* activeScene() const { return active_.get(); }
    // Replaces the active scene at the end of this frame.
    void loadScene(int buildIndex);
    // Starts building a scene over the coming frames; it replaces the active one by itself
    // when complete.
    const SceneLoadProgress& loadSceneAsync(int buildIndex);

    // One frame of `unscaledSeconds` wall or virtual time.
    void frame(float unscaledSeconds);

private:
    void fixedStep();
    void switchScene(std::unique_ptr<Scene> next);
    std::unique_ptr<Scene> newScene(int buildIndex);
    void stepAsyncLoad();
    void applyImmediateLoad();

    EngineConfig config_;
    Time time_;
    ComponentRegistry registry_;
    std::unique_ptr<Assets> assets_;
    Random random_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<SaveStore> saves_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<AudioSystem> audio_;
    GeneratedCache cache_;
    std::optional<ClipLibrary> clips_;
    std::future<ClipLibrary> clipsInTheMaking_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::string> scenePaths_;
    std::unique_ptr<Scene> dormant_; // template assets, never run
    std::unique_ptr<Scene> active_;
    int pendingImmediate_ = -1;
    std::unique_ptr<SceneLoad> asyncLoad_;
    SceneLoadProgress progress_;
    double fixedAccumulator_ = 0;
    int targetFrameRate_ = 60;
    int graphicsQuality_ = 2;
    bool stereo_ = false;
    bool quitRequested_ = false;
};

} // namespace cf
