#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

// Replaces `path` with `contents` so that a crash or kill at any moment leaves either the old
// or the new file, never a torn one: a unique temporary in the same folder is written, synced
// and renamed over the target, then the folder is synced. On failure returns false, removes
// the temporary and, when `error` is given, says why; false always means that the target was
// not replaced (a failed folder sync after the rename is only logged).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::string* error = nullptr);

// True when `path` names nothing yet or a regular file (not a symlink to one): what a write may
// replace. A device, a folder, a FIFO or a symlink under that name must not be written over.
bool isReplaceableFile(const std::filesystem::path& path);

// The whole file, or nullopt when it is missing, unreadable, not a regular file or larger
// than maxBytes.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, size_t maxBytes);

// Cuts `path` to its first `size` bytes and syncs it: gives back space that padding held.
bool shrinkFile(const std::filesystem::path& path, size_t size, std::string* error = nullptr);

// Removes `path` (missing is fine) and syncs its folder so that the removal survives a power
// cut; false, saying why, when it is still there.
bool removeFileDurably(const std::filesystem::path& path, std::string* error = nullptr);

// Removes the temporary files that writers killed mid-write left in `directory`; those of
// writers still running are left alone. Returns how many were removed.
int removeLeftoverTemporaries(const std::filesystem::path& directory);

// Creates `directory` (with parents) when missing and checks that a file can be written there.
bool ensureWritableDirectory(const std::filesystem::path& directory, std::string* error = nullptr);

// The seam through which tests make a step of a write fail as the system would: the hook is
// asked before each step of every write and removal in this file's functions and returns 0
// to let it run or an errno value (e.g. ENOSPC, EIO) to fail it. No hook: nothing fails.
enum class WriteStep { Create, Write, Sync, Close, Rename, SyncFolder, Remove, Shrink };
using WriteFaultHook = std::function<int(WriteStep step, const std::filesystem::path& target)>;
void setWriteFaultHook(WriteFaultHook hook);

} // namespace cf
