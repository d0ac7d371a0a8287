// Utf8TextWriter: unbuffered line output over a POSIX file descriptor.
#include "platform/Utf8TextWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

}  // namespace

Utf8TextWriter::Utf8TextWriter(const std::string& path) : fullPath_(FullPathOf(path)) {
    fd_ = ::open(fullPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw FileError("Cannot create file \"" + fullPath_ + "\". " + SystemText(errno));
    }
    WriteAll(kByteOrderMark);
}

Utf8TextWriter::~Utf8TextWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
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

void Utf8TextWriter::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
        FailWrite(errno);
    }
}

void Utf8TextWriter::FailWrite(int error) const {
    throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) +
                    ". The file is incomplete.");
}

}  // namespace arvelon::platform
