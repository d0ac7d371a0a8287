// FileBytes: the file read whole, in binary mode.
#include "FileBytes.h"

#include <fstream>
#include <iterator>

namespace arvelon::test {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace arvelon::test
