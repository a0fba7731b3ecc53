#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace cf {

// Float values kept one per file: the key is the file name inside the data folder and the
// file holds the value as JSON number text (e.g. `150000` or `0.1`). Writes are atomic.
// A missing file reads 0; a corrupt one reads 0 and is logged, never deleted or rewritten.
class SaveStore {
public:
    explicit SaveStore(std::filesystem::path directory);

    // What a key's file holds: nothing, a value, or something that is not a finite number.
    struct Entry {
        enum class State { Missing, Sound, Corrupt } state = State::Missing;
        float value = 0; // 0 unless sound
    };
    Entry read(const std::string& key) const;
    // The value, 0 when missing or corrupt (logged then).
    float load(const std::string& key) const;
    // False (with a log line) for a refused key, a non-finite value or a failed write.
    bool save(const std::string& key, float value);

    // Moves a corrupt key's file to "<file>.corrupt" so that a new value can be written without
    // destroying it; false (with a log line) when it could not be moved.
    bool setAside(const std::string& key);

    const std::filesystem::path& directory() const { return directory_; }
    // "<directory>/<key>", or nullopt when the key could name something outside the folder
    // (empty, ".", "..", or containing '/', '\\' or NUL).
    std::optional<std::filesystem::path> pathFor(const std::string& key) const;

    // The shortest JSON number text that reads back as exactly `value` (finite only).
    static std::string formatFloat(float value);
    // `text` as a finite float, or nullopt when it is not a single JSON number or the
    // number does not fit a float.
    static std::optional<float> parseFloat(const std::string& text);

    // Files larger than this are corrupt: a float never needs more.
    static constexpr size_t maxFileBytes = 4096;

private:
    std::filesystem::path directory_;
};

} // namespace cf
