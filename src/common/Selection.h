#pragma once
#include <string>

namespace cf {

// What the player chose for the next run. It survives scene changes, so it is the game's one
// global: zero at program start, reset only by `reset()`.
struct Selection {
    int gameMode = 0;           // a GameMode
    int selectedTruckIndex = 0; // a truck id, not a catalogue position
    int selectedStadiumIndex = 0; // 1 is the procedural stadium
    int selectedDayTime = 0;    // 0 Day, 1 Sunset, 2 Evening, 3 Night
    bool foggy = false;
    float rainIntensity = 0;    // 0..1
    bool isInEvent = false;
    int sceneToBeLoaded = 0;    // build index the loading scene goes on to
    std::string seed;           // the last seed text that seeded the generator, as typed

    void reset() { *this = Selection{}; }
    // The garage's fresh start: the default mode, a clear day, no career event; the truck and
    // the stadium stay as chosen.
    void resetRunChoices() {
        const Selection defaults;
        gameMode = defaults.gameMode;
        selectedDayTime = defaults.selectedDayTime;
        foggy = defaults.foggy;
        rainIntensity = defaults.rainIntensity;
        isInEvent = defaults.isInEvent;
    }
};

// The selection of this program run.
Selection& selection();

} // namespace cf
