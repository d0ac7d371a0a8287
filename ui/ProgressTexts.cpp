// ProgressTexts: composed from translatable patterns.
#include "ui/ProgressTexts.h"

#include <algorithm>
#include <cmath>

#include "platformqt/Translate.h"

namespace arvelon::ui {

namespace {

using platformqt::Translate;

// Durations below are compared and divided in whole seconds, and the year is a flat 365 days with
// no leap day.
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kYear = 365 * kDay;

// `ms` in whole seconds, to the nearest, none below 0; a division first, so that no sum can pass
// the largest number.
std::int64_t RoundedSeconds(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    return ms / 1000 + (ms % 1000 >= 500 ? 1 : 0);
}

// `seconds` in whole `unit`s, to the nearest, a half up.
std::int64_t Rounded(std::int64_t seconds, std::int64_t unit) {
    // The doubled remainder keeps the half test in integers: 150 s in minutes is 2 with remainder
    // 30, and 60 >= 60 makes it 3.
    return seconds / unit + (seconds % unit * 2 >= unit ? 1 : 0);
}

// "2 h", or "2 h 5 min" with a part of the smaller unit.
QString TwoUnits(std::int64_t count, std::int64_t per, const char* large, const char* both) {
    // With `per` 60, a count of 125 gives "2 h 5 min" and 120 gives "2 h".
    return count % per == 0 ? Translate(large).arg(count / per)
                            : Translate(both).arg(count / per).arg(count % per);
}

}  // namespace

int WholePercent(double fraction) {
    // Rounding down keeps 0.999 at 99, and the clamp holds fractions outside 0 to 1 at 0% or 100%.
    return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
}

QString ProgressDescription(double fraction, std::optional<std::int64_t> msLeft) {
    const int percent = WholePercent(fraction);
    if (!msLeft) {
        return Translate("%1% done").arg(percent);
    }
    return Translate("%1% done, about %2 left").arg(percent).arg(RoughDuration(*msLeft));
}

QString EndlessDescription(std::uint64_t passed, std::int64_t elapsedMs) {
    // The two-argument form of arg() fills both places in one pass, so text already inserted is
    // never searched for place markers.
    return Translate("Counting: past %1 after %2")
        .arg(QString::number(passed), ExactDuration(elapsedMs));
}

QString RoughDuration(std::int64_t ms) {
    const std::int64_t seconds = RoundedSeconds(ms);
    // The floor of 5 means that even zero or negative time left reads "5 s".
    const std::int64_t fives = std::max<std::int64_t>(5, Rounded(seconds, 5) * 5);
    // Each limit is tested on the rounded value, so no unit overflows its range: 57 s gives "55
    // s", but 58 s rounds to 60 and moves on to "1 min".
    if (fives < kMinute) {
        return Translate("%1 s").arg(fives);
    }
    const std::int64_t minutes = std::max<std::int64_t>(1, Rounded(seconds, kMinute));
    if (minutes < kHour / kMinute) {
        return Translate("%1 min").arg(minutes);
    }
    if (minutes < kDay / kMinute) {
        return TwoUnits(minutes, kHour / kMinute, "%1 h", "%1 h %2 min");
    }
    // Hours come from the seconds, since rounding the minutes again could tip the result: 88170 s
    // is 24 h 29.5 min and gives 24 h, but by way of 1470 min it would give 25.
    const std::int64_t hours = Rounded(seconds, kHour);
    if (hours < kYear / kHour) {
        return TwoUnits(hours, kDay / kHour, "%1 d", "%1 d %2 h");
    }
    return Translate("more than a year");
}

QString ExactDuration(std::int64_t ms) {
    // Part seconds are dropped, not rounded, so 59999 ms is still "59 s".
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    if (seconds < kMinute) {
        return Translate("%1 s").arg(seconds);
    }
    if (seconds < kHour) {
        return Translate("%1 min %2 s").arg(seconds / kMinute).arg(seconds % kMinute);
    }
    if (seconds < kDay) {
        // 3725 s leaves 125 after the hours, hence "1 h 2 min 5 s".
        return Translate("%1 h %2 min %3 s")
            .arg(seconds / kHour)
            .arg(seconds % kHour / kMinute)
            .arg(seconds % kMinute);
    }
    return Translate("%1 d %2 h %3 min %4 s")
        .arg(seconds / kDay)
        .arg(seconds % kDay / kHour)
        .arg(seconds % kHour / kMinute)
        .arg(seconds % kMinute);
}

QString EndSummary(core::RunEnding ending) {
    // Every ending other than Failed counts as finished.
    return ending == core::RunEnding::Failed ? Translate("Count stopped")
                                             : Translate("Count finished");
}

QString EndBody(const QString& count, std::optional<std::uint64_t> limit, const QString& lastPrime,
                std::int64_t elapsedMs) {
    if (!limit) {
        return Translate("%1 primes; the last is %2. Time: %3.")
            .arg(count, lastPrime, ExactDuration(elapsedMs));
    }
    return Translate("%1 primes up to %2; the last is %3. Time: %4.")
        .arg(count, QString::number(*limit), lastPrime, ExactDuration(elapsedMs));
}

}  // namespace arvelon::ui
