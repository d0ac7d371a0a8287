// Utf8TextWriter: block output to a temporary file, synced and renamed over the target at the end,
// or to the target itself where the folder takes no temporary file; line output to a device.
//
// QSaveFile does not serve here: over an existing file whose name leaves no room for its
// temporary suffix its commit fails, and where it writes the target directly an unfinished save
// leaves part of the text behind.
#include "platform/Utf8TextWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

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

// The kernel's own limit on the links it follows in one path name.
constexpr int kMostLinks = 40;

// The file a save really writes: the end of a chain of links, each read relative to its own
// folder, whether or not that file exists yet; the path itself when it is no link. Nullopt for a
// chain longer than the kernel follows, a loop among them.
std::optional<std::string> ResolvedTarget(const std::string& fullPath) {
    std::filesystem::path path = fullPath;
    for (int links = 0; links <= kMostLinks; ++links) {
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            return path.string();
        }
        path = path.parent_path() / next;  // an absolute `next` replaces the whole path
    }
    return std::nullopt;
}

// The type bits of the file at `path` (S_IFREG, S_IFIFO...), or none when there is no file.
std::optional<mode_t> FileTypeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & S_IFMT;
}

// Creates a new file "<stem>.<pid>-<n>.part", open for reading and writing, or gives -1 with
// errno when none can be made; the umask applies to `mode`.
int CreateUnique(const std::string& stem, mode_t mode, std::string& path) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        path = stem + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// A new file beside the target, which an existing target lends its mode.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
    const int fd = CreateUnique(target, 0666, temporaryPath);
    struct stat info {};
    if (fd >= 0 && ::stat(target.c_str(), &info) == 0) {
        ::fchmod(fd, info.st_mode & 07777);
    }
    return fd;
}

// Where the text goes first when the target's folder takes no new file: the user's cache folder,
// else the system's temporary folder.
std::vector<std::filesystem::path> StagingFolders() {
    const auto absolute = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && value[0] == '/' ? std::optional<std::string>(value)
                                                   : std::nullopt;
    };
    std::vector<std::filesystem::path> folders;
    if (const auto cache = absolute("XDG_CACHE_HOME")) {
        folders.emplace_back(*cache);
    } else if (const auto home = absolute("HOME")) {
        folders.push_back(std::filesystem::path(*home) / ".cache");
    }
    folders.emplace_back(absolute("TMPDIR").value_or("/tmp"));
    return folders;
}

// Writes `bytes` to `fd` until all are written or a write fails other than by an interruption;
// gives that write's error (EAGAIN where a non-blocking descriptor takes no more), or 0. `bytes`
// keeps what was not written.
int WriteWhatFits(int fd, std::string_view& bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Copies the whole of `from` into `to` through `buffer`; gives the error, or 0.
int CopyAll(int from, int to, std::vector<char>& buffer) {
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? errno : 0;
        }
        std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
        if (const int error = WriteWhatFits(to, bytes); error != 0) {
            return error;
        }
        offset += got;
    }
}

// Whether a temporary file that could not be made for `error` leaves the target itself worth
// writing: the folder refuses new files, or the name has no room for the suffix. A full disk or a
// read-only file system would only spoil the older file.
bool TargetIsWritableDespite(int error) {
    return error == EACCES || error == EPERM || error == ENAMETOOLONG;
}

// Syncs the folder of `path`, so that a name added or replaced in it lasts; gives the error, or 0.
// A folder this process may not open is left to the file system, and one that cannot be synced
// (EINVAL, EROFS) needs no sync.
int SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error == EINVAL || error == EROFS ? 0 : error;
}

}  // namespace

Utf8TextWriter::Utf8TextWriter(const std::string& path, const CancelFlag* cancel)
    : fullPath_(FullPathOf(path)), cancel_(cancel), block_(kBlockBytes) {
    const std::optional<std::string> target = ResolvedTarget(fullPath_);
    if (!target) {
        ThrowCreateError(SystemText(ELOOP));
    }
    target_ = *target;
    if (const auto type = FileTypeOf(target_); type && !S_ISREG(*type)) {
        OpenStream(S_ISFIFO(*type));
    } else {
        OpenRegularFile(type.has_value());
    }
    blockUsed_ = kByteOrderMark.copy(block_.data(), kByteOrderMark.size());
}

void Utf8TextWriter::OpenRegularFile(bool exists) {
    // The folder may let this user replace a file that he may not write: a file made read-only
    // stays as it is, as the shell's `>` leaves it. Root may write any file.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        ThrowCreateError(SystemText(errno));
    }
    fd_ = CreateTemporaryBeside(target_, temporaryPath_);
    if (fd_ < 0 && TargetIsWritableDespite(errno)) {
        OpenInPlace(exists);
    }
    if (fd_ < 0) {
        ThrowCreateError(SystemText(errno));
    }
}

// Opened without waiting: a pipe that no program reads gives ENXIO at once, where a plain open
// would wait for a reader for ever. The descriptor stays non-blocking, so that a write the reader
// does not take waits in AwaitRoom, where a cancel can reach it.
void Utf8TextWriter::OpenStream(bool pipe) {
    mode_ = Mode::Stream;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        ThrowCreateError(error == ENXIO && pipe ? "No program is reading from this pipe."
                                                : SystemText(error));
    }
}

