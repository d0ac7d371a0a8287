// Utf8TextWriter: writes a new UTF-8 text file with a byte-order mark, each line handed to the
// file as soon as it is written.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace arvelon::platform {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Utf8TextWriter {
  public:
    // Creates `path`, replacing any file of that name, and writes the byte-order mark.
    // Throws FileError "Cannot create file "<full path>". <reason>".
    explicit Utf8TextWriter(const std::string& path);
    Utf8TextWriter(const Utf8TextWriter&) = delete;
    Utf8TextWriter& operator=(const Utf8TextWriter&) = delete;
    // Closes the file if Close() was not called; errors are not reported then.
    ~Utf8TextWriter();

    // Writes `line` followed by CR LF straight to the file. Throws FileError on failure.
    void WriteLine(std::string_view line);
    // Closes the file. Throws FileError when the system reports that data was lost.
    void Close();

    const std::string& FullPath() const { return fullPath_; }

  private:
    void WriteAll(std::string_view bytes);
    [[noreturn]] void FailWrite(int error) const;

    std::string fullPath_;
    int fd_ = -1;
    std::string line_;
};

}  // namespace arvelon::platform
