// Finds a section by name through the ELF section headers, checking every offset against the file.
#include "identity/ElfSection.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/OsError.h"

namespace arvelon::identity {
namespace {

// Opens a file, walks its ELF headers and returns the bytes of the first section with the wanted
// name. ReadElfSection runs the steps in a fixed order: the file header locates the section
// headers, one of those locates the name table, and the names pick the section. All reads go
// through one ElfFile, which owns the descriptor and checks ranges against the size taken at
// opening. Headers are copied straight into structs without byte swapping, which is why the file
// must have this byte order.
constexpr unsigned char kHostByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

class ElfFile {
  public:
    explicit ElfFile(const QString& fileName)
        : fd_(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) {
            throw platform::OsError(errno);
        }
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here; close may change errno, hence the copy first.
            const int code = errno;
            ::close(fd_);
            throw platform::OsError(code);
        }
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~ElfFile() { ::close(fd_); }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    // Reads exactly `size` bytes at `offset`; a range outside the file means a malformed header.
    void ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
        // Subtracting after the first test avoids the wrap that `offset + size` could have. With a
        // 100-byte file, offset 90 and size 20, the second test compares 20 with 10 and throws.
        if (offset > size_ || size > size_ - offset) {
            throw platform::OsError(ENOEXEC);
        }
        auto* cursor = static_cast<unsigned char*>(out);
        while (size > 0) {
            // pread may return fewer bytes than asked, so the loop advances by what came until
            // nothing is left.
            const ssize_t got = ::pread(fd_, cursor, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw platform::OsError(errno);
            }
            if (got == 0) {
                throw platform::OsError(ENOEXEC);  // the file shrank under us
            }
            cursor += got;
            offset += static_cast<std::uint64_t>(got);
            size -= static_cast<std::size_t>(got);
        }
    }

    std::vector<unsigned char> ReadBytes(std::uint64_t offset, std::uint64_t size) const {
        // Tested before the vector is made, so a damaged size field cannot cause an allocation
        // larger than the file.
        if (size > size_) {
            throw platform::OsError(ENOEXEC);
        }
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
        ReadAt(offset, bytes.data(), bytes.size());
        return bytes;
    }

    std::uint64_t Size() const { return size_; }

  private:
    int fd_;
    std::uint64_t size_ = 0;
};

Elf64_Ehdr ReadFileHeader(const ElfFile& file) {
    Elf64_Ehdr header{};
    file.ReadAt(0, &header, sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != kHostByteOrder) {
        throw platform::OsError(ENOEXEC);
    }
    return header;
}

std::vector<Elf64_Shdr> ReadSectionHeaders(const ElfFile& file, const Elf64_Ehdr& header) {
    if (header.e_shoff == 0) {
        return {};
    }
    if (header.e_shentsize != sizeof(Elf64_Shdr)) {
        throw platform::OsError(ENOEXEC);
    }
    // With more than SHN_LORESERVE sections the real count sits in the first header.
    std::uint64_t count = header.e_shnum;
    if (count == 0) {
        Elf64_Shdr first{};
        file.ReadAt(header.e_shoff, &first, sizeof first);
        count = first.sh_size;
    }
    // Dividing keeps the product of count and header size from overflowing: with 64-byte headers,
    // a 6400-byte file allows at most 100.
    if (count > file.Size() / sizeof(Elf64_Shdr)) {
        throw platform::OsError(ENOEXEC);
    }
    std::vector<Elf64_Shdr> sections(static_cast<std::size_t>(count));
    file.ReadAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr));
    return sections;
}

std::vector<unsigned char> ReadSectionNames(const ElfFile& file, const Elf64_Ehdr& header,
                                            const std::vector<Elf64_Shdr>& sections) {
    std::uint64_t index = header.e_shstrndx;
    // An index too large for the 16-bit header field is marked by SHN_XINDEX, and the first
    // section header carries it in sh_link.
    if (index == SHN_XINDEX && !sections.empty()) {
        index = sections.front().sh_link;
    }
    // A SHT_NOBITS section takes up no bytes in the file, so its offset and size describe nothing
    // readable.
    if (index >= sections.size() || sections[index].sh_type == SHT_NOBITS) {
        throw platform::OsError(ENOEXEC);
    }
    return file.ReadBytes(sections[index].sh_offset, sections[index].sh_size);
}

// A name that runs off the end of the table matches nothing.
bool NameMatches(const std::vector<unsigned char>& names, std::uint32_t offset,
                 std::string_view wanted) {
    if (offset >= names.size()) {
        return false;
    }
    const auto begin = names.begin() + offset;
    const auto end = std::find(begin, names.end(), '\0');
    return end != names.end() && std::string_view(reinterpret_cast<const char*>(&*begin),
                                                  static_cast<std::size_t>(end - begin)) == wanted;
}

}  // namespace

std::vector<unsigned char> ReadElfSection(const QString& fileName, std::string_view sectionName) {
    const ElfFile file(fileName);
    const Elf64_Ehdr header = ReadFileHeader(file);
    const std::vector<Elf64_Shdr> sections = ReadSectionHeaders(file, header);
    if (sections.empty()) {
        throw platform::OsError(ENODATA);
    }
    const std::vector<unsigned char> names = ReadSectionNames(file, header, sections);
    for (const Elf64_Shdr& section : sections) {
        if (!NameMatches(names, section.sh_name, sectionName)) {
            continue;
        }
        // The first section of the name decides; later ones are not tried. Testing for emptiness
        // first makes an empty SHT_NOBITS section give ENODATA rather than ENOEXEC.
        if (section.sh_size == 0) {
            throw platform::OsError(ENODATA);
        }
        if (section.sh_type == SHT_NOBITS) {
            throw platform::OsError(ENOEXEC);
        }
        return file.ReadBytes(section.sh_offset, section.sh_size);
    }
    throw platform::OsError(ENODATA);
}

}  // namespace arvelon::identity
