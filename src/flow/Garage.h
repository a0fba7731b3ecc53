#pragma once
#include <string>

namespace cf {

class GameManager;
class TruckManager;

// The garage: the truck on its stand, browsing, buying and selecting trucks, and the
// choices made before a run (stadium, time of day, fog, rain, seed).
class Garage {
public:
    explicit Garage(GameManager& gm) : gm_(gm) {}

    int c = 0; // catalogue position of the truck shown in the garage

    // The garage scene's start: the selected truck on the stand, a clear day, no event.
    void enter();
    void setSelectedTruckIndex(int id);
    int getSelectedTruckIndex() const;
    void initiateActiveTruckForGarage(int i);
    void enterCameraMode(int i);
    void truckSelector(int step);
    void selectTruckBTN();
    // The select control: an unowned truck the wallet covers is bought only once the player
    // confirms (the confirmation's buy control calls selectTruckBTN); anything else at once.
    void askToBuyTruck();
    void cancelPurchase();
    bool buyTruck(); // false when the purchase could not be saved (the notice says so)
    void selectTruck();
    // The truck selector's back control: the menu again, with the selected truck on the stand.
    void leaveTruckSelector();
    void letPLayerBuyFirstTruck();
    void deleteAllSaves();
    void stadiumSelector(int step);
    void dayTimeSelector(int step);
    void toggleFog(bool f);
    void setRain(float intensity);
    void setSeed(const std::string& s);
    // The mode in the drop-down, the stadium choice as far as the mode uses it, and the
    // chosen stadium's name and picture.
    void showModeChoice() const;
    // The chosen stadium's name and picture; where the mode drives in no stadium, its name.
    void showStadiumChoice() const;
    // The select control's caption for the truck shown: "SELECT" or its price.
    void showTruckCaption() const;

private:
    // The select control's caption and colour for the truck shown.
    void showSelectControl(const TruckManager& truck) const;
    // The figures of the truck shown, each bar measured against the best of the catalogue.
    void showFigures() const;

    GameManager& gm_;
};

} // namespace cf
