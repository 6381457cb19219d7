#pragma once

#include <filesystem>
#include <string>

// An open descriptor of a regular file, closed with the object. What the file is, is asked of the
// opened descriptor, never of its path beforehand, so nothing can be swapped in between; and the
// open never waits: a named pipe with no one at its other end would stop the game for good, so it
// is refused at once, as are devices and folders. A file opened for writing is also refused when
// the last step of its path is a link or when it has another name (a hard link): writing in place
// would change that other file too, wherever it lies.
class RegularFile {
public:
    // `flags` as open(2) takes them: the access mode with O_CREAT, O_EXCL, O_APPEND and O_TRUNC.
    // The file is truncated only once it has passed the checks.
    static RegularFile open(const std::filesystem::path& path, int flags, unsigned mode = 0666);
    static RegularFile forReading(const std::filesystem::path& path);

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The descriptor, no longer closed by this object.
    int release();
    // Whether the file was there but is not one to use (see above), rather than missing or
    // unreadable.
    bool refused() const { return refusal_ != nullptr; }
    // Why it did not open, as words for a message after the path: the system's reason, or the
    // refusal.
    std::string reason() const;
    // The system's error number of the failure (EINVAL for a refusal).
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
    const char* refusal_ = nullptr;
};
