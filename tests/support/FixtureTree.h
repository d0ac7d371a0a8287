// FixtureTree: small text files planted in a test's folder as /proc and the control groups hold
// them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace arvelon::test {

// Fixture files as (path below the root, content).
using Files = std::vector<std::pair<std::string, std::string>>;

// Replaces everything under `root` with exactly `files`, so that one folder serves a whole table
// of cases.
inline void Plant(const std::filesystem::path& root, const Files& files) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        std::filesystem::remove_all(entry.path());
    }
    for (const auto& [path, content] : files) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << content;
    }
}

}  // namespace arvelon::test
