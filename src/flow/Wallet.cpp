// The wallet: two copies of the player's money, the display copy in the preference store and
// the authoritative one in the save store. Every change applies to both, display copy first;
// only the authoritative copy decides a purchase.
#include "common/Keys.h"
#include "common/TextFormat.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"
#include "flow/GameManager.h"

namespace cf {

void GameManager::setUpWallet() {
    PreferenceStore& prefs = engine().prefs();
    SaveStore& saves = engine().saves();
    // Preferences that were corrupt are not a fresh install: the saved money stays, and the
    // display copy takes it again.
    const auto saved = saves.pathFor(keys::money);
    const bool keep = prefs.recovered() && saved && std::filesystem::exists(*saved);
    const float money = keep ? saves.load(keys::money) : startingMoney;
    prefs.setFloat(keys::displayMoney, money);
    if (!keep) saves.save(keys::money, money);
    if (GameObject* d = dollarSignTruckSelector.get()) d->setActive(true);
}

void GameManager::credit(float amount) {
    PreferenceStore& prefs = engine().prefs();
    SaveStore& saves = engine().saves();
    prefs.setFloat(keys::displayMoney, prefs.getFloat(keys::displayMoney) + amount);
    saves.save(keys::money, saves.load(keys::money) + amount);
}

void GameManager::debit(float amount) { credit(-amount); }

void GameManager::updateMoneyLabel() {
    if (Text* label = moneyTXT.get()) label->setText(floatText(engine().prefs().getFloat(keys::displayMoney)));
}

bool GameManager::owns(int truckId) const { return engine().saves().load(keys::truckOwned(truckId)) == 1.0f; }

} // namespace cf
