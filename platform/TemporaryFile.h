// TemporaryFile: a file that holds a save's text until it is complete, locked for as long as its
// owner has it open, so that any later copy of the program can tell it from one left behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace arvelon::platform {

// "<stem>.arvelon-tally-XXXXXX.part" in one folder, open for reading and writing and holding an
// exclusive flock() from the moment its name appears: it is made unnamed (O_TMPFILE) and locked
// before it is linked in. Where the file system makes no unnamed files, it is created under its
// name and locked at once. Closed, and removed unless Keep() was called, when it goes.
class TemporaryFile {
  public:
    // In the folder open as `folderFd` (which it need not outlive), whose path (for messages) is
    // `folderPath`; the umask applies to `mode`. Gives an object that is not Open(), with errno
    // set, when none can be made.
    TemporaryFile(int folderFd, const std::string& folderPath, std::string_view stem, int mode);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    bool Open() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }
    const std::string& Name() const { return name_; }
    std::string Path() const;

    // Renames the file over `name` in its folder; false with errno when that fails. With
    // `replace` false, an existing `name` is left alone and the rename fails.
    bool RenameTo(const std::string& name, bool replace);
    // The file stays under its name when closed: it holds what the user still needs.
    void Keep() { kept_ = true; }

  private:
    UniqueFd folderFd_;
    std::string folderPath_;
    std::string name_;
    UniqueFd fd_;
    bool kept_ = false;
};

// Removes the files in the folder open as `folderFd` that a copy of the program made as above and
// left behind: its exact name pattern, regular, owned by this user, and not locked. `keep` is
// asked of each such name first, and a file it says to keep stays.
void RemoveAbandonedTemporaries(int folderFd,
                                const std::function<bool(const std::string& name)>& keep = {});

// Whether `name` has the pattern of the files made above.
bool IsTemporaryName(std::string_view name);
// The random part that tells such a name from every other; only for a name that has the pattern.
std::string_view TemporaryKey(std::string_view name);

}  // namespace arvelon::platform
