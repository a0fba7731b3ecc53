#pragma once
#include <string>

// Every saved key of the game, in one place; nothing else spells a key.
// A key "+ id" is the text followed directly by the decimal digits of a truck id
// (likewise event and list positions).
namespace cf::keys {

// Preference store.
inline constexpr const char* displayMoney = "thisIsNotPlayerMoney"; // float: the wallet's display copy
inline constexpr const char* selectedTruck = "selectedTruck";       // int: truck id
inline constexpr const char* firstEverLogin = "FirstEverLogin";     // int 0/1: first run left
inline constexpr const char* firstTruck = "FirstTruck";             // int 0/1: a truck bought
inline constexpr const char* cameraIndex = "CameraIndex";           // int
inline constexpr const char* mainVolume = "MainVolume";             // float
inline constexpr const char* fps = "FPS";                           // int
inline constexpr const char* shouldDamage = "ShouldDamage";         // int 0/1
inline constexpr const char* graphicQuality = "GraphicQuality";     // int
inline constexpr const char* destructionQuality = "DestructionQuality"; // int 0..2
inline constexpr const char* controlType = "controlType";           // int: 0 buttons, else tilt
inline constexpr const char* drivingControls = "drivingControls";   // int: 0 automatic, 1 always shown, 2 never
inline constexpr const char* turnSensitivity = "turnSensitivity";   // float
inline constexpr const char* returnSensitivity = "returnSensitivity"; // float
inline constexpr const char* gasSensitivity = "gasSensitivity";     // float
inline constexpr const char* engineBrakeSensitivity = "engineBrakeSensitivity"; // float
inline constexpr const char* hillClimbRecord = "HcRec";             // float, metres
inline constexpr const char* selectedEventIndex = "selectedEventIndex"; // int
inline constexpr const char* currentEventNextIndex = "currentEventNextIndex"; // int
inline constexpr const char* eventTruckId = "EventTruckID";         // int
inline constexpr const char* hasDoneVideoForCash = "hasDoneYTBforCash"; // int 0/1
inline constexpr const char* hasDoneShareForCash = "hasDoneSHAREforCash"; // int 0/1
inline std::string eventStadiumAt(int k) { return "currentEventStadiumsAtIndex" + std::to_string(k); }
inline std::string eventGameModeAt(int k) { return "currentEventGameModesAtIndex" + std::to_string(k); }
inline std::string eventPointsForTruck(int id) { return "EventPointsForTruckWithID" + std::to_string(id); }

// Save store (one file per key, float values).
inline constexpr const char* money = "vexor.crashCounter"; // the wallet's authoritative copy
inline std::string truckOwned(int id) { return "vexor.crashID" + std::to_string(id); } // exactly 1: owned
inline std::string eventUnlocked(int n) { return "UnlockedEventAtIndex" + std::to_string(n); } // exactly 1

} // namespace cf::keys
