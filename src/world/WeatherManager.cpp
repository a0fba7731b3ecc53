#include "world/WeatherManager.h"

#include "engine/components/Environment.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace cf {

void WeatherManager::configure(const Fields& f) {
    fogDensity = f.getFloat("fogDensity", fogDensity);
    for (const Fields& s : f.subs("skyboxes")) {
        Sky sky;
        sky.name = s.getString("name");
        sky.zenithColor = s.getColor("zenithColor", sky.zenithColor);
        sky.horizonColor = s.getColor("horizonColor", sky.horizonColor);
        sky.sunAngles = s.getVec3("sunAngles", sky.sunAngles);
        sky.sunColor = s.getColor("sunColor", sky.sunColor);
        sky.sunIntensity = s.getFloat("sunIntensity", sky.sunIntensity);
        sky.ambientSky = s.getColor("ambientSky", sky.ambientSky);
        sky.ambientHorizon = s.getColor("ambientHorizon", sky.ambientHorizon);
        sky.fogColor = s.getColor("fogColor", sky.fogColor);
        sky.lampsOn = s.getBool("lampsOn", sky.lampsOn);
        sky.stars = s.getFloat("stars", sky.stars);
        sky.clouds = s.getFloat("clouds", sky.clouds);
        skyboxes.push_back(sky);
    }
}

void WeatherManager::setTimeOfDay(int time, bool fog, float rainIntensity) {
    dayTime = time;
    foggy = fog;
    rain = rainIntensity;
    if (time < 0 || time >= static_cast<int>(skyboxes.size())) return;
    const Sky& sky = skyboxes[static_cast<size_t>(time)];
    SceneEnvironment& env = scene().extension<SceneEnvironment>();
    env.sun.direction = fromEuler(sky.sunAngles) * vec3(0, 0, 1);
    env.sun.colour = vec3(sky.sunColor);
    env.sun.intensity = sky.sunIntensity;
    env.ambient.skyColour = vec3(sky.ambientSky);
    env.ambient.horizonColour = vec3(sky.ambientHorizon);
    env.sky.zenithColour = vec3(sky.zenithColor);
    env.sky.horizonColour = vec3(sky.horizonColor);
    env.sky.sunColour = vec3(sky.sunColor);
    env.sky.starDensity = sky.stars;
    env.sky.cloudCover = sky.clouds;
    env.fog.enabled = fog;
    env.fog.colour = vec3(sky.fogColor);
    env.fog.densityPerM = fogDensity;
    env.rain = rainIntensity;
    // The stadium lamps burn from sunset on.
    for (GameObject* lamp : scene().findAllWithTag("Lamp", true)) lamp->setActive(sky.lampsOn);
}

} // namespace cf
