#pragma once
#include <span>
#include <string>

namespace cf {

class PreferenceStore;
class SaveStore;
struct Transaction;

// The player's money in two copies: the display copy in the preference store and the
// authoritative one in the save store. Every change applies to both in one transaction, so
// that no kill or failed write leaves them apart, a truck owned but unpaid, or money paid for
// nothing; only the authoritative copy decides a purchase.
class Wallet {
public:
    static constexpr float startingMoney = 150000;

    Wallet(PreferenceStore& prefs, SaveStore& saves) : prefs_(prefs), saves_(saves) {}

    // At the start of a scene. A fresh install (neither copy saved) gets the starting money;
    // otherwise the authoritative copy wins: a display copy that is missing or differs takes
    // its value, and a corrupt authoritative file is kept aside and restored from the display
    // copy. True when there was no display copy (the wallet was set up).
    bool open();
    float display() const;
    float balance() const; // the authoritative copy
    bool owns(int truckId) const;
    // The operations below change nothing and return false when the change could not be saved.
    // Pays `amount` (negative to take) into both copies.
    bool credit(float amount);
    // Buys a truck: owned, the first truck bought, and its price taken.
    bool buy(int truckId, float price);
    // Pays a reward and unlocks a career event with it (when `unlocksEvent` is not negative).
    bool reward(float amount, int unlocksEvent);
    // Pays a one-time reward and records it as the preference int `doneKey` = 1 with it.
    bool rewardOnce(float amount, const std::string& doneKey);
    // None of these trucks is owned any more: all of them or, when that cannot be saved, none.
    bool disown(std::span<const int> truckIds);

private:
    // `t` with `amount` added to both copies.
    bool pay(float amount, Transaction t);
    bool setCopies(float money);
    bool commit(const Transaction& t);

    PreferenceStore& prefs_;
    SaveStore& saves_;
};

} // namespace cf
