// Version-information lookups on top of the ELF section reader and the block decoder.
#include "identity/VersionInfo.h"

#include <array>
#include <cerrno>
#include <string>

#include "identity/ElfSection.h"
#include "identity/VersionBlock.h"
#include "platform/OsError.h"

namespace arvelon::identity {
namespace {

// Looks up the product strings and the file version in an executable's version section. Both
// public functions load and decode the block anew through LoadVersionBlock; ReadVersionData lets
// its OsError pass to the caller, while ReadFileVersion turns it into 0xFFFFFFFF.
struct FieldName {
    QString VersionStrings::*field;
    const char* name;
};

// Each name starts with the backslash that separates it from the key, as it is appended directly
// to the path prefix.
constexpr std::array<FieldName, 2> kFields = {{
    {&VersionStrings::CompanyName, "\\CompanyName"},
    {&VersionStrings::ProductName, "\\ProductName"},
}};

VersionBlock LoadVersionBlock(const QString& fileName) {
    const std::vector<unsigned char> bytes = ReadElfSection(fileName, kVersionSectionName);
    std::optional<VersionBlock> block = DecodeVersionBlock(bytes);
    if (!block) {
        throw platform::OsError(EBADMSG);
    }
    return std::move(*block);
}

std::string StringTableKey(const VersionTranslation& translation) {
    // Zero padding to four digits keeps the key eight characters long, and toUpper matters because
    // lookups compare case: 0x0409 and 0x04B0 give "040904B0".
    return QStringLiteral("%1%2")
        .arg(translation.language, 4, 16, QLatin1Char('0'))
        .arg(translation.codePage, 4, 16, QLatin1Char('0'))
        .toUpper()
        .toStdString();
}

}  // namespace

void ReadVersionData(const QString& fileName, VersionStrings& data) {
    const VersionBlock block = LoadVersionBlock(fileName);
    if (block.translations.empty()) {
        throw platform::OsError(ENODATA);
    }
    const std::string prefix = "\\StringFileInfo\\" + StringTableKey(block.translations.front());
    for (const FieldName& field : kFields) {
        if (const std::string* text = block.FindString(prefix + field.name)) {
            data.*field.field = QString::fromStdString(*text);
        }
    }
}

quint32 ReadFileVersion(const QString& fileName) {
    try {
        const VersionBlock block = LoadVersionBlock(fileName);
        if (!block.fixed) {
            return 0xFFFFFFFF;
        }
        const VersionQuad& version = block.fixed->fileVersion;
        // Widened before the shift; version 2.5 gives 0x00020005.
        return (quint32{version[0]} << 16) | version[1];
    } catch (const platform::OsError&) {
        return 0xFFFFFFFF;
    }
}

}  // namespace arvelon::identity
