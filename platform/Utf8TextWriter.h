// Utf8TextWriter: writes a UTF-8 text file with a byte-order mark in large blocks, and puts it in
// place only when it is complete and on the disk.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CancelFlag.h"
#include "platform/TemporaryFile.h"
#include "platform/UniqueFd.h"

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

// The target is opened once, by its name, under the kernel's own rules for links (as `cp` opens an
// existing file and a shell's `>` a new one), and every byte that reaches it goes through that
// descriptor. How a regular file is replaced depends on what it is to others:
// - A file that a new one can stand in for exactly (this user may give it the same owner, group,
//   mode, ACL and attributes; one name; no setuid or setgid bit; reached by its own name, not
//   through a link) is replaced as editors do: the text is written beside it in a locked temporary
//   file, synced, and renamed over it in Commit(), the folder synced after.
// - Any other existing file (another owner, hard links, an ACL or attributes a new file would not
//   get, a name that is a link, a folder that takes no new file, a rename refused) is written in
//   place, as `cp` writes it: the text is staged in a locked temporary file in the program's state
//   folder, synced there, and copied through the target's descriptor in Commit(). The older file
//   keeps its bytes until then; a copy that fails leaves the whole text in the staged file, named
//   in the error, and one cut short by the program's end is named at the next start
//   (CutShortCopies).
// - A new name is made as a rename of the temporary file, or written in place where its folder
//   takes no temporary file (a long name); a link that names no file yet creates the file it names.
//   A new file that the save does not finish is removed.
// A failed or abandoned save, or a crash, leaves any older file whole, except during the copy in
// place. A target that is not a regular file (a device, a pipe, /dev/stdout) is written directly,
// one write a line so that a reader sees each line as it comes, and is not synced; a pipe that no
// program reads fails at once instead of waiting for a reader, and one whose reader stops reading
// holds the save only until it is cancelled. While a regular file is written, each full block is
// handed to the disk's write-back at once, so that the sync at the end finds little left to write.
// Before a save, the temporary files that earlier saves into the same folder left behind are
// removed.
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
    // returns false. Where the text is copied in place, `beginCopy` is asked last: false abandons
    // as above, and once it has said yes nothing can stop the copy. Throws FileError as EndLine(),
    // "Cannot write file "<full path>". <reason>. The whole list is kept in "<temporary path>"."
    // when the copy fails, or FolderSyncError "The list was saved to "<full path>", but ..." when
    // only the folder's sync failed after the rename.
    bool Commit(const std::function<bool()>& stillWanted = {},
                const std::function<bool()>& beginCopy = {});

    const std::string& FullPath() const { return fullPath_; }

  private:
    enum class Mode {
        Replace,  // a temporary file beside the target, renamed over it in Commit()
        InPlace,  // a temporary file staged elsewhere, copied through the target's descriptor
        Create,   // a new target, made by this save and written directly
        Stream,   // a device or pipe
    };

    static constexpr std::size_t kLineEndBytes = 2;

    // The name names no file: a temporary file to rename, else the target itself.
    void OpenNewName();
    // A regular file: replaced by a rename where a new file can stand in for it, else in place.
    void OpenExisting(const struct stat& info);
    // The whole text goes first to a temporary file in the state folder.
    void StageInStateFolder();
    // Creates the target by its name, following a link that names no file yet.
    void CreateTarget(int flags);
    // Truncates the target and copies the complete temporary file into it.
    void CopyIntoTarget();
    // The rename of Mode::Replace; false where a rename over an older file was refused, which
    // leaves the save to copy in place.
    bool RenamedOverTarget();
    // Asks `beginCopy`, then copies; false when it said no.
    bool CopyInPlace(const std::function<bool()>& beginCopy);
    int WriteFd() const;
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
    // Syncs the folder of the file now under the target's name.
    void SyncTargetFolder() const;
    std::string FolderPath() const;

    std::string fullPath_;     // the target, as the user named it
    std::string name_;         // its last part, in its folder
    std::string createdPath_;  // in Mode::Create, where the new file is, for its removal
    UniqueFd folderFd_;        // the target's folder, open with O_PATH
    UniqueFd targetFd_;        // the target, opened by the kernel's rules
    std::unique_ptr<TemporaryFile> temporary_;  // in Mode::Replace and Mode::InPlace
    bool newName_ = false;                      // in Mode::Replace: no file had the name
    Mode mode_ = Mode::Replace;
    const CancelFlag* cancel_;
    std::vector<char> block_;
    std::size_t blockUsed_ = 0;
};

}  // namespace arvelon::platform
