// Utf8TextWriter: unbuffered line output to a temporary file, renamed over the target at the end,
// or to the target itself where the folder takes no temporary file.
//
// QSaveFile does not serve here: over an existing file whose name leaves no room for its
// temporary suffix its commit fails, and where it writes the target directly an unfinished save
// leaves part of the text behind.
#include "platform/Utf8TextWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace arvelon::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string FullPathOf(const std::string& path) {
    std::error_code ignored;
    const auto absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

std::string SystemText(int error) {
    return std::strerror(error);
}

// The file a save really replaces: the end of a chain of links, or the path itself.
std::string ResolvedTarget(const std::string& fullPath) {
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(fullPath, error);
    return error ? fullPath : resolved.string();
}

bool IsExistingNonRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Creates a new file beside the target ("<target>.<pid>-<n>.part"), or gives -1 when none can be
// made; the umask applies to it as to any new file, and an existing target lends it its mode.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporaryPath =
            target + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat info {};
            if (::stat(target.c_str(), &info) == 0) {
                ::fchmod(fd, info.st_mode & 07777);
            }
            return fd;
        }
        if (errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

Utf8TextWriter::Utf8TextWriter(const std::string& path)
    : fullPath_(FullPathOf(path)), target_(ResolvedTarget(fullPath_)) {
    if (IsExistingNonRegularFile(target_)) {
        mode_ = Mode::Stream;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else {
        fd_ = CreateTemporaryBeside(target_, temporaryPath_);
        if (fd_ < 0) {
            OpenInPlace();
        }
    }
    if (fd_ < 0) {
        throw FileError("Cannot create file \"" + fullPath_ + "\". " + SystemText(errno));
    }
    WriteAll(kByteOrderMark);
}

Utf8TextWriter::~Utf8TextWriter() {
    if (fd_ >= 0) {
        Discard();
    }
}

// Whether the file was there decides what an unfinished save leaves: the file emptied, or none.
void Utf8TextWriter::OpenInPlace() {
    mode_ = Mode::Overwrite;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
        mode_ = Mode::Create;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
}

void Utf8TextWriter::WriteLine(std::string_view line) {
    line_.assign(line);
    line_ += "\r\n";
    WriteAll(line_);
}

void Utf8TextWriter::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWrite(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Utf8TextWriter::Commit() {
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
        FailWrite(errno);
    }
    if (mode_ == Mode::Replace && ::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        FailWrite(errno);
    }
}

void Utf8TextWriter::Discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    switch (mode_) {
        case Mode::Replace:
            ::unlink(temporaryPath_.c_str());
            break;
        case Mode::Overwrite: {
            // Part of the text could pass for the whole of it: the file keeps nothing instead.
            std::error_code ignored;
            std::filesystem::resize_file(target_, 0, ignored);
            break;
        }
        case Mode::Create:
            ::unlink(target_.c_str());
            break;
        case Mode::Stream:
            break;
    }
}

void Utf8TextWriter::FailWrite(int error) {
    Discard();
    throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) +
                    ". The file was not saved.");
}

}  // namespace arvelon::platform
