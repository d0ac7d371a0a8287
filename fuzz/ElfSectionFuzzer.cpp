// Fuzzes the ELF section finder and the version-information reader on arbitrary file contents.
//
// Both read through a file name, so each input is written to one in-memory file (memfd) that
// lives for the whole run and is named through /proc/self/fd: no file is created per input.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "identity/ElfSection.h"
#include "identity/VersionBlock.h"
#include "identity/VersionInfo.h"
#include "platform/OsError.h"

namespace {

using arvelon::fuzz::Check;
using arvelon::platform::OsError;

class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("elf-input", MFD_CLOEXEC)) {
        Check(fd_ >= 0, "an in-memory file can be created");
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void Fill(std::span<const unsigned char> bytes) const {
        Check(ftruncate(fd_, 0) == 0, "the in-memory file can be emptied");
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t got = pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                       static_cast<off_t>(written));
            Check(got > 0, "the in-memory file can be written");
            written += static_cast<std::size_t>(got);
        }
    }
    QString Name() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

  private:
    int fd_;
};

// A readable file can only be malformed or lack the section; any other code is a wrong turn.
bool IsContentError(const OsError& error, bool blockRead) {
    return error.Code() == ENOEXEC || error.Code() == ENODATA ||
           (blockRead && error.Code() == EBADMSG);
}

// True when the file has the section.
bool CheckSection(const QString& name, std::span<const unsigned char> input) {
    try {
        const std::vector<unsigned char> section =
            arvelon::identity::ReadElfSection(name, arvelon::identity::kVersionSectionName);
        Check(!section.empty(), "a found section is not empty");
        Check(
            std::search(input.begin(), input.end(), section.begin(), section.end()) != input.end(),
            "a found section is bytes of the file");
        return true;
    } catch (const OsError& error) {
        Check(IsContentError(error, false), "the finder fails only with ENOEXEC or ENODATA");
        return false;
    }
}

void CheckVersionData(const QString& name) {
    try {
        arvelon::identity::VersionStrings data;
        arvelon::identity::ReadVersionData(name, data);
    } catch (const OsError& error) {
        Check(IsContentError(error, true), "the reader fails only on the file's contents");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile file;
    static const QString name = file.Name();
    const std::span<const unsigned char> input(data, size);
    file.Fill(input);
    // The reader goes on where the finder stops, so only files with the section are worth it.
    if (CheckSection(name, input)) {
        CheckVersionData(name);
    }
    return 0;
}
