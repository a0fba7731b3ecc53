/*
 * Keeps the saved money and its display copy in step. open settles any difference between them at
 * the start of a scene, judging by the state of the saved entry. After that each operation gathers
 * its side effects in a Transaction, pay adds the new money totals, and commit hands the whole to
 * a Journal, so the money and what it pays for are stored together.
 */
#include "flow/Wallet.h"

#include "common/Keys.h"
#include "common/TextFormat.h"
#include "engine/core/Log.h"
#include "engine/storage/Journal.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

namespace cf {

using Saved = SaveStore::Entry::State;

bool Wallet::open() {
    // Noted before anything is written, because the result tells how the wallet was found, not how
    // it was left.
    const bool hasDisplay = prefs_.hasKey(keys::displayMoney);
    const SaveStore::Entry saved = saves_.read(keys::money);
    switch (saved.state) {
    case Saved::Missing:
        if (!hasDisplay) {
            setCopies(startingMoney);
        } else if (display() != 0) {
            // The saves were lost: the authoritative copy reads 0 and refuses purchases, and
            // the label must not promise money the player cannot spend.
            Log::warning("wallet: no saved money beside a display copy of " + floatText(display()) + "; showing 0");
            Transaction t;
            t.prefFloats[keys::displayMoney] = 0;
            commit(t);
        }
        break;
    case Saved::Corrupt: {
        const float restored = hasDisplay ? display() : 0;
        // The money is rewritten only once the corrupt entry has been set aside. Without a display
        // copy the restored amount is 0, not the starting money.
        if (saves_.setAside(keys::money)) {
            Log::warning("wallet: the saved money was corrupt; restored " + floatText(restored) + " from the display copy");
            setCopies(restored);
        }
        break;
    }
    case Saved::Sound:
        if (!hasDisplay || display() != saved.value) {
            if (hasDisplay)
                Log::warning("wallet: the display copy showed " + floatText(display()) + "; set it to the saved " +
                             floatText(saved.value));
            setCopies(saved.value);
        }
        break;
    }
    return !hasDisplay;
}

float Wallet::display() const { return prefs_.getFloat(keys::displayMoney); }

float Wallet::balance() const { return saves_.load(keys::money); }

// Only an exact 1 means owned, so disown can write 0 and leave the key in place.
bool Wallet::owns(int truckId) const { return saves_.load(keys::truckOwned(truckId)) == 1.0f; }

bool Wallet::credit(float amount) { return pay(amount, {}); }

bool Wallet::buy(int truckId, float price) {
    Transaction t;
    t.saves[keys::truckOwned(truckId)] = 1;
    t.prefInts[keys::firstTruck] = 1;
    return pay(-price, std::move(t));
}

bool Wallet::reward(float amount, int unlocksEvent) {
    Transaction t;
    // Event 0 can be unlocked too; only a negative number means none.
    if (unlocksEvent >= 0) t.saves[keys::eventUnlocked(unlocksEvent)] = 1;
    return pay(amount, std::move(t));
}

bool Wallet::rewardOnce(float amount, const std::string& doneKey) {
    Transaction t;
    t.prefInts[doneKey] = 1;
    return pay(amount, std::move(t));
}

bool Wallet::disown(std::span<const int> truckIds) {
    Transaction t;
    for (int id : truckIds) t.saves[keys::truckOwned(id)] = 0;
    return commit(t);
}

bool Wallet::pay(float amount, Transaction t) {
    // Adding to a value that could not be read would rewrite the money from 0.
    if (saves_.read(keys::money).state == Saved::Corrupt) {
        Log::error("wallet: the saved money is corrupt; nothing is paid until the next start restores it");
        return false;
    }
    // The transaction holds new totals, not differences: with 150000 in both copies, a price of
    // 40000 arrives as -40000 and stores 110000 in each.
    t.saves[keys::money] = balance() + amount;
    t.prefFloats[keys::displayMoney] = display() + amount;
    return commit(t);
}

// Reads neither copy, unlike pay, so open can use it when the saved money is missing or was just
// set aside.
bool Wallet::setCopies(float money) {
    Transaction t;
    t.saves[keys::money] = money;
    t.prefFloats[keys::displayMoney] = money;
    return commit(t);
}

bool Wallet::commit(const Transaction& t) { return Journal(prefs_, saves_).commit(t); }

} // namespace cf
