// ProgressTexts: what a long count tells outside the window's fixed texts: how far it has got, and
// how it ended. Numbers as the result labels write them, durations as a person reads them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/RunView.h"

namespace arvelon::ui {

// The whole percentage of `fraction`, rounded down, so that 100% means done.
int WholePercent(double fraction);
// "37% done", or "37% done, about 2 min left" once the time left is known.
QString ProgressDescription(double fraction, std::optional<std::int64_t> msLeft);

// How far a count without end has got: "Counting: past 4294967296 after 3 min 12 s", `passed` the
// last number it has done.
QString EndlessDescription(std::uint64_t passed, std::int64_t elapsedMs);

// A time still to come, rounded as an estimate deserves: "45 s" (to the nearest 5 s), "2 min",
// "1 h 5 min", "3 d 4 h", and "more than a year" past 365 days.
QString RoughDuration(std::int64_t ms);
// A time gone by, to the second: "12 s", "3 min 12 s", "1 h 0 min 5 s", "3 d 0 h 0 min 5 s".
QString ExactDuration(std::int64_t ms);

// The notice of a count that ended: "Count finished", or "Count stopped" when it failed.
QString EndSummary(core::RunEnding ending);
// "50847534 primes up to 1000000000; the last is 999999937. Time: 3 min 12 s.", the limit left out
// for a count without end.
QString EndBody(const QString& count, std::optional<std::uint64_t> limit, const QString& lastPrime,
                std::int64_t elapsedMs);

}  // namespace arvelon::ui
