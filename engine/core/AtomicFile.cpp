/*
 * Writes new content under a temporary name, then swaps it in with a rename. The two steps can be
 * called apart, so a caller may prepare several files before committing them; a prepared path that
 * is never committed stays on disk. Failures come back as a false or empty result, with the
 * system's reason in the optional error string.
 */
#include "core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/ScriptCalling.h"

namespace AtomicFile {

namespace {

void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

void syncFolder(const std::filesystem::path& folder) {
    // A bare name such as "save.json" has an empty parent, which means the working directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<std::filesystem::path> prepare(const std::filesystem::path& target, std::string_view bytes,
                                             std::string* error) {
    static std::atomic<unsigned> counter{0};
    if (!ScriptCalling::allows(target.string(), false)) {
        if (error) *error = "a script may not write " + target.string();
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::filesystem::path temp = target;
    // Appending to "save.json" gives, say, "save.json.tmp-812-0": the process id separates
    // processes, the atomic counter separates calls and threads.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        setError(error, "cannot create " + target.string());
        return std::nullopt;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // A write may be partial: with 10 bytes left and n = 4, the next pass sends the remaining
        // 6.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Comes before close and unlink, which could overwrite errno.
            setError(error, "cannot write " + target.string());
            ::close(fd);
            ::unlink(temp.c_str());
            return std::nullopt;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        setError(error, "cannot sync " + target.string());
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

bool commit(const std::filesystem::path& temp, const std::filesystem::path& target, std::string* error) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        setError(error, "cannot replace " + target.string());
        ::unlink(temp.c_str());
        return false;
    }
    // Best effort: the new content is already in place, so a failed folder sync still counts as
    // success.
    syncFolder(target.parent_path());
    return true;
}

bool write(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
    auto temp = prepare(target, bytes, error);
    return temp && commit(*temp, target, error);
}

}  // namespace AtomicFile
