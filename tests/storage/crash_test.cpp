/*
 * Kills a child process while it rewrites both stores, then reopens them in the parent and looks
 * for damage. The files are first filled with the old values, so each key has a complete value
 * from the start. Each round goes on from whatever the killed child of the round before left, and
 * either complete value is accepted.
 */
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

#include "StorageTestSupport.h"

#include <random>

namespace cf::test {
namespace {

using StorageCrash = StorageTest;

// Both values are exact as floats, so they can be compared with == after a round trip through
// text.
constexpr float oldValue = 1.25f;
constexpr float newValue = 150000.5f;
const std::vector<std::string> keys = {"money", "best.distance", "level.3.time", "fuel"};

// Alternates every key between the two values in both stores until killed, telling the
// parent through `ready` once a full pass is on disk so that each kill lands mid-writing.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& dir, const std::filesystem::path& prefsFile, int ready) {
    SaveStore store(dir);
    PreferenceStore prefs(prefsFile);
    for (int pass = 1; pass < 1000000; ++pass) {
        const float value = pass % 2 == 1 ? newValue : oldValue;
        for (const std::string& key : keys) {
            store.save(key, value);
            prefs.setFloat(key, value);
            prefs.flush();
        }
        prefs.setString("name", pass % 2 == 1 ? "new" : "old");
        prefs.flush();
        // Signalled once only, after the first pass; the child then keeps writing until the kill.
        if (pass == 1) signalUnderWay(ready);
    }
    ::_exit(0);
}

TEST_F(StorageCrash, KilledWritersLeaveTheOldOrTheNewValue) {
    const auto prefsFile = dir_ / "preferences.json";
    {
        SaveStore store(dir_);
        PreferenceStore prefs(prefsFile);
        for (const std::string& key : keys) {
            ASSERT_TRUE(store.save(key, oldValue));
            prefs.setFloat(key, oldValue);
        }
        prefs.setString("name", "old");
        ASSERT_TRUE(prefs.save());
    }
    // The fixed seed gives the same delays on every run, from 0 to 7999 microseconds.
    std::minstd_rand delays(20240611);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const KilledChild killed = killMidWork([&](int ready) { writeUntilKilled(dir_, prefsFile, ready); },
                                               static_cast<useconds_t>(delays() % 8000));
        ASSERT_TRUE(killed.forked);
        ASSERT_TRUE(killed.started);
        // A child that left by itself, such as through _exit(2) when the signal could not be sent,
        // fails here.
        EXPECT_TRUE(WIFSIGNALED(killed.status));

        SaveStore store(dir_);
        for (const std::string& key : keys) {
            const float value = store.load(key);
            EXPECT_TRUE(value == oldValue || value == newValue) << key << " holds " << contentsOf(dir_ / key);
        }
        PreferenceStore prefs(prefsFile);
        for (const std::string& key : keys) {
            const float value = prefs.getFloat(key);
            EXPECT_TRUE(value == oldValue || value == newValue) << key << " holds " << value;
        }
        const std::string name = prefs.getString("name");
        EXPECT_TRUE(name == "old" || name == "new") << name;
        // Loading has to be silent too: a complaint about a file would mean the kill had left
        // something damaged.
        EXPECT_TRUE(takeLogLines().empty());
        ASSERT_FALSE(std::filesystem::exists(dir_ / "preferences.json.corrupt"));
    }
}

} // namespace
} // namespace cf::test
