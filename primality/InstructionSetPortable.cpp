// The instruction sets of a processor without vector kernels: the portable one alone.
#include "primality/InstructionSet.h"

namespace arvelon::primality {

bool IsSupported(InstructionSet set) {
    return set == InstructionSet::kPortable;
}

InstructionSet FastestSupportedSet() {
    return InstructionSet::kPortable;
}

}  // namespace arvelon::primality
