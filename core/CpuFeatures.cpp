// Run-time detection of the processor's vector instructions.
#include "core/CpuFeatures.h"

namespace arvelon::core {

bool IsSupported(InstructionSet set) {
    switch (set) {
        case InstructionSet::kPortable:
            return true;
        case InstructionSet::kAvx2Fma:
            // The compiler's check also asks the operating system whether it saves the 256-bit
            // registers, so a processor with AVX2 under a system without that support says no.
            // Initialising first makes the answer right even before static constructors ran.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }
    return false;
}

InstructionSet FastestSupportedSet() {
    static const InstructionSet fastest = IsSupported(InstructionSet::kAvx2Fma)
                                              ? InstructionSet::kAvx2Fma
                                              : InstructionSet::kPortable;
    return fastest;
}

}  // namespace arvelon::core
