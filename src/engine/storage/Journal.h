#pragma once
#include "engine/storage/SaveStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cf {

class PreferenceStore;

// Values of both stores that must change together, as the new absolute values.
struct Transaction {
    std::map<std::string, float> saves;        // save store keys
    std::map<std::string, float> prefFloats;   // preference store keys
    std::map<std::string, int32_t> prefInts;   // preference store keys

    bool empty() const { return saves.empty() && prefFloats.empty() && prefInts.empty(); }
};

// Makes a transaction all or nothing across the two stores, whatever kill, full disk or I/O
// error strikes. The record of the new values is one more file beside the saves, written
// atomically before the values and removed after them:
// - record not written: nothing changed;
// - killed after it: the next start applies it again (applying twice changes nothing);
// - a value failed to save: the values already written are put back, the record removed.
class Journal {
public:
    static constexpr const char* fileName = "transaction.journal";

    Journal(PreferenceStore& prefs, SaveStore& saves);

    // Applies `t`; the preference file is saved with it. False (logged) when it could not be
    // stored: then both stores hold, in memory and on disk, what they held before.
    bool commit(const Transaction& t);

    // Completes a transaction that an earlier run left unfinished; at start, before anything
    // reads the stores. False (logged) when the record is there but could not be applied yet.
    bool recover();

    const std::filesystem::path& file() const { return file_; }

private:
    bool apply(const Transaction& t, size_t& savesWritten);
    // Writes back the first `count` save store values as they were; false if any failed.
    bool putBack(const std::vector<std::pair<std::string, SaveStore::Entry>>& savesBefore, size_t count);

    PreferenceStore& prefs_;
    SaveStore& saves_;
    std::filesystem::path file_;
};

} // namespace cf