void Utf8TextWriter::ThrowCreateError(const std::string& reason) const {
    throw FileError("Cannot create file \"" + fullPath_ + "\". " + reason);
}

Utf8TextWriter::~Utf8TextWriter() {
    if (fd_ >= 0) {
        Discard();
    }
}

// An older file keeps its bytes until the new text is whole on the disk elsewhere; a new one has
// none to keep, and is removed if the save does not finish. The first staging folder that takes a
// file holds the text; its failure to hold all of it fails the save before the target is touched.
void Utf8TextWriter::OpenInPlace(bool exists) {
    if (!exists) {
        mode_ = Mode::Create;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return;
    }
    mode_ = Mode::Stage;
    int error = 0;
    for (const auto& folder : StagingFolders()) {
        fd_ = CreateUnique((folder / "arvelon-tally-list").string(), 0600, temporaryPath_);
        if (fd_ >= 0) {
            return;
        }
        error = errno;
    }
    ThrowCreateError(
        "Its folder takes no new file, and no temporary copy of the list could be "
        "made elsewhere: " +
        SystemText(error));
}

void Utf8TextWriter::WriteFullBlock() {
    WriteBlock();
    // Only a hint to the kernel, as databases give it between checkpoints: a file system that
    // does not take it loses nothing, and the sync at the end still covers every byte. The whole
    // file is named; pages already on their way to the disk are passed over.
    if (mode_ != Mode::Stream) {
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void Utf8TextWriter::WriteBlock() {
    WriteAll({block_.data(), blockUsed_});
    blockUsed_ = 0;
}

void Utf8TextWriter::WriteAll(std::string_view bytes) {
    for (int error = WriteWhatFits(fd_, bytes); error != 0; error = WriteWhatFits(fd_, bytes)) {
        if (error != EAGAIN || mode_ != Mode::Stream) {
            FailWrite(error);
        }
        AwaitRoom();
    }
}

void Utf8TextWriter::AwaitRoom() {
    // A negative descriptor is passed over by poll().
    pollfd waits[] = {{fd_, POLLOUT, 0}, {cancel_ != nullptr ? cancel_->WakeFd() : -1, POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0) {
        if (errno != EINTR) {
            FailWrite(errno);
        }
    }
    if (waits[1].revents != 0) {
        Discard();
        throw WriteCancelled();
    }
}

bool Utf8TextWriter::Commit(const std::function<bool()>& stillWanted,
                            const std::function<bool()>& beginCopy) {
    const auto abandoned = [&] {
        if (stillWanted && !stillWanted()) {
            Discard();
            return true;
        }
        return false;
    };
    WriteBlock();
    if (abandoned()) {
        return false;
    }
    if (mode_ != Mode::Stream && ::fdatasync(fd_) != 0) {
        FailWrite(errno);
    }
    if (abandoned()) {
        return false;
    }
    if (mode_ == Mode::Stage) {
        if (beginCopy && !beginCopy()) {
            Discard();
            return false;
        }
        CopyOverTarget();
        return true;
    }
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
        FailWrite(errno);
    }
    if (mode_ == Mode::Replace && ::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        FailWrite(errno);
    }
    // The whole list is in the target's place now: a folder that fails to sync leaves it there.
    if (mode_ == Mode::Replace || mode_ == Mode::Create) {
        if (const int error = SyncFolderOf(target_); error != 0) {
            throw FolderSyncError(
                "The list was saved to \"" + fullPath_ +
                "\", but the system could not confirm that it reached the disk (" +
                SystemText(error) + "). It may be lost if the power fails.");
        }
    }
    return true;
}

// The only moment the older file can be lost, and it runs at disk speed: the target is truncated,
// the complete text copied in and synced. A copy that fails leaves the text whole in its temporary
// file, and the message names it.
void Utf8TextWriter::CopyOverTarget() {
    const int target = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int error = target < 0 ? errno : CopyAll(fd_, target, block_);
    if (target >= 0) {
        if (error == 0 && ::fdatasync(target) != 0) {
            error = errno;
        }
        if (::close(target) != 0 && error == 0 && errno != EINTR) {
            error = errno;
        }
    }
    ::close(std::exchange(fd_, -1));
    if (error != 0) {
        throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) +
                        ". The whole list is kept in \"" + temporaryPath_ + "\".");
    }
    ::unlink(temporaryPath_.c_str());
}

void Utf8TextWriter::Discard() {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
    switch (mode_) {
        case Mode::Replace:
        case Mode::Stage:
            ::unlink(temporaryPath_.c_str());
            break;
        case Mode::Create:
            ::unlink(target_.c_str());
            break;
        case Mode::Stream:
            break;
    }
}

void Utf8TextWriter::FailWrite(int error) {
    Discard();
    const std::string where = mode_ == Mode::Stage
                                  ? " in \"" + temporaryPath_ +
                                        "\", where the list is written first as the file's folder "
                                        "takes no new file"
                                  : "";
    throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) + where +
                    ". The file was not saved.");
}

}  // namespace arvelon::platform
