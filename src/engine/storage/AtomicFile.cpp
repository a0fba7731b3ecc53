#include "engine/storage/AtomicFile.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cf {
namespace {

WriteFaultHook& faultHook() {
    static WriteFaultHook hook;
    return hook;
}

// True when the test seam fails this step; errno then holds the injected error.
bool injectedFault(WriteStep step, const std::filesystem::path& target) {
    const WriteFaultHook& hook = faultHook();
    if (!hook) return false;
    const int err = hook(step, target);
    if (err == 0) return false;
    errno = err;
    return true;
}

constexpr std::string_view tempMarker = ".tmp-";

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

void setError(std::string* error, const std::string& what, const std::filesystem::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
}

// Closes on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Returns close()'s own result: on some file systems a deferred write error shows only here.
    int release() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

struct TempFile {
    std::filesystem::path path;
    int fd = -1;
};

// A fresh file next to `target`; the process id and a counter keep concurrent writers (and
// leftovers of killed ones) apart, and O_EXCL guarantees nothing existing is reused.
TempFile createTempBeside(const std::filesystem::path& target, std::string* error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = folderOf(target);
    int lastErr = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target.filename().string();
        name.insert(0, 1, '.');
        name += std::string(tempMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        TempFile temp{folder / name, -1};
        if (injectedFault(WriteStep::Create, target)) {
            lastErr = errno;
            break;
        }
        temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd >= 0) return temp;
        lastErr = errno;
        if (lastErr != EEXIST) break;
    }
    setError(error, "cannot create a temporary file beside", target, lastErr);
    return {};
}

bool writeAll(int fd, std::string_view contents, const std::filesystem::path& target) {
    if (injectedFault(WriteStep::Write, target)) return false;
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Makes a rename or removal durable; without it a power cut can bring the old name back. By
// then every reader sees the change, so a failure here only costs that durability: it is
// logged, and the change counts as made (callers must not undo what is in place).
void syncDirectory(const std::filesystem::path& folder, const std::filesystem::path& target) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || injectedFault(WriteStep::SyncFolder, target) || ::fsync(dir.get()) != 0)
        Log::warning("storage: cannot sync folder " + folder.string() + " after changing " + target.string() + ": " +
                     std::strerror(errno));
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error) {
    TempFile temp = createTempBeside(path, error);
    if (temp.fd < 0) return false;
    FileDescriptor fd(temp.fd);
    const auto fail = [&](const std::string& what, const std::filesystem::path& subject) {
        setError(error, what, subject, errno);
        ::unlink(temp.path.c_str());
        return false;
    };
    if (!writeAll(fd.get(), contents, path)) return fail("cannot write", temp.path);
    if (injectedFault(WriteStep::Sync, path) || ::fsync(fd.get()) != 0) return fail("cannot sync", temp.path);
    const bool closeFaulted = injectedFault(WriteStep::Close, path);
    const int closeErr = errno;
    if (fd.release() != 0 || closeFaulted) {
        if (closeFaulted) errno = closeErr;
        return fail("cannot close", temp.path);
    }
    if (injectedFault(WriteStep::Rename, path) || ::rename(temp.path.c_str(), path.c_str()) != 0)
        return fail("cannot replace", path);
    syncDirectory(folderOf(path), path);
    return true;
}

bool shrinkFile(const std::filesystem::path& path, size_t size, std::string* error) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0 || injectedFault(WriteStep::Shrink, path) || ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0 ||
        ::fsync(fd.get()) != 0) {
        setError(error, "cannot shrink", path, errno);
        return false;
    }
    return true;
}

bool removeFileDurably(const std::filesystem::path& path, std::string* error) {
    if (injectedFault(WriteStep::Remove, path) || (::unlink(path.c_str()) != 0 && errno != ENOENT)) {
        setError(error, "cannot remove", path, errno);
        return false;
    }
    syncDirectory(folderOf(path), path);
    return true;
}

int removeLeftoverTemporaries(const std::filesystem::path& directory) {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t marker = name.rfind(tempMarker);
        if (name[0] != '.' || marker == std::string::npos) continue;
        // ".<name>.tmp-<pid>-<counter>": a writer that still runs may rename it yet.
        const pid_t writer = static_cast<pid_t>(std::atol(name.c_str() + marker + tempMarker.size()));
        if (writer <= 0 || (::kill(writer, 0) != 0 && errno == ESRCH)) {
            if (::unlink(entry.path().c_str()) == 0) ++removed;
        }
    }
    return removed;
}

void setWriteFaultHook(WriteFaultHook hook) { faultHook() = std::move(hook); }

bool isReplaceableFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::symlink_status(path, ec).type();
    return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, size_t maxBytes) {
    // O_NONBLOCK so that a FIFO planted under the name cannot hang the reader.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) return std::nullopt;
    std::string contents;
    char buffer[8192];
    // Read to the end rather than trusting st_size: the file may grow while we read.
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<size_t>(got));
        if (contents.size() > maxBytes) return std::nullopt;
    }
    return contents;
}

bool ensureWritableDirectory(const std::filesystem::path& directory, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory, ec)) {
        if (error) {
            *error = "cannot create folder " + directory.string() + (ec ? ": " + ec.message() : ": not a folder");
        }
        return false;
    }
    TempFile probe = createTempBeside(directory / "write-probe", error);
    if (probe.fd < 0) return false;
    FileDescriptor fd(probe.fd);
    const bool written = writeAll(fd.get(), "probe", probe.path) && fd.release() == 0;
    const int err = errno;
    ::unlink(probe.path.c_str());
    if (!written) setError(error, "cannot write in folder", directory, err);
    return written;
}

} // namespace cf
