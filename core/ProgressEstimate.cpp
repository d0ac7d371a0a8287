// ProgressEstimate: the two-term model of a count's time, fitted to its readings.
#include "core/ProgressEstimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arvelon::core {

namespace {

// Below this share of the determinant the readings cannot tell the two terms apart.
constexpr double kDegenerate = 1e-12;
constexpr std::int64_t kSettleAfterMs = 3000;
constexpr std::int64_t kSettleIntervalMs = 1000;
constexpr double kSettledWithin = 0.1;

// Slow divides a prime p by every integer below it and a composite only up to its least divisor,
// so its divisions up to x are close to the sum of the primes below x, ∫ t / ln t dt = li(x²):
// the first terms of li's expansion, increasing for every x above 2.03.
double SlowDivisions(double x) {
    const double u = 2 * std::log(x);
    return x * x / u * (1 + 1 / u);
}

// Fast and Fastest divide each odd candidate k by ⌊√k⌋ − 1 integers: summed over the odd k below
// x, ∫ √t dt / 2 less about 3/4 a candidate (the floor and the −1); increasing above 2.25.
double FastDivisions(double x) {
    return x * std::sqrt(x) / 3 - 0.75 * x;
}

}  // namespace

ProgressEstimate::ProgressEstimate(Method method, std::uint64_t countLimit, bool endless)
    : method_(method), countLimit_(std::max(countLimit, kFirstCandidate + 1)), endless_(endless) {}

double ProgressEstimate::Divisions(double x) const {
    return method_ == Method::Slow ? SlowDivisions(x) : FastDivisions(x);
}

double ProgressEstimate::CandidateShare(std::uint64_t x) const {
    return static_cast<double>(x - kFirstCandidate) /
           static_cast<double>(countLimit_ - kFirstCandidate);
}

double ProgressEstimate::DivisionShare(std::uint64_t x) const {
    const double first = Divisions(kFirstCandidate);
    return (Divisions(static_cast<double>(x)) - first) /
           (Divisions(static_cast<double>(countLimit_)) - first);
}

void ProgressEstimate::Add(std::int64_t elapsedMs, std::uint64_t reached) {
    if (endless_) {
        return;
    }
    reached = std::clamp(reached, kFirstCandidate, countLimit_);
    const double n = CandidateShare(reached);
    const double d = DivisionShare(reached);
    const double t = static_cast<double>(elapsedMs);
    sumNN_ += n * n;
    sumND_ += n * d;
    sumDD_ += d * d;
    sumNT_ += n * t;
    sumDT_ += d * t;
    ++readings_;
    lastN_ = n;
    lastD_ = d;
    fit_ = Solve();
    fraction_ = std::max(fraction_, FittedShare());
    CheckStability(elapsedMs);
}

// Least squares of t ≈ A·n + B·d with neither term negative. One reading, or readings all at one
// candidate, cannot split the time: it goes to the term that usually sets the method's pace.
// Past the first candidate both shares are above 0.
ProgressEstimate::Fit ProgressEstimate::Solve() const {
    if (sumNN_ == 0) {
        return {};
    }
    const Fit candidatesOnly{sumNT_ / sumNN_, 0};
    const Fit divisionsOnly{0, sumDT_ / sumDD_};
    const double determinant = sumNN_ * sumDD_ - sumND_ * sumND_;
    if (readings_ < 2 || determinant <= kDegenerate * sumNN_ * sumDD_) {
        return method_ == Method::Fastest ? divisionsOnly : candidatesOnly;
    }
    const double a = (sumNT_ * sumDD_ - sumDT_ * sumND_) / determinant;
    const double b = (sumDT_ * sumNN_ - sumNT_ * sumND_) / determinant;
    if (a < 0) {
        return divisionsOnly;
    }
    if (b < 0) {
        return candidatesOnly;
    }
    return {a, b};
}

// The estimate of the whole run's length has settled once, after the first few seconds, it moved
// by no more than a tenth over a second; it is trusted from then on.
void ProgressEstimate::CheckStability(std::int64_t elapsedMs) {
    if (elapsedMs - checkedAtMs_ < kSettleIntervalMs) {
        return;
    }
    const double total = fit_.candidatesMs + fit_.divisionsMs;
    if (elapsedMs >= kSettleAfterMs &&
        std::abs(total - checkedTotalMs_) <= kSettledWithin * total) {
        settled_ = true;
    }
    checkedAtMs_ = elapsedMs;
    checkedTotalMs_ = total;
}

std::optional<double> ProgressEstimate::Fraction() const {
    if (endless_) {
        return std::nullopt;
    }
    return fraction_;
}

// The share the fit gives the last reading. A fit of the first few readings may swing, and the
// share shown never goes back: a bar that shrinks tells the user nothing true.
double ProgressEstimate::FittedShare() const {
    const double total = fit_.candidatesMs + fit_.divisionsMs;
    if (!(total > 0)) {
        return lastN_;
    }
    return std::clamp((fit_.candidatesMs * lastN_ + fit_.divisionsMs * lastD_) / total, 0.0, 1.0);
}

std::optional<std::int64_t> ProgressEstimate::MillisecondsLeft() const {
    if (endless_ || !settled_) {
        return std::nullopt;
    }
    const double left = fit_.candidatesMs * (1 - lastN_) + fit_.divisionsMs * (1 - lastD_);
    // A limit far past a lifetime takes more milliseconds than the result holds: it stays the
    // largest, as that many years read the same to anyone.
    constexpr auto kMost = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    return static_cast<std::int64_t>(std::llround(std::clamp(left, 0.0, kMost)));
}

}  // namespace arvelon::core
