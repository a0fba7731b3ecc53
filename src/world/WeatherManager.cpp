#include "world/WeatherManager.h"

#include "engine/core/Fields.h"

namespace cf {

void WeatherManager::configure(const Fields& f) {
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
        skyboxes.push_back(sky);
    }
}

void WeatherManager::setTimeOfDay(int time, bool fog, float rainIntensity) {
    dayTime = time;
    foggy = fog;
    rain = rainIntensity;
}

} // namespace cf
