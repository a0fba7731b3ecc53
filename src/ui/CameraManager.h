#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <vector>

namespace cf {

class StadiumGenerator;
class Wheel;

// The truck's own follow cameras on its "CAMERAS" child: the change-camera control cycles
// through them and, in a stadium, one of its border cameras; the choice is remembered across
// runs, and hard landings shake the view.
class CameraManager : public Component {
public:
    std::vector<ObjectRef> cams;
    int currentCamIndex = 0; // N = cams.size() for the stadium's border camera
    Ref<StadiumGenerator> stadiumGen; // the run's stadium, handed over by the run
    std::vector<Wheel*> wheels;       // their hard landings shake the view
    float camNoise = 0; // 0..1

    void configure(const Fields& f) override;
    void publishOperations(OperationTable& ops) override;
    void fixedUpdate() override;

    void cameraSelector(bool playerSelection);
    void initiate();
    void activateCurrentCam();
    void deactivateAll();
    // The run's stadium has border cameras, so the cycle stops at index N to watch from them.
    bool hasBorderStop() const;

private:
    int count() const { return static_cast<int>(cams.size()); }
    void watchFromTheBorder();
    void leaveTheBorder();
    void feelLandings();
    std::vector<int> landingsSeen_;
};

} // namespace cf
