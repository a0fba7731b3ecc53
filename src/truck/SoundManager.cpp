/*
 * Mixes a truck's engine sound from four groups of sources, front and rear, each with an
 * on-throttle and an off-throttle version, and cross-fades them by revs and load. configure fills
 * and checks the groups' vectors, onEnable gives the sources their clips and may start them, and
 * lateUpdate then sets volumes and pitches from the controller's state. These steps walk the same
 * table from groups(). configure has to succeed first, because the later steps dereference mc and
 * index clips and curves without checks.
 */
#include "truck/SoundManager.h"

#include "engine/components/AudioSourceComponent.h"
#include "engine/core/Fields.h"
#include "engine/scene/Engine.h"
#include "truck/MonsterTruckController.h"

#include <algorithm>
#include <string>

namespace cf {
namespace {

// Volume a layer gains or loses per frame: a third of a second from silence to full.
constexpr float kFadePerFrame = 0.05f;

// A curve is {"keys": [{"time": t, "value": v, "inTangent": s, "outTangent": s}, ...]}, the
// tangents optional.
Curve readCurve(const Fields& curve) {
    std::vector<CurveKey> keys;
    for (const Fields& key : curve.subs("keys")) {
        CurveKey k(key.getFloat("time"), key.getFloat("value"));
        if (key.has("inTangent")) k.inTangent = key.getFloat("inTangent");
        if (key.has("outTangent")) k.outTangent = key.getFloat("outTangent");
        keys.push_back(k);
    }
    return Curve(std::move(keys));
}

std::vector<Curve> readCurves(const Fields& f, const std::string& name, bool (*valid)(float), const char* problem) {
    std::vector<Curve> curves;
    for (const Fields& curve : f.subs(name)) curves.push_back(readCurve(curve));
    // Tests the values at the keys, not the curve between them; calculateVolume therefore clamps
    // what it evaluates.
    for (const Curve& curve : curves)
        for (const CurveKey& key : curve.keys())
            if (!valid(key.value)) f.fail(name, problem);
    return curves;
}

std::vector<ClipPtr> readClips(const Fields& f, const std::string& name, Engine& engine) {
    std::vector<ClipPtr> clips;
    for (const std::string& clipName : f.getStrings(name)) {
        ClipPtr clip = engine.clips().get(clipName);
        if (!clip) f.fail(name, "names no synthesised sound: " + clipName);
        clips.push_back(std::move(clip));
    }
    return clips;
}

std::vector<AudioSourceComponent*> readSources(const Fields& f, const std::string& name) {
    std::vector<AudioSourceComponent*> sources = f.components<AudioSourceComponent>(name);
    // One null entry fails the whole list, since later steps dereference each source unchecked.
    if (std::ranges::find(sources, nullptr) != sources.end()) f.fail(name, "names an object without an AudioSource");
    return sources;
}

} // namespace

// One row of the table that lets the same loops serve all four groups. The pointers lead to the
// SoundManager's own vectors, so writing through a row changes the component, and a row must not
// outlive it.
struct SoundManager::Group {
    const char* name;      // of the sources' and curves' fields
    const char* clipsName; // of the clips' fields, after EXT_ or INT_
    bool onThrottle;
    std::vector<AudioSourceComponent*>* sources;
    std::vector<ClipPtr>* exteriorClips;
    std::vector<ClipPtr>* interiorClips;
    std::vector<Curve>* volumeCurves;
    std::vector<Curve>* pitchCurves;
};

std::array<SoundManager::Group, 4> SoundManager::groups() {
    return {{
        {"frontON", "FrontON", true, &frontONCarAudioSource, &EXT_FrontON, &INT_FrontON, &frontONCurve, &frontONPitchCurve},
        {"rearON", "RearON", true, &rearONCarAudioSource, &EXT_RearON, &INT_RearON, &rearONCurve, &rearONPitchCurve},
        {"frontOFF", "FrontOFF", false, &frontOFFCarAudioSource, &EXT_FrontOFF, &INT_FrontOFF, &frontOFFCurve, &frontOFFPitchCurve},
        {"rearOFF", "RearOFF", false, &rearOFFCarAudioSource, &EXT_RearOFF, &INT_RearOFF, &rearOFFCurve, &rearOFFPitchCurve},
    }};
}

void SoundManager::configure(const Fields& f) {
    mc = f.component<MonsterTruckController>("mc");
    if (!mc) f.fail("mc", "must name the truck's MonsterTruckController");
    interiorCamera = f.getBool("interiorCamera", interiorCamera);
    on = f.getBool("on", on);
    if (f.has("INT_EngineLoop")) {
        INT_EngineLoop = engine().clips().get(f.getString("INT_EngineLoop"));
        if (!INT_EngineLoop) f.fail("INT_EngineLoop", "names no synthesised sound");
    }
    // The counts are checked here so that the frame step can index without a test.
    for (const Group& g : groups()) {
        // For the frontON row the fields read are frontONCarAudioSource, EXT_FrontON, INT_FrontON,
        // frontONCurve and frontONPitchCurve.
        const std::string group = g.name;
        *g.sources = readSources(f, group + "CarAudioSource");
        *g.exteriorClips = readClips(f, std::string("EXT_") + g.clipsName, engine());
        *g.interiorClips = readClips(f, std::string("INT_") + g.clipsName, engine());
        *g.volumeCurves = readCurves(f, group + "Curve", [](float v) { return v >= 0 && v <= 1; }, "needs volumes from 0 to 1");
        *g.pitchCurves = readCurves(f, group + "PitchCurve", [](float v) { return v > 0; }, "needs pitches above 0");
        const size_t sources = g.sources->size();
        if (g.exteriorClips->size() != sources || g.interiorClips->size() != sources)
            f.fail(group + "CarAudioSource", "needs one exterior and one interior clip per source");
        // Fewer curves than sources is accepted: with three sources and two curves, the third
        // source still gets a clip, but the frame step leaves its volume and pitch alone.
        if (g.volumeCurves->size() > sources) f.fail(group + "Curve", "lists more curves than the group has sources");
        if (g.pitchCurves->size() != g.volumeCurves->size())
            f.fail(group + "PitchCurve", "needs one pitch curve per volume curve");
    }
}

void SoundManager::onEnable() {
    initializeAudioSources();
}

void SoundManager::initializeAudioSources() {
    // Only the interior view replaces the controller's engine loop; otherwise it keeps its clip.
    // The playing state is read before the swap so that a silent loop is not started.
    if (AudioSource* loop = mc->engineSound ? mc->engineSound->source() : nullptr; loop && interiorCamera && INT_EngineLoop) {
        const bool playing = loop->isPlaying();
        loop->setClip(INT_EngineLoop);
        if (playing) loop->play();
    }
    for (const Group& g : groups()) {
        const std::vector<ClipPtr>& clips = interiorCamera ? *g.interiorClips : *g.exteriorClips;
        for (size_t i = 0; i < g.sources->size(); ++i) {
            AudioSourceComponent& source = *(*g.sources)[i];
            // The clip goes in before play() so that the source starts on the one chosen for this
            // camera.
            if (AudioSource* voice = source.source()) voice->setClip(clips[i]);
            if (on) source.play();
        }
    }
}

void SoundManager::lateUpdate() {
    if (mc->windDown.running()) return; // the controller lets the layers die away
    // The revs as a share of the truck's own range, so the curves span them whatever the
    // truck's lowest and highest pitch.
    const float range = mc->maxPitch - mc->minPitch;
    // With minPitch 0.5, maxPitch 2 and revs at 1.25 this gives 0.75 / 1.5 = 0.5. An empty or
    // reversed range gives 0 and avoids the division.
    RPMpercentage = range > 0 ? std::clamp((mc->percentage - mc->minPitch) / range, 0.0f, 1.0f) : 0.0f;
    // Set before calculateVolume, which picks the groups to fade in by it.
    onGas = mc->underLoad();
    calculateVolume();
    calculatePitch();
}

void SoundManager::calculateVolume() {
    for (const Group& g : groups()) {
        // On-throttle groups rise while the engine pulls and off-throttle groups rise while it
        // does not, so one set fades out as the other comes in.
        const bool fadingIn = g.onThrottle == onGas;
        for (size_t i = 0; i < g.volumeCurves->size(); ++i) {
            AudioSourceComponent& source = *(*g.sources)[i];
            const float ceiling = std::clamp((*g.volumeCurves)[i].evaluate(RPMpercentage), 0.0f, 1.0f);
            // Rising from 0.58 under a ceiling of 0.6 stops at 0.6, but a ceiling that drops to
            // 0.3 pulls the volume down at once. Fading out ignores the curve and ends at 0.
            source.setVolume(fadingIn ? std::min(source.volume + kFadePerFrame, ceiling)
                                      : std::max(source.volume - kFadePerFrame, 0.0f));
        }
    }
}

// Pitch follows the revs without easing, in silent groups too, so a layer fading in is already at
// the right pitch.
void SoundManager::calculatePitch() {
    for (const Group& g : groups())
        for (size_t i = 0; i < g.pitchCurves->size(); ++i)
            (*g.sources)[i]->setPitch((*g.pitchCurves)[i].evaluate(RPMpercentage));
}

} // namespace cf
