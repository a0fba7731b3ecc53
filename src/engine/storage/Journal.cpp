#include "engine/storage/Journal.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FloatJson.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveStore.h"

#include <cmath>
#include <optional>
#include <vector>

namespace cf {
namespace {

using Json = storage_detail::FloatJson;

// Far more than a record and the room it holds (below) need; a larger file is not ours.
constexpr size_t maxRecordBytes = PreferenceStore::maxFileBytes + (1u << 20);
// A file system's allocation unit, or more.
constexpr size_t reservePageBytes = 4096;

std::string encode(const Transaction& t) {
    Json json = {{"saves", Json::object()}, {"prefFloats", Json::object()}, {"prefInts", Json::object()}};
    for (const auto& [key, value] : t.saves) json["saves"][key] = value;
    for (const auto& [key, value] : t.prefFloats) json["prefFloats"][key] = value;
    for (const auto& [key, value] : t.prefInts) json["prefInts"][key] = value;
    return json.dump(1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Transaction> decode(const std::string& text) {
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    Transaction t;
    const auto section = [&](const char* name, auto& out, auto isValid) {
        const auto it = json.find(name);
        if (it == json.end()) return true;
        if (!it->is_object()) return false;
        for (const auto& [key, value] : it->items()) {
            if (!isValid(value)) return false;
            out[key] = value.template get<typename std::decay_t<decltype(out)>::mapped_type>();
        }
        return true;
    };
    const auto finiteFloat = [](const Json& v) { return v.is_number() && std::isfinite(v.get<float>()); };
    const auto int32 = [](const Json& v) {
        return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    };
    if (!section("saves", t.saves, finiteFloat) || !section("prefFloats", t.prefFloats, finiteFloat) ||
        !section("prefInts", t.prefInts, int32))
        return std::nullopt;
    return t;
}

} // namespace

Journal::Journal(PreferenceStore& prefs, SaveStore& saves)
    : prefs_(prefs), saves_(saves), file_(saves.directory() / fileName) {}

// Save store values first, the preference file last: a failure leaves only save store
// values to put back, and those are the first `savesWritten` of the transaction.
bool Journal::apply(const Transaction& t, size_t& savesWritten) {
    savesWritten = 0;
    for (const auto& [key, value] : t.saves) {
        if (!saves_.save(key, value)) return false;
        ++savesWritten;
    }
    if (t.prefFloats.empty() && t.prefInts.empty()) return true;
    for (const auto& [key, value] : t.prefFloats) prefs_.setFloat(key, value);
    for (const auto& [key, value] : t.prefInts) prefs_.setInt(key, value);
    return prefs_.save();
}

bool Journal::putBack(const std::vector<std::pair<std::string, SaveStore::Entry>>& savesBefore, size_t count) {
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        const auto& [key, before] = savesBefore[i];
        const bool done = before.state == SaveStore::Entry::State::Sound ? saves_.save(key, before.value)
                                                                         : removeFileDurably(*saves_.pathFor(key));
        all = done && all;
    }
    return all;
}

bool Journal::commit(const Transaction& t) {
    // A record left by an earlier failure must be completed first: writing over it would lose
    // the half of it already on disk.
    if (!recover()) return false;

    std::vector<std::pair<std::string, SaveStore::Entry>> savesBefore;
    for (const auto& [key, value] : t.saves) {
        SaveStore::Entry entry = saves_.read(key);
        // The store never writes over a corrupt file: it is kept aside first.
        if (entry.state == SaveStore::Entry::State::Corrupt && !saves_.setAside(key)) return false;
        savesBefore.emplace_back(key, entry);
    }
    std::map<std::string, std::optional<PreferenceStore::Value>> prefsBefore;
    for (const auto& [key, value] : t.prefFloats) prefsBefore[key] = prefs_.value(key);
    for (const auto& [key, value] : t.prefInts) prefsBefore[key] = prefs_.value(key);

    // The record holds, as trailing blanks, room for writing the values (or putting them
    // back) and gives it up before they are written: on a disk that has room for the record,
    // a full disk cannot strike half-way.
    const std::string record = encode(t);
    std::error_code ec;
    const uintmax_t prefsBytes = std::filesystem::file_size(prefs_.file(), ec);
    const size_t room = (ec ? 0 : static_cast<size_t>(prefsBytes)) + 2 * reservePageBytes;
    std::string error;
    if (!writeFileAtomically(file_, record + std::string(room, ' '), &error)) {
        Log::error("storage: " + error + "; nothing was changed");
        return false;
    }
    if (!shrinkFile(file_, record.size(), &error)) Log::warning("storage: " + error);
    size_t savesWritten = 0;
    if (apply(t, savesWritten)) {
        // Left behind, the record only writes the same values again at the next start.
        if (!removeFileDurably(file_, &error)) Log::warning("storage: " + error);
        return true;
    }

    for (const auto& [key, before] : prefsBefore) prefs_.restore(key, before);
    if (putBack(savesBefore, savesWritten) && removeFileDurably(file_, &error)) {
        Log::error("storage: a change could not be saved and was undone");
    } else {
        Log::error("storage: a change could not be saved nor undone; " + file_.string() +
                   " completes it at the next start");
    }
    return false;
}

bool Journal::recover() {
    std::error_code ec;
    if (std::filesystem::symlink_status(file_, ec).type() == std::filesystem::file_type::not_found) return true;
    const std::optional<std::string> text = readWholeFile(file_, maxRecordBytes);
    const std::optional<Transaction> t = text ? decode(*text) : std::nullopt;
    if (!t) {
        // Our writes are atomic, so this is not a record of ours: keep it, but out of the way.
        std::filesystem::path aside = file_;
        aside += ".corrupt";
        std::filesystem::rename(file_, aside, ec);
        Log::error("storage: " + file_.string() + " is not a transaction record; " +
                   (ec ? "could not move it (" + ec.message() + ")" : "moved it to " + aside.string()));
        return !ec;
    }
    size_t savesWritten = 0;
    std::string error;
    if (!apply(*t, savesWritten) || !removeFileDurably(file_, &error)) {
        Log::error("storage: could not complete the change recorded in " + file_.string() + "; will retry");
        return false;
    }
    Log::info("storage: completed a change that an earlier run left unfinished");
    return true;
}

} // namespace cf
