// Reads the version information that an executable carries in its ".arvelon_version" section.
#pragma once

#include <QString>
#include <QtGlobal>

namespace arvelon::identity {

// The version strings the program shows, in the order the reader fills them.
struct VersionStrings {
    QString CompanyName;
    QString ProductName;
};

// Fills `data` from the string table that the first translation entry names (key "LLLLCCCC":
// language then code page, upper-case hexadecimal). A string the table lacks leaves its field
// as it was. Fields are looked up by exact name.
//
// Throws OsError, having set no field, when the information can't be read:
// - the errno of a failed open or read (ENOENT when the file does not exist);
// - ENOEXEC when the file is not a well-formed 64-bit ELF file;
// - ENODATA when it has no version section, or the block has no translation entry;
// - EBADMSG when the section does not hold a well-formed block.
void ReadVersionData(const QString& fileName, VersionStrings& data);

// The most significant 32 bits of the fixed file version: major in the upper 16 bits, minor in
// the lower 16. 0xFFFFFFFF when the file has no readable fixed version.
quint32 ReadFileVersion(const QString& fileName);

}  // namespace arvelon::identity
