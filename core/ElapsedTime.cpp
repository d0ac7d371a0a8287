// Elapsed-time measurement and its text.
#include "core/ElapsedTime.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace arvelon::core {

std::int64_t ElapsedMilliseconds(RunClock::time_point start, RunClock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    return std::llabs(elapsed.count());
}

ElapsedMillisecondsReader::ElapsedMillisecondsReader(RunClock::time_point start, bool useCounter)
    : start_(start), useCounter_(useCounter) {
    if (useCounter_) {
        rateStamp_ = platform::ReadTimeStampCounter();
        rateTime_ = RunClock::now();
        lastStamp_ = rateStamp_;
    }
}

std::int64_t ElapsedMillisecondsReader::Read() {
    if (!useCounter_) {
        return ElapsedMilliseconds(start_);
    }
    // Unsigned: a counter that went back (another core's, say) gives a large difference too.
    const std::uint64_t stamp = platform::ReadTimeStampCounter();
    if (stamp - lastStamp_ < ticksWithinMs_) {
        return lastMs_;
    }
    return ReadClock(stamp);
}

std::int64_t ElapsedMillisecondsReader::ReadClock(std::uint64_t stamp) {
    const RunClock::time_point now = RunClock::now();
    lastMs_ = ElapsedMilliseconds(start_, now);
    lastStamp_ = stamp;
    ticksWithinMs_ = 0;
    MeasureRate(stamp, now);
    const auto sinceStart = now - start_;
    if (sinceStart.count() < 0 || ticksPerNs_ == 0) {
        return lastMs_;
    }
    // Only half the rate is trusted, so a counter that ticks faster than measured only makes
    // the clock be read more often. A microsecond is kept back for the reads' own reordering.
    const auto untilNextMs =
        std::chrono::milliseconds(lastMs_ + 1) - sinceStart - std::chrono::microseconds(1);
    if (untilNextMs.count() > 0) {
        ticksWithinMs_ = static_cast<std::uint64_t>(
            0.5 * ticksPerNs_ * std::chrono::duration<double, std::nano>(untilNextMs).count());
    }
    return lastMs_;
}

void ElapsedMillisecondsReader::MeasureRate(std::uint64_t stamp, RunClock::time_point now) {
    const auto interval = now - rateTime_;
    if (interval < std::chrono::milliseconds(1)) {
        return;
    }
    // The least rate of all intervals: a counter that ran on while the clock stood still (over
    // a suspend, say) raises one interval's rate, which the least leaves out, and a counter that
    // went back gives no rate at all.
    if (stamp >= rateStamp_) {
        const double rate = static_cast<double>(stamp - rateStamp_) /
                            std::chrono::duration<double, std::nano>(interval).count();
        ticksPerNs_ = ticksPerNs_ == 0 ? rate : std::min(ticksPerNs_, rate);
    }
    rateStamp_ = stamp;
    rateTime_ = now;
}

std::string FormatSeconds(std::int64_t ms, std::string_view decimalSeparator) {
    // The general format writes plain notation up to 10^15 s, far beyond any run.
    char buffer[32];
    const double seconds = static_cast<double>(ms) / 1000.0;
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

std::string ElapsedText(std::int64_t ms, std::string_view decimalSeparator) {
    return FormatSeconds(ms, decimalSeparator) + " s";
}

}  // namespace arvelon::core
