// Parses the text description from which the build generates a version-information block.
#pragma once

#include <string_view>

#include "identity/VersionBlock.h"

namespace arvelon::tools {

// One directive a line; blank lines and lines starting with '#' are skipped.
//
//   fixed <file version> <product version> <file type>   e.g. fixed 2.2.0.0 2.2.0.0 application
//   translation <language> <code page>                  hexadecimal, e.g. translation 0409 04E4
//   table <key>                                         starts a string table, e.g. table 040904E4
//   string <name> <value>                               adds to the last table; the value is the
//                                                       rest of the line and may be empty
//
// Versions have one to four dot-separated numbers up to 65535; missing parts are 0. The file
// type is "application" or "unknown". Throws std::runtime_error naming the offending line.
identity::VersionBlock ParseVersionDescription(std::string_view text);

}  // namespace arvelon::tools
