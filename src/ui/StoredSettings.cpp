/*
 * Carries the settings between the preference store and a plain struct. read checks each value on
 * its own, so one bad key does not cost the others, while write stores the fields as they are and
 * leaves the checking to the next read.
 */
#include "ui/StoredSettings.h"

#include "common/Keys.h"
#include "engine/storage/PreferenceStore.h"

#include <cmath>

namespace cf {
namespace {

// Sensitivities beyond this would make the controls jump straight to full lock or gas.
constexpr float maxSensitivity = 10; // units per second

// A value out of range is replaced, not clamped: a stored volume of 1.5 reads as the fresh 0.2,
// not as 1. NaN and infinity fall back too.
float readFloat(const PreferenceStore& prefs, const char* key, float min, float max, float fallback) {
    const float v = prefs.getFloat(key, fallback);
    return std::isfinite(v) && v >= min && v <= max ? v : fallback;
}

float readSensitivity(const PreferenceStore& prefs, const char* key, float fallback) {
    // The range check lets 0 through, so it is tested separately below. A stored turn sensitivity
    // of 12 or of 0 reads as 2.
    const float v = readFloat(prefs, key, 0, maxSensitivity, fallback);
    return v > 0 ? v : fallback; // 0 would leave the truck unable to steer or accelerate
}

// levels is a count, so the highest valid value is one less: with five graphic levels 4 is kept,
// and 5 reads as the fallback.
int readLevel(const PreferenceStore& prefs, const char* key, int levels, int fallback) {
    const int v = prefs.getInt(key, fallback);
    return v >= 0 && v < levels ? v : fallback;
}

} // namespace

StoredSettings StoredSettings::read(const PreferenceStore& prefs) {
    // A default-made object supplies the fallbacks, so the defaults are written only once, in the
    // struct.
    const StoredSettings fresh;
    StoredSettings s;
    s.mainVolume = readFloat(prefs, keys::mainVolume, 0, 1, fresh.mainVolume);
    // Only an exact 1 switches damage on; any other stored number reads as off.
    s.damage = prefs.getInt(keys::shouldDamage) == 1;
    s.graphicQuality = readLevel(prefs, keys::graphicQuality, graphicLevels, fresh.graphicQuality);
    s.destructionQuality = readLevel(prefs, keys::destructionQuality, destructionLevels, fresh.destructionQuality);
    s.controlType = readLevel(prefs, keys::controlType, 2, fresh.controlType);
    s.turnSensitivity = readSensitivity(prefs, keys::turnSensitivity, fresh.turnSensitivity);
    s.returnSensitivity = readSensitivity(prefs, keys::returnSensitivity, fresh.returnSensitivity);
    s.gasSensitivity = readSensitivity(prefs, keys::gasSensitivity, fresh.gasSensitivity);
    s.engineBrakeSensitivity = readSensitivity(prefs, keys::engineBrakeSensitivity, fresh.engineBrakeSensitivity);
    return s;
}

void StoredSettings::write(PreferenceStore& prefs, bool withDamage) const {
    prefs.setFloat(keys::mainVolume, mainVolume);
    // A lower rate chosen during a scene holds for that scene only.
    prefs.setInt(keys::fps, 0);
    // When skipped, the player's earlier choice stays in the store untouched.
    if (withDamage) prefs.setInt(keys::shouldDamage, damage ? 1 : 0);
    prefs.setInt(keys::graphicQuality, graphicQuality);
    prefs.setInt(keys::destructionQuality, destructionQuality);
    prefs.setFloat(keys::turnSensitivity, turnSensitivity);
    prefs.setFloat(keys::returnSensitivity, returnSensitivity);
    prefs.setFloat(keys::gasSensitivity, gasSensitivity);
    prefs.setFloat(keys::engineBrakeSensitivity, engineBrakeSensitivity);
    prefs.setInt(keys::controlType, controlType);
}

} // namespace cf
