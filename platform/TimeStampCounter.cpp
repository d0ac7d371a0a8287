// The time-stamp counter on x86-64; other processors report none.
#include "platform/TimeStampCounter.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>

#include <fstream>
#include <string>
#endif

namespace arvelon::platform {

#if defined(__x86_64__)

namespace {

// CPUID leaf 0x80000007, EDX bit 8: the counter runs at a constant rate in every P-, C- and
// T-state.
bool ProcessorReportsInvariantCounter() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) && (edx & (1u << 8)) != 0;
}

// Linux keeps its own clock by the counter only after checking that every processor's counter
// agrees with the others, so a thread that moves between processors reads one counter.
bool SystemClockRunsOnTheCounter() {
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return std::getline(source, name) && name == "tsc";
}

}  // namespace

bool HasInvariantTimeStampCounter() {
    static const bool usable = ProcessorReportsInvariantCounter() && SystemClockRunsOnTheCounter();
    return usable;
}

std::uint64_t ReadTimeStampCounter() {
    return __rdtsc();
}

#else

bool HasInvariantTimeStampCounter() {
    return false;
}

std::uint64_t ReadTimeStampCounter() {
    return 0;
}

#endif

}  // namespace arvelon::platform
