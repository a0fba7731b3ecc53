#pragma once
// The wallet over the two stores of a folder, started the way the game starts.
#include "common/Keys.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Journal.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"
#include "flow/Wallet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace cf::test {

struct WalletFolder {
    explicit WalletFolder(const std::filesystem::path& dir)
        : prefs(std::make_unique<PreferenceStore>(dir / "preferences.json")), saves(std::make_unique<SaveStore>(dir)),
          wallet(*prefs, *saves) {}

    // What the game does at start before a scene reads the stores, then the scene's set-up.
    static std::unique_ptr<WalletFolder> start(const std::filesystem::path& dir) {
        removeLeftoverTemporaries(dir);
        auto folder = std::make_unique<WalletFolder>(dir);
        Journal(*folder->prefs, *folder->saves).recover();
        folder->wallet.open();
        return folder;
    }

    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<SaveStore> saves;
    Wallet wallet;
};

// Files that only an interrupted write or change leaves behind.
inline std::vector<std::string> leftovers(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos || name == Journal::fileName) found.push_back(name);
    }
    return found;
}

} // namespace cf::test
