// BootClock: the time since the machine started, suspends included (CLOCK_BOOTTIME): monotonic,
// immune to the wall clock being set, and, unlike steady_clock's CLOCK_MONOTONIC, it goes on while
// the machine sleeps, so that a count's elapsed time is the time that passed for its user.
#pragma once

#include <time.h>

#include <chrono>

namespace arvelon::platform {

struct BootClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<BootClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec now{};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

}  // namespace arvelon::platform
