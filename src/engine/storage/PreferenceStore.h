#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace cf {

// Typed settings (int32, float, string) under case-sensitive keys, persisted to one JSON file.
// The file is read at construction; flush() rewrites it atomically only when something
// changed, so calling it once per frame costs nothing on quiet frames. A corrupt file is
// moved aside to "<file>.corrupt" and the store starts empty.
class PreferenceStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    explicit PreferenceStore(std::filesystem::path file);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // A key that is absent or holds another type gives the fallback.
    int32_t getInt(const std::string& key, int32_t fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, std::string fallback = "") const;

    // The key's value of whatever type, or nullopt when absent.
    std::optional<Value> value(const std::string& key) const;
    // Puts back a value that value() gave (nullopt deletes the key).
    void restore(const std::string& key, const std::optional<Value>& value);

    // Setting replaces any earlier value of the key, whatever its type.
    void setInt(const std::string& key, int32_t value);
    // Non-finite values cannot be stored in JSON: refused with a log line.
    void setFloat(const std::string& key, float value);
    // Bytes that are not valid UTF-8 read back as U+FFFD after a reload.
    void setString(const std::string& key, std::string value);

    // Writes the file when something changed since the last successful write. A failed write
    // keeps the changes pending for the next call; true when the file is up to date.
    bool flush();
    // Writes the file now, changed or not.
    bool save();

    bool dirty() const { return dirty_; }
    // The file was corrupt when loaded: some or all of its values were left out.
    bool recovered() const { return recovered_; }
    const std::filesystem::path& file() const { return file_; }

    // Files larger than this are treated as corrupt.
    static constexpr size_t maxFileBytes = 16u << 20;

private:
    void load();
    void set(const std::string& key, Value value);

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    // Set when a corrupt file could not be moved aside: writing would destroy it.
    bool writeBlocked_ = false;
    bool recovered_ = false;
    // Keeps a write failing every frame to one log line until it succeeds again.
    bool lastWriteFailed_ = false;
};

} // namespace cf
