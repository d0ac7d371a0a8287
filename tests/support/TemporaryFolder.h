// TemporaryFolder: a fresh folder of one test's own, removed with everything in it at the end.
#pragma once

#include <filesystem>

namespace arvelon::test {

// Made under the system's temporary folder with a unique name, readable by its owner alone.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // `name` inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace arvelon::test
