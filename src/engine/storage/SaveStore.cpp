/*
 * Keeps floats on disk, one JSON number per file, inside a single folder. Reading, saving and
 * setting aside each turn the key into a path first, and a key that pathFor refuses goes no
 * further. read() sorts what it finds into missing, sound or corrupt, and load() reduces that to a
 * number. save() replaces the file without looking at its old content, so a caller that wants to
 * keep a corrupt one must call setAside() before it.
 */
#include "engine/storage/SaveStore.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FloatJson.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace cf {

SaveStore::SaveStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::optional<std::filesystem::path> SaveStore::pathFor(const std::string& key) const {
    // The explicit length of 3 keeps the NUL in the search set; built from a plain C string, the
    // set would end before it.
    if (key.empty() || key == "." || key == ".." || key.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        return std::nullopt;
    }
    return std::filesystem::path(directory_.string() + "/" + key);
}

std::string SaveStore::formatFloat(float value) {
    assert(std::isfinite(value));
    // JSON readers take "-0" for the integer 0; the fraction keeps the sign.
    if (value == 0.0f && std::signbit(value)) return "-0.0";
    // to_chars gives the shortest round-tripping text and ignores the C locale, which could
    // otherwise turn the decimal point into a comma.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // The shortest text of a finite float takes about 15 characters at most, as in -1.1754944e-38,
    // so the buffer cannot run out.
    assert(result.ec == std::errc());
    return std::string(buffer, result.ptr);
}

std::optional<float> SaveStore::parseFloat(const std::string& text) {
    const storage_detail::FloatJson json = storage_detail::FloatJson::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_number()) return std::nullopt;
    const float value = json.get<float>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

SaveStore::Entry SaveStore::read(const std::string& key) const {
    const std::optional<std::filesystem::path> path = pathFor(key);
    if (!path) {
        Log::warning("save store: refused to load key \"" + key + "\": it must be a plain file name");
        return {};
    }
    std::error_code ec;
    // Any other status error falls through to the read, which then reports the file.
    if (std::filesystem::status(*path, ec).type() == std::filesystem::file_type::not_found) return {};
    const std::optional<std::string> text = readWholeFile(*path, maxFileBytes);
    const std::optional<float> value = text ? parseFloat(*text) : std::nullopt;
    // A file that could not be read and one whose text does not parse end in the same state.
    if (!value) return {Entry::State::Corrupt, 0};
    return {Entry::State::Sound, *value};
}

float SaveStore::load(const std::string& key) const {
    const Entry entry = read(key);
    // A refused key comes back from read() as missing and already logged, so only corruption is
    // reported here.
    if (entry.state == Entry::State::Corrupt)
        Log::warning("save store: " + directory_.string() + "/" + key + " is unreadable or not a finite number; reading 0");
    return entry.value;
}

bool SaveStore::setAside(const std::string& key) {
    const std::optional<std::filesystem::path> path = pathFor(key);
    if (!path) return false;
    std::filesystem::path aside = *path;
    // Extends the file name itself: "coins" becomes "coins.corrupt" in the same folder.
    aside += ".corrupt";
    std::error_code ec;
    // A rename keeps every byte and cannot leave a half-made copy.
    std::filesystem::rename(*path, aside, ec);
    if (ec) {
        Log::error("save store: could not move " + path->string() + " to " + aside.string() + " (" + ec.message() + ")");
        return false;
    }
    Log::warning("save store: " + path->string() + " is corrupt; kept it as " + aside.string());
    return true;
}

bool SaveStore::save(const std::string& key, float value) {
    const std::optional<std::filesystem::path> path = pathFor(key);
    if (!path) {
        Log::warning("save store: refused to save key \"" + key + "\": it must be a plain file name");
        return false;
    }
    // Has to come before formatFloat, which asserts that its value is finite.
    if (!std::isfinite(value)) {
        Log::warning("save store: refused to save a non-finite value to " + path->string());
        return false;
    }
    std::string error;
    if (!writeFileAtomically(*path, formatFloat(value), &error)) {
        Log::error("save store: " + error);
        return false;
    }
    return true;
}

} // namespace cf
