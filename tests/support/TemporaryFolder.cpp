// TemporaryFolder: mkdtemp under the temporary folder, remove_all at the end.
#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace arvelon::test {

// mkdtemp replaces the X's inside name itself, so name holds the real path only after the call and
// is copied to path_ then. The destructor deletes the whole tree and drops any error instead of
// throwing.
TemporaryFolder::TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "arvelon-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a temporary folder", name,
                                                std::error_code(errno, std::generic_category()));
    }
    path_ = name;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace arvelon::test
