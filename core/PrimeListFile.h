// Writes the found primes to a UTF-8 text file, one prime a line.
#pragma once

#include <string>

#include "core/PrimeStore.h"

namespace arvelon::core {

// Creates `path` (replacing any file there) holding the byte-order mark and one line per
// prime, each ended by CR LF. Throws platform::FileError when the file cannot be created or
// written; the message names the full path and the system's reason.
void WritePrimeListFile(const std::string& path, const PrimeStore& primes);

}  // namespace arvelon::core
