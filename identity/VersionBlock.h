// The version-information block embedded in the executable: its binary layout, encoder and decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvelon::identity {

// Layout of an encoded block. Every number is little-endian, whatever the host.
//
//   offset  size  content
//   0       4     magic "AVIB"
//   4       2     format version, 1
//   6       2     flags: bit 0 set when the fixed part holds a version; other bits must be 0
//   8       8     file version: major, minor, build, release (16 bits each)
//   16      8     product version: major, minor, build, release
//   24      4     file type (VersionFileType)
//   28      2     number of translation entries, T
//   30      2     number of string tables, S
//   32      4*T   translation entries: language (16 bits), code page (16 bits)
//   ...           S string tables, each: key (text), number of strings (16 bits),
//                 then that many pairs of name (text) and value (text)
//
// A text is a 16-bit byte count followed by that many bytes of UTF-8, without terminator.
// With the flag clear, the fixed part's bytes are present but meaningless. Only zero bytes may
// follow the last string table: toolchains may pad the section (AddressSanitizer builds made by
// clang append a zeroed red zone to the array), anything else marks a damaged block.
//
// The block is looked up like a small tree of paths: "\StringFileInfo\<key>\<name>" names a
// string; names and keys compare exactly, case included.

inline constexpr std::string_view kVersionSectionName = ".arvelon_version";

enum class VersionFileType : std::uint32_t { Unknown = 0, Application = 1 };

// Major, minor, build, release.
using VersionQuad = std::array<std::uint16_t, 4>;

struct FixedVersion {
    VersionQuad fileVersion{};
    VersionQuad productVersion{};
    VersionFileType fileType = VersionFileType::Unknown;

    bool operator==(const FixedVersion&) const = default;
};

// A language and code page the block's strings are written for.
struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;

    bool operator==(const VersionTranslation&) const = default;
};

struct StringTable {
    std::string key;
    std::vector<std::pair<std::string, std::string>> strings;  // name, value

    bool operator==(const StringTable&) const = default;
};

struct VersionBlock {
    std::optional<FixedVersion> fixed;
    std::vector<VersionTranslation> translations;
    std::vector<StringTable> stringTables;

    // The value at "\StringFileInfo\<key>\<name>", or null when there is none.
    const std::string* FindString(std::string_view path) const;

    bool operator==(const VersionBlock&) const = default;
};

// Throws std::length_error when a text or a count does not fit its 16-bit field.
std::vector<unsigned char> EncodeVersionBlock(const VersionBlock& block);

// Empty when the bytes are not one well-formed block followed by nothing but zero padding.
std::optional<VersionBlock> DecodeVersionBlock(std::span<const unsigned char> bytes);

}  // namespace arvelon::identity
