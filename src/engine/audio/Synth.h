#pragma once
#include <cstdint>
#include <vector>

// Sounds made by our own code at start-up: mono float samples at kSynthRateHz, peak <= 1.
// Loops join seamlessly (their last sample runs on into their first). Each seed gives the same
// sound on every machine.
namespace cf::synth {

constexpr int kSynthRateHz = 44100;

// Engine loops hold a steady speed of this many rpm over a whole number of firing cycles; the
// game plays them at pitch = rpm / kEngineLoopRpm.
constexpr float kEngineLoopRpm = 2000;

enum class EngineEnd { Front, Rear };       // engine bay (intake, blower, valvetrain) / exhaust
enum class Throttle { On, Off };            // pulling hard / coasting
enum class EngineListener { Interior, Exterior };

// A big supercharged V8 heard from one end.
std::vector<float> engineLoop(EngineEnd end, Throttle throttle, std::uint64_t seed);
// The whole engine heard from the cab (muffled) or from outside, from a front and a rear loop
// of the same length.
std::vector<float> engineMix(const std::vector<float>& front, const std::vector<float>& rear,
                             EngineListener listener);

std::vector<float> crowdLoop(std::uint64_t seed);  // stadium crowd, swells and cheers
std::vector<float> rainLoop(std::uint64_t seed);   // hiss with drops
std::vector<float> skidLoop(std::uint64_t seed);   // tyres scrubbing across dirt

std::vector<float> wheelThump(std::uint64_t seed); // a heavy wheel landing
std::vector<float> tyreImpact(std::uint64_t seed); // a rubbery bounce

std::vector<float> explosion(std::uint64_t seed);   // a wrecked truck blowing apart
std::vector<float> pickupChime(std::uint64_t seed); // a fuel can or money taken

enum class PropMaterial { Metal, Wood, Plastic };
std::vector<float> propImpact(PropMaterial material, std::uint64_t seed);

} // namespace cf::synth
