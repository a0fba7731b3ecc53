#include "flow/Wallet.h"

#include "common/Keys.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

#include <filesystem>

namespace cf {

bool Wallet::open() {
    if (prefs_.hasKey(keys::displayMoney)) return false;
    setUp();
    return true;
}

void Wallet::setUp() {
    // Preferences that were corrupt are not a fresh install: the saved money stays, and the
    // display copy takes it again.
    const auto saved = saves_.pathFor(keys::money);
    const bool keep = prefs_.recovered() && saved && std::filesystem::exists(*saved);
    const float money = keep ? saves_.load(keys::money) : startingMoney;
    prefs_.setFloat(keys::displayMoney, money);
    if (!keep) saves_.save(keys::money, money);
}

float Wallet::display() const { return prefs_.getFloat(keys::displayMoney); }

float Wallet::balance() const { return saves_.load(keys::money); }

bool Wallet::owns(int truckId) const { return saves_.load(keys::truckOwned(truckId)) == 1.0f; }

bool Wallet::credit(float amount) {
    prefs_.setFloat(keys::displayMoney, prefs_.getFloat(keys::displayMoney) + amount);
    return saves_.save(keys::money, saves_.load(keys::money) + amount);
}

bool Wallet::buy(int truckId, float price) {
    if (!saves_.save(keys::truckOwned(truckId), 1)) return false;
    return credit(-price);
}

bool Wallet::reward(float amount, int unlocksEvent) {
    if (unlocksEvent >= 0 && !saves_.save(keys::eventUnlocked(unlocksEvent), 1)) return false;
    return credit(amount);
}

void Wallet::disown(int truckId) { saves_.save(keys::truckOwned(truckId), 0); }

} // namespace cf
