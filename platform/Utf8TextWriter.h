// Utf8TextWriter: writes a UTF-8 text file with a byte-order mark, each line handed to the file
// as soon as it is written, and puts it in place only when it is complete.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace arvelon::platform {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A regular file is written beside its target under a temporary name and replaces the target
// only in Commit(), so that a failed or abandoned save leaves any older file of that name as it
// was. Where no file can be made beside the target (a folder the user may write the file in but
// not add to, a name with no room for the temporary suffix), the target itself is written; a save
// that does not finish then leaves it empty, or removes it if it made it, so that it never holds
// part of the text. A target that exists and is not a regular file (a device, a pipe) is written
// directly.
class Utf8TextWriter {
  public:
    // Starts the file for `path` and writes the byte-order mark.
    // Throws FileError "Cannot create file "<full path>". <reason>".
    explicit Utf8TextWriter(const std::string& path);
    Utf8TextWriter(const Utf8TextWriter&) = delete;
    Utf8TextWriter& operator=(const Utf8TextWriter&) = delete;
    // Without Commit(): closes the unfinished file and discards it as described above.
    ~Utf8TextWriter();

    // Writes `line` followed by CR LF straight to the file.
    // Throws FileError "Cannot write file "<full path>". <reason>. The file was not saved."
    void WriteLine(std::string_view line);
    // Closes the file and puts it in the target's place. Throws FileError as WriteLine.
    void Commit();

    const std::string& FullPath() const { return fullPath_; }

  private:
    enum class Mode {
        Replace,    // a temporary file beside the target, renamed over it in Commit()
        Overwrite,  // the existing regular target itself
        Create,     // the target itself, made by this save
        Stream,     // a device or pipe
    };

    // Opens the target itself where no file can be made beside it.
    void OpenInPlace();
    void WriteAll(std::string_view bytes);
    // Closes the file if it is still open and undoes the unfinished save.
    void Discard();
    // Discards the unfinished file and throws FileError as WriteLine.
    [[noreturn]] void FailWrite(int error);

    std::string fullPath_;       // the target, as the user named it
    std::string target_;         // the file the save replaces: the end of a chain of links
    std::string temporaryPath_;  // the file being written in Mode::Replace
    Mode mode_ = Mode::Replace;
    int fd_ = -1;
    std::string line_;
};

}  // namespace arvelon::platform
