#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

// Generated data (textures, clips) kept on disk so that later launches read it instead of
// making it again. An entry is found by its name and the key of its recipe; the key mixes in
// the game's version, so a new version never reads an old entry. Each file carries its key,
// size and a checksum: a torn, corrupt or stale file reads as missing and is made again, never
// trusted. Every failure is logged and harmless: the data is then simply made. Thread-safe.
class GeneratedCache {
public:
    // `dir` empty: a cache that holds nothing (tests, benchmarks).
    explicit GeneratedCache(std::filesystem::path dir = {});

    // $XDG_CACHE_HOME/crushfield, else ~/.cache/crushfield.
    static std::filesystem::path defaultDir();
    // A recipe's key: a hash of its text (what is made, with which parameters and which
    // revision of the generator) and the game's version.
    static std::uint64_t key(std::string_view recipe);

    bool enabled() const { return !dir_.empty(); }
    // The stored bytes, or nothing when absent, unreadable, corrupt or made by another recipe.
    std::optional<std::vector<std::byte>> load(std::string_view name, std::uint64_t key) const;
    // Replaces the entry (atomically) and removes the name's entries of other recipes.
    void store(std::string_view name, std::uint64_t key, std::span<const std::byte> data) const;
    // Where the entry of `name` made by `key` lives.
    std::filesystem::path pathFor(std::string_view name, std::uint64_t key) const;

private:
    std::filesystem::path dir_;
};

} // namespace cf
