// Fuzzes the version-information block decoder: re-encoding what it accepts, and path lookups.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "identity/VersionBlock.h"

namespace {

using arvelon::fuzz::Check;
using arvelon::identity::DecodeVersionBlock;
using arvelon::identity::EncodeVersionBlock;
using arvelon::identity::VersionBlock;

// Bytes 8 to 27 hold the fixed part, which carries no meaning while its flag is clear.
constexpr std::size_t kFixedPartBegin = 8;
constexpr std::size_t kFixedPartEnd = 28;

bool AllZero(std::span<const unsigned char> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; });
}

void CheckReencoding(std::span<const unsigned char> input, const VersionBlock& block) {
    const std::vector<unsigned char> encoded = EncodeVersionBlock(block);
    Check(encoded.size() <= input.size(), "an accepted block re-encodes within its bytes");
    Check(AllZero(input.subspan(encoded.size())), "only zero padding follows an accepted block");
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const bool meaningless = !block.fixed && i >= kFixedPartBegin && i < kFixedPartEnd;
        Check(meaningless || encoded[i] == input[i], "re-encoding gives the same bytes");
    }
    Check(DecodeVersionBlock(encoded) == block, "the re-encoded block decodes alike");
}

// A path finds the first string of its name among the tables of its key, in block order.
void CheckLookups(const VersionBlock& block) {
    std::map<std::string, const std::string*> firstByPath;
    for (const auto& table : block.stringTables) {
        if (table.key.find('\\') != std::string::npos) {
            continue;  // a path cannot name such a key
        }
        for (const auto& [name, value] : table.strings) {
            firstByPath.try_emplace("\\StringFileInfo\\" + table.key + "\\" + name, &value);
        }
    }
    // Every lookup scans the whole block, so a long block has only some of its paths checked.
    constexpr std::size_t kPathsChecked = 64;
    std::size_t checked = 0;
    for (const auto& [path, value] : firstByPath) {
        if (++checked > kPathsChecked) {
            break;
        }
        Check(block.FindString(path) == value, "a path finds the first string of its name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> input(data, size);
    const std::optional<VersionBlock> block = DecodeVersionBlock(input);
    if (block) {
        CheckReencoding(input, *block);
        CheckLookups(*block);
    }
    return 0;
}
