/*
 * Opens a file and hands it over only once the open descriptor proves to be a regular file. A
 * failed open yields an object without a descriptor, carrying an errno value and, for a refusal, a
 * fixed text that reason prefers. The object owns its descriptor and closes it unless release
 * gives it away.
 */
#include "sys/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* NOT_REGULAR = "not a regular file; refused";
constexpr const char* LINKED = "a link, not a file to write; refused";
constexpr const char* OTHER_NAMES = "the file has other names (hard links); refused";

}  // namespace

RegularFile RegularFile::forReading(const std::filesystem::path& path) { return open(path, O_RDONLY); }

RegularFile RegularFile::open(const std::filesystem::path& path, int flags, unsigned mode) {
    RegularFile file;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    // O_NONBLOCK keeps the open of a named pipe from waiting for its other end. O_TRUNC is held
    // back until the checks pass, or a refused file would already have been emptied.
    int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (writing) openFlags |= O_NOFOLLOW;
    int fd = -1;
    do fd = ::open(path.c_str(), openFlags, static_cast<mode_t>(mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        file.error_ = errno;
        // A named pipe nobody reads answers a non-blocking write open so; a link met by O_NOFOLLOW so.
        if (file.error_ == ENXIO) file.refusal_ = NOT_REGULAR;
        else if (writing && file.error_ == ELOOP) file.refusal_ = LINKED;
        if (file.refusal_) file.error_ = EINVAL;
        return file;
    }
    // The descriptor is checked, not the path, so what is checked is what is used.
    auto fail = [&](int error, const char* refusal) {
        // The errno value was copied into the parameter before the close below, which may change
        // errno itself.
        file.error_ = error;
        file.refusal_ = refusal;
        ::close(fd);
        return std::move(file);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(errno, nullptr);
    if (!S_ISREG(info.st_mode)) return fail(EINVAL, NOT_REGULAR);
    // With a link count of 2, writing here would also change the file seen under its other name;
    // reading is allowed.
    if (writing && info.st_nlink > 1) return fail(EINVAL, OTHER_NAMES);
    // Reads and writes of a regular file may wait as they always do.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        ((flags & O_TRUNC) && writing && ::ftruncate(fd, 0) != 0))
        return fail(errno, nullptr);
    file.fd_ = fd;
    return file;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor a second time.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), refusal_(other.refusal_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        refusal_ = other.refusal_;
    }
    return *this;
}

// The caller must close the returned descriptor; it is -1 if none was held.
int RegularFile::release() { return std::exchange(fd_, -1); }

std::string RegularFile::reason() const {
    if (refusal_) return refusal_;
    return std::strerror(error_ != 0 ? error_ : EBADF);
}
