// FileBytes: a file's content exactly as it lies on the disk.
#pragma once

#include <filesystem>
#include <string>

namespace arvelon::test {

// Every byte of the file at `path`; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace arvelon::test
