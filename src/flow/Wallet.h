#pragma once

namespace cf {

class PreferenceStore;
class SaveStore;

// The player's money in two copies: the display copy in the preference store and the
// authoritative one in the save store. Every change applies to both; only the authoritative
// copy decides a purchase.
class Wallet {
public:
    static constexpr float startingMoney = 150000;

    Wallet(PreferenceStore& prefs, SaveStore& saves) : prefs_(prefs), saves_(saves) {}

    // At the start of a scene: a first start gets its starting money (true then).
    bool open();
    float display() const;
    float balance() const; // the authoritative copy
    bool owns(int truckId) const;
    // Pays `amount` (negative to take) into both copies; false when it could not be saved.
    bool credit(float amount);
    // Buys a truck: owned, and its price taken; false when it could not be saved.
    bool buy(int truckId, float price);
    // Pays a reward and unlocks a career event with it (when `unlocksEvent` is not negative).
    bool reward(float amount, int unlocksEvent);
    // The truck is no longer owned.
    void disown(int truckId);

private:
    void setUp();
    PreferenceStore& prefs_;
    SaveStore& saves_;
};

} // namespace cf
