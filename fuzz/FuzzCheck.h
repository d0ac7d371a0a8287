// The check that turns a broken property of the code under test into a fuzzing finding.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace arvelon::fuzz {

// libFuzzer keeps the input that made the process abort, so a failed check is a finding.
inline void Check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "Property does not hold: %s\n", property);
        std::abort();
    }
}

}  // namespace arvelon::fuzz
