// Reads the contents of one named section out of an ELF file.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace arvelon::identity {

// Throws OsError carrying:
// - the errno of a failed open or read (ENOENT for a missing file, EACCES, EISDIR, ...);
// - ENOEXEC when the file is not a well-formed 64-bit ELF file in the host's byte order, or
//   when a header or the section points outside the file;
// - ENODATA when the file has no section of that name, or the section is empty.
std::vector<unsigned char> ReadElfSection(const QString& fileName, std::string_view sectionName);

}  // namespace arvelon::identity
