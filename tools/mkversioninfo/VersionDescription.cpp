// Line-by-line parser of version-information descriptions.
#include "tools/mkversioninfo/VersionDescription.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace arvelon::tools {
namespace {

using identity::VersionBlock;
using identity::VersionQuad;

// Splits off the first space-delimited word; `rest` keeps what follows the single separator.
std::string_view NextWord(std::string_view& rest) {
    // Without a space the whole text is the word and `rest` becomes empty. Only one space is
    // removed, so two in a row make the next word empty. The results are views into the caller's
    // text, not copies.
    const auto end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
}

// from_chars reports values beyond 65535 as out of range, and the end check refuses leftovers. In
// base 16 "04E4" gives 1252, while "0x10" fails because reading stops at the x.
std::uint16_t ParseNumber(std::string_view text, int base) {
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw std::runtime_error("bad number '" + std::string(text) + "'");
    }
    return value;
}

// "2.2" fills two parts, returns at the missing dot and leaves 2.2.0.0. The loop runs out only if
// the fourth part is followed by a dot, so both "1.2.3.4.5" and "1.2.3.4." throw, and "2..1" fails
// on its empty part.
VersionQuad ParseVersion(std::string_view text) {
    VersionQuad version{};
    for (std::uint16_t& part : version) {
        const auto dot = text.find('.');
        part = ParseNumber(text.substr(0, dot), 10);
        if (dot == std::string_view::npos) {
            return version;
        }
        text.remove_prefix(dot + 1);
    }
    throw std::runtime_error("version has more than four parts");
}

identity::VersionFileType ParseFileType(std::string_view text) {
    if (text == "application") {
        return identity::VersionFileType::Application;
    }
    if (text == "unknown") {
        return identity::VersionFileType::Unknown;
    }
    throw std::runtime_error("unknown file type '" + std::string(text) + "'");
}

// Each NextWord call moves `rest` on, so the fields must be read in the order they are written.
// The last field takes all that remains, so extra words after a file type or code page are an
// error.
void ParseDirective(std::string_view line, VersionBlock& block) {
    std::string_view rest = line;
    const std::string_view directive = NextWord(rest);
    if (directive == "fixed") {
        const VersionQuad fileVersion = ParseVersion(NextWord(rest));
        const VersionQuad productVersion = ParseVersion(NextWord(rest));
        // A later "fixed" line replaces an earlier one, whereas translations, tables and strings
        // add up.
        block.fixed = identity::FixedVersion{fileVersion, productVersion, ParseFileType(rest)};
    } else if (directive == "translation") {
        const std::uint16_t language = ParseNumber(NextWord(rest), 16);
        block.translations.push_back({language, ParseNumber(rest, 16)});
    } else if (directive == "table") {
        block.stringTables.push_back({std::string(rest), {}});
    } else if (directive == "string") {
        // Calling back() on an empty list is undefined, so a string line needs a table line
        // somewhere above it.
        if (block.stringTables.empty()) {
            throw std::runtime_error("string before any table");
        }
        const std::string_view name = NextWord(rest);
        // The value keeps its inner spaces and any beyond the single separator. A line with only a
        // name gives an empty value.
        block.stringTables.back().strings.emplace_back(name, rest);
    } else {
        throw std::runtime_error("unknown directive '" + std::string(directive) + "'");
    }
}

}  // namespace

identity::VersionBlock ParseVersionDescription(std::string_view text) {
    VersionBlock block;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++lineNumber;
        // Accepts files with Windows line ends; otherwise the carriage return would stick to the
        // last field and, for example, spoil "application".
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Only a truly empty line is blank: one holding just a space reaches ParseDirective and is
        // refused as an unknown directive.
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        try {
            ParseDirective(line, block);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
    return block;
}

}  // namespace arvelon::tools
