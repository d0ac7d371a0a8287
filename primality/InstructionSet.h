// The instruction sets the primality tests can use, and whether this processor runs them.
#pragma once

namespace arvelon::primality {

// Slowest first. On x86-64 the program is built for the plain instruction set, and the faster
// sets are used only where the processor reports them at run time; other processors have the
// portable set alone.
enum class InstructionSet {
    kPortable,    // plain C++, any processor
    kAvx2Fma,     // 256-bit integer and floating-point vectors with fused multiply-add
    kAvx512,      // the above, and 512-bit integer vectors with mask registers (AVX-512 F)
    kAvx512Ifma,  // the above, and the 52-bit integer multiply-add (AVX-512 IFMA)
};

// Every set, slowest first.
inline constexpr InstructionSet kInstructionSets[] = {
    InstructionSet::kPortable, InstructionSet::kAvx2Fma, InstructionSet::kAvx512,
    InstructionSet::kAvx512Ifma};

// True when this processor and its operating system run `set`.
bool IsSupported(InstructionSet set);

// The fastest set this processor runs, found once.
InstructionSet FastestSupportedSet();

// The set's name, as benchmarks and tests print it.
constexpr const char* SetName(InstructionSet set) {
    switch (set) {
        case InstructionSet::kPortable:
            return "Portable";
        case InstructionSet::kAvx2Fma:
            return "Avx2Fma";
        case InstructionSet::kAvx512:
            return "Avx512";
        case InstructionSet::kAvx512Ifma:
            return "Avx512Ifma";
    }
    return "Unknown";
}

}  // namespace arvelon::primality
