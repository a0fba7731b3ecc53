/*
 * Fills a ComponentRegistry with the game's component types, so that an object described in data
 * can have its components built from their names. Plain entries pair a name with a type, while two
 * use a factory because their components take shared state when constructed. That state is created
 * when registerGameComponents runs and belongs to the registry it fills, so a second registry gets
 * fresh state. The stadium's components are added last, through their own registration function.
 */
#include "flow/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "flow/GameManager.h"
#include "flow/RotateObject.h"
#include "truck/AImodule.h"
#include "truck/MonsterTruckController.h"
#include "truck/PlayerDriver.h"
#include "truck/ResetVehicle.h"
#include "truck/Skidmarks.h"
#include "truck/SoundManager.h"
#include "truck/SuspensionJoints.h"
#include "truck/TireSmoke.h"
#include "truck/TrickDetector.h"
#include "truck/TruckManager.h"
#include "truck/TruckRecovery.h"
#include "truck/Wheel.h"
#include "truck/WheelSkid.h"
#include "ui/ActionReplay.h"
#include "ui/AdGlue.h"
#include "ui/BorderCam.h"
#include "ui/CameraManager.h"
#include "ui/EventManager.h"
#include "ui/GPManager.h"
#include "ui/HighscoreTable.h"
#include "ui/InputManager.h"
#include "ui/InternetLinks.h"
#include "ui/ShareButton.h"
#include "ui/SideCam.h"
#include "ui/SponsorBreak.h"
#include "ui/Options.h"
#include "ui/UGUIButton.h"
#include "world/CityBuilding.h"
#include "world/CitySample.h"
#include "world/Deform.h"
#include "world/HillclimbProp.h"
#include "world/NightLights.h"
#include "world/RaceTrackGenerator.h"
#include "world/RoadGenerator.h"
#include "world/SimpleCityGenerator.h"
#include "world/SimpleDestroy.h"
#include "world/SplineGroupGenerator.h"
#include "world/StadiumComponents.h"
#include "world/StadiumGenerator.h"
#include "world/WeatherManager.h"

namespace cf {

// The strings are the keys that data refers to and need not match the class name: "loadRewarded"
// builds a LoadRewarded and "initializeAds" an AdsInitializer. Renaming a class is harmless to the
// data, but changing a string leaves the data that uses it without its component.
void registerGameComponents(ComponentRegistry& r) {
    r.add<GameManager>("GameManager");
    r.add<WeatherManager>("WeatherManager");
    r.add<Deform>("Deform");
    r.add<HillclimbProp>("HillclimbProp");
    r.add<EventManager>("EventManager");
    r.add<Options>("Options");
    r.add<HighscoreTable>("HighscoreTable");
    r.add<InputManager>("InputManager");
    r.add<CameraManager>("CameraManager");
    r.add<SideCam>("SideCam");
    r.add<ActionReplay>("ActionReplay");
    r.add<TruckManager>("TruckManager");
    r.add<AImodule>("AImodule");
    r.add<MonsterTruckController>("MonsterTruckController");
    r.add<PlayerDriver>("PlayerDriver");
    r.add<SoundManager>("SoundManager");
    r.add<SuspensionJoints>("SuspensionJoints");
    r.add<RotateObject>("RotateObject");
    r.add<UGUIButton>("UGUIButton");
    // One registry per game start: its initialisers share the one announcement, and its
    // scenes' sponsor cards the one service set up.
    r.add("initializeAds", [announcement = std::make_shared<AdsAnnouncement>()] {
        // The capture is made once, when the lambda is created, and this body runs for each
        // component built. Calling make_shared in here instead would give each initialiser its own
        // announcement.
        return std::make_unique<AdsInitializer>(announcement);
    });
    r.add<LoadRewarded>("loadRewarded");
    // Held by the factory, the service state outlives the single components and so carries over
    // from one scene's SponsorBreak to the next.
    r.add("SponsorBreak", [state = std::make_shared<SponsorServiceState>()] {
        return std::make_unique<SponsorBreak>(state);
    });
    r.add<InternetLinks>("InternetLinks");
    r.add<ShareButton>("ShareButton");
    r.add<GPManager>("GPManager"); // a desktop's: no games service, so every sign-in fails
    r.add<BorderCam>("BorderCam");
    r.add<TrickDetector>("TrickDetector");
    r.add<Wheel>("Wheel");
    r.add<WheelSkid>("WheelSkid");
    r.add<TireSmoke>("TireSmoke");
    r.add<Skidmarks>("Skidmarks");
    r.add<ResetVehicle>("ResetVehicle");
    r.add<TruckRecovery>("TruckRecovery");
    r.add<SimpleCityGenerator>("SimpleCityGenerator");
    r.add<CitySample>("CitySample");
    r.add<SimpleDestroy>("SimpleDestroy");
    r.add<CityBuilding>("CityBuilding");
    r.add<NightLights>("NightLights");
    r.add<StadiumGenerator>("StadiumGenerator");
    r.add<RaceTrackGenerator>("RaceTrackGenerator");
    r.add<RoadGenerator>("RoadGenerator");
    r.add<SplineGroupGenerator>("SplineGroupGenerator");
    // These entries go into the same registry, so a new name has to be unused both here and there.
    registerStadiumComponents(r);
}

} // namespace cf
