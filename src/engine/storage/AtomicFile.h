#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

// Replaces `path` with `contents` so that a crash or kill at any moment leaves either the old
// or the new file, never a torn one: a unique temporary in the same folder is written, synced
// and renamed over the target, then the folder is synced. On failure returns false, removes
// the temporary and, when `error` is given, says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::string* error = nullptr);

// The whole file, or nullopt when it is missing, unreadable, not a regular file or larger
// than maxBytes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, size_t maxBytes);

// Creates `directory` (with parents) when missing and checks that a file can be written there.
bool ensureWritableDirectory(const std::filesystem::path& directory, std::string* error = nullptr);

} // namespace cf
