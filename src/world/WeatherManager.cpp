/*
 * Turns a time of day, fog and a rain intensity into the scene's shared environment. configure
 * fills the lists from data and has to run first, since setTimeOfDay refuses an index without a
 * skyboxes entry. Each change rewrites sky, sun, ambient light, fog and rain; fog then overrides
 * part of that, and moonlight comes last.
 */
#include "world/WeatherManager.h"

#include "engine/components/Environment.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "world/StadiumGenerator.h"

namespace cf {
namespace {

SkySettings skyFrom(const Fields& s) {
    SkySettings sky;
    sky.zenithColour = vec3(s.getColor("zenithColor", vec4(sky.zenithColour, 1)));
    sky.horizonColour = vec3(s.getColor("horizonColor", vec4(sky.horizonColour, 1)));
    sky.starDensity = s.getFloat("stars", sky.starDensity);
    sky.cloudCover = s.getFloat("clouds", sky.cloudCover);
    return sky;
}

// Lists may be shorter than skyboxes: a missing entry gives the fallback rather than a read past
// the end.
template <class T> T at(const std::vector<T>& list, size_t i, T fallback) { return i < list.size() ? list[i] : fallback; }

} // namespace

void WeatherManager::configure(const Fields& f) {
    // An empty entry is a time of day without a sky.
    for (const Fields& s : f.subs("skyboxes")) skyboxes.push_back(s.empty() ? std::nullopt : std::optional(skyFrom(s)));
    sunRotations = f.getVec3s("sunRotations");
    sunColors = f.getColors("sunColors");
    skyColors = f.getColors("skyColors");
    equatorColors = f.getColors("equatorColors");
    fogColorColors = f.getColors("fogColorColors");
    fogColorColorsWhenFoggy = f.getColors("fogColorColorsWhenFoggy");
    lightIntensity = f.getFloats("lightIntensity");
    rainDropsPerSecond = f.getFloat("rainDropsPerSecond", rainDropsPerSecond);
    if (skyboxes.size() < 4) Log::warning("weather: fewer than four skies; fog needs the sky of entry 3");
}

void WeatherManager::setTimeOfDay(int i, bool foggy, float rainIntensity) {
    if (i < 0 || i >= static_cast<int>(skyboxes.size())) {
        Log::warning("weather: no time of day " + std::to_string(i));
        return;
    }
    const size_t k = static_cast<size_t>(i);
    SceneEnvironment& env = scene().extension<SceneEnvironment>();
    // Replaces the whole sky, so enabled has to be set after the assignment.
    auto showSky = [&](const std::optional<SkySettings>& sky) {
        env.sky = sky.value_or(SkySettings{});
        env.sky.enabled = sky.has_value();
    };
    showSky(skyboxes[k]);
    // Day switches the stadium's border lamps off; nothing here switches them on again.
    if (StadiumGenerator* lit = stadium.get(); i == 0 && lit)
        for (const ObjectRef& border : lit->borders)
            if (GameObject* lamp = border ? border->find("Point Light") : nullptr) lamp->setActive(false);
    env.sun.direction = fromEuler(at(sunRotations, k, vec3(50, -30, 0))) * vec3(0, 0, 1);
    env.sun.colour = vec3(at(sunColors, k, vec4(1)));
    env.ambient.skyColour = vec3(at(skyColors, k, vec4(0.5f)));
    env.ambient.horizonColour = vec3(at(equatorColors, k, vec4(0.5f)));
    vec4 fog = at(fogColorColors, k, vec4(0.7f, 0.75f, 0.8f, 1));
    env.sun.intensity = at(lightIntensity, k, 1.0f);
    if (foggy) {
        // Without a foggy colour for this time, the clear-weather one stays.
        fog = at(fogColorColorsWhenFoggy, k, fog);
        if (i == 0) env.sun.intensity = 0;
        if (skyboxes.size() > 3) showSky(skyboxes[3]);
    }
    env.fog.colour = vec3(fog);
    env.fog.opacity = fog.a;
    // Has to follow the last showSky, which would overwrite it. Set before the moonlight, it keeps
    // the sky's sun at the listed colour.
    env.sky.sunColour = env.sun.colour;
    // At the default rate an intensity of 0.5 gives 750 drops per second; zero or less gives none.
    env.rainDropsPerSecond = rainIntensity > 0 ? rainIntensity * rainDropsPerSecond : 0;
    // Hill roads and city streets have no lamps: their evening and night take a blue moonlight.
    if (i >= 2 && blueMoonlight) env.sun.colour = vec3(0, 0, 1);
}

} // namespace cf
