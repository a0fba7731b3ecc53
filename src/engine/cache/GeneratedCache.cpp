/*
 * Keeps generated data on disk so that it need not be made again, one file per name and key. The
 * key hashes the program version together with the caller's recipe text, so a change in either
 * leads to a different file name. Loading checks the header and checksum and reports any mismatch
 * as a miss; storing writes a temporary file, renames it into place and then removes the name's
 * other entries. Failures are logged rather than returned, so callers must always be able to
 * generate the data themselves.
 */
#include "engine/cache/GeneratedCache.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h" // readWholeFile, ensureWritableDirectory

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

#ifndef CRUSHFIELD_VERSION
// Builds that define no version share the same keys, so only the recipe text tells their entries
// apart.
#define CRUSHFIELD_VERSION "dev"
#endif

namespace cf {
namespace {

// The file: this header, then the data.
struct Header {
    char magic[4] = {'C', 'F', 'G', 'C'};
    // The header is copied to disk as raw memory, so a change to its fields needs a new number
    // here for load() to reject files in the earlier layout.
    std::uint32_t format = 1;
    std::uint64_t key = 0;
    std::uint64_t bytes = 0;    // of the data
    std::uint64_t checksum = 0; // of the data
};

constexpr size_t maxEntryBytes = size_t(256) << 20; // far beyond any texture or clip

// Passing an earlier result as h continues that hash, which is how key() joins version and recipe.
// Empty data returns h unchanged.
std::uint64_t fnv1a(const void* data, size_t size, std::uint64_t h = 0xCBF29CE484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// Written to a temporary and renamed, so a reader sees a whole file or none; not synced, since
// a file lost or torn in a crash is only made again.
bool writeEntry(const std::filesystem::path& path, const std::string& contents, std::string& error) {
    // The process id separates running programs and the counter separates threads within one, so
    // two writers never share a temporary file.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temporary =
        path.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // Flushing before good() brings out errors, such as a full disk, that buffering would
        // otherwise hide until the stream closes.
        written = out.write(contents.data(), static_cast<std::streamsize>(contents.size())).flush().good();
    }
    std::error_code ec;
    if (written) std::filesystem::rename(temporary, path, ec);
    if (written && !ec) return true;
    // The message is taken before the clean-up below, because remove() overwrites ec.
    error = written ? ec.message() : "cannot write " + temporary.string();
    std::filesystem::remove(temporary, ec);
    return false;
}

std::string hex(std::uint64_t v) {
    // Sixteen digits and the terminating zero. The fixed width is relied on when store()
    // recognises old entries.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

} // namespace

GeneratedCache::GeneratedCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::filesystem::path GeneratedCache::defaultDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "crushfield";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".cache/crushfield";
}

std::uint64_t GeneratedCache::key(std::string_view recipe) {
    const std::string_view version = CRUSHFIELD_VERSION;
    return fnv1a(recipe.data(), recipe.size(), fnv1a(version.data(), version.size()));
}

std::filesystem::path GeneratedCache::pathFor(std::string_view name, std::uint64_t key) const {
    return dir_ / (std::string(name) + "-" + hex(key) + ".bin");
}

std::optional<std::vector<std::byte>> GeneratedCache::load(std::string_view name, std::uint64_t key) const {
    if (!enabled()) return std::nullopt;
    const std::filesystem::path path = pathFor(name, key);
    std::error_code ec;
    // A missing file is an ordinary miss and stays silent; only a file that fails the checks below
    // is worth a warning.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    const std::optional<std::string> file = readWholeFile(path, maxEntryBytes);
    Header h;
    const Header expected;
    // The order matters: the size is checked before the header is copied, and h.bytes is matched
    // to the real length before the checksum reads that many bytes.
    const bool intact = file && file->size() >= sizeof h && (std::memcpy(&h, file->data(), sizeof h), true) &&
                        std::memcmp(h.magic, expected.magic, sizeof h.magic) == 0 && h.format == expected.format &&
                        h.key == key && h.bytes == file->size() - sizeof h &&
                        fnv1a(file->data() + sizeof h, h.bytes) == h.checksum;
    if (!intact) {
        Log::warning("cache: " + path.string() + " is damaged or stale; making it again");
        return std::nullopt;
    }
    std::vector<std::byte> data(h.bytes);
    std::memcpy(data.data(), file->data() + sizeof h, h.bytes);
    return data;
}

void GeneratedCache::store(std::string_view name, std::uint64_t key, std::span<const std::byte> data) const {
    if (!enabled()) return;
    std::string error;
    if (!ensureWritableDirectory(dir_, &error)) {
        Log::warning("cache: " + dir_.string() + " cannot be written (" + error + "); nothing is kept");
        return;
    }
    Header h;
    h.key = key;
    h.bytes = data.size();
    h.checksum = fnv1a(data.data(), data.size());
    std::string file(sizeof h + data.size(), '\0');
    std::memcpy(file.data(), &h, sizeof h);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!data.empty()) std::memcpy(file.data() + sizeof h, data.data(), data.size());
    const std::filesystem::path path = pathFor(name, key);
    // Old entries are removed only after this succeeds, so a failed write leaves them in place.
    if (!writeEntry(path, file, error)) {
        Log::warning("cache: " + path.string() + " cannot be written (" + error + ")");
        return;
    }
    // Entries of the name's older recipes would never be read again.
    const std::string prefix = std::string(name) + "-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string entryName = entry.path().filename().string();
        // The 20 characters are 16 hex digits and ".bin". The exact length protects names that
        // merely start alike: clearing "wood" leaves "wood-dark-" entries alone, and temporary
        // files too.
        if (entryName.starts_with(prefix) && entryName.size() == prefix.size() + 20 && entry.path() != path)
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace cf
