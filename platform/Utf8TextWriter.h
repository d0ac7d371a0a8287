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
// was. A target that exists and is not a regular file (a device, a pipe) is written directly.
class Utf8TextWriter {
  public:
    // Starts the file for `path` and writes the byte-order mark.
    // Throws FileError "Cannot create file "<full path>". <reason>".
    explicit Utf8TextWriter(const std::string& path);
    Utf8TextWriter(const Utf8TextWriter&) = delete;
    Utf8TextWriter& operator=(const Utf8TextWriter&) = delete;
    // Without Commit(): closes and removes the unfinished file; the target stays as it was.
    ~Utf8TextWriter();

    // Writes `line` followed by CR LF straight to the file.
    // Throws FileError "Cannot write file "<full path>". <reason>. The file was not saved."
    void WriteLine(std::string_view line);
    // Closes the file and puts it in the target's place. Throws FileError as WriteLine.
    void Commit();

    const std::string& FullPath() const { return fullPath_; }

  private:
    void WriteAll(std::string_view bytes);
    [[noreturn]] void FailWrite(int error) const;

    std::string fullPath_;   // the target, as the user named it
    std::string writePath_;  // the file being written: a temporary one, or the target itself
    int fd_ = -1;
    std::string line_;
};

}  // namespace arvelon::platform
