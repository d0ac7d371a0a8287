// KernelFiles: where the kernel's figures are mounted, and how its small text files are read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace arvelon::platform {

// The roots of /proc and of the control group mounts; tests point both at fixture folders.
struct KernelSources {
    std::filesystem::path proc = "/proc";
    std::filesystem::path cgroup = "/sys/fs/cgroup";
};

// The whole of a small file; nullopt when it cannot be opened.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path);

// `text` without the one newline the kernel ends its files with.
std::string_view WithoutNewline(std::string_view text);

// Decimal digits and nothing else, within 64 bits: no sign, space or prefix, which would mean the
// file says something other than the number the reader expects.
std::optional<std::uint64_t> ParseDigits(std::string_view text);

// A control file holding one number: digits and the kernel's newline.
std::optional<std::uint64_t> ReadNumberFile(const std::filesystem::path& path);

}  // namespace arvelon::platform
