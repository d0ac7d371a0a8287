// Utf8TextWriter: writes a UTF-8 text file with a byte-order mark in large blocks, and puts it in
// place only when it is complete and on the disk.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CancelFlag.h"

namespace arvelon::platform {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The whole file is in place under its name, but the system did not confirm that the name itself
// reached the disk: a power cut could still lose it.
class FolderSyncError : public FileError {
  public:
    using FileError::FileError;
};

// A device or pipe was still waiting for its reader when the save was cancelled.
class WriteCancelled : public std::runtime_error {
  public:
    WriteCancelled() : std::runtime_error("The save was cancelled") {}
};

// A regular file is written beside its target under a temporary name, synced to the disk and
// renamed over the target in Commit(), and its folder is synced after the rename: a failed or
// abandoned save, or a crash, leaves any older file of that name whole. Where the folder refuses
// the temporary file (no permission to add a file) or the name leaves no room for its suffix, an
// older file is still left whole until the new text is complete: the text goes first to a
// temporary file in the user's cache folder, else the system's temporary folder, is synced there,
// and only then copied over the older file in Commit(), keeping its inode, owner and mode; a copy
// that fails leaves the whole text in that temporary file, named in the error. A new file there is
// written in place, and removed if the save does not finish. Any other reason the temporary cannot
// be made (a full disk, a read-only file system) fails the save and leaves the target untouched, as
// does an existing target that this user may not write (a file made read-only). A target that is a
// link is written at the path the link names, through a chain of links, whether that file exists
// yet or not; the link stays. A target that exists and is not a regular file (a device, a pipe) is
// written directly, one write a line so that a reader sees each line as it comes, and is not
// synced; a pipe that no program reads fails at once instead of waiting for a reader, and one whose
// reader stops reading holds the save only until it is cancelled. While a regular file is written,
// each full block is handed to the disk's write-back at once, so that the sync at the end finds
// little left to write.
class Utf8TextWriter {
  public:
    // The most a regular file receives in one write.
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

    // Starts the file for `path`, with the byte-order mark. Setting `cancel` ends a wait for a
    // device or pipe to take more: the line being written throws WriteCancelled.
    // Throws FileError "Cannot create file "<full path>". <reason>"; for a pipe that no program
    // reads, the reason is "No program is reading from this pipe.".
    explicit Utf8TextWriter(const std::string& path, const CancelFlag* cancel = nullptr);
    Utf8TextWriter(const Utf8TextWriter&) = delete;
    Utf8TextWriter& operator=(const Utf8TextWriter&) = delete;
    // Without Commit(): closes the unfinished file and discards it as described above.
    ~Utf8TextWriter();

    // A line is written in place at the end of the block: StartLine() gives room for up to
    // `maxBytes` (far less than a block), and EndLine() takes the end of what was written there
    // and adds CR LF. A device
    // or pipe then receives the line at once, a regular file each block as it fills.
    // Both throw FileError "Cannot write file "<full path>". <reason>. The file was not saved."
    char* StartLine(std::size_t maxBytes) {
        if (maxBytes + kLineEndBytes > block_.size() - blockUsed_) {
            WriteFullBlock();
        }
        return block_.data() + blockUsed_;
    }
    void EndLine(char* end) {
        end[0] = '\r';
        end[1] = '\n';
        blockUsed_ = static_cast<std::size_t>(end + kLineEndBytes - block_.data());
        if (mode_ == Mode::Stream) {
            WriteBlock();
        }
    }
    // Writes what is left, syncs the file, closes it and puts it in the target's place.
    // `stillWanted` is asked after the last write and again after the sync, the two steps that
    // may take long on a slow disk; false abandons the file as the destructor does, and Commit
    // returns false. Where the text is copied over an older file, `beginCopy` is asked last: false
    // abandons as above, and once it has said yes nothing can stop the copy. Throws FileError as
    // EndLine(), "Cannot write file "<full path>". <reason>. The whole list is kept in "<temporary
    // path>"." when the copy fails, or FolderSyncError "The list was saved to "<full path>", but
    // ..." when only the folder's sync failed after the rename.
    bool Commit(const std::function<bool()>& stillWanted = {},
                const std::function<bool()>& beginCopy = {});

    const std::string& FullPath() const { return fullPath_; }

  private:
    enum class Mode {
        Replace,  // a temporary file beside the target, renamed over it in Commit()
        Stage,    // a temporary file elsewhere, copied over the existing target in Commit()
        Create,   // the target itself, made by this save
        Stream,   // a device or pipe
    };

    static constexpr std::size_t kLineEndBytes = 2;

    // Opens a temporary file beside the target, or the target itself where that cannot be made;
    // an existing target must be one this user may write.
    void OpenRegularFile(bool exists);
    // Opens a device or pipe; a pipe without a reader fails at once.
    void OpenStream(bool pipe);
    // Where no file can be made beside the target: a temporary file elsewhere for an existing
    // target, the target itself for a new one.
    void OpenInPlace(bool exists);
    // Truncates the target and copies the complete temporary file into it.
    void CopyOverTarget();
    // Writes the block and starts the disk's write-back of it.
    void WriteFullBlock();
    void WriteBlock();
    void WriteAll(std::string_view bytes);
    // Waits until the device or pipe takes more; throws WriteCancelled once `cancel_` is set.
    void AwaitRoom();
    // Closes the file if it is still open and undoes the unfinished save.
    void Discard();
    // Discards the unfinished file and throws FileError as EndLine().
    [[noreturn]] void FailWrite(int error);
    // Throws FileError as the constructor.
    [[noreturn]] void ThrowCreateError(const std::string& reason) const;

    std::string fullPath_;       // the target, as the user named it
    std::string target_;         // the file the save replaces: the end of a chain of links
    std::string temporaryPath_;  // the file being written in Mode::Replace and Mode::Stage
    Mode mode_ = Mode::Replace;
    const CancelFlag* cancel_;
    int fd_ = -1;
    std::vector<char> block_;
    std::size_t blockUsed_ = 0;
};

}  // namespace arvelon::platform
