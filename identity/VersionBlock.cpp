// Encoding, decoding and path lookup of the version-information block.
#include "identity/VersionBlock.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace arvelon::identity {
namespace {

// Turns a VersionBlock into bytes and back, and finds strings in it by path. The encoder appends
// fields to a Writer and the decoder takes them from a Reader in the same order, so a change to
// one side needs the same change on the other. Reader consumes its span from the front and reports
// a shortage by returning false, which the decoder turns into an empty result; Writer throws
// instead when a number is too large for its field.
constexpr std::array<unsigned char, 4> kMagic = {'A', 'V', 'I', 'B'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::uint16_t kFlagFixedVersion = 0x0001;
constexpr std::string_view kStringFileInfo = "\\StringFileInfo\\";

// Little-endian fields after the magic.
class Writer {
  public:
    explicit Writer(std::span<const unsigned char> magic) : bytes_(magic.begin(), magic.end()) {}

    // Takes a size_t so that container sizes arrive whole and are rejected above 65535 rather than
    // silently cut to 16 bits.
    void U16(std::size_t value) {
        if (value > std::numeric_limits<std::uint16_t>::max()) {
            throw std::length_error("version block: value does not fit 16 bits");
        }
        bytes_.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes_.push_back(static_cast<unsigned char>(value >> 8));
    }
    void U32(std::uint32_t value) {
        // Low half first, which keeps the whole number little-endian: 0x00020005 is written as 05
        // 00 02 00.
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void Quad(const VersionQuad& quad) {
        for (std::uint16_t part : quad) {
            U16(part);
        }
    }
    void Text(std::string_view text) {
        U16(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    std::vector<unsigned char> bytes_;
};

// Every read checks the remaining length first; a failed read leaves the output untouched.
class Reader {
  public:
    explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    bool OnlyPaddingLeft() const {
        // True for an empty remainder too, so a block without padding passes.
        return std::all_of(bytes_.begin(), bytes_.end(), [](unsigned char b) { return b == 0; });
    }
    bool U16(std::uint16_t& value) {
        if (bytes_.size() < 2) {
            return false;
        }
        // The bytes are combined by value, so the host's byte order does not matter: 34 12 gives
        // 0x1234.
        value = static_cast<std::uint16_t>(bytes_[0] | (bytes_[1] << 8));
        bytes_ = bytes_.subspan(2);
        return true;
    }
    bool U32(std::uint32_t& value) {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        // When only the low half can be read it stays consumed, so a reader is not usable for a
        // retry after a failure.
        if (!U16(low) || !U16(high)) {
            return false;
        }
        value = low | (std::uint32_t{high} << 16);
        return true;
    }
    bool Quad(VersionQuad& quad) {
        for (std::uint16_t& part : quad) {
            if (!U16(part)) {
                return false;
            }
        }
        return true;
    }
    bool Text(std::string& text) {
        std::uint16_t size = 0;
        // The size is read first and then compared with what is left after it; a size of 0 is
        // valid and gives an empty text.
        if (!U16(size) || bytes_.size() < size) {
            return false;
        }
        text.assign(bytes_.begin(), bytes_.begin() + size);
        bytes_ = bytes_.subspan(size);
        return true;
    }
    bool Magic() {
        if (bytes_.size() < kMagic.size() ||
            !std::equal(kMagic.begin(), kMagic.end(), bytes_.begin())) {
            return false;
        }
        bytes_ = bytes_.subspan(kMagic.size());
        return true;
    }

  private:
    std::span<const unsigned char> bytes_;
};

bool DecodeStringTable(Reader& reader, StringTable& table) {
    std::uint16_t count = 0;
    if (!reader.Text(table.key) || !reader.U16(count)) {
        return false;
    }
    // Nothing is reserved from the count, so a large count in a short input ends at the first
    // failed read.
    for (std::uint16_t i = 0; i < count; ++i) {
        std::string name;
        std::string value;
        if (!reader.Text(name) || !reader.Text(value)) {
            return false;
        }
        table.strings.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

}  // namespace

const std::string* VersionBlock::FindString(std::string_view path) const {
    if (!path.starts_with(kStringFileInfo)) {
        return nullptr;
    }
    path.remove_prefix(kStringFileInfo.size());
    // The first backslash ends the key, so a key cannot contain one but a name can.
    // "\StringFileInfo\040904B0\ProductName" splits into "040904B0" and "ProductName".
    const auto separator = path.find('\\');
    if (separator == std::string_view::npos) {
        return nullptr;
    }
    const std::string_view key = path.substr(0, separator);
    const std::string_view name = path.substr(separator + 1);
    for (const StringTable& table : stringTables) {
        // The search goes on past a table that has the key but lacks the name, so several tables
        // may share a key.
        if (table.key != key) {
            continue;
        }
        for (const auto& [entryName, value] : table.strings) {
            if (entryName == name) {
                // Points into this block, so it is valid only while the block lives and its
                // strings stay unchanged.
                return &value;
            }
        }
    }
    return nullptr;
}

std::vector<unsigned char> EncodeVersionBlock(const VersionBlock& block) {
    // Without a fixed version, zeros are written in its place, since the fields after it sit at
    // fixed offsets.
    const FixedVersion fixed = block.fixed.value_or(FixedVersion{});
    Writer writer(kMagic);
    writer.U16(kFormatVersion);
    writer.U16(block.fixed ? kFlagFixedVersion : 0);
    writer.Quad(fixed.fileVersion);
    writer.Quad(fixed.productVersion);
    writer.U32(static_cast<std::uint32_t>(fixed.fileType));
    writer.U16(block.translations.size());
    writer.U16(block.stringTables.size());
    for (const VersionTranslation& translation : block.translations) {
        writer.U16(translation.language);
        writer.U16(translation.codePage);
    }
    for (const StringTable& table : block.stringTables) {
        writer.Text(table.key);
        writer.U16(table.strings.size());
        for (const auto& [name, value] : table.strings) {
            writer.Text(name);
            writer.Text(value);
        }
    }
    return writer.Take();
}

std::optional<VersionBlock> DecodeVersionBlock(std::span<const unsigned char> bytes) {
    Reader reader(bytes);
    std::uint16_t formatVersion = 0;
    std::uint16_t flags = 0;
    FixedVersion fixed;
    std::uint32_t fileType = 0;
    std::uint16_t translationCount = 0;
    std::uint16_t tableCount = 0;
    // The || chain stops at the first failure and reads the fields in layout order, so its terms
    // must not be reordered. Flags of 0x0002 leave a bit outside the known mask and are rejected.
    if (!reader.Magic() || !reader.U16(formatVersion) || formatVersion != kFormatVersion ||
        !reader.U16(flags) || (flags & ~kFlagFixedVersion) != 0 ||
        !reader.Quad(fixed.fileVersion) || !reader.Quad(fixed.productVersion) ||
        !reader.U32(fileType) || !reader.U16(translationCount) || !reader.U16(tableCount)) {
        return std::nullopt;
    }

    VersionBlock block;
    if (flags & kFlagFixedVersion) {
        // A file type without an enumerator is kept as its number, so encoding the block again
        // writes the same value.
        fixed.fileType = static_cast<VersionFileType>(fileType);
        block.fixed = fixed;
    }
    for (std::uint16_t i = 0; i < translationCount; ++i) {
        VersionTranslation translation;
        if (!reader.U16(translation.language) || !reader.U16(translation.codePage)) {
            return std::nullopt;
        }
        block.translations.push_back(translation);
    }
    for (std::uint16_t i = 0; i < tableCount; ++i) {
        StringTable table;
        if (!DecodeStringTable(reader, table)) {
            return std::nullopt;
        }
        block.stringTables.push_back(std::move(table));
    }
    // Checked last, because only after all the tables is the remainder padding.
    if (!reader.OnlyPaddingLeft()) {
        return std::nullopt;
    }
    return block;
}

}  // namespace arvelon::identity
