// ProgressTexts: composed from translatable patterns.
#include "ui/ProgressTexts.h"

#include <algorithm>
#include <cmath>

#include "platformqt/Translate.h"

namespace arvelon::ui {

namespace {

using platformqt::Translate;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;

}  // namespace

int WholePercent(double fraction) {
    return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
}

QString ProgressDescription(double fraction, std::optional<std::int64_t> msLeft) {
    const int percent = WholePercent(fraction);
    if (!msLeft) {
        return Translate("%1% done").arg(percent);
    }
    return Translate("%1% done, about %2 left").arg(percent).arg(RoughDuration(*msLeft));
}

QString RoughDuration(std::int64_t ms) {
    const std::int64_t seconds = (std::max<std::int64_t>(ms, 0) + 500) / 1000;
    const std::int64_t fives = std::max<std::int64_t>(5, (seconds + 2) / 5 * 5);
    if (fives < kMinute) {
        return Translate("%1 s").arg(fives);
    }
    const std::int64_t minutes = std::max<std::int64_t>(1, (seconds + kMinute / 2) / kMinute);
    if (minutes < 60) {
        return Translate("%1 min").arg(minutes);
    }
    if (minutes % 60 == 0) {
        return Translate("%1 h").arg(minutes / 60);
    }
    return Translate("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString ExactDuration(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    if (seconds < kMinute) {
        return Translate("%1 s").arg(seconds);
    }
    if (seconds < kHour) {
        return Translate("%1 min %2 s").arg(seconds / kMinute).arg(seconds % kMinute);
    }
    return Translate("%1 h %2 min %3 s")
        .arg(seconds / kHour)
        .arg(seconds % kHour / kMinute)
        .arg(seconds % kMinute);
}

QString EndSummary(core::RunEnding ending) {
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
