// ProgressEstimate: how far a count with a limit has got, as a share of its work that moves evenly
// in time, and how long it still needs, learnt from the count's own pace.
//
// A candidate x costs about a + b·d(x): d(x) is the divisions its test makes (⌊√x⌋ − 1 for Fast
// and Fastest, x − 2 for a prime under Slow and next to nothing for a Slow composite), and a is
// what every candidate costs besides them (for Slow and Fast mostly the hand-over of the elapsed
// time to the window; for Fastest next to nothing). So the time at the candidate x is t(x) ≈ a·N(x)
// + b·D(x), N counting the candidates below x and D their divisions, and the share of the work done
// is t(x) / t(limit). The candidates' share alone would run ahead for Fastest (half of them take a
// third of its time), and the divisions' share alone ahead for Slow and Fast at small limits, where
// the hand-overs set the pace; a and b come from a least-squares fit of the run's own readings
// (time, candidate reached), refitted at every reading, so that the estimate follows whichever term
// dominates on this machine and in this run.
#pragma once

#include <cstdint>
#include <optional>

#include "core/RunRequest.h"

namespace arvelon::core {

class ProgressEstimate {
  public:
    // For a count of `method` over the candidates below `countLimit` (the engine's exclusive
    // bound), or for one without end, which has no fraction.
    ProgressEstimate(Method method, std::uint64_t countLimit, bool endless);

    // The run had reached `reached`, the first candidate it has not yet done, `elapsedMs` after
    // its start. Readings come in the order they were taken.
    void Add(std::int64_t elapsedMs, std::uint64_t reached);

    // The share of the run's work done by the last reading, 0 to 1, never less than an earlier
    // one; none without a limit.
    std::optional<double> Fraction() const;
    // The milliseconds the rest of the run should take, once a few seconds of readings agree on
    // the run's whole length within a tenth; none before that and without a limit.
    std::optional<std::int64_t> MillisecondsLeft() const;

  private:
    // Time shares of the whole run, at the candidate x: the candidates' term and the divisions'
    // term, each 0 at the first candidate and 1 at the limit.
    double CandidateShare(std::uint64_t x) const;
    double DivisionShare(std::uint64_t x) const;
    double Divisions(double x) const;
    // The run's whole time split into its two terms, fitted to every reading so far.
    struct Fit {
        double candidatesMs = 0;
        double divisionsMs = 0;
    };
    Fit Solve() const;
    double FittedShare() const;
    void CheckStability(std::int64_t elapsedMs);

    Method method_;
    std::uint64_t countLimit_;
    bool endless_;
    // The sums of the normal equations of t ≈ A·n + B·d, n and d the two shares.
    double sumNN_ = 0;
    double sumND_ = 0;
    double sumDD_ = 0;
    double sumNT_ = 0;
    double sumDT_ = 0;
    int readings_ = 0;
    Fit fit_;
    double lastN_ = 0;
    double lastD_ = 0;
    double fraction_ = 0;
    // The whole run's length as estimated about a second before, to see the estimate settle.
    std::int64_t checkedAtMs_ = 0;
    double checkedTotalMs_ = 0;
    bool settled_ = false;
};

}  // namespace arvelon::core
