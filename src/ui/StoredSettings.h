#pragma once

namespace cf {

class PreferenceStore;

// The player's settings as the preference store keeps them, with a fresh install's values.
struct StoredSettings {
    float mainVolume = 0.2f;      // 0..1 of full loudness
    bool damage = false;          // the switch; a mode may force damage on regardless
    int graphicQuality = 2;       // 0..4, "very low" .. "very high"
    int destructionQuality = 2;   // 0..2, "low" .. "high"
    int controlType = 0;          // 0 on-screen buttons, 1 tilt
    float turnSensitivity = 2;    // steering units per second towards full lock
    float returnSensitivity = 3;  // steering units per second back to centre
    float gasSensitivity = 1;     // throttle units per second while the pedal is held
    float engineBrakeSensitivity = 0.8f; // throttle units per second once it is let go

    static constexpr int graphicLevels = 5, destructionLevels = 3;

    bool operator==(const StoredSettings&) const = default;

    // What the store holds. A key that is missing, of another type or outside what this
    // game writes reads as the fresh install's value, so a damaged file cannot wedge a
    // setting.
    static StoredSettings read(const PreferenceStore& prefs);
    // Stores every setting; the frame-rate choice always as 60 frames per second, and the
    // damage switch only when `withDamage` (a mode that forces damage must not store it).
    void write(PreferenceStore& prefs, bool withDamage) const;
};

} // namespace cf
