// Run-time detection of the processor's vector instructions, and of the operating system's
// consent to use them.
#include "primality/InstructionSet.h"

#include <cpuid.h>

#include <cstdint>

namespace arvelon::primality {
namespace {

// Feature bits of CPUID leaf 1 (ECX) and leaf 7 (EBX).
constexpr unsigned kFma = 1u << 12;
constexpr unsigned kOsSavesState = 1u << 27;  // OSXSAVE: XGETBV may be asked
constexpr unsigned kAvx = 1u << 28;
constexpr unsigned kAvx2 = 1u << 5;
constexpr unsigned kAvx512F = 1u << 16;
constexpr unsigned kAvx512Ifma = 1u << 21;

// The register state the operating system saves on a thread switch (XCR0): SSE and AVX for the
// 256-bit registers, and the mask registers with both halves of the 512-bit ones.
constexpr std::uint64_t kYmmState = 0x6;
constexpr std::uint64_t kZmmState = kYmmState | 0xE0;

struct Features {
    bool avx2Fma = false;
    bool avx512 = false;
    bool avx512Ifma = false;
};

std::uint64_t SavedRegisterState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // XGETBV by its encoding, so that this file needs no instruction-set switch.
    __asm__(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

Features ReadFeatures() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    Features features;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & kOsSavesState) == 0) {
        return features;
    }
    const bool fma = (ecx & kFma) != 0 && (ecx & kAvx) != 0;
    const std::uint64_t state = SavedRegisterState();
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return features;
    }
    features.avx2Fma = fma && (ebx & kAvx2) != 0 && (state & kYmmState) == kYmmState;
    features.avx512 = features.avx2Fma && (ebx & kAvx512F) != 0 && (state & kZmmState) == kZmmState;
    features.avx512Ifma = features.avx512 && (ebx & kAvx512Ifma) != 0;
    return features;
}

const Features& ProcessorFeatures() {
    static const Features features = ReadFeatures();
    return features;
}

}  // namespace

bool IsSupported(InstructionSet set) {
    switch (set) {
        case InstructionSet::kPortable:
            return true;
        case InstructionSet::kAvx2Fma:
            return ProcessorFeatures().avx2Fma;
        case InstructionSet::kAvx512:
            return ProcessorFeatures().avx512;
        case InstructionSet::kAvx512Ifma:
            return ProcessorFeatures().avx512Ifma;
    }
    return false;
}

InstructionSet FastestSupportedSet() {
    static const InstructionSet fastest =
        IsSupported(InstructionSet::kAvx512Ifma) ? InstructionSet::kAvx512Ifma
        : IsSupported(InstructionSet::kAvx512)   ? InstructionSet::kAvx512
        : IsSupported(InstructionSet::kAvx2Fma)  ? InstructionSet::kAvx2Fma
                                                 : InstructionSet::kPortable;
    return fastest;
}

}  // namespace arvelon::primality
