/*
 * Keeps typed key-value preferences in one map in memory and mirrors them to a JSON file with a
 * section per type. Construction loads the file; setters and deletions change only the map and
 * mark it dirty, and a flush or save writes the whole map out atomically. A damaged file is moved
 * or copied aside on load, and if that fails, saving is blocked for the lifetime of the store so
 * that the file on disk stays as it was. Reads and changes in memory go on working even then.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FloatJson.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace cf {
namespace {

using Json = storage_detail::FloatJson;

// The file's parts, one JSON object per type: {"ints":{},"floats":{},"strings":{}}.
constexpr const char* intsKey = "ints";
constexpr const char* floatsKey = "floats";
constexpr const char* stringsKey = "strings";

// Declared without a body: each stored type needs its own specialization, which returns nullopt
// for a JSON value it cannot hold.
template <typename T>
std::optional<T> valueOf(const Json& json);

template <>
std::optional<int32_t> valueOf<int32_t>(const Json& json) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    // The unsigned case is tested before the conversion to int64_t, which would wrap a huge value:
    // 18446744073709551615 would become -1 and pass the range check below.
    if (json.is_number_unsigned()) {
        if (json.get<uint64_t>() > static_cast<uint64_t>(highest)) return std::nullopt;
    } else if (!json.is_number_integer()) {
        // A number written with a fraction, even 3.0, is refused rather than truncated.
        return std::nullopt;
    }
    const int64_t v = json.get<int64_t>();
    if (v < lowest || v > highest) return std::nullopt;
    return static_cast<int32_t>(v);
}

template <>
std::optional<float> valueOf<float>(const Json& json) {
    // Integers are accepted here, so a hand-written 3 in the floats section loads as 3.0.
    if (!json.is_number()) return std::nullopt;
    const float v = json.get<float>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

template <>
std::optional<std::string> valueOf<std::string>(const Json& json) {
    if (!json.is_string()) return std::nullopt;
    return json.get<std::string>();
}

// Adds one section of `json` to `values`; false when the section is not an object. A value of
// the wrong type, or a key another section already has, is left out and named in `dropped`.
template <typename T>
bool readSection(const Json& json, const char* name, std::map<std::string, PreferenceStore::Value>& values,
                 std::string& dropped) {
    const auto section = json.find(name);
    // A missing section counts as empty, so a file without it still loads.
    if (section == json.end()) return true;
    if (!section->is_object()) return false;
    for (const auto& [key, item] : section->items()) {
        const std::optional<T> value = valueOf<T>(item);
        // emplace does not overwrite, so the section read first wins: with "a" as 1 in ints and
        // 2.5 in floats, the integer 1 stays and "a" is listed as dropped.
        if (!value || !values.emplace(key, *value).second) dropped += (dropped.empty() ? "\"" : ", \"") + key + "\"";
    }
    return true;
}

// Bitwise, so that 0 and -0 differ and setting the same value twice is not a change.
bool sameValue(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
    // Values of different types always differ; this also guarantees that std::get below finds a
    // float in `b`.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) { load(); }

void PreferenceStore::load() {
    std::error_code ec;
    // A first run has no file: the store starts empty without counting as recovered.
    if (std::filesystem::status(file_, ec).type() == std::filesystem::file_type::not_found) return;
    const std::optional<std::string> text = readWholeFile(file_, maxFileBytes);
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    if (text) {
        // Parsing without exceptions gives a discarded value on bad syntax, which the next
        // condition tests.
        const Json json = Json::parse(*text, nullptr, false);
        std::string dropped;
        // The order of the sections decides which type keeps a duplicate key: integers, then
        // floats, then strings.
        if (!json.is_discarded() && json.is_object() && readSection<int32_t>(json, intsKey, values_, dropped) &&
            readSection<float>(json, floatsKey, values_, dropped) &&
            readSection<std::string>(json, stringsKey, values_, dropped)) {
            if (dropped.empty()) return;
            // The good values stay, so one bad value cannot undo the player's progress; the
            // file as it was is kept beside it.
            recovered_ = true;
            // The next save would overwrite the only record of the dropped values, so without a
            // copy saving is blocked.
            if (!writeFileAtomically(aside, *text, nullptr)) writeBlocked_ = true;
            Log::warning("preferences: " + file_.string() + " holds values of the wrong type (" + dropped +
                         "); left them out" + (writeBlocked_ ? " and, as no copy could be kept, will not save this session"
                                                             : "; the file as it was is in " + aside.string()));
            return;
        }
    }
    // Reached when the text could not be read or parsed, or a section is not an object. Sections
    // before the bad one may already have filled the map, so it is emptied.
    values_.clear();
    recovered_ = true;
    // A rename keeps every byte, whatever the size, and cannot leave a half-made copy.
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // The damaged file is still under its own name, and a save would replace it.
        writeBlocked_ = true;
        Log::error("preferences: " + file_.string() + " is unreadable or corrupt and could not be moved to " +
                   aside.string() + " (" + ec.message() + "); starting empty and not saving this session");
        return;
    }
    Log::warning("preferences: " + file_.string() + " is unreadable or corrupt; moved it to " + aside.string() +
                 " and started empty");
}

bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::deleteKey(const std::string& key) {
    // Deleting an absent key leaves the store unchanged and causes no write.
    if (values_.erase(key) != 0) dirty_ = true;
}

void PreferenceStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

int32_t PreferenceStore::getInt(const std::string& key, int32_t fallback) const {
    const auto it = values_.find(key);
    // A key held under another type gives the fallback; nothing is converted between types. The
    // float and string getters work the same way.
    const int32_t* value = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return value ? *value : fallback;
}

float PreferenceStore::getFloat(const std::string& key, float fallback) const {
    const auto it = values_.find(key);
    const float* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : fallback;
}

std::string PreferenceStore::getString(const std::string& key, std::string fallback) const {
    const auto it = values_.find(key);
    const std::string* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : fallback;
}

std::optional<PreferenceStore::Value> PreferenceStore::value(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Puts back what value() returned earlier: nullopt means the key did not exist, so it is removed.
// The journal uses this to undo a failed transaction. A restore that changes something marks the
// store dirty like any other change.
void PreferenceStore::restore(const std::string& key, const std::optional<Value>& value) {
    if (value) set(key, *value);
    else deleteKey(key);
}

void PreferenceStore::set(const std::string& key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end() && sameValue(it->second, value)) return;
    // Replaces the type along with the value, so a key has one type at a time and is saved in one
    // section only.
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void PreferenceStore::setInt(const std::string& key, int32_t value) { set(key, value); }

void PreferenceStore::setFloat(const std::string& key, float value) {
    // JSON has no notation for infinity or NaN, so such a value could not be read back as a
    // number; the old value stays.
    if (!std::isfinite(value)) {
        Log::warning("preferences: refused a non-finite value for \"" + key + "\"");
        return;
    }
    set(key, value);
}

void PreferenceStore::setString(const std::string& key, std::string value) { set(key, std::move(value)); }

// True when there is nothing to write, even if saving is blocked; save() itself writes whether or
// not the store is dirty.
bool PreferenceStore::flush() { return !dirty_ || save(); }

bool PreferenceStore::save() {
    if (writeBlocked_) return false;
    // All three sections are written even when empty, so the file keeps the same shape.
    Json json = {{intsKey, Json::object()}, {floatsKey, Json::object()}, {stringsKey, Json::object()}};
    for (const auto& [key, value] : values_) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            json[intsKey][key] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            json[floatsKey][key] = *f;
        } else {
            json[stringsKey][key] = std::get<std::string>(value);
        }
    }
    std::string error;
    // The replace handler substitutes invalid UTF-8 in keys and strings, where the default one
    // would throw.
    if (!writeFileAtomically(file_, json.dump(2, ' ', false, Json::error_handler_t::replace), &error)) {
        // Only the first of a run of failures is logged, so repeated attempts on a full disk do
        // not flood the log. The dirty flag is left as it was, so pending changes are tried again
        // at the next flush.
        if (!lastWriteFailed_) Log::error("preferences: " + error + "; will retry");
        lastWriteFailed_ = true;
        return false;
    }
    lastWriteFailed_ = false;
    dirty_ = false;
    return true;
}

} // namespace cf
