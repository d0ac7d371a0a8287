// Utf8TextWriter: block output to a temporary file, synced and renamed over the target at the end,
// or staged and copied through the target's descriptor where a new file cannot stand in for it;
// line output to a device.
//
// QSaveFile does not serve here: over an existing file whose name leaves no room for its
// temporary suffix its commit fails, it renames over files of other owners and links, and where
// it writes the target directly an unfinished save leaves part of the text behind.
#include "platform/Utf8TextWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/CutShortCopies.h"
#include "platform/FileMetadata.h"
#include "platform/StateFolder.h"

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

// Copies the whole of `from` into `to`, from its start, through `buffer`; gives the error, or 0.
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

// Syncs the folder `folder`, so that a name added or replaced in it lasts; gives the error, or 0.
// A folder this process may not open is left to the file system, and one that cannot be synced
// (EINVAL, EROFS) needs no sync.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error == EINVAL || error == EROFS ? 0 : error;
}

// Where the descriptor's file is now, as the kernel names it; empty where /proc cannot tell.
std::string PathOfDescriptor(int fd) {
    std::array<char, PATH_MAX> path{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    return length > 0 && static_cast<std::size_t>(length) < path.size()
               ? std::string(path.data(), static_cast<std::size_t>(length))
               : std::string();
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in its folder is the very file that was opened: not a link to it, nor a file
// that took the name meanwhile.
bool NameIsTheFile(int folderFd, const std::string& name, const struct stat& info) {
    struct stat own {};
    return ::fstatat(folderFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(own.st_mode) && SameFile(own, info);
}

}  // namespace

Utf8TextWriter::Utf8TextWriter(const std::string& path, const CancelFlag* cancel)
    : fullPath_(FullPathOf(path)), cancel_(cancel), block_(kBlockBytes) {
    const std::filesystem::path full = fullPath_;
    name_ = full.filename().string();
    folderFd_.Reset(::open(full.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd_.Valid() || name_.empty()) {
        ThrowCreateError(SystemText(folderFd_.Valid() ? EISDIR : errno));
    }
    RemoveAbandonedTemporaries(folderFd_.Get(), KeptForUser);
    // Without waiting: a pipe that no program reads gives ENXIO at once, where a plain open would
    // wait for a reader for ever. The descriptor stays non-blocking, so that a write the reader
    // does not take waits in AwaitRoom, where a cancel can reach it.
    targetFd_.Reset(
        ::openat(folderFd_.Get(), name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!targetFd_.Valid() && errno == ENOENT) {
        OpenNewName();
    } else if (!targetFd_.Valid()) {
        const int error = errno;
        const bool pipe =
            ::fstatat(folderFd_.Get(), name_.c_str(), &info, 0) == 0 && S_ISFIFO(info.st_mode);
        ThrowCreateError(error == ENXIO && pipe ? "No program is reading from this pipe."
                                                : SystemText(error));
    } else if (::fstat(targetFd_.Get(), &info) != 0) {
        ThrowCreateError(SystemText(errno));
    } else if (!S_ISREG(info.st_mode)) {
        mode_ = Mode::Stream;
    } else {
        OpenExisting(info);
    }
    blockUsed_ = kByteOrderMark.copy(block_.data(), kByteOrderMark.size());
}

void Utf8TextWriter::OpenNewName() {
    struct stat link {};
    if (::fstatat(folderFd_.Get(), name_.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0) {
        CreateTarget(O_CREAT);  // a link to no file yet: the kernel creates what it names
        return;
    }
    newName_ = true;
    temporary_ = std::make_unique<TemporaryFile>(folderFd_.Get(), FolderPath(), name_, 0666);
    if (temporary_->Open()) {
        return;
    }
    const int error = errno;
    temporary_.reset();
    if (!TargetIsWritableDespite(error)) {
        ThrowCreateError(SystemText(error));
    }
    CreateTarget(O_CREAT | O_EXCL);
}

void Utf8TextWriter::CreateTarget(int flags) {
    mode_ = Mode::Create;
    targetFd_.Reset(
        ::openat(folderFd_.Get(), name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666));
    if (!targetFd_.Valid()) {
        ThrowCreateError(SystemText(errno));
    }
    createdPath_ = PathOfDescriptor(targetFd_.Get());
}

void Utf8TextWriter::OpenExisting(const struct stat& info) {
    if (info.st_nlink == 1 && NameIsTheFile(folderFd_.Get(), name_, info)) {
        temporary_ = std::make_unique<TemporaryFile>(folderFd_.Get(), FolderPath(), name_, 0600);
        const int error = errno;
        if (temporary_->Open() && CarryMetadata(targetFd_.Get(), info, temporary_->Fd())) {
            return;
        }
        if (!temporary_->Open() && !TargetIsWritableDespite(error)) {
            ThrowCreateError(SystemText(error));
        }
    }
    StageInStateFolder();
}

void Utf8TextWriter::StageInStateFolder() {
    mode_ = Mode::InPlace;
    const auto folder = StateFolder::Open();
    temporary_ = folder
                     ? std::make_unique<TemporaryFile>(folder->Fd(), folder->Path(), "list", 0600)
                     : nullptr;
    if (temporary_ == nullptr || !temporary_->Open()) {
        ThrowCreateError(
            "No temporary copy of the list could be made in the program's state folder, where "
            "it is written first: " +
            SystemText(errno));
    }
}

std::string Utf8TextWriter::FolderPath() const {
    return std::filesystem::path(fullPath_).parent_path().string();
}

void Utf8TextWriter::ThrowCreateError(const std::string& reason) const {
    throw FileError("Cannot create file \"" + fullPath_ + "\". " + reason);
}

Utf8TextWriter::~Utf8TextWriter() {
    Discard();
}

int Utf8TextWriter::WriteFd() const {
    return temporary_ != nullptr ? temporary_->Fd() : targetFd_.Get();
}

void Utf8TextWriter::WriteFullBlock() {
    WriteBlock();
    // Only a hint to the kernel, as databases give it between checkpoints: a file system that
    // does not take it loses nothing, and the sync at the end still covers every byte. The whole
    // file is named; pages already on their way to the disk are passed over.
    if (mode_ != Mode::Stream) {
        ::sync_file_range(WriteFd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void Utf8TextWriter::WriteBlock() {
    WriteAll({block_.data(), blockUsed_});
    blockUsed_ = 0;
}

void Utf8TextWriter::WriteAll(std::string_view bytes) {
    for (int error = WriteWhatFits(WriteFd(), bytes); error != 0;
         error = WriteWhatFits(WriteFd(), bytes)) {
        if (error != EAGAIN || mode_ != Mode::Stream) {
            FailWrite(error);
        }
        AwaitRoom();
    }
}

void Utf8TextWriter::AwaitRoom() {
    // A negative descriptor is passed over by poll().
    pollfd waits[] = {{targetFd_.Get(), POLLOUT, 0},
                      {cancel_ != nullptr ? cancel_->WakeFd() : -1, POLLIN, 0}};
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
    if (mode_ == Mode::Stream) {
        targetFd_.Reset();
        return true;
    }
    if (::fdatasync(WriteFd()) != 0) {
        FailWrite(errno);
    }
    if (abandoned()) {
        return false;
    }
    switch (mode_) {
        case Mode::InPlace:
            return CopyInPlace(beginCopy);
        case Mode::Replace:
            if (!RenamedOverTarget()) {
                return CopyInPlace(beginCopy);
            }
            break;
        case Mode::Create:
            if (::close(targetFd_.Release()) != 0 && errno != EINTR) {
                FailWrite(errno);
            }
            break;
        case Mode::Stream:
            break;
    }
    SyncTargetFolder();
    return true;
}

bool Utf8TextWriter::RenamedOverTarget() {
    if (temporary_->RenameTo(name_, !newName_)) {
        temporary_.reset();
        return true;
    }
    if (newName_) {
        FailWrite(errno);
    }
    // A folder may refuse the rename for reasons no status shows (a sticky folder's rule, a mount
    // point): the text is complete and synced, so it is copied in place instead.
    mode_ = Mode::InPlace;
    return false;
}

// The whole list is in the target's place now: a folder that fails to sync leaves it there.
void Utf8TextWriter::SyncTargetFolder() const {
    const std::string folder = mode_ == Mode::Create && !createdPath_.empty()
                                   ? std::filesystem::path(createdPath_).parent_path().string()
                                   : FolderPath();
    if (const int error = SyncFolder(folder); error != 0) {
        throw FolderSyncError("The list was saved to \"" + fullPath_ +
                              "\", but the system could not confirm that it reached the disk (" +
                              SystemText(error) + "). It may be lost if the power fails.");
    }
}

bool Utf8TextWriter::CopyInPlace(const std::function<bool()>& beginCopy) {
    if (beginCopy && !beginCopy()) {
        Discard();
        return false;
    }
    CopyIntoTarget();
    return true;
}

// The only moment the older file can be lost, and it runs at disk speed: the target is truncated,
// the complete text copied in from its start (the descriptor opened at the start has written
// nothing yet) and synced, all through that descriptor. A copy
// that fails leaves the text whole in its temporary file, and the message names it; one that the
// program's end cuts short leaves its record, for the next start to name.
void Utf8TextWriter::CopyIntoTarget() {
    CopyRecord record(*temporary_, fullPath_);
    int error = ::ftruncate(targetFd_.Get(), 0) == 0
                    ? CopyAll(temporary_->Fd(), targetFd_.Get(), block_)
                    : errno;
    if (error == 0 && ::fdatasync(targetFd_.Get()) != 0) {
        error = errno;
    }
    if (::close(targetFd_.Release()) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error != 0) {
        temporary_->Keep();
        const std::string kept = temporary_->Path();
        temporary_.reset();
        record.Told();
        throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) +
                        ". The whole list is kept in \"" + kept + "\".");
    }
    temporary_.reset();
    record.Done();
}

void Utf8TextWriter::Discard() {
    temporary_.reset();
    if (!targetFd_.Valid()) {
        return;
    }
    if (mode_ == Mode::Create && !createdPath_.empty()) {
        struct stat created {};
        struct stat named {};
        if (::fstat(targetFd_.Get(), &created) == 0 && ::lstat(createdPath_.c_str(), &named) == 0 &&
            SameFile(created, named)) {
            ::unlink(createdPath_.c_str());
        }
    }
    targetFd_.Reset();
}

void Utf8TextWriter::FailWrite(int error) {
    const std::string where =
        mode_ == Mode::InPlace && temporary_ != nullptr
            ? " in \"" + temporary_->Path() +
                  "\", where the list is written first before it is copied over the file"
            : "";
    Discard();
    throw FileError("Cannot write file \"" + fullPath_ + "\". " + SystemText(error) + where +
                    ". The file was not saved.");
}

}  // namespace arvelon::platform
