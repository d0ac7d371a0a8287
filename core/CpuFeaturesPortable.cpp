// The instruction sets of a processor without vector kernels: the portable one alone.
#include "core/CpuFeatures.h"

namespace arvelon::core {

bool IsSupported(InstructionSet set) {
    return set == InstructionSet::kPortable;
}

InstructionSet FastestSupportedSet() {
    return InstructionSet::kPortable;
}

}  // namespace arvelon::core
